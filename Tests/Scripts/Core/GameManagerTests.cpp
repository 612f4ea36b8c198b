/*
 * Checks the game flow that GameManager controls: main menu, play, pause, game over and the way
 * back. The fixture builds a base with weapon and touch input, the interface screens, two routes
 * and a manager that is not yet configured. Tests then configure it, run one frame to reach the
 * main menu and call its public methods. After each call they compare the state with what has to
 * change along with it: the time scale, whether input is enabled, the visible screens, the running
 * routines and the counters. Most state changes are visible at once, while destroyed objects
 * disappear only when a frame has run.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "Engine/Core/Time.h"
#include "Engine/Platform/MemoryPreferenceStorage.h"
#include "Engine/Reflect/JsonFields.h"
#include "Engine/Runtime/StateDump.h"
#include "Engine/Runtime/World.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/Core/GamePreferences.h"
#include "Scripts/Enemies/EnemySpawnZone.h"
#include "Scripts/GameTypes.h"
#include "Scripts/Enemies/EnemyUnit.h"
#include "Scripts/GameTypes.h"
#include "Scripts/Input/DragAimInput.h"
#include "Scripts/Input/TapFireInput.h"
#include "Scripts/Player/PlayerBase.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/Weapons/Projectile.h"
#include "Scripts/Weapons/WeaponController.h"
#include "Support/TestWorld.h"

using Harrowmark::GameManager;
using Harrowmark::GameState;

namespace {

// Quarter-second frames keep game time exact in binary floats.
constexpr float Step = 0.25f;

// One float field exactly as the component holds it; files and dumps cannot show infinities.
class FloatFieldReader final : public Engine::FieldVisitor {
 public:
  // Only a view of the name is kept, so the text passed in must outlive the reader.
  explicit FloatFieldReader(std::string_view fieldName) : name(fieldName) {}
  bool WantsReadOnly() const override { return true; }  // run-time state included
  // The value is copied and the reference is never written to, so reading a field leaves the
  // component as it was. The other visits are empty because the interface demands them.
  void VisitFloat(std::string_view field, float& value, const Engine::FieldLimits&) override {
    if (field == name) found = value;
  }
  void VisitBool(std::string_view, bool&) override {}
  void VisitInt(std::string_view, int&, const Engine::FieldLimits&) override {}
  void VisitString(std::string_view, std::string&) override {}
  void VisitVector(std::string_view, float*, Engine::VectorKind) override {}
  void VisitEnum(std::string_view, int&, std::span<const std::string_view>) override {}
  void VisitObjectRef(std::string_view, Engine::ObjectRefSlot&) override {}
  void VisitAssetRef(std::string_view, Engine::AssetRefSlot&) override {}
  // Records and lists are declined, so the search covers the component's own float fields and not
  // those nested deeper.
  bool BeginRecord(std::string_view) override { return false; }
  void EndRecord() override {}
  bool BeginList(std::string_view, std::size_t&) override { return false; }
  void BeginElement(std::size_t) override {}
  void EndElement() override {}
  void EndList() override {}

  std::string_view name;
  std::optional<float> found;
};

// Yields an empty optional if no float field has that name. An empty optional never equals a
// number, so a renamed field makes the comparing test fail instead of passing unnoticed. This is
// how a value of minus infinity can be checked, which JSON has no number for.
std::optional<float> FloatField(Engine::Component& component, std::string_view name) {
  FloatFieldReader reader(name);
  component.DescribeFields(reader);
  return reader.found;
}

// Gives access to run-time state for which the tests use no accessor, such as the defeat streak.
Engine::Json Fields(Engine::Component& component) {
  Engine::Json fields = Engine::Json::object();
  Engine::JsonFieldWriter writer(fields, nullptr, /*readOnly=*/true);  // as the dump shows them
  component.DescribeFields(writer);
  return fields;
}

// A base with weapon and touch input, an interface with its six screens, two routes and the
// runtime object with an unconfigured manager.
struct GameManagerTest : ::testing::Test {
  GameManagerTest() {
    // Copies of templates need their component types, whichever test runs first.
    Harrowmark::RegisterGameTypes();
    Engine::Scene& scene = w.GetScene();
    base = &scene.CreateObject("PlayerBase");
    baseHealth = base->AddComponent<Harrowmark::PlayerBase>();
    weapon = base->AddComponent<Harrowmark::WeaponController>();
    aim = base->AddComponent<Harrowmark::DragAimInput>();
    fire = base->AddComponent<Harrowmark::TapFireInput>();
    // The weapon copies its projectile template by registered type.
    Harrowmark::RegisterGameTypes();
    // The template needs its projectile component before the weapon is configured with it. The
    // weapon settings are the defaults, and the bullet counts expected after a new game rest on
    // them.
    projectileTemplate.AddComponent<Harrowmark::Projectile>();
    weapon->Configure(std::make_shared<Harrowmark::WeaponSettings>(), &projectileTemplate, nullptr, nullptr);

    Engine::SceneObject& interface = scene.CreateObject("Game Interface");
    ui = interface.AddComponent<Harrowmark::GameUI>();
    // The screens are created active and nothing here hides them. A test can therefore tell a
    // manager that has set up the interface from one that never touched it.
    ui->welcomePanel = &scene.CreateObject("Welcome", &interface);
    ui->mainMenuPanel = &scene.CreateObject("Main Menu", &interface);
    ui->headsUpDisplay = &scene.CreateObject("HUD", &interface);
    ui->pausePanel = &scene.CreateObject("Pause", &interface);
    ui->settingsPanel = &scene.CreateObject("Settings", &interface);
    ui->gameOverPanel = &scene.CreateObject("Game Over", &interface);

    Engine::SceneObject& routes = scene.CreateObject("Enemy Spawn Locations");
    // Road comes before Sea, and the dump test expects the zones in this order.
    zones.push_back(scene.CreateObject("Road", &routes).AddComponent<Harrowmark::EnemySpawnZone>());
    zones.push_back(scene.CreateObject("Sea", &routes).AddComponent<Harrowmark::EnemySpawnZone>());

    balance->ApplyStarterDefaults();
    runtime = &scene.CreateObject("[Harrowmark] Game");
    // A place away from the origin makes the local and the world position of a child differ, so
    // the pool test can tell the two apart.
    runtime->SetPosition({5.0f, 1.0f, -2.0f});
    manager = runtime->AddComponent<GameManager>();
  }

  // The weapon is a parameter so that a test can pass null; everything else comes from the
  // fixture.
  void Configure(Harrowmark::WeaponController* withWeapon) {
    manager->Configure(base, baseHealth, withWeapon, balance, &enemyTemplate, &enemyProjectileTemplate,
                       &heavyImpactTemplate, &practiceTargetTemplate, zones, ui, nullptr);
  }
  // Configured and through its first frame: the main menu.
  void Assemble() {
    Configure(weapon);
    w.Frames(1, Step);
  }
  // The enemy is put straight into the scene and is not registered with the manager here. Tests
  // use it to see whether the field gets cleared.
  Engine::SceneObject& PlaceEnemy(const char* name) {
    Engine::SceneObject& enemy = w.GetScene().CreateObject(name);
    enemy.AddComponent<Harrowmark::EnemyUnit>();
    return enemy;
  }
  // Both input components must agree. If just one of them were switched, neither this check nor
  // its opposite would hold, so a half-done change fails either way.
  bool InputEnabled() const { return aim->Enabled() && fire->Enabled(); }
  bool InputDisabled() const { return !aim->Enabled() && !fire->Enabled(); }
  // Routines are counted by their owning component, so the battle routine can be told from those
  // of other components.
  std::size_t ManagerRoutines() { return w.world.GetRoutines().CountFor(static_cast<Engine::Component*>(manager)); }
  // Far more than the 100 armor and 100 health of a full base, so one call is enough to lose it.
  void LoseBase() { baseHealth->TakeDamage(10000.0f); }

  // Members are destroyed in reverse order of declaration. The templates and the balance stand
  // before the world so that they outlive the scene whose components refer to them.
  Engine::SceneObject projectileTemplate{"PlayerProjectile"};
  Engine::SceneObject enemyTemplate{"EnemyUnit"};
  Engine::SceneObject enemyProjectileTemplate{"EnemyProjectile"};
  Engine::SceneObject heavyImpactTemplate{"HeavyImpact"};
  Engine::SceneObject practiceTargetTemplate{"PracticeTarget"};
  std::shared_ptr<Harrowmark::GameBalanceSettings> balance = std::make_shared<Harrowmark::GameBalanceSettings>();
  TestSupport::TestWorld w;
  // These pointers own nothing; the objects belong to the scene. After a test destroys one of
  // them, its pointer must not be used again.
  Engine::SceneObject* base = nullptr;
  Harrowmark::PlayerBase* baseHealth = nullptr;
  Harrowmark::WeaponController* weapon = nullptr;
  Harrowmark::DragAimInput* aim = nullptr;
  Harrowmark::TapFireInput* fire = nullptr;
  Harrowmark::GameUI* ui = nullptr;
  std::vector<Harrowmark::EnemySpawnZone*> zones;
  Engine::SceneObject* runtime = nullptr;
  GameManager* manager = nullptr;
};

}  // namespace

// Neither Configure nor a frame has run here, so these are the bare starting values. Phases and
// waves count from 1, while kills, score and charges count from 0.
TEST_F(GameManagerTest, StartsInTheMainMenuWithConstructionValues) {
  EXPECT_EQ(manager->State(), GameState::MainMenu);
  EXPECT_EQ(manager->CurrentPhase(), 1);
  EXPECT_EQ(manager->CurrentWave(), 1);
  EXPECT_EQ(manager->WaveWithinPhase(), 1);
  EXPECT_EQ(manager->Kills(), 0);
  EXPECT_EQ(manager->Score(), 0);
  EXPECT_EQ(manager->AreaBlastCharges(), 0);
  EXPECT_EQ(manager->SurvivalTime(), 0.0f);
  EXPECT_EQ(manager->EnemiesRemaining(), 0);
  EXPECT_EQ(manager->PlayerBase(), nullptr);
  EXPECT_EQ(manager->CurrentPhaseSettings(), nullptr);
}

TEST_F(GameManagerTest, ConfigureHandsOverTheReferencesOnce) {
  Configure(weapon);
  EXPECT_EQ(manager->PlayerBase(), baseHealth);
  EXPECT_EQ(manager->Weapon(), weapon);
  EXPECT_EQ(manager->CurrentPhaseSettings(), balance->GetPhaseSettings(1));
  Engine::SceneObject* pool = runtime->FindChild("Enemy Projectile Pool");
  ASSERT_NE(pool, nullptr);
  // The pool sits at the manager's own place: zero offset locally, and in the world the same point
  // as the runtime object, here 5, 1, -2.
  EXPECT_EQ(pool->LocalPosition(), Engine::Vec3::Zero());
  EXPECT_EQ(pool->Position(), runtime->Position());

  ASSERT_NE(runtime->FindChild("Heavy Impact Pool"), nullptr);

  // A second call changes nothing and makes no second pool.
  manager->Configure(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, {}, nullptr, nullptr);
  // The second call passed nulls throughout, so the base would be lost if the call had been
  // accepted.
  EXPECT_EQ(manager->PlayerBase(), baseHealth);
  EXPECT_EQ(runtime->ChildCount(), 2u) << "the shot pool and the explosion pool";
}

TEST_F(GameManagerTest, RunTimeStateIsNotReadFromFiles) {
  // A file that claims a configured manager in the middle of a game sets none of it.
  Engine::Json file = {{"configured", true}, {"state", "Playing"}, {"score", 500}, {"kills", 7}, {"currentPhase", 3}};
  // The path is given to the reader so that its warnings can name the file, which the text check
  // below relies on.
  Engine::JsonFieldReader reader(file, "Scenes/Hacked.json", nullptr);
  manager->DescribeFields(reader);
  reader.Finish();
  // Refused fields are warnings and not errors: a file with such entries still loads, with one
  // warning for each of the five.
  EXPECT_FALSE(reader.Failed());
  ASSERT_EQ(reader.Warnings().size(), 5u);
  EXPECT_NE(reader.Warnings()[0].find("Scenes/Hacked.json: field 'configured': run-time state, not read from files"),
            std::string::npos)
      << reader.Warnings()[0];
  EXPECT_EQ(manager->State(), GameState::MainMenu);
  EXPECT_EQ(manager->Score(), 0);
  EXPECT_EQ(manager->Kills(), 0);
  EXPECT_EQ(manager->CurrentPhase(), 1);
  // Configure is not made a no-op: it still hands over the references.
  Configure(weapon);
  // Had the file's "configured" flag been taken over, Configure would have returned early and the
  // base would still be null.
  EXPECT_EQ(manager->PlayerBase(), baseHealth);
  // The dump still shows every piece of it.
  Engine::Json dumped = Engine::Json::object();
  Engine::JsonFieldWriter dump(dumped, nullptr, /*readOnly=*/true);
  manager->DescribeFields(dump);
  EXPECT_EQ(dumped["configured"], true);
  EXPECT_EQ(dumped["state"], "MainMenu");
  EXPECT_EQ(dumped["score"], 0);
}

TEST_F(GameManagerTest, FirstFrameShowsTheMainMenuWithInputOff) {
  // Input is on before the first frame, so finding it off afterwards shows that entering the menu
  // turned it off.
  EXPECT_TRUE(InputEnabled());
  Assemble();
  EXPECT_EQ(manager->State(), GameState::MainMenu);
  EXPECT_TRUE(InputDisabled());
  EXPECT_EQ(w.world.GetTime().TimeScale(), 1.0f);
  // The first main menu of a run is the welcome screen in front of it.
  EXPECT_TRUE(ui->welcomePanel->ActiveSelf());
  EXPECT_FALSE(ui->mainMenuPanel->ActiveSelf());
  EXPECT_FALSE(ui->headsUpDisplay->ActiveSelf());
  EXPECT_EQ(w.log.Count(Engine::LogLevel::Error), 0);
}

TEST_F(GameManagerTest, UnconfiguredManagerReportsAndStaysOff) {
  w.Frames(1, Step);
  ASSERT_EQ(w.log.Count(Engine::LogLevel::Error, "Game Manager has not been configured."), 1);
  EXPECT_EQ(w.log.Entries().back().context, "[Harrowmark] Game");
  // The manager disables itself after the report. That is why three more frames add no further
  // error.
  EXPECT_FALSE(manager->Enabled());
  EXPECT_EQ(manager->State(), GameState::MainMenu);
  // Nothing was shown: the screens keep their authored flags.
  EXPECT_TRUE(ui->mainMenuPanel->ActiveSelf());
  EXPECT_TRUE(ui->gameOverPanel->ActiveSelf());
  w.Frames(3, Step);
  EXPECT_EQ(w.log.Count(Engine::LogLevel::Error), 1);
}

TEST_F(GameManagerTest, NewGameResetsCountersBaseAndWeaponAndStartsTheBattle) {
  Assemble();
  // The base is damaged first so that the full 100 armor and 100 health further down can only come
  // from the reset.
  baseHealth->TakeDamage(150.0f);
  EXPECT_EQ(ManagerRoutines(), 0u);

  manager->StartNewGame();
  EXPECT_EQ(manager->State(), GameState::Playing);
  EXPECT_TRUE(manager->IsPlaying());
  EXPECT_TRUE(InputEnabled());
  EXPECT_EQ(manager->AreaBlastCharges(), 1);
  EXPECT_EQ(baseHealth->CurrentArmor(), 100.0f);
  EXPECT_EQ(baseHealth->CurrentHealth(), 100.0f);
  EXPECT_EQ(weapon->BulletsInMagazine(), 100);
  EXPECT_EQ(weapon->ReserveBullets(), 1000);
  // The battle runs as one routine owned by the manager; there was none in the menu. Starting
  // again must stop the old one first, or two battles would send enemies side by side.
  EXPECT_EQ(ManagerRoutines(), 1u);
  EXPECT_TRUE(ui->headsUpDisplay->ActiveSelf());
  EXPECT_FALSE(ui->welcomePanel->ActiveSelf());

  // A second new game replaces the battle of the first rather than adding one.
  manager->StartNewGame();
  EXPECT_EQ(ManagerRoutines(), 1u);
}

TEST_F(GameManagerTest, PausingTwicePausesOnceAndResumeRestoresPlay) {
  Assemble();
  manager->StartNewGame();
  // The trigger is held going into the pause, so the later check proves that pausing lets go of
  // it. Otherwise the weapon could go on firing after resuming without a finger on the screen.
  weapon->SetTriggerHeld(true);
  manager->PauseGame();
  EXPECT_EQ(manager->State(), GameState::Paused);
  EXPECT_EQ(w.world.GetTime().TimeScale(), 0.0f);
  EXPECT_TRUE(InputDisabled());
  EXPECT_FALSE(weapon->TriggerHeld());
  EXPECT_TRUE(ui->pausePanel->ActiveSelf());
  // The pause screen lies over the battle display, which stays visible behind it.
  EXPECT_TRUE(ui->headsUpDisplay->ActiveSelf());

  manager->PauseGame();
  EXPECT_EQ(manager->State(), GameState::Paused);
  EXPECT_EQ(w.world.GetTime().TimeScale(), 0.0f);

  manager->ResumeGame();
  EXPECT_EQ(manager->State(), GameState::Playing);
  // The time scale must be 1 even after two pauses. It would stay at 0 if the second pause had
  // remembered the already stopped time as the value to go back to.
  EXPECT_EQ(w.world.GetTime().TimeScale(), 1.0f);
  EXPECT_TRUE(InputEnabled());
  EXPECT_FALSE(ui->pausePanel->ActiveSelf());
}

TEST_F(GameManagerTest, PauseAndResumeOutsideTheirStatesChangeNothing) {
  Assemble();
  // Pausing is accepted only from play and resuming only from pause; the test tries both where
  // they do not belong. A stray pause in the menu would otherwise stop time with no pause screen
  // to leave it by.
  manager->ResumeGame();  // main menu
  manager->PauseGame();
  EXPECT_EQ(manager->State(), GameState::MainMenu);
  EXPECT_EQ(w.world.GetTime().TimeScale(), 1.0f);

  manager->StartNewGame();
  manager->ResumeGame();  // playing
  EXPECT_EQ(manager->State(), GameState::Playing);

  LoseBase();
  // The state has changed without a frame in between, so the loss reaches the manager directly
  // from the damage call.
  ASSERT_EQ(manager->State(), GameState::GameOver);
  manager->PauseGame();
  manager->ResumeGame();
  EXPECT_EQ(manager->State(), GameState::GameOver);
  EXPECT_EQ(w.world.GetTime().TimeScale(), 1.0f);
}

TEST_F(GameManagerTest, FocusLossOrSystemPausePausesOnlyAPlayedGame) {
  Assemble();
  // In the menu both signals arrive and neither may stop time.
  w.world.SetFocus(false);
  w.world.SetPaused(true);
  EXPECT_EQ(manager->State(), GameState::MainMenu);
  EXPECT_EQ(w.world.GetTime().TimeScale(), 1.0f);

  manager->StartNewGame();
  // Focus was already reported lost in the menu and has not come back since. The repeated report
  // must still pause the game.
  w.world.SetFocus(false);
  EXPECT_EQ(manager->State(), GameState::Paused);
  EXPECT_EQ(w.world.GetTime().TimeScale(), 0.0f);
  // Coming back does not resume: the player presses resume.
  w.world.SetFocus(true);
  w.world.SetPaused(false);
  EXPECT_EQ(manager->State(), GameState::Paused);

  manager->ResumeGame();
  w.world.SetPaused(true);
  EXPECT_EQ(manager->State(), GameState::Paused);

  // Play has to be resumed before the base is lost, because a loss during a pause is ignored and
  // the game would never reach its end.
  manager->ResumeGame();
  LoseBase();
  w.world.SetFocus(false);
  EXPECT_EQ(manager->State(), GameState::GameOver);
  EXPECT_EQ(w.world.GetTime().TimeScale(), 1.0f);
}

TEST_F(GameManagerTest, RestartFromPauseClearsTheFieldAndResetsEveryCounter) {
  Assemble();
  manager->StartNewGame();
  // The enemy, the spent charge and the second of survival time each give the restart something to
  // clear. Without them the checks for starting values would pass even if nothing were reset.
  Engine::SceneObject& placed = PlaceEnemy("Placed Soldier");
  w.Frames(4, Step);
  manager->UseAreaBlast();
  ASSERT_EQ(manager->AreaBlastCharges(), 0);
  ASSERT_EQ(manager->SurvivalTime(), 1.0f);
  manager->PauseGame();
  // This reference turns false once the object is really gone, so it can be tested after the frame
  // in which the plain reference to the enemy becomes invalid.
  Engine::Ref<Engine::SceneObject> enemy(&placed);

  manager->RestartGame();
  EXPECT_EQ(w.world.GetTime().TimeScale(), 1.0f);
  EXPECT_EQ(manager->State(), GameState::Playing);
  EXPECT_EQ(manager->CurrentPhase(), 1);
  EXPECT_EQ(manager->CurrentWave(), 1);
  EXPECT_EQ(manager->WaveWithinPhase(), 1);
  EXPECT_EQ(manager->Kills(), 0);
  EXPECT_EQ(manager->Score(), 0);
  EXPECT_EQ(manager->AreaBlastCharges(), 1);
  EXPECT_EQ(manager->SurvivalTime(), 0.0f);
  EXPECT_EQ(manager->EnemiesRemaining(), 0);
  // The streak starts from nothing, and the time of the last defeat goes back to minus infinity,
  // so that the first kill of the new game is infinitely far from any earlier one.
  EXPECT_EQ(Fields(*manager)["defeatStreak"], 0);
  // No kill of the old game counts toward a streak in the new one.
  EXPECT_EQ(FloatField(*manager, "lastEnemyDefeatTime"), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(ManagerRoutines(), 1u);
  // Destruction is deferred to the end of the frame.
  EXPECT_TRUE(placed.IsPendingDestroy());
  w.Frames(1, Step);
  EXPECT_FALSE(enemy);
}

// Four frames of 0.25 seconds make exactly 1.0. The eight paused frames would add 2 seconds if
// they counted, and after resuming two frames bring it to 1.5. Game over and the menu then leave
// it there. Comparing for equality is fine because quarters are exact in binary.
TEST_F(GameManagerTest, SurvivalTimeCountsOnlyPlayedGameTime) {
  Assemble();
  manager->StartNewGame();
  w.Frames(4, Step);
  EXPECT_EQ(manager->SurvivalTime(), 1.0f);
  manager->PauseGame();
  w.Frames(8, Step);
  EXPECT_EQ(manager->SurvivalTime(), 1.0f);
  manager->ResumeGame();
  w.Frames(2, Step);
  EXPECT_EQ(manager->SurvivalTime(), 1.5f);
  LoseBase();
  w.Frames(4, Step);
  EXPECT_EQ(manager->SurvivalTime(), 1.5f);
  manager->ShowMainMenu();
  w.Frames(4, Step);
  EXPECT_EQ(manager->SurvivalTime(), 1.5f);
}

TEST_F(GameManagerTest, LosingTheBaseEndsTheBattleButLeavesEnemiesStanding) {
  Assemble();
  manager->StartNewGame();
  // The enemy must still exist some frames after the loss: game over ends the battle routine and
  // empties the queue, but unlike a restart or the main menu it does not clear the field.
  Engine::Ref<Engine::SceneObject> enemy(&PlaceEnemy("Placed Tank"));
  weapon->SetTriggerHeld(true);

  LoseBase();
  EXPECT_EQ(manager->State(), GameState::GameOver);
  EXPECT_EQ(w.world.GetTime().TimeScale(), 1.0f);
  // With the routine stopped, no wave can follow once the game is over.
  EXPECT_EQ(ManagerRoutines(), 0u);
  EXPECT_EQ(manager->EnemiesRemaining(), 0) << "the queue is emptied";
  EXPECT_FALSE(weapon->TriggerHeld());
  EXPECT_TRUE(InputDisabled());
  EXPECT_TRUE(ui->gameOverPanel->ActiveSelf());
  EXPECT_FALSE(ui->headsUpDisplay->ActiveSelf());
  w.Frames(3, Step);
  EXPECT_TRUE(enemy);
}

TEST_F(GameManagerTest, ALostBaseOutsideAGameIsIgnored) {
  Assemble();
  LoseBase();
  EXPECT_EQ(manager->State(), GameState::MainMenu);
  manager->StartNewGame();
  manager->PauseGame();
  // The base is made whole before the second loss. The state staying at Paused is then due to the
  // manager ignoring the event and not to a base that had nothing left to lose.
  baseHealth->ResetForNewGame();
  LoseBase();
  EXPECT_EQ(manager->State(), GameState::Paused);
}

TEST_F(GameManagerTest, MainMenuClearsTheFieldButKeepsTheLastCounters) {
  Assemble();
  manager->StartNewGame();
  Engine::Ref<Engine::SceneObject> enemy(&PlaceEnemy("Placed Jet"));
  w.Frames(4, Step);
  manager->UseAreaBlast();
  manager->PauseGame();
  // Pausing has already let go of the trigger, so it is held again here. The release seen further
  // down must then come from going to the menu.
  weapon->SetTriggerHeld(true);

  manager->ShowMainMenu();
  EXPECT_EQ(manager->State(), GameState::MainMenu);
  EXPECT_EQ(w.world.GetTime().TimeScale(), 1.0f);
  EXPECT_EQ(ManagerRoutines(), 0u);
  // Survival time and charges stay as the last game left them; the reset belongs to starting a new
  // game and not to entering the menu.
  EXPECT_EQ(manager->SurvivalTime(), 1.0f);
  EXPECT_EQ(manager->AreaBlastCharges(), 0) << "the spent charge is not handed back";
  EXPECT_EQ(manager->EnemiesRemaining(), 0);
  EXPECT_FALSE(weapon->TriggerHeld());
  EXPECT_TRUE(InputDisabled());
  w.Frames(1, Step);
  EXPECT_FALSE(enemy);
}

TEST_F(GameManagerTest, ReloadIsAskedForOnlyWhilePlaying) {
  Assemble();
  manager->StartNewGame();
  // A few shots leave room in the magazine.
  weapon->SetTriggerHeld(true);
  // The trigger is let go after three frames, so the count read next stays fixed and can be
  // compared again at the end.
  w.Frames(3, Step);
  weapon->SetTriggerHeld(false);
  const int left = weapon->BulletsInMagazine();
  ASSERT_LT(left, 100);
  manager->PauseGame();
  // The magazine has room, so a reload would begin if the manager passed the request on. It is
  // refused because of the pause alone, as the same call after resuming shows.
  manager->ReloadWeapon();
  EXPECT_FALSE(weapon->IsReloading());
  manager->ResumeGame();
  manager->ReloadWeapon();
  EXPECT_TRUE(weapon->IsReloading());
  // Back in the menu the running reload is abandoned.
  manager->ShowMainMenu();
  EXPECT_FALSE(weapon->IsReloading());
  // The abandoned reload has added no bullets: the magazine holds what the shots left in it.
  EXPECT_EQ(weapon->BulletsInMagazine(), left);
}

TEST_F(GameManagerTest, CanContinueIsFalseInEveryStateAndContinueDoesNothing) {
  Assemble();
  // Continuing is asked for in each state in turn. The helper checks that it is not offered and
  // that calling it anyway leaves the state alone.
  auto check = [this](GameState expected) {
    EXPECT_FALSE(manager->CanContinue());
    manager->ContinueGame();
    EXPECT_EQ(manager->State(), expected);
  };
  check(GameState::MainMenu);
  manager->StartNewGame();
  check(GameState::Playing);
  manager->PauseGame();
  check(GameState::Paused);
  manager->ResumeGame();
  LoseBase();
  check(GameState::GameOver);
}

TEST_F(GameManagerTest, WorksWithoutWeaponOrTouchInput) {
  Configure(nullptr);
  // The input components are removed after Configure and before the first frame, so the manager
  // must cope with finding neither. Each call below would otherwise touch the weapon or the input
  // on its way through the states.
  w.GetScene().Destroy(*aim);
  w.GetScene().Destroy(*fire);
  w.Frames(1, Step);
  manager->StartNewGame();
  manager->PauseGame();
  manager->ReloadWeapon();
  manager->ResumeGame();
  manager->ShowMainMenu();
  EXPECT_EQ(manager->State(), GameState::MainMenu);
  EXPECT_EQ(w.log.Count(Engine::LogLevel::Error), 0);
}

TEST_F(GameManagerTest, DestroyingTheManagerRestoresTimeAndLetsGoOfTheBase) {
  Assemble();
  manager->StartNewGame();
  Engine::Ref<Engine::SceneObject> enemy(&PlaceEnemy("Placed Bomber"));
  // The manager is destroyed while time stands still. The time scale of 1 afterwards can then only
  // come from its teardown; without that the world would stay frozen with nobody left to resume
  // it.
  manager->PauseGame();
  ASSERT_TRUE(baseHealth->BaseLost.HasSubscribers());

  w.GetScene().Destroy(*runtime);
  w.Frames(1, Step);
  EXPECT_EQ(w.world.GetTime().TimeScale(), 1.0f);
  EXPECT_FALSE(baseHealth->BaseLost.HasSubscribers());
  w.Frames(1, Step);
  // Clearing takes a second frame: the first one destroys the manager, and the enemies that its
  // teardown marks are gone after the next.
  EXPECT_FALSE(enemy);
  // With the subscription removed, losing the base no longer calls into the destroyed manager.
  LoseBase();
  EXPECT_EQ(w.log.Count(Engine::LogLevel::Error), 0);
}

TEST(GameManager, ExitFlushesPreferencesAndQuits) {
  TestSupport::TestWorld w({}, "DefencePrototype");
  Engine::World& world = w.world;
  Engine::MemoryPreferenceStorage& written = w.Storage();
  // Exiting needs no setup, so this manager is never configured and no frame is run.
  auto* manager = world.GetScene().CreateObject("[Harrowmark] Game").AddComponent<GameManager>();
  Harrowmark::GamePreferences(w.world).SetVibration(false);
  // Changing a preference does not write to storage by itself. The one write counted below is
  // therefore the flush made on exit, and its contents must equal the preferences as they stand.
  ASSERT_EQ(written.WriteCount(), 0);

  manager->ExitGame();
  EXPECT_EQ(written.WriteCount(), 1);
  EXPECT_EQ(written.Contents(), world.GetPreferences().Serialize());
  // Quitting is only a request on the device, which lets the test go on and look at the result.
  EXPECT_TRUE(world.GetDevice().QuitRequested());
}

TEST_F(GameManagerTest, DumpShowsStateCountersAndPreferences) {
  Assemble();
  manager->StartNewGame();
  w.Frames(2, Step);
  Harrowmark::GamePreferences(w.world).SetAimSensitivity(1.25f);
  Engine::Json dump = Engine::DumpObject(*runtime, &w.world.GetResources());
  // The manager is the only component on the runtime object, hence index 0.
  const Engine::Json& fields = dump["components"][0]["fields"];
  EXPECT_EQ(fields["state"], "Playing");
  EXPECT_EQ(fields["survivalTime"], 0.5);
  EXPECT_EQ(fields["areaBlastCharges"], 1);
  EXPECT_EQ(fields["currentPhase"], 1);
  EXPECT_EQ(fields["EnemiesRemaining"], 0);
  EXPECT_EQ(fields["CanContinue"], false);
  EXPECT_EQ(fields["playerBase"], "PlayerBase");
  // References appear as paths from the scene root: a root object by its name alone, a child with
  // its parents in front, separated by slashes.
  EXPECT_EQ(fields["spawnZones"], Engine::Json({"Enemy Spawn Locations/Road", "Enemy Spawn Locations/Sea"}));
  EXPECT_EQ(fields["enemyProjectilePoolRoot"], "[Harrowmark] Game/Enemy Projectile Pool");
  // The changed value shows that the dump reads the current preferences. 1.25 is exact in binary,
  // so it survives the way from float to JSON unchanged. Vibration and the accepted terms were not
  // touched and show their defaults.
  EXPECT_EQ(fields["Preferences"]["AimSensitivity"], 1.25);
  EXPECT_EQ(fields["Preferences"]["Vibration"], true);
  EXPECT_EQ(fields["Preferences"]["TermsAccepted"], false);
}
