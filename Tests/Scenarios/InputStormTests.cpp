/*
 * Plays scripted bursts of touches, button presses, pauses and focus changes into the whole game
 * and checks that nothing stays held afterwards. Each StormCase is a list of Steps, and Play turns
 * them one by one into calls on the world of a StormGame, which builds the game, looks up the
 * components to inspect and taps its way into play. Touches are only queued, so they take effect
 * when a Frame step ticks the world. The test then drains leftover touches, checks trigger, aim
 * and state, and fires and aims once more. StartPlaying has to succeed before Play, because the
 * cases begin in a running game.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/Platform/MemoryPreferenceStorage.h"
#include "Engine/Runtime/GameHost.h"
#include "Engine/Runtime/World.h"
#include "Engine/UI/InterfacePress.h"
#include "Scripts/Core/GameBootstrap.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/Data/WeaponSettings.h"
#include "Scripts/Input/DragAimInput.h"
#include "Scripts/Input/TapFireInput.h"
#include "Scripts/Player/TurretAimController.h"
#include "Scripts/Weapons/WeaponController.h"

// The shipped game under bursts of touches, presses, pauses and focus changes that a phone can
// deliver: whatever arrives, once every finger is up the trigger is released, the aim follows no
// touch, and the game is in the state the presses asked for and still plays.
namespace {

using Harrowmark::GameState;

constexpr const char* PausePath = "Game Interface/Heads-Up Display/Safe Area/Pause";
constexpr const char* ResumePath = "Game Interface/Pause/Safe Area/Resume";
constexpr const char* NewGamePath = "Game Interface/Main Menu/Safe Area/Buttons/New Game";
constexpr const char* AcceptTermsPath = "Game Interface/Welcome/Welcome Card/Accept Terms";
constexpr const char* ContinuePath = "Game Interface/Welcome/Welcome Card/Continue";
// Kept apart from the ids the cases use (0 to 10) and from 41 and 42 in the test, so a button
// press does not replace or lift a finger that a storm is holding.
constexpr int PressFinger = 900;

// The component pointers are borrowed from the scene inside world and are good only while it
// lives. The methods do not check them, so the test asserts loaded and all five pointers before it
// calls StartPlaying.
struct StormGame {
  StormGame() {
    const Engine::ApplicationInfo app = Harrowmark::GameApplication();
    // Storage in memory starts with no accepted terms, so a game has to go through the welcome
    // card, and the fixed seed keeps random choices the same from run to run.
    world = Engine::MakeWorld(app, {.assets = HARROWMARK_SOURCE_ASSETS,
                                    .preferenceStorage = std::make_unique<Engine::MemoryPreferenceStorage>(),
                                    .seed = 11});
    std::string error;
    // The lookups below run even after a failed start, so loaded has to be read before the
    // pointers are relied on.
    loaded = Engine::StartGame(*world, app, Harrowmark::InstallGame, {}, error);
    manager = world->GetScene().FindComponent<Harrowmark::GameManager>();
    weapon = world->GetScene().FindComponent<Harrowmark::WeaponController>();
    aim = world->GetScene().FindComponent<Harrowmark::DragAimInput>();
    fire = world->GetScene().FindComponent<Harrowmark::TapFireInput>();
    turret = world->GetScene().FindComponent<Harrowmark::TurretAimController>();
  }

  void Frame(float dt = 1.0f / 60.0f) { world->Tick(dt); }
  Engine::TouchInput& Touch() { return world->GetTouch(); }
  // Where a finger on the left (fire) or right (aim) half rests, clear of the buttons.
  Engine::Vec2 Left(float dy = 0.0f) const { return Point(0.18f, 0.45f + dy); }
  // Aim offsets run across the width: -0.2 puts the finger at 0.52 and 0.2 at 0.92, both still on
  // the right half. Fire offsets run along the height and leave x at 0.18.
  Engine::Vec2 Right(float dx = 0.0f) const { return Point(0.72f + dx, 0.45f); }
  // Takes fractions of the screen and returns device coordinates, so the cases carry no fixed
  // sizes: 0.72 and 0.45 on a 1000 by 500 screen give 720 and 225.
  Engine::Vec2 Point(float fx, float fy) const {
    const auto& device = world->GetDevice();
    return {fx * static_cast<float>(device.ScreenWidth()), fy * static_cast<float>(device.ScreenHeight())};
  }
  // Queues a finger down on the control at `path`; false when no finger could press it now.
  bool QueueDownOn(const char* path) {
    Engine::Vec2 point;
    std::string reason;
    // The point is looked up at the moment of the call, which is why the cases run a frame between
    // pausing and pressing Resume.
    if (!Engine::FindPressPoint(world->GetScene(), path, point, reason)) return false;
    Touch().QueueDown(PressFinger, point);
    return true;
  }
  // A finger down for one frame and up the next, as a player taps.
  bool Tap(const char* path) {
    if (!QueueDownOn(path)) return false;
    // Without this frame the down and the up would both be queued for the same tick.
    Frame();
    Touch().QueueUp(PressFinger);
    Frame();
    return true;
  }
  // Through the welcome card and the main menu into a game, as a player does.
  bool StartPlaying() {
    Frame();
    // The results of these two taps are not checked here; the state at the end decides whether the
    // way in worked.
    Tap(AcceptTermsPath);
    Tap(ContinuePath);
    // A tap that finds no target costs one frame and one that lands costs two, so a game that does
    // not start is given up after 60 to 120 frames.
    for (int i = 0; i < 60 && manager->State() != GameState::Playing; ++i)
      if (!Tap(NewGamePath)) Frame();
    Frame();
    return manager->State() == GameState::Playing;
  }

  // Declared before world, so it is built before it and destroyed after it. Errors logged while
  // the game is being made therefore count in the test as well.
  Engine::LogCapture log;
  std::unique_ptr<Engine::World> world;
  bool loaded = false;
  // Set by a Press step and cleared by the next Frame step, which also queues the lift. Two
  // presses with no frame between them would share one finger and one lift.
  bool pressing = false;
  Harrowmark::GameManager* manager = nullptr;
  Harrowmark::WeaponController* weapon = nullptr;
  Harrowmark::DragAimInput* aim = nullptr;
  Harrowmark::TapFireInput* fire = nullptr;
  Harrowmark::TurretAimController* turret = nullptr;
};

// One thing that happens to the game, in order; a frame runs only at a Frame step.
struct Step {
  enum Kind { Down, Move, Up, Cancel, Frame, FocusLost, FocusBack, SystemPause, SystemResume, Press, Repeat };
  Kind kind;
  int finger = 0;
  char side = 'L';    // L: fire half, R: aim half
  // A fraction of the screen, along the height for L and along the width for R: 0.05 on R moves
  // the finger from 0.72 to 0.77.
  float offset = 0.0f;  // a small shift, so moves move
  float seconds = 1.0f / 60.0f;
  const char* path = nullptr;
  int times = 0;  // Repeat: the steps before it in this case, from `finger` on, this many more times
};

Step DownAt(int finger, char side, float offset = 0.0f) { return {Step::Down, finger, side, offset}; }
Step MoveTo(int finger, char side, float offset) { return {Step::Move, finger, side, offset}; }
Step UpOf(int finger) { return {Step::Up, finger}; }
Step CancelOf(int finger) { return {Step::Cancel, finger}; }
Step FrameOf(float seconds = 1.0f / 60.0f) { return {Step::Frame, 0, 'L', 0.0f, seconds}; }
Step Kind(Step::Kind kind) { return {kind}; }
Step PressOn(const char* path) { return {Step::Press, 0, 'L', 0.0f, 1.0f / 60.0f, path}; }
// The index travels in the finger field and counts from 0 in the case's own list, so a step
// inserted ahead of it means changing the index too. RepeatFrom(3, 20) standing as step 9 replays
// steps 3 to 8 twenty times after their first run, 21 rounds in all.
Step RepeatFrom(int firstStep, int times) { return {Step::Repeat, firstStep, 'L', 0.0f, 0.0f, nullptr, times}; }

struct StormCase {
  const char* name;
  std::vector<Step> steps;
  GameState after;  // the state once the storm is over
};

// Deals ids 0 to 9 to the two halves in turn. With leftFirst the even ids go left and the odd ones
// right; without it the halves swap, so the two cases differ in which half gets the first finger.
std::vector<Step> TenFingers(bool leftFirst) {
  std::vector<Step> steps;
  for (int f = 0; f < 10; ++f) steps.push_back(DownAt(f, (f % 2 == 0) == leftFirst ? 'L' : 'R', 0.01f * f));
  steps.push_back(FrameOf());
  // The same side test as above keeps each finger on its half while it shifts by 0.02, finger 9
  // going from 0.09 to 0.11.
  for (int f = 0; f < 10; ++f) steps.push_back(MoveTo(f, (f % 2 == 0) == leftFirst ? 'L' : 'R', 0.02f + 0.01f * f));
  steps.push_back(FrameOf());
  // Lifted in a different order than they went down, over two frames.
  for (int f = 9; f >= 5; --f) steps.push_back(UpOf(f));
  steps.push_back(FrameOf());
  for (int f = 0; f < 5; ++f) steps.push_back(UpOf(f));
  steps.push_back(FrameOf());
  return steps;
}

// Built once, on the first call. The expected state is the one before the test resumes a paused
// game: a system resume or regained focus alone leaves the game Paused until Resume is pressed. In
// FocusLostAndBackInOneFrameWhileFiring no step lifts finger 1, so the loss of focus itself has to
// end that touch.
const std::vector<StormCase>& Cases() {
  static const std::vector<StormCase> cases = {
      {"TenFingersFireFirst", TenFingers(true), GameState::Playing},
      {"TenFingersAimFirst", TenFingers(false), GameState::Playing},
      {"ElevenFingersOneOverTheLimit",
       [] {
         std::vector<Step> s;
         // Ids 0 to 5 go left and 6 to 10 right, each group on a single point because no offset is
         // given.
         for (int f = 0; f < 11; ++f) s.push_back(DownAt(f, f < 6 ? 'L' : 'R'));
         s.push_back(FrameOf());
         for (int f = 0; f < 11; ++f) s.push_back(UpOf(f));
         s.push_back(FrameOf());
         return s;
       }(),
       GameState::Playing},
      {"TapsShorterThanAFrame",
       {DownAt(1, 'L'), UpOf(1), DownAt(2, 'R'), MoveTo(2, 'R', 0.05f), UpOf(2), FrameOf(), FrameOf()},
       GameState::Playing},
      {"IdReusedInOneFrameOnBothHalves",
       {DownAt(5, 'L'), UpOf(5), DownAt(5, 'R'), FrameOf(), MoveTo(5, 'R', 0.03f), FrameOf(), UpOf(5), DownAt(5, 'L'),
        UpOf(5), FrameOf(), FrameOf()},
       GameState::Playing},
      {"IdReusedAfterCancel",
       {DownAt(3, 'L'), DownAt(4, 'R'), FrameOf(), CancelOf(3), CancelOf(4), DownAt(3, 'R'), DownAt(4, 'L'), FrameOf(),
        UpOf(4), FrameOf(), UpOf(3), FrameOf()},
       GameState::Playing},
      {"UpWithoutDownAndDownTwice",
       {UpOf(7), MoveTo(8, 'L', 0.1f), DownAt(6, 'L'), DownAt(6, 'L'), FrameOf(), UpOf(6), UpOf(6), FrameOf()},
       GameState::Playing},
      {"PauseButtonWhileFiringAndAiming",
       {DownAt(1, 'L'), DownAt(2, 'R'), FrameOf(), PressOn(PausePath), FrameOf(), MoveTo(2, 'R', 0.05f), FrameOf(),
        UpOf(1), UpOf(2), FrameOf()},
       GameState::Paused},
      {"FingersLiftedWhilePausedThenResume",
       {DownAt(1, 'L'), DownAt(2, 'R'), PressOn(PausePath), FrameOf(), UpOf(1), UpOf(2), FrameOf(),
        PressOn(ResumePath), FrameOf(), FrameOf()},
       GameState::Playing},
      {"FingersDownBeforeResumeLiftedAfter",
       {PressOn(PausePath), FrameOf(), FrameOf(), FrameOf(), DownAt(1, 'L'), DownAt(2, 'R'), PressOn(ResumePath), FrameOf(),
        MoveTo(2, 'R', 0.04f), FrameOf(), UpOf(1), UpOf(2), FrameOf()},
       GameState::Playing},
      {"PauseAndResumeButtonsEveryFrame",
       {DownAt(1, 'L'), DownAt(2, 'R'), FrameOf(), PressOn(PausePath), FrameOf(), FrameOf(), PressOn(ResumePath),
        FrameOf(), FrameOf(), RepeatFrom(3, 20), UpOf(1), UpOf(2), FrameOf()},
       GameState::Playing},
      {"SystemPauseAndResumeEveryFrame",
       {DownAt(1, 'L'), DownAt(2, 'R'), FrameOf(), Kind(Step::SystemPause), FrameOf(), Kind(Step::SystemResume),
        FrameOf(), RepeatFrom(3, 30), UpOf(1), UpOf(2), FrameOf()},
       GameState::Paused},
      {"SystemPauseWhileResumeIsPressed",
       {DownAt(1, 'L'), FrameOf(), Kind(Step::SystemPause), FrameOf(), PressOn(ResumePath), Kind(Step::SystemResume),
        FrameOf(), Kind(Step::SystemPause), FrameOf(), Kind(Step::SystemResume), UpOf(1), FrameOf(), FrameOf()},
       GameState::Playing},
      {"FocusLostInTheMiddleOfADrag",
       {DownAt(2, 'R'), FrameOf(), MoveTo(2, 'R', 0.05f), DownAt(1, 'L'), FrameOf(), Kind(Step::FocusLost), FrameOf(),
        Kind(Step::FocusBack), MoveTo(2, 'R', 0.1f), FrameOf(), UpOf(2), UpOf(1), FrameOf()},
       GameState::Paused},
      {"FocusLostAndBackInOneFrameWhileFiring",
       {DownAt(1, 'L'), FrameOf(), Kind(Step::FocusLost), Kind(Step::FocusBack), FrameOf(), PressOn(ResumePath),
        FrameOf(), FrameOf()},
       GameState::Playing},
      {"AThirdOfASecondAfterAStall",
       {DownAt(1, 'L'), DownAt(2, 'R'), FrameOf(), MoveTo(2, 'R', 0.2f), FrameOf(1.0f / 3.0f), UpOf(1),
        MoveTo(2, 'R', -0.2f), FrameOf(1.0f / 3.0f), UpOf(2), FrameOf(1.0f / 3.0f), FrameOf()},
       GameState::Playing},
  };
  return cases;
}

// GoogleTest finds this by argument-dependent lookup and shows the name in its messages; without
// it a case would be printed as raw bytes.
void PrintTo(const StormCase& c, std::ostream* out) { *out << c.name; }

// Holds no state: the test body builds a new StormGame for each case, so no case starts from what
// another left behind.
class InputStorm : public testing::TestWithParam<StormCase> {};

// Runs the steps before index end, in order. It returns void because ASSERT_TRUE can only leave a
// function that has no return value.
void Play(StormGame& g, const std::vector<Step>& steps, std::size_t end) {
  for (std::size_t i = 0; i < end; ++i) {
    const Step& s = steps[i];
    const Engine::Vec2 at = s.side == 'L' ? g.Left(s.offset) : g.Right(s.offset);
    switch (s.kind) {
      case Step::Down: g.Touch().QueueDown(s.finger, at); break;
      case Step::Move: g.Touch().QueueMove(s.finger, at); break;
      case Step::Up: g.Touch().QueueUp(s.finger); break;
      case Step::Cancel: g.Touch().QueueCancel(s.finger); break;
      case Step::Frame:
        // The tick comes first and the lift is queued after it, so the lift arrives with the next
        // Frame step. A Press therefore needs two Frame steps to complete.
        g.Frame(s.seconds);
        // A pressing finger stays down for one frame, as a tap.
        if (g.pressing) g.Touch().QueueUp(PressFinger);
        g.pressing = false;
        break;
      case Step::FocusLost: g.world->SetFocus(false); break;
      case Step::FocusBack: g.world->SetFocus(true); break;
      case Step::SystemPause: g.world->SetPaused(true); break;
      case Step::SystemResume: g.world->SetPaused(false); break;
      case Step::Press:
        ASSERT_TRUE(g.QueueDownOn(s.path)) << s.path << " could not be pressed";
        g.pressing = true;
        break;
      case Step::Repeat: {
        // The range stops just before the Repeat at i, so the step cannot replay itself. Indexes
        // start again at 0 in the copy, so a Repeat inside the range would count from there.
        const std::vector<Step> again(steps.begin() + s.finger, steps.begin() + static_cast<std::ptrdiff_t>(i));
        for (int t = 0; t < s.times; ++t) Play(g, again, again.size());
        break;
      }
    }
  }
}

TEST_P(InputStorm, EndsWithNothingHeldAndTheGameStillPlaying) {
  const StormCase& c = GetParam();
  StormGame g;
  ASSERT_TRUE(g.loaded);
  ASSERT_TRUE(g.manager && g.weapon && g.aim && g.fire && g.turret);
  ASSERT_TRUE(g.StartPlaying()) << "the game did not start";
  // Taken before the storm because the fight goes on during it: phase and kills may rise, but a
  // fall would mean that progress was lost.
  const int phase = g.manager->CurrentPhase();
  const int kills = g.manager->Kills();

  Play(g, c.steps, c.steps.size());
  // Events that could not show in their own frame (a finger lifted and down again) come in the
  // frames after; a few frames drain them all.
  for (int i = 0; i < 8 && g.Touch().TouchCount() > 0; ++i) g.Frame();
  // Runs even when the count is already zero, which gives the trigger and the aim one more tick
  // before they are checked.
  g.Frame();

  EXPECT_EQ(g.manager->State(), c.after);
  EXPECT_EQ(g.Touch().TouchCount(), 0);
  EXPECT_FALSE(g.weapon->TriggerHeld()) << "stuck trigger";
  EXPECT_EQ(g.fire->TrackedFingerIndex(), Harrowmark::TapFireInput::NoFinger);
  EXPECT_EQ(g.aim->TrackedTouchId(), Harrowmark::DragAimInput::NoTouch) << "stuck aim";
  EXPECT_GE(g.manager->CurrentPhase(), phase);
  EXPECT_GE(g.manager->Kills(), kills);
  EXPECT_GE(g.weapon->BulletsInMagazine(), 0);
  EXPECT_LE(g.weapon->BulletsInMagazine(), g.weapon->weaponSettings->magazineSize);
  // The yaw check further down cannot catch a NaN, since NaN differs from every number and
  // EXPECT_NE would pass.
  EXPECT_TRUE(std::isfinite(g.turret->YawAngle()) && std::isfinite(g.turret->PitchAngle()));
  EXPECT_EQ(g.log.Count(Engine::LogLevel::Error), 0);

  // Nothing was lost: a paused game resumes, and a new finger on each half fires and aims.
  if (g.manager->State() == GameState::Paused) {
    ASSERT_TRUE(g.Tap(ResumePath));
  }
  ASSERT_EQ(g.manager->State(), GameState::Playing);
  // Ids 41 and 42 appear in no case, so whatever is tracked under them comes from these new
  // touches.
  g.Touch().QueueDown(41, g.Left());
  g.Touch().QueueDown(42, g.Right());
  g.Frame();
  EXPECT_TRUE(g.weapon->TriggerHeld());
  EXPECT_EQ(g.aim->TrackedTouchId(), 42);
  // Read after the finger has been down for a frame, so only what happens from the move on can
  // count as a turn.
  const float yaw = g.turret->YawAngle();
  g.Touch().QueueMove(42, g.Right(0.05f));
  g.Frame();
  EXPECT_NE(g.turret->YawAngle(), yaw) << "the aim no longer turns the turret";
  g.Touch().QueueUp(41);
  g.Touch().QueueUp(42);
  g.Frame();
  EXPECT_FALSE(g.weapon->TriggerHeld());
  EXPECT_EQ(g.aim->TrackedTouchId(), Harrowmark::DragAimInput::NoTouch);
}

// The case name becomes the end of the test name, as in
// Cases/InputStorm.EndsWithNothingHeldAndTheGameStillPlaying/TenFingersFireFirst. GoogleTest needs
// these names to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, InputStorm, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<StormCase>& param) { return std::string(param.param.name); });

}  // namespace
