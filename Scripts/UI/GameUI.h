#pragma once
#include <array>
#include <string>
#include <string_view>

#include "Engine/Core/Event.h"
#include "Engine/Math/Rgba.h"
#include "Engine/Reflect/Fields.h"
#include "Engine/Scene/Component.h"
#include "Scripts/Core/GameState.h"
#include "Scripts/Data/BattlefieldTypes.h"

namespace Engine {
class Camera;
class AudioClip;
class AudioSource;
class Button;
class Image;
class Slider;
class TextLabel;
class Toggle;
}  // namespace Engine

namespace Harrowmark {

class GameManager;
class WeaponController;
class WeaponHitInfo;

// Every screen of the game, on the interface template: welcome, main menu, heads-up display,
// pause, settings and game over. The game manager binds itself once and reports every state
// change; from then on the buttons drive the manager, the settings controls and the stored
// preferences stay in step, and the weapon's events show markers and short messages.
//
// Five message channels (phase, reward, incoming fire, hit marker, weapon message) each own
// one label and at most one routine; starting a message stops the channel's routine first.
// Every timer and animation runs on real time, so messages expire while the game is paused.
// The readouts are rebuilt at most ten times a second of real time, into reused buffers.
class GameUI : public Engine::Component {
 public:
  ENGINE_COMPONENT(GameUI)

  static constexpr float InformationRefreshInterval = 0.1f;  // real seconds
  static constexpr float KillCelebrationDuration = 0.85f;    // real seconds

  static constexpr std::string_view WelcomeTitlePath = "Welcome Card/Title";
  static constexpr std::string_view WelcomeTitleText = "WELCOME TO HARROWMARK\nPROTOTYPE DEVELOPMENT BUILD";
  static constexpr int WelcomeTitleFontSize = 38;
  static constexpr std::string_view DevelopmentLabelName = "Development Label";
  static constexpr std::string_view DevelopmentLabelPrefix = "PROTOTYPE DEVELOPMENT BUILD / v";
  static constexpr std::string_view RewardFlashName = "Reward Flash";
  static constexpr std::string_view WarningSoundsTooltip = "Leave these empty until the final sound assets are ready.";

  // Screens
  Engine::Ref<Engine::SceneObject> welcomePanel;
  Engine::Ref<Engine::SceneObject> mainMenuPanel;
  Engine::Ref<Engine::SceneObject> headsUpDisplay;
  Engine::Ref<Engine::SceneObject> pausePanel;
  Engine::Ref<Engine::SceneObject> settingsPanel;
  Engine::Ref<Engine::SceneObject> gameOverPanel;

  // Welcome
  Engine::Ref<Engine::Toggle> acceptTermsToggle;
  Engine::Ref<Engine::Button> continueFromWelcomeButton;

  // Main Menu Buttons
  Engine::Ref<Engine::Button> newGameButton;
  Engine::Ref<Engine::Button> continueButton;
  Engine::Ref<Engine::Button> settingsFromMainButton;
  Engine::Ref<Engine::Button> exitGameButton;

  // Game Buttons
  Engine::Ref<Engine::Button> pauseButton;
  Engine::Ref<Engine::Button> reloadButton;
  Engine::Ref<Engine::Button> areaBlastButton;

  // Pause Buttons
  Engine::Ref<Engine::Button> resumeButton;
  Engine::Ref<Engine::Button> settingsFromPauseButton;
  Engine::Ref<Engine::Button> restartFromPauseButton;
  Engine::Ref<Engine::Button> mainMenuFromPauseButton;

  // Settings
  Engine::Ref<Engine::Slider> sensitivitySlider;
  Engine::Ref<Engine::TextLabel> sensitivityValueText;
  Engine::Ref<Engine::Slider> soundVolumeSlider;
  Engine::Ref<Engine::TextLabel> soundVolumeValueText;
  Engine::Ref<Engine::Toggle> automaticReloadToggle;
  Engine::Ref<Engine::Toggle> cameraShakeToggle;
  Engine::Ref<Engine::Toggle> vibrationToggle;
  Engine::Ref<Engine::Toggle> controlHintsToggle;
  Engine::Ref<Engine::Button> restoreDefaultsButton;
  Engine::Ref<Engine::Button> closeSettingsButton;

  // Game Over Buttons
  Engine::Ref<Engine::Button> restartFromGameOverButton;
  Engine::Ref<Engine::Button> mainMenuFromGameOverButton;

  // Game Information
  Engine::Ref<Engine::TextLabel> phaseText;
  Engine::Ref<Engine::TextLabel> waveText;
  Engine::Ref<Engine::TextLabel> scoreText;
  Engine::Ref<Engine::TextLabel> enemyCountText;
  Engine::Ref<Engine::TextLabel> timeText;
  Engine::Ref<Engine::TextLabel> bulletText;
  Engine::Ref<Engine::TextLabel> armorText;
  Engine::Ref<Engine::TextLabel> healthText;
  Engine::Ref<Engine::TextLabel> areaBlastText;
  Engine::Ref<Engine::Image> armorFill;
  Engine::Ref<Engine::Image> healthFill;
  Engine::Ref<Engine::TextLabel> fireHintText;  // optional
  Engine::Ref<Engine::TextLabel> aimHintText;   // optional

  // Messages
  Engine::Ref<Engine::TextLabel> phaseMessageText;
  Engine::Ref<Engine::TextLabel> rewardMessageText;
  Engine::Ref<Engine::TextLabel> incomingAttackText;  // optional
  Engine::Ref<Engine::TextLabel> gameOverSummaryText;

  // Shooting Feedback (labels optional)
  Engine::Ref<Engine::TextLabel> crosshairText;
  Engine::Ref<Engine::TextLabel> hitMarkerText;
  Engine::Ref<Engine::TextLabel> weaponMessageText;
  float restingCrosshairScale = 1.0f;   // minimum 0.5
  float maximumCrosshairScale = 1.65f;  // minimum 1

  // Optional Direction Warning Sounds
  Engine::Ref<Engine::AudioSource> warningAudioSource;
  Engine::AssetRef<Engine::AudioClip> roadWarningSound;
  Engine::AssetRef<Engine::AudioClip> seaWarningSound;
  Engine::AssetRef<Engine::AudioClip> airWarningSound;
  Engine::AssetRef<Engine::AudioClip> lowlandWarningSound;
  // A route's warning plays at most this often (real seconds); 0 leaves only the rule that one
  // warning plays at a time.
  float minimumSecondsBetweenWarnings = 1.5f;

  // Threat arrows: at the screen's edge, toward each enemy out of view that fired at the base
  // within the last threatArrowSeconds of game time, fading out over them; 0 shows none.
  float threatArrowSeconds = 3.0f;
  int threatArrowFontSize = 46;
  Engine::Rgba threatArrowColour{1.0f, 0.32f, 0.12f, 1.0f};
  float threatArrowInset = 0.05f;  // share of the screen kept between an arrow and the edge
  static constexpr int MaximumThreatArrows = 8;
  static constexpr std::string_view ThreatArrowName = "Threat Arrow";

  // Once, by the game manager while it configures itself; the interface is inert until then.
  void Bind(GameManager* manager);
  // After every state change of the game manager.
  void ShowState(GameState state);

  // Messages of the game flow.
  void ShowPhaseMessage(int phaseNumber, std::string_view phaseName);
  void ShowPracticeMessage(std::string_view message);
  void ShowRewardMessage(float health, float armor, int bullets, int blastCharges);
  void ShowEnemyDefeated(std::string_view targetName, int scoreGained, int streak, int bulletBonus, int blastBonus);
  void ShowSupplyReward(int bullets, float armor, float health);
  void ShowIncomingAttack(BattlefieldSide side, bool isHeavy);

  // The weapon's events, subscribed by Bind.
  void HandleProjectileImpact(const WeaponHitInfo& hit);
  void HandleEmptyMagazine();
  void HandleReloadStarted();
  void HandleReloadCompleted();

  // Rebuilds every readout of the heads-up display; nothing before Bind.
  void RefreshGameInformation();

  // Minutes and seconds, "{0:00}:{1:00}", of the whole seconds (negative, infinite and NaN
  // count as 0). Into `out`, reusing its capacity.
  static void FormatTime(float seconds, std::string& out);
  static std::string FormatTime(float seconds);
  // The whole seconds FormatTime shows.
  static long long ShownSeconds(float seconds);

  bool WelcomeDismissed() const { return welcomeDismissed; }
  int ThreatArrowsShown() const { return threatArrowsShown; }
  // Closes the settings panel as its close button does; false when it was not open.
  bool CloseSettingsIfOpen();

  void DescribeFields(Engine::FieldVisitor& v) override;

 protected:
  void OnFrame() override;
  void OnDestroyed() override;

 private:
  enum class Channel { Phase, Reward, Incoming, HitMarker, WeaponMessage };

  void AttachControlActions();
  void AttachControlSounds();
  void ConfigureGamePresentation();
  void CreateDevelopmentLabel();
  void CreateRewardFlash();
  void CreateThreatArrows();
  void UpdateThreatArrows();
  void HideThreatArrows();
  void ConfigureWelcomeScreen();
  void SubscribeToWeapon();
  void UnsubscribeFromWeapon();

  void HandleTermsToggle(bool accepted);
  void AcceptTermsAndContinue();
  void OpenSettings();
  void CloseSettings();
  void RefreshSettingsControls();
  void HandleSensitivityChanged(float value);
  void HandleSoundVolumeChanged(float value);
  void HandleControlHintsChanged(bool value);
  void RestoreDefaultSettings();
  void ApplyControlHints();
  void SetMessageObjectsInactive();
  void ShowSensitivity(float value);
  void ShowSoundVolume(float value);

  void ShowReward(std::string_view message, float seconds);
  void ShowWeaponMessage(std::string_view message, Engine::Rgba colour, float duration);
  void ResetRewardPresentation();
  void PlayDirectionWarningSound(BattlefieldSide side);
  void StartMessage(Channel channel, Engine::TextLabel& label, float seconds);
  // Shows the label for `seconds` from now: the channel's message showing already just runs
  // that much longer, so a message repeated under fire starts no new routine.
  void ShowOnChannel(Channel channel, Engine::TextLabel& label, float seconds);
  void StopChannel(Channel channel);
  Engine::RoutineId& ChannelRoutine(Channel channel);
  Engine::Routine ShowMessageForSeconds(Engine::Ref<Engine::TextLabel> label, float seconds, Channel channel);
  Engine::Routine PlayKillCelebration();

  Engine::Ref<GameManager> gameManager;
  Engine::RoutineId phaseMessageRoutine = 0;
  Engine::RoutineId rewardMessageRoutine = 0;
  Engine::RoutineId incomingMessageRoutine = 0;
  Engine::RoutineId hitMarkerRoutine = 0;
  Engine::RoutineId weaponMessageRoutine = 0;
  // Per channel, real times: when the running message's wait ends and when it is to end.
  struct ChannelTimes {
    float waitEnds = 0.0f;
    float ends = 0.0f;
  };
  std::array<ChannelTimes, 5> channelTimes{};
  Engine::Ref<Engine::Image> rewardFlash;
  std::array<Engine::Ref<Engine::TextLabel>, MaximumThreatArrows> threatArrows;
  int threatArrowsShown = 0;
  Engine::Ref<Engine::Camera> threatCamera;
  float nextInformationRefreshTime = 0.0f;
  // The numbers each readout was last written with, and the label written: a readout is
  // formatted and set again only when what it shows changes.
  struct ShownNumbers {
    const Engine::TextLabel* label = nullptr;
    long long first = 0;
    long long second = 0;
    long long third = 0;
  };
  enum Readout { PhaseReadout, WaveReadout, ScoreReadout, TargetsReadout, TimeReadout, BulletsReadout,
                 ArmorReadout, HealthReadout, AreaBlastReadout, ReadoutCount };
  std::array<ShownNumbers, ReadoutCount> shownNumbers{};
  bool welcomeDismissed = false;
  // Real time each route's warning last started, by route number.
  std::array<float, 4> lastWarningTimes{-1e9f, -1e9f, -1e9f, -1e9f};

  // The weapon the handlers were subscribed to, and their subscriptions.
  Engine::Ref<WeaponController> subscribedWeapon;
  Engine::SubscriptionId impactSubscription = 0;
  Engine::SubscriptionId emptyMagazineSubscription = 0;
  Engine::SubscriptionId reloadStartedSubscription = 0;
  Engine::SubscriptionId reloadCompletedSubscription = 0;

  // Reused by every text the component builds, so a refresh allocates nothing once warm.
  std::string formatBuffer;
  std::string partBuffer;
};

}  // namespace Harrowmark
