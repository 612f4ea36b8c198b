#include <string>
#include <string_view>

#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/LayoutRect.h"
#include "Engine/UI/Slider.h"
#include "Engine/UI/TextLabel.h"
#include "Engine/UI/Toggle.h"
#include "Scripts/Core/GameLayers.h"
#include "Scripts/Core/GamePreferences.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/SafeAreaFitter.h"
#include "Tools/harrowmark-author/StandardAssets.h"

// The standard interface: every screen laid out on a 1920 x 1080 landscape reference. Readouts
// sit at the screen's edges, the crosshair at its centre, the buttons of play within thumb
// reach at the lower right and upper right; each screen's content keeps inside the safe area.
//
// On a phone the canvas keeps a canvas unit at half a point or more (a point is a CSS pixel),
// so it has fewer units than the reference: 1334 x 750 on the smallest landscape phone
// (667 x 375 points). Every screen fits that; every control takes touches over at least
// 96 x 96 units (48 points, about 9 mm) with 16 units (8 points) to its neighbours, texts are
// 24 units (12 points) or more, the heads-up display's readouts 28 or more.
namespace Harrowmark::Authoring {

namespace {

using Engine::Rgba;
using Engine::SceneObject;
using Engine::TextAlignment;
using Engine::Vec2;

// Screens stand over a darkened game, modal ones on an opaque card, so nothing of the battle
// or the screen below reads through them.
constexpr Rgba Backdrop{0.03f, 0.05f, 0.08f, 0.9f};
constexpr Rgba WelcomeBackdrop{0.03f, 0.05f, 0.08f, 0.96f};
constexpr Rgba Card{0.08f, 0.11f, 0.16f, 1.0f};
constexpr Rgba ButtonColour{0.14f, 0.19f, 0.26f, 0.95f};
constexpr Rgba AccentButtonColour{0.93f, 0.52f, 0.12f, 1.0f};
constexpr Rgba TextColour{0.94f, 0.95f, 0.97f, 1.0f};
constexpr Rgba DimTextColour{0.70f, 0.75f, 0.82f, 1.0f};
// Nearly opaque, so the outline the interface gives display labels stays dark over a grey road.
constexpr Rgba HintColour{1.0f, 1.0f, 1.0f, 0.9f};
constexpr Rgba TrackColour{0.20f, 0.25f, 0.32f, 1.0f};
constexpr Rgba FillColour{0.93f, 0.52f, 0.12f, 1.0f};
constexpr Rgba ArmorColour{0.35f, 0.70f, 1.0f, 1.0f};
constexpr Rgba HealthColour{0.40f, 0.90f, 0.45f, 1.0f};
constexpr Rgba BarBackColour{0.0f, 0.0f, 0.0f, 0.45f};

constexpr float MinimumPointsPerUnit = 0.5f;
constexpr Vec2 MinimumTouch{96.0f, 96.0f};

struct Place {
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 position;
  Vec2 size{100.0f, 100.0f};
};

constexpr Place Stretch{{0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f}};

Place Centred(Vec2 position, Vec2 size) { return {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size}; }
Place At(Vec2 anchor, Vec2 position, Vec2 size) { return {anchor, anchor, anchor, position, size}; }

SceneObject& Add(SceneObject& parent, std::string name, const Place& place, bool active = true) {
  auto child = std::make_unique<SceneObject>(std::move(name));
  child->SetLayer(GameLayers::Interface);
  child->SetActive(active);
  SceneObject& object = parent.AddChild(std::move(child));
  auto* layout = object.AddComponent<Engine::LayoutRect>();
  layout->anchorMin = place.anchorMin;
  layout->anchorMax = place.anchorMax;
  layout->pivot = place.pivot;
  layout->anchoredPosition = place.position;
  layout->sizeDelta = place.size;
  return object;
}

Engine::Image* AddImage(SceneObject& object, Rgba colour, bool hit = true) {
  auto* image = object.AddComponent<Engine::Image>();
  image->color = colour;
  image->raycastTarget = hit;
  return image;
}

Engine::TextLabel* AddText(SceneObject& object, std::string_view text, int fontSize, Rgba colour = TextColour,
                           TextAlignment alignment = TextAlignment::MiddleCenter, bool hit = false) {
  auto* label = object.AddComponent<Engine::TextLabel>();
  label->SetText(text);
  label->fontSize = fontSize;
  label->color = colour;
  label->alignment = alignment;
  label->raycastTarget = hit;
  return label;
}

// A free-standing label on its own object.
Engine::TextLabel* Label(SceneObject& parent, std::string name, const Place& place, std::string_view text, int fontSize,
                         Rgba colour = TextColour, TextAlignment alignment = TextAlignment::MiddleCenter) {
  return AddText(Add(parent, std::move(name), place), text, fontSize, colour, alignment);
}

// A button: its image takes the touches and the state tint, its label sits inside it.
Engine::Button* MakeButton(SceneObject& parent, std::string name, const Place& place, std::string_view text,
                           Rgba colour = ButtonColour, int fontSize = 34, Engine::TextLabel** labelOut = nullptr) {
  SceneObject& object = Add(parent, std::move(name), place);
  Engine::Image* image = AddImage(object, colour);
  image->minimumTouchSize = MinimumTouch;
  auto* button = object.AddComponent<Engine::Button>();
  button->targetGraphic = image;
  Engine::TextLabel* label = AddText(Add(object, "Label", Stretch), text, fontSize, TextColour,
                                     TextAlignment::MiddleCenter, /*hit=*/true);
  if (labelOut) *labelOut = label;
  return button;
}

// A switch: a box with a check mark and a label to its right; the whole row takes touches.
Engine::Toggle* MakeToggle(SceneObject& parent, std::string name, const Place& place, std::string_view text, bool on) {
  SceneObject& object = Add(parent, std::move(name), place);
  AddImage(object, {0.0f, 0.0f, 0.0f, 0.0f})->minimumTouchSize = MinimumTouch;
  SceneObject& box = Add(object, "Background", At({0.0f, 0.5f}, {32.0f, 0.0f}, {56.0f, 56.0f}));
  Engine::Image* boxImage = AddImage(box, TrackColour);
  SceneObject& mark = Add(box, "Checkmark", Centred({0.0f, 0.0f}, {34.0f, 34.0f}));
  Engine::Image* markImage = AddImage(mark, FillColour);
  // The label starts 24 units (16 pixels at 720 lines) to the right of the box's edge at 88.
  Label(object, "Label", {{0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {56.0f, 0.0f}, {-112.0f, 0.0f}}, text, 30,
        TextColour, TextAlignment::MiddleLeft);
  auto* toggle = object.AddComponent<Engine::Toggle>();
  toggle->targetGraphic = boxImage;
  toggle->graphic = markImage;
  toggle->SetIsOnWithoutNotify(on);
  return toggle;
}

// A horizontal slider: track, fill from the left and a handle on the value; the whole row's
// height takes touches, not only the thinner track.
Engine::Slider* MakeSlider(SceneObject& parent, std::string name, const Place& place, float minimum, float maximum,
                           float value) {
  SceneObject& object = Add(parent, std::move(name), place);
  AddImage(object, {0.0f, 0.0f, 0.0f, 0.0f})->minimumTouchSize = MinimumTouch;
  AddImage(Add(object, "Background", {{0.0f, 0.25f}, {1.0f, 0.75f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f}}),
           TrackColour);
  SceneObject& fillArea = Add(object, "Fill Area", {{0.0f, 0.25f}, {1.0f, 0.75f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f}});
  SceneObject& fill = Add(fillArea, "Fill", {{0.0f, 0.0f}, {0.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f}});
  AddImage(fill, FillColour);
  SceneObject& slideArea = Add(object, "Handle Slide Area", Stretch);
  SceneObject& handle = Add(slideArea, "Handle", {{0.0f, 0.0f}, {0.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {36.0f, -24.0f}});
  Engine::Image* handleImage = AddImage(handle, TextColour);
  auto* slider = object.AddComponent<Engine::Slider>();
  slider->targetGraphic = handleImage;
  slider->fillRect = fill.GetComponent<Engine::LayoutRect>();
  slider->handleRect = handle.GetComponent<Engine::LayoutRect>();
  slider->SetRange(minimum, maximum);
  slider->SetValueWithoutNotify(value);
  return slider;
}

// A screen: stretched over the canvas, hidden until the game state shows it.
SceneObject& Screen(SceneObject& root, std::string name, Rgba backdrop) {
  SceneObject& panel = Add(root, std::move(name), Stretch, /*active=*/false);
  if (backdrop.a > 0.0f) AddImage(panel, backdrop);
  return panel;
}

// The part of a screen that keeps clear of notches and rounded corners.
SceneObject& SafeArea(SceneObject& panel) {
  SceneObject& area = Add(panel, "Safe Area", Stretch);
  area.AddComponent<SafeAreaFitter>();
  return area;
}

void BuildWelcome(SceneObject& root, GameUI& ui) {
  // No safe-area child here: the title sits at "Welcome Card/Title", and the card is centred.
  SceneObject& panel = Screen(root, "Welcome", WelcomeBackdrop);
  ui.welcomePanel = &panel;
  SceneObject& card = Add(panel, "Welcome Card", Centred({0.0f, 0.0f}, {1040.0f, 640.0f}));
  AddImage(card, Card);
  Label(card, "Title", At({0.5f, 1.0f}, {0.0f, -110.0f}, {960.0f, 130.0f}), "WELCOME TO HARROWMARK", 38);
  Label(card, "Terms", At({0.5f, 0.5f}, {0.0f, 40.0f}, {900.0f, 150.0f}),
        "THIS IS A PROTOTYPE BUILD.\nBY PLAYING YOU ACCEPT THE TERMS OF USE.", 28, DimTextColour);
  // Clear of the terms above and of CONTINUE below (whose top is 114 below the centre).
  ui.acceptTermsToggle = MakeToggle(card, "Accept Terms", At({0.5f, 0.5f}, {0.0f, -45.0f}, {620.0f, 70.0f}),
                                    "I ACCEPT THE TERMS", false);
  ui.continueFromWelcomeButton =
      MakeButton(card, "Continue", At({0.5f, 0.0f}, {0.0f, 50.0f}, {420.0f, 96.0f}), "CONTINUE", AccentButtonColour);
}

void BuildMainMenu(SceneObject& root, GameUI& ui) {
  SceneObject& panel = Screen(root, "Main Menu", Backdrop);
  ui.mainMenuPanel = &panel;
  SceneObject& area = SafeArea(panel);
  Label(area, "Title", At({0.5f, 1.0f}, {0.0f, -60.0f}, {1400.0f, 150.0f}), "HARROWMARK", 110);
  Label(area, "Subtitle", At({0.5f, 1.0f}, {0.0f, -190.0f}, {1400.0f, 50.0f}), "HOLD THE BASE", 32, DimTextColour);
  SceneObject& buttons = Add(area, "Buttons", Centred({0.0f, -140.0f}, {520.0f, 460.0f}));
  const Vec2 size{520.0f, 96.0f};
  ui.newGameButton = MakeButton(buttons, "New Game", Centred({0.0f, 115.0f}, size), "NEW GAME", AccentButtonColour);
  ui.continueButton = MakeButton(buttons, "Continue", Centred({0.0f, 0.0f}, size), "CONTINUE");
  ui.settingsFromMainButton = MakeButton(buttons, "Settings", Centred({0.0f, -115.0f}, size), "SETTINGS");
  ui.exitGameButton = MakeButton(buttons, "Exit", Centred({0.0f, -230.0f}, size), "EXIT");
}

Engine::Image* Bar(SceneObject& parent, std::string name, const Place& place, Rgba colour) {
  SceneObject& back = Add(parent, std::move(name), place);
  AddImage(back, BarBackColour, /*hit=*/false);
  SceneObject& fill = Add(back, "Fill", Stretch);
  Engine::Image* image = AddImage(fill, colour, /*hit=*/false);
  image->type = Engine::ImageType::Filled;
  image->fillMethod = Engine::ImageFillMethod::Horizontal;
  return image;
}

void BuildHeadsUpDisplay(SceneObject& root, GameUI& ui) {
  SceneObject& panel = Screen(root, "Heads-Up Display", Rgba::Clear());
  ui.headsUpDisplay = &panel;
  SceneObject& area = SafeArea(panel);
  const TextAlignment left = TextAlignment::MiddleLeft;
  const TextAlignment right = TextAlignment::MiddleRight;
  const Vec2 topLeft{0.0f, 1.0f}, topRight{1.0f, 1.0f}, bottomLeft{0.0f, 0.0f}, bottomRight{1.0f, 0.0f};

  ui.phaseText = Label(area, "Phase", At(topLeft, {40.0f, -30.0f}, {420.0f, 46.0f}), "PHASE 1", 36, TextColour, left);
  ui.waveText = Label(area, "Wave", At(topLeft, {40.0f, -80.0f}, {420.0f, 40.0f}), "WAVE 1", 30, DimTextColour, left);
  ui.scoreText = Label(area, "Score", At(topLeft, {40.0f, -126.0f}, {420.0f, 40.0f}), "SCORE 0", 30, TextColour, left);
  ui.timeText = Label(area, "Time", At({0.5f, 1.0f}, {0.0f, -30.0f}, {300.0f, 46.0f}), "00:00", 36);
  ui.enemyCountText =
      Label(area, "Targets", At({0.5f, 1.0f}, {0.0f, -80.0f}, {400.0f, 40.0f}), "TARGETS 0", 30, DimTextColour);
  ui.pauseButton = MakeButton(area, "Pause", At(topRight, {-40.0f, -30.0f}, {190.0f, 96.0f}), "PAUSE", ButtonColour, 30);

  ui.armorText = Label(area, "Armor", At(bottomLeft, {40.0f, 176.0f}, {420.0f, 36.0f}), "ARMOR 100", 28, TextColour, left);
  ui.armorFill = Bar(area, "Armor Bar", At(bottomLeft, {40.0f, 146.0f}, {420.0f, 24.0f}), ArmorColour);
  ui.healthText =
      Label(area, "Health", At(bottomLeft, {40.0f, 92.0f}, {420.0f, 36.0f}), "HEALTH 100", 28, TextColour, left);
  ui.healthFill = Bar(area, "Health Bar", At(bottomLeft, {40.0f, 62.0f}, {420.0f, 24.0f}), HealthColour);

  ui.bulletText =
      Label(area, "Bullets", At(bottomRight, {-40.0f, 176.0f}, {560.0f, 44.0f}), "BULLETS 0 / 0", 34, TextColour, right);
  ui.reloadButton = MakeButton(area, "Reload", At(bottomRight, {-40.0f, 40.0f}, {240.0f, 116.0f}), "RELOAD");
  Engine::TextLabel* blastLabel = nullptr;
  ui.areaBlastButton = MakeButton(area, "Area Blast", At(bottomRight, {-300.0f, 40.0f}, {300.0f, 116.0f}),
                                  "AREA BLAST  1", AccentButtonColour, 30, &blastLabel);
  ui.areaBlastText = blastLabel;

  // Each hint in the middle of its half, however wide the canvas is.
  ui.fireHintText = Label(area, "Fire Hint", At({0.25f, 0.5f}, {0.0f, -140.0f}, {620.0f, 50.0f}), "TOUCH HERE TO FIRE", 30,
                          HintColour);
  ui.fireHintText->Object().GetComponent<Engine::LayoutRect>()->pivot = {0.5f, 0.5f};
  ui.aimHintText =
      Label(area, "Aim Hint", At({0.75f, 0.5f}, {0.0f, -140.0f}, {620.0f, 50.0f}), "DRAG HERE TO AIM", 30, HintColour);
  ui.aimHintText->Object().GetComponent<Engine::LayoutRect>()->pivot = {0.5f, 0.5f};

  // Below the top readouts even on a canvas only 750 units high.
  ui.phaseMessageText = Label(area, "Phase Message", Centred({0.0f, 150.0f}, {1400.0f, 150.0f}), "PHASE 1", 60);
  ui.rewardMessageText = Label(area, "Reward Message", Centred({0.0f, 80.0f}, {1600.0f, 60.0f}), "REWARD", 36);
  ui.incomingAttackText = Label(area, "Incoming Attack", At({0.5f, 1.0f}, {0.0f, -150.0f}, {1200.0f, 50.0f}),
                                "INCOMING", 34, {1.0f, 0.72f, 0.16f, 1.0f});
  ui.weaponMessageText = Label(area, "Weapon Message", Centred({0.0f, -120.0f}, {700.0f, 56.0f}), "READY", 40);

  // At the very centre of the screen, where the shots land: outside the safe area on purpose.
  ui.crosshairText = Label(panel, "Crosshair", Centred({0.0f, 0.0f}, {120.0f, 120.0f}), "+", 72);
  ui.hitMarkerText = Label(panel, "Hit Marker", Centred({0.0f, 0.0f}, {120.0f, 120.0f}), "X", 52);
}

void BuildPause(SceneObject& root, GameUI& ui) {
  SceneObject& panel = Screen(root, "Pause", Backdrop);
  ui.pausePanel = &panel;
  SceneObject& area = SafeArea(panel);
  AddImage(Add(area, "Card", Centred({0.0f, -77.0f}, {640.0f, 520.0f})), Card);
  Label(area, "Title", At({0.5f, 1.0f}, {0.0f, -45.0f}, {1200.0f, 130.0f}), "PAUSED", 96);
  const Vec2 size{520.0f, 96.0f};
  ui.resumeButton = MakeButton(area, "Resume", Centred({0.0f, 95.0f}, size), "RESUME", AccentButtonColour);
  ui.settingsFromPauseButton = MakeButton(area, "Settings", Centred({0.0f, -20.0f}, size), "SETTINGS");
  ui.restartFromPauseButton = MakeButton(area, "Restart", Centred({0.0f, -135.0f}, size), "RESTART");
  ui.mainMenuFromPauseButton = MakeButton(area, "Main Menu", Centred({0.0f, -250.0f}, size), "MAIN MENU");
}

void BuildSettings(SceneObject& root, GameUI& ui) {
  SceneObject& panel = Screen(root, "Settings", Backdrop);
  ui.settingsPanel = &panel;
  SceneObject& area = SafeArea(panel);
  // Rows of 96 units 112 apart from the top, the buttons at the bottom: 720 units in all.
  SceneObject& card = Add(area, "Card", Centred({0.0f, 0.0f}, {1240.0f, 720.0f}));
  AddImage(card, Card);
  Label(card, "Title", At({0.5f, 1.0f}, {0.0f, -30.0f}, {1000.0f, 80.0f}), "SETTINGS", 56);

  const TextAlignment left = TextAlignment::MiddleLeft;
  const Vec2 rowLabel{380.0f, 96.0f}, rowValue{160.0f, 96.0f}, sliderSize{560.0f, 96.0f};
  Label(card, "Sensitivity Label", At({0.0f, 1.0f}, {60.0f, -130.0f}, rowLabel), "AIM SENSITIVITY", 30, TextColour, left);
  ui.sensitivitySlider = MakeSlider(card, "Sensitivity Slider", At({0.5f, 1.0f}, {60.0f, -130.0f}, sliderSize),
                                    GamePreferences::MinimumAimSensitivity, GamePreferences::MaximumAimSensitivity,
                                    GamePreferences::DefaultAimSensitivity);
  ui.sensitivityValueText = Label(card, "Sensitivity Value", At({1.0f, 1.0f}, {-60.0f, -130.0f}, rowValue), "1.00x", 30,
                                  TextColour, TextAlignment::MiddleRight);
  Label(card, "Volume Label", At({0.0f, 1.0f}, {60.0f, -242.0f}, rowLabel), "SOUND VOLUME", 30, TextColour, left);
  ui.soundVolumeSlider = MakeSlider(card, "Volume Slider", At({0.5f, 1.0f}, {60.0f, -242.0f}, sliderSize), 0.0f, 1.0f,
                                    GamePreferences::DefaultSoundVolume);
  ui.soundVolumeValueText = Label(card, "Volume Value", At({1.0f, 1.0f}, {-60.0f, -242.0f}, rowValue), "80%", 30,
                                  TextColour, TextAlignment::MiddleRight);

  auto toggleRow = [](float x, float top) { return At({0.5f, 1.0f}, {x, top}, {540.0f, 96.0f}); };
  ui.automaticReloadToggle = MakeToggle(card, "Automatic Reload", toggleRow(-290.0f, -354.0f), "AUTOMATIC RELOAD", true);
  ui.cameraShakeToggle = MakeToggle(card, "Camera Shake", toggleRow(290.0f, -354.0f), "CAMERA SHAKE", true);
  ui.vibrationToggle = MakeToggle(card, "Vibration", toggleRow(-290.0f, -466.0f), "VIBRATION", true);
  ui.controlHintsToggle = MakeToggle(card, "Control Hints", toggleRow(290.0f, -466.0f), "CONTROL HINTS", true);

  const Vec2 size{460.0f, 96.0f};
  ui.restoreDefaultsButton =
      MakeButton(card, "Restore Defaults", At({0.5f, 0.0f}, {-250.0f, 40.0f}, size), "RESTORE DEFAULTS");
  ui.closeSettingsButton = MakeButton(card, "Close", At({0.5f, 0.0f}, {250.0f, 40.0f}, size), "CLOSE", AccentButtonColour);
}

void BuildGameOver(SceneObject& root, GameUI& ui) {
  SceneObject& panel = Screen(root, "Game Over", Backdrop);
  ui.gameOverPanel = &panel;
  SceneObject& area = SafeArea(panel);
  AddImage(Add(area, "Card", Centred({0.0f, -40.0f}, {1460.0f, 480.0f})), Card);
  Label(area, "Title", At({0.5f, 1.0f}, {0.0f, -50.0f}, {1200.0f, 140.0f}), "BASE LOST", 100, {1.0f, 0.35f, 0.2f, 1.0f});
  ui.gameOverSummaryText = Label(area, "Summary", Centred({0.0f, 60.0f}, {1400.0f, 220.0f}), "", 38);
  const Vec2 size{460.0f, 96.0f};
  ui.restartFromGameOverButton = MakeButton(area, "Restart", Centred({-250.0f, -200.0f}, size), "RESTART", AccentButtonColour);
  ui.mainMenuFromGameOverButton = MakeButton(area, "Main Menu", Centred({250.0f, -200.0f}, size), "MAIN MENU");
}

}  // namespace

std::unique_ptr<SceneObject> BuildGameInterfaceTemplate() {
  auto root = std::make_unique<SceneObject>("GameInterface");
  root->SetLayer(GameLayers::Interface);
  root->AddComponent<Engine::Canvas>()->minimumPointsPerUnit = MinimumPointsPerUnit;
  auto* ui = root->AddComponent<GameUI>();
  // Drawing order: the display under everything, the settings over the menu and the pause screen.
  BuildHeadsUpDisplay(*root, *ui);
  BuildMainMenu(*root, *ui);
  BuildPause(*root, *ui);
  BuildGameOver(*root, *ui);
  BuildSettings(*root, *ui);
  BuildWelcome(*root, *ui);
  // Flat, so both ears hear the pan: one clip a route, written beside the template by the tool.
  auto warnings = std::make_unique<SceneObject>("Direction Warnings");
  warnings->SetLayer(GameLayers::Interface);
  ui->warningAudioSource = warnings->AddComponent<Engine::AudioSource>();
  auto clip = [](const char* path) {
    auto named = std::make_shared<Engine::AudioClip>();
    named->SetResourcePath(path);
    return Engine::AssetRef<Engine::AudioClip>(std::move(named));
  };
  ui->roadWarningSound = clip("Audio/WarningRoad");
  ui->seaWarningSound = clip("Audio/WarningSea");
  ui->airWarningSound = clip("Audio/WarningAir");
  ui->lowlandWarningSound = clip("Audio/WarningLowland");
  root->AddChild(std::move(warnings));
  return root;
}

}  // namespace Harrowmark::Authoring
