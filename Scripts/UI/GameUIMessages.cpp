/*
 * Shows the short messages of the game and plays the directional warnings. Callers compose text in
 * the shared buffers, hand it to a label, and let a routine hide that label after a real-time
 * wait. Phase and reward messages restart their channel, while weapon messages, hit markers and
 * incoming warnings can prolong the routine already running. The reward channel carries two kinds
 * of routine, a plain timed message and the kill celebration, so its colour, scale and flash are
 * reset before either starts.
 */
#include "Scripts/UI/GameUI.h"

#include <cmath>
#include <string>

#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/Core/Format.h"
#include "Engine/Core/Time.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/TextLabel.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/Weapons/WeaponController.h"
#include "Scripts/Weapons/WeaponHitInfo.h"
#include "Scripts/UI/GameUIWidgets.h"

namespace Harrowmark {

namespace {

using Engine::Rgba;
using namespace GameUIWidgets;

constexpr float PhaseMessageSeconds = 2.0f;
constexpr float PhaseRewardSeconds = 3.0f;
constexpr float SupplyRewardSeconds = 2.2f;

struct WeaponMessage {
  std::string_view text;
  Rgba colour;
  float seconds;
};
constexpr WeaponMessage EmptyMagazineMessage{"RELOAD", {1.0f, 0.3f, 0.12f, 1.0f}, 0.65f};
constexpr WeaponMessage ReloadStartedMessage{"RELOADING", {1.0f, 0.78f, 0.2f, 1.0f}, 0.5f};
constexpr WeaponMessage ReloadCompletedMessage{"READY", {0.35f, 1.0f, 0.45f, 1.0f}, 0.45f};
constexpr WeaponMessage TargetDownMessage{"TARGET DOWN", {1.0f, 0.45f, 0.12f, 1.0f}, 0.55f};
constexpr Rgba PracticeMessageColour{1.0f, 0.72f, 0.16f, 1.0f};
constexpr float PracticeMessageSeconds = 2.5f;

constexpr std::string_view HitMarkerGlyph = "X";
constexpr Rgba HitMarkerColour{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Rgba DefeatMarkerColour{1.0f, 0.3f, 0.12f, 1.0f};
constexpr float DefeatMarkerScale = 1.35f;

constexpr Rgba HeavyIncomingColour{1.0f, 0.25f, 0.08f, 1.0f};
constexpr Rgba IncomingColour{1.0f, 0.72f, 0.16f, 1.0f};
constexpr float HeavyIncomingSeconds = 1.1f;
constexpr float IncomingSeconds = 0.65f;

constexpr Rgba CelebrationColour{1.0f, 0.82f, 0.16f, 1.0f};
constexpr float CelebrationStartScale = 1.28f;
constexpr float CelebrationFlashAlpha = 0.16f;
// The flash is gone after the first 1/2.4 of the celebration.
constexpr float CelebrationFlashSpeed = 2.4f;

// The pan of each route's warning: the road on the right, the air on the left.
constexpr float RoadWarningPan = 0.75f;
// Sea and lowland sit near the centre, slightly left and slightly right. The four pans all differ,
// which lets PlayDirectionWarningSound tell by the pan alone whether the source is already set for
// a route.
constexpr float SeaWarningPan = -0.15f;
constexpr float AirWarningPan = -0.75f;
constexpr float LowlandWarningPan = 0.15f;

// In place, so the kill and phase messages need no buffer of their own.
void AppendUpper(std::string& out, std::string_view text) {
  // Changes only ASCII a to z, so the bytes of multi-byte UTF-8 characters pass through intact. It
  // appends without clearing; the caller prepares the buffer.
  for (char c : text) out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
}

std::string_view RouteLabel(BattlefieldSide side) {
  switch (side) {
    case BattlefieldSide::Road: return "ROAD \u2014 RIGHT";
    case BattlefieldSide::Sea: return "SEA \u2014 REAR";
    case BattlefieldSide::Air: return "AIR \u2014 LEFT";
    case BattlefieldSide::Lowland: return "LOWLAND \u2014 FRONT";
  }
  // An empty view marks a value outside the four routes, and ShowIncomingAttack tests for it to
  // choose its fallback text.
  return {};
}

}  // namespace

// Changes visibility only. Channel routines and their times are left as they are, and the settings
// panel is hidden along with the labels.
void GameUI::SetMessageObjectsInactive() {
  SetLabelActive(phaseMessageText, false);
  SetLabelActive(rewardMessageText, false);
  SetLabelActive(incomingAttackText, false);
  SetLabelActive(hitMarkerText, false);
  SetLabelActive(weaponMessageText, false);
  SetPanelActive(settingsPanel, false);
}

// ---- Message channels -----------------------------------------------------------------------

Engine::RoutineId& GameUI::ChannelRoutine(Channel channel) {
  switch (channel) {
    case Channel::Phase: return phaseMessageRoutine;
    case Channel::Reward: return rewardMessageRoutine;
    case Channel::Incoming: return incomingMessageRoutine;
    case Channel::HitMarker: return hitMarkerRoutine;
    case Channel::WeaponMessage: return weaponMessageRoutine;
  }
  // Reached only by a value outside the enumeration; the reference has to refer to something.
  return phaseMessageRoutine;
}

// An id of 0 means no routine, so stopping an idle channel does nothing. The label keeps its
// visibility and style; whoever stops the channel deals with those.
void GameUI::StopChannel(Channel channel) {
  Engine::RoutineId& routine = ChannelRoutine(channel);
  if (routine != 0) StopRoutine(routine);
  routine = 0;
}

// The label has its text already; the channel's previous routine leaves it as it was.
void GameUI::StartMessage(Channel channel, Engine::TextLabel& label, float seconds) {
  // Stop the channel before calling this, because the stored id is overwritten here. Both times
  // start equal, which tells the routine that nothing has prolonged the message; only
  // ShowOnChannel moves the later one.
  ChannelTimes& times = channelTimes[static_cast<std::size_t>(channel)];
  times.waitEnds = times.ends = Time().RealTime() + seconds;
  ChannelRoutine(channel) =
      StartRoutine(ShowMessageForSeconds(Engine::Ref<Engine::TextLabel>(&label), seconds, channel));
}

void GameUI::ShowOnChannel(Channel channel, Engine::TextLabel& label, float seconds) {
  ChannelTimes& times = channelTimes[static_cast<std::size_t>(channel)];
  // A 0.1 second marker shown at 10.00 waits until 10.10. A second hit at 10.05 would end at
  // 10.15, so only the end moves and the routine carries on. The engine is asked whether the
  // routine runs because ShowMessageForSeconds leaves its id in place when it finishes, so a
  // nonzero id proves nothing.
  const float ends = Time().RealTime() + seconds;
  // Only a later end can wait on behind the running wait; a sooner one starts afresh.
  if (ends >= times.waitEnds && IsRoutineRunning(ChannelRoutine(channel))) {
    times.ends = ends;
    // The label may have been hidden by SetMessageObjectsInactive while its routine was still
    // waiting.
    label.Object().SetActive(true);
    return;
  }
  StopChannel(channel);
  StartMessage(channel, label, seconds);
}

// The parameters are taken by value because they must live in the coroutine across its waits. The
// label is tested again at the end, as it may be gone by then.
Engine::Routine GameUI::ShowMessageForSeconds(Engine::Ref<Engine::TextLabel> label, float seconds, Channel channel) {
  if (!label) co_return;
  label->Object().SetActive(true);
  co_await Engine::WaitRealSeconds{seconds};
  // Shown again meanwhile: on until the later end.
  ChannelTimes& times = channelTimes[static_cast<std::size_t>(channel)];
  // Continuing the marker example: the routine wakes at 10.10, finds the end at 10.15 and waits
  // the remaining 0.05 seconds. A further hit during that wait moves the end again and brings
  // another pass.
  while (times.ends > times.waitEnds) {
    const float left = times.ends - Time().RealTime();
    // Moved before the wait, so that ShowOnChannel compares new messages with the wait now running
    // and the loop ends once nothing later was asked for.
    times.waitEnds = times.ends;
    // A long frame can wake the routine past the new end; nothing is left to wait for then.
    if (left > 0.0f) co_await Engine::WaitRealSeconds{left};
  }
  if (label) label->Object().SetActive(false);
}

void GameUI::ShowPhaseMessage(int phaseNumber, std::string_view phaseName) {
  if (!phaseMessageText) return;
  StopChannel(Channel::Phase);
  Engine::FormatTo(formatBuffer, "PHASE {0}\n", phaseNumber);
  // Has to follow FormatTo, which replaces the buffer's contents, while this adds to them.
  AppendUpper(formatBuffer, phaseName);
  phaseMessageText->SetText(formatBuffer);
  StartMessage(Channel::Phase, *phaseMessageText, PhaseMessageSeconds);
}

void GameUI::ShowPracticeMessage(std::string_view message) {
  // Practice messages share the weapon's label and channel, so the newest text wins: RELOADING
  // replaces a practice message at once, and its earlier end cuts the display short.
  ShowWeaponMessage(message, PracticeMessageColour, PracticeMessageSeconds);
}

void GameUI::ShowWeaponMessage(std::string_view message, Rgba colour, float duration) {
  if (!weaponMessageText) return;
  weaponMessageText->SetText(message);
  weaponMessageText->color = colour;
  // Text and colour are already replaced, so a prolonged routine simply keeps the new message
  // visible; it never touches either.
  ShowOnChannel(Channel::WeaponMessage, *weaponMessageText, duration);
}

void GameUI::HandleEmptyMagazine() {
  ShowWeaponMessage(EmptyMagazineMessage.text, EmptyMagazineMessage.colour, EmptyMagazineMessage.seconds);
}

void GameUI::HandleReloadStarted() {
  // Marks only the start of a reload. Its progress is shown by the bullet readout, which
  // RefreshGameInformation switches to a percentage.
  ShowWeaponMessage(ReloadStartedMessage.text, ReloadStartedMessage.colour, ReloadStartedMessage.seconds);
}

void GameUI::HandleReloadCompleted() {
  ShowWeaponMessage(ReloadCompletedMessage.text, ReloadCompletedMessage.colour, ReloadCompletedMessage.seconds);
}

void GameUI::HandleProjectileImpact(const WeaponHitInfo& hit) {
  // Impacts on anything that takes no damage leave the marker alone.
  if (!hit.HitDamageableTarget() || !hitMarkerText) return;
  WeaponController* weapon = gameManager ? gameManager->Weapon() : nullptr;
  bool defeated = hit.TargetWasDefeated();
  hitMarkerText->SetText(HitMarkerGlyph);
  hitMarkerText->color = defeated ? DefeatMarkerColour : HitMarkerColour;
  // Scale and colour are set for both outcomes because the label is reused: a plain hit right
  // after a defeat must drop the larger scale and the red.
  SetUniformScale(*hitMarkerText, defeated ? DefeatMarkerScale : 1.0f);
  // The weapon supplies the durations; the fixed 0.2 and 0.1 seconds serve when there is no
  // manager or weapon.
  float seconds = defeated ? (weapon ? weapon->DefeatedMarkerDuration() : 0.2f) : (weapon ? weapon->HitMarkerDuration() : 0.1f);
  ShowOnChannel(Channel::HitMarker, *hitMarkerText, seconds);
  if (defeated) ShowWeaponMessage(TargetDownMessage.text, TargetDownMessage.colour, TargetDownMessage.seconds);
}

// Undoes the styling of PlayKillCelebration. A celebration that is stopped midway never reaches
// its own cleanup, so each new reward calls this after stopping the channel.
void GameUI::ResetRewardPresentation() {
  if (rewardMessageText) {
    SetUniformScale(*rewardMessageText, 1.0f);
    rewardMessageText->color = Rgba::White();
  }
  if (Engine::Image* flash = rewardFlash.Get()) flash->color.a = 0.0f;
}

void GameUI::ShowReward(std::string_view message, float seconds) {
  // Stopping and resetting come before the label check, so a flash left by a celebration is
  // cleared even without a label. The message may view formatBuffer, so nothing here may write to
  // that buffer before SetText.
  StopChannel(Channel::Reward);
  ResetRewardPresentation();
  if (!rewardMessageText) return;
  rewardMessageText->SetText(message);
  StartMessage(Channel::Reward, *rewardMessageText, seconds);
}

void GameUI::ShowRewardMessage(float health, float armor, int bullets, int blastCharges) {
  std::string& message = formatBuffer;
  Engine::FormatTo(message, "PHASE REWARD   HEALTH +{0}   ", Engine::RoundToIntHalfToEven(health));
  // Later pieces are formatted in the second buffer and appended, since formatting into the
  // message itself would discard what it holds. Halves round to the even number: 12.5 shows as 12
  // and 13.5 as 14.
  Engine::FormatTo(partBuffer, "ARMOR +{0}   BULLETS +{1}", Engine::RoundToIntHalfToEven(armor), bullets);
  message += partBuffer;
  // Blast charges appear only when some were granted; the other amounts are listed even at zero.
  if (blastCharges > 0) {
    Engine::FormatTo(partBuffer, "   AREA BLAST +{0}", blastCharges);
    message += partBuffer;
  }
  ShowReward(message, PhaseRewardSeconds);
}

void GameUI::ShowSupplyReward(int bullets, float armor, float health) {
  std::string& message = formatBuffer;
  Engine::FormatTo(message, "SUPPLIES RECOVERED   BULLETS +{0}   ", bullets);
  Engine::FormatTo(partBuffer, "ARMOR +{0}   ", Engine::RoundToIntHalfToEven(armor));
  message += partBuffer;
  Engine::FormatTo(partBuffer, "HEALTH +{0}", Engine::RoundToIntHalfToEven(health));
  message += partBuffer;
  ShowReward(message, SupplyRewardSeconds);
}

// Builds one line from the parts that apply: a target "Raider" worth 150 with a streak of 3, 5
// bullets and no blast bonus gives "RAIDER DOWN   +150   STREAK x3   AMMO +5". A streak of 1 is
// left out.
void GameUI::ShowEnemyDefeated(std::string_view targetName, int scoreGained, int streak, int bulletBonus,
                               int blastBonus) {
  StopChannel(Channel::Reward);
  ResetRewardPresentation();
  if (!rewardMessageText) return;
  std::string& message = formatBuffer;
  message.clear();
  AppendUpper(message, targetName);
  Engine::FormatTo(partBuffer, " DOWN   +{0}", scoreGained);
  message += partBuffer;
  if (streak >= 2) {
    Engine::FormatTo(partBuffer, "   STREAK x{0}", streak);
    message += partBuffer;
  }
  if (bulletBonus > 0) {
    Engine::FormatTo(partBuffer, "   AMMO +{0}", bulletBonus);
    message += partBuffer;
  }
  if (blastBonus > 0) message += "   AREA BLAST +1";
  rewardMessageText->SetText(message);
  // Started directly, not through StartMessage, because the celebration times itself and does not
  // use the channel's times.
  rewardMessageRoutine = StartRoutine(PlayKillCelebration());
}

// Runs on real frame time, shrinking the label to its normal size while the flash fades, then
// hides the label and restores its style.
Engine::Routine GameUI::PlayKillCelebration() {
  Engine::Ref<Engine::TextLabel> label = rewardMessageText;
  if (!label) co_return;
  label->color = CelebrationColour;
  label->Object().SetActive(true);
  float elapsed = 0.0f;
  while (elapsed < KillCelebrationDuration) {
    elapsed += Time().RealDeltaTime();
    // The last frame usually overshoots the duration; the clamp makes it land exactly on the final
    // scale.
    float t = std::fmin(1.0f, std::fmax(0.0f, elapsed / KillCelebrationDuration));
    // Eases in and out: halfway through, the eased value is 0.5 and the scale 1.28 - 0.28 * 0.5 =
    // 1.14.
    float eased = 3.0f * t * t - 2.0f * t * t * t;
    if (label) SetUniformScale(*label, CelebrationStartScale + (1.0f - CelebrationStartScale) * eased);
    // A quarter of the way through, the alpha is 0.16 * (1 - 0.6) = 0.064. The inner clamp keeps
    // it from going negative once the flash has faded.
    if (Engine::Image* flash = rewardFlash.Get())
      flash->color.a = CelebrationFlashAlpha * (1.0f - std::fmin(1.0f, CelebrationFlashSpeed * t));
    co_await Engine::WaitFrame{};
  }
  if (label) label->Object().SetActive(false);
  ResetRewardPresentation();
  // Marks the channel idle, so the next StopChannel does not try to stop a finished routine.
  rewardMessageRoutine = 0;
}

void GameUI::ShowIncomingAttack(BattlefieldSide side, bool isHeavy) {
  if (!incomingAttackText) return;
  std::string& message = formatBuffer;
  message = isHeavy ? "HEAVY SHOT INCOMING   " : "INCOMING   ";
  std::string_view route = RouteLabel(side);
  if (!route.empty()) {
    message += route;
  } else {
    // A value outside the four routes shows its name, or its number when it has none.
    std::size_t index = static_cast<std::size_t>(side);
    const auto& names = Engine::EnumNames<BattlefieldSide>::names;
    if (static_cast<int>(side) >= 0 && index < names.size()) AppendUpper(message, names[index]);
    else message += std::to_string(static_cast<int>(side));
  }
  incomingAttackText->SetText(message);
  incomingAttackText->color = isHeavy ? HeavyIncomingColour : IncomingColour;
  // A lighter shot can shorten a heavy warning: one shown at 5.0 would end at 6.1, but a normal
  // shot at 5.2 ends at 5.85 and restarts the channel with that sooner end.
  ShowOnChannel(Channel::Incoming, *incomingAttackText, isHeavy ? HeavyIncomingSeconds : IncomingSeconds);
  PlayDirectionWarningSound(side);
}

// One warning at a time, none repeated within its route's interval: every enemy shot asks for
// one, and replaying them over each other under fire merged into a drone louder than the gun.
// A warning that is skipped leaves the pan alone, so the one playing stays where it came from.
// Whether the source plays is asked of the sound device, so it is asked only when the answer
// matters: a warning is due, or a silent source would take another route's pan.
void GameUI::PlayDirectionWarningSound(BattlefieldSide side) {
  Engine::AudioSource* source = warningAudioSource.Get();
  if (!source) return;
  // Stays null for a side outside the four routes. Everything below depends on that: without a
  // clip, lastWarningTimes is never indexed, so such a value cannot reach past its four entries.
  const Engine::AssetRef<Engine::AudioClip>* clip = nullptr;
  float pan = 0.0f;
  switch (side) {
    case BattlefieldSide::Road: clip = &roadWarningSound; pan = RoadWarningPan; break;
    case BattlefieldSide::Sea: clip = &seaWarningSound; pan = SeaWarningPan; break;
    case BattlefieldSide::Air: clip = &airWarningSound; pan = AirWarningPan; break;
    case BattlefieldSide::Lowland: clip = &lowlandWarningSound; pan = LowlandWarningPan; break;
  }
  const bool hasClip = clip && *clip;
  float* lastStarted = hasClip ? &lastWarningTimes[static_cast<std::size_t>(side)] : nullptr;
  const float now = Time().RealTime();
  // With an interval of 1.5, a warning started at 20.0 makes its route due again at 21.5. The very
  // low starting times make each route's first warning due at once, and an interval of 0 makes
  // every request due.
  const bool due = hasClip && !(now - *lastStarted < minimumSecondsBetweenWarnings);
  // Exact comparison works as long as the source holds a pan set here, since it then came from the
  // same constants.
  if (!due && source->StereoPan() == pan) return;
  // Leaving here does not record a start, so a route whose warning was held back by another stays
  // due and can sound on a later shot.
  if (source->IsPlaying()) return;
  source->SetStereoPan(pan);
  // A request that is not due may still have moved the pan of the silent source, but it plays
  // nothing and leaves the route's time alone.
  if (!due) return;
  *lastStarted = now;
  source->PlayOneShot(*clip);
}

}  // namespace Harrowmark
