/*
 * Checks how the game is assembled inside a scene: what is created, what is wired to what, and
 * which problems stop it. Most tests fill an Assembly with a few objects, call
 * BuildGameFromEditableAssets themselves and then read the scene, the manager's dumped fields and
 * the captured log. Asset files have to be changed before that call, since it loads them. The last
 * tests take the full way through InstallGame and LoadScene, and check what the game tells the
 * engine about itself.
 */
#include <gtest/gtest.h>

#include <regex>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Engine/Core/Time.h"
#include "Engine/Platform/Device.h"
#include "Engine/Platform/MemoryPreferenceStorage.h"
#include "Engine/Render/Camera.h"
#include "Engine/Runtime/StateDump.h"
#include "Engine/Runtime/World.h"
#include "Engine/UI/EventDispatcher.h"
#include "Engine/UI/TouchInputModule.h"
#include "Scripts/Audio/AudioDirector.h"
#include "Scripts/Core/GameBootstrap.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/Core/GamePreferences.h"
#include "Scripts/Data/GameAudioSettings.h"
#include "Scripts/Data/GameBalanceSettings.h"
#include "Scripts/Data/WeaponSettings.h"
#include "Scripts/Enemies/EnemySpawnZone.h"
#include "Scripts/Enemies/TargetDummy.h"
#include "Scripts/Feedback/CameraShake.h"
#include "Scripts/GameTypes.h"
#include "Scripts/Player/PlayerBase.h"
#include "Scripts/Player/TurretAimController.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/Weapons/WeaponController.h"
#include "Scripts/Weapons/WeaponFeedback.h"
#include "Scripts/Weapons/WeaponImpactEffect.h"
#include "Support/TestWorld.h"

using Harrowmark::GameBootstrap;

namespace {

// Compared word for word with the log, so a change to the message has to be made here too.
constexpr const char* MissingAssets =
    "Editable core assets are missing. Use Harrowmark > Create Missing Editable Assets.";

// A copy of the shipped assets, so a case may delete or replace files, and a world on it whose
// scene is "DefencePrototype" and built in code.
struct Assembly {
  Assembly() {
    // Both members exist before this body runs, so the world is created before the assets are in
    // its folder. That works because they are read only when something asks for them.
    std::filesystem::copy(HARROWMARK_SOURCE_ASSETS, tmp.path, std::filesystem::copy_options::recursive);
    // Asset files name component types such as EnemySpawnZone, so these have to be registered
    // before a file is turned into objects.
    Harrowmark::RegisterGameTypes();
  }
  // ASSERT_TRUE leaves only this helper when it fails; the calling test carries on with the file
  // still in place.
  void Remove(const std::string& relative) { ASSERT_TRUE(std::filesystem::remove(tmp.path / relative)) << relative; }
  Engine::Scene& Scene() { return w.GetScene(); }
  Engine::Resources& Resources() { return w.world.GetResources(); }
  // An object with a weapon is the least the build accepts. The PlayerBase component is left out,
  // so tests can see the build add it.
  Engine::SceneObject& AddBase(const char* name = "PlayerBase") {
    Engine::SceneObject& base = Scene().CreateObject(name);
    base.AddComponent<Harrowmark::WeaponController>();
    return base;
  }
  Engine::SceneObject* Runtime() { return Scene().Find(GameBootstrap::RuntimeObjectName, true); }
  Harrowmark::GameManager* Manager() {
    Engine::SceneObject* runtime = Runtime();
    return runtime ? runtime->GetComponent<Harrowmark::GameManager>() : nullptr;
  }
  // The manager's fields as the dump shows them.
  Engine::Json ManagerFields() {
    // Needs a runtime object, so tests check that the build succeeded first. In the dump an object
    // reference reads as its scene path and a template as "@" and its asset path, such as
    // "@Prefabs/EnemyUnit".
    Engine::Json dump = Engine::DumpObject(*Runtime(), &Resources());
    for (const auto& c : dump["components"])
      if (c["type"] == "GameManager") return c["fields"];
    return {};
  }
  int Errors() const { return w.log.Count(Engine::LogLevel::Error); }

  // Must stay ahead of w, which takes its path. Members are destroyed in reverse order, so the
  // world also goes before its folder does.
  TestSupport::TempFolder tmp;
  TestSupport::TestWorld w{tmp.path, "DefencePrototype"};
};

}  // namespace

TEST(GameBootstrap, AssemblesTheGameAroundTheBase) {
  Assembly a;
  Engine::SceneObject& base = a.AddBase();
  // A position and a turn away from the origin, so the check that the routes take over the base's
  // pose cannot pass on default values.
  base.SetPosition({3.0f, 0.0f, -4.0f});
  base.SetEulerAngles({0.0f, 90.0f, 0.0f});
  // As a child of the base, the camera has a path that differs from its name, which the
  // cameraShake check below relies on.
  Engine::SceneObject& camera = a.Scene().CreateObject("Main Camera", &base);
  camera.SetTag("MainCamera");
  camera.AddComponent<Engine::Camera>();
  Harrowmark::GamePreferences(a.w.world).SetSoundVolume(0.35f);
  // The live volume is set apart from the saved 0.35, so the later check passes only if the build
  // applies the saved one.
  a.w.world.SetListenerVolume(1.0f);

  GameBootstrap::BuildGameFromEditableAssets(a.w.world);
  ASSERT_EQ(a.Errors(), 0);

  // The weapon got the default assets; its feedback the two effect templates.
  auto* weapon = base.GetComponent<Harrowmark::WeaponController>();
  // Compares pointers: loading the same path again gives the same asset, so the weapon holds the
  // shared settings and not a copy.
  EXPECT_EQ(weapon->weaponSettings, a.Resources().Load<Harrowmark::WeaponSettings>("Settings/StandardMachineGunSettings"));
  EXPECT_EQ(weapon->projectileTemplate.Get(), a.Resources().LoadTemplate("Prefabs/PlayerProjectile"));
  // The magazine is already full although no frame has run since the build.
  EXPECT_EQ(weapon->BulletsInMagazine(), weapon->weaponSettings->magazineSize);
  auto* feedback = base.GetComponent<Harrowmark::WeaponFeedback>();
  ASSERT_NE(feedback, nullptr);
  EXPECT_EQ(feedback->muzzleFlashTemplate.Get(), a.Resources().LoadTemplate("Prefabs/MuzzleFlash"));
  EXPECT_EQ(feedback->impactEffectTemplate.Get(),
            a.Resources().LoadTemplate<Harrowmark::WeaponImpactEffect>("Prefabs/BulletImpact"));
  EXPECT_NE(base.GetComponent<Harrowmark::PlayerBase>(), nullptr);

  Engine::SceneObject* routes = a.Scene().Find("Enemy Spawn Locations");
  ASSERT_NE(routes, nullptr);
  // The routes stand at the top of the scene with the base's pose, so they do not follow the base
  // if it moves or turns later.
  EXPECT_EQ(routes->Parent(), nullptr);
  EXPECT_EQ(routes->Position(), base.Position());
  EXPECT_TRUE(routes->Rotation() == base.Rotation());
  Engine::SceneObject* ui = a.Scene().Find("Game Interface");
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(ui->Parent(), nullptr);
  EXPECT_NE(ui->GetComponent<Harrowmark::GameUI>(), nullptr);

  Engine::SceneObject* events = a.Scene().Find("Event System");
  ASSERT_NE(events, nullptr);
  EXPECT_NE(events->GetComponent<Engine::EventDispatcher>(), nullptr);
  EXPECT_NE(events->GetComponent<Engine::TouchInputModule>(), nullptr);
  EXPECT_TRUE(events->SurvivesSceneLoad());

  EXPECT_EQ(a.w.world.ListenerVolume(), 0.35f);
  EXPECT_NE(camera.GetComponent<Harrowmark::CameraShake>(), nullptr);
  EXPECT_EQ(a.w.world.GetTime().TargetFrameRate(), 60);
  EXPECT_EQ(a.w.world.GetDevice().SleepTimeout(), static_cast<int>(Engine::SleepTimeout::NeverSleep));

  Engine::SceneObject* runtime = a.Runtime();
  ASSERT_NE(runtime, nullptr);
  EXPECT_EQ(runtime->Position(), Engine::Vec3::Zero());
  // Unlike the event system, the runtime object goes away with its scene, so the next scene does
  // not inherit an old manager.
  EXPECT_FALSE(runtime->SurvivesSceneLoad());
  auto* director = runtime->GetComponent<Harrowmark::AudioDirector>();
  ASSERT_NE(director, nullptr);
  EXPECT_EQ(director->settings, a.Resources().Load<Harrowmark::GameAudioSettings>("Settings/GameAudioSettings"));
  Harrowmark::GameManager* manager = a.Manager();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->PlayerBase(), base.GetComponent<Harrowmark::PlayerBase>());
  EXPECT_EQ(manager->Weapon(), weapon);

  // Every zone of the placed copy is a route, in hierarchy order.
  std::vector<Harrowmark::EnemySpawnZone*> zones;
  routes->GetComponentsInChildren(zones);
  // The expected paths come from the placed copy itself, so the test stays valid when zones are
  // added to the shipped asset.
  Engine::Json expected = Engine::Json::array();
  for (auto* zone : zones) expected.push_back(zone->Object().Path());
  Engine::Json fields = a.ManagerFields();
  // Without this, two empty lists would compare equal and prove nothing.
  EXPECT_FALSE(zones.empty());
  EXPECT_EQ(fields["spawnZones"], expected);
  EXPECT_EQ(fields["gameUI"], "Game Interface");
  EXPECT_EQ(fields["cameraShake"], camera.Path());
  EXPECT_EQ(fields["enemyTemplate"], "@Prefabs/EnemyUnit");
  EXPECT_EQ(fields["practiceTargetTemplate"], "@Prefabs/PracticeTarget");

  a.w.Frames(1);
  EXPECT_EQ(manager->State(), Harrowmark::GameState::MainMenu);
  EXPECT_EQ(a.Errors(), 0);
}

TEST(GameBootstrap, AnyMissingRequiredResourceStopsWithOneMessage) {
  // Settings/GameAudioSettings.json is not listed because the game assembles without it, as a
  // later test shows.
  const char* required[] = {
      "Settings/GameBalanceSettings.json", "Settings/StandardMachineGunSettings.json",
      "Prefabs/EnemyUnit.json",            "Prefabs/PlayerProjectile.json",
      "Prefabs/EnemyProjectile.json",      "Prefabs/HeavyImpact.json",
      "Prefabs/PracticeTarget.json",       "Prefabs/EnemySpawnLocations.json",
      "Prefabs/MuzzleFlash.json",          "Prefabs/BulletImpact.json",
      "UI/GameInterface.json",
  };
  for (const char* file : required) {
    SCOPED_TRACE(file);
    // A fresh copy for each file, so exactly one resource is missing in each round.
    Assembly a;
    a.Remove(file);
    Engine::SceneObject& base = a.AddBase("PlayerDefence");
    GameBootstrap::BuildGameFromEditableAssets(a.w.world);
    EXPECT_EQ(a.w.log.Count(Engine::LogLevel::Error, MissingAssets), 1);
    // Together with the line above, this means the one message is the only error: nothing further
    // on fails as a result of the stop.
    EXPECT_EQ(a.Errors(), 1);
    EXPECT_EQ(a.Runtime(), nullptr);
    EXPECT_EQ(a.Scene().Find("Enemy Spawn Locations", true), nullptr);
    EXPECT_EQ(a.Scene().Find("Game Interface", true), nullptr);
    EXPECT_EQ(a.Scene().Find("Event System", true), nullptr);
    // What happened before the resources were checked stays.
    EXPECT_EQ(base.Name(), "PlayerBase");
    EXPECT_NE(base.GetComponent<Harrowmark::PlayerBase>(), nullptr);
    // The feedback component is added only after the resource check, while the renaming and the
    // PlayerBase component come before it.
    EXPECT_EQ(base.GetComponent<Harrowmark::WeaponFeedback>(), nullptr);
  }
}

TEST(GameBootstrap, TemplatesLoadedThroughAComponentNeedIt) {
  for (const char* file : {"Prefabs/BulletImpact.json", "UI/GameInterface.json"}) {
    SCOPED_TRACE(file);
    Assembly a;
    // The file is there and can be read, but its object lacks the component through which the
    // build asks for the template. That counts as missing, with the same message.
    a.tmp.Write(file, R"({"name": "Bare"})");
    a.AddBase();
    GameBootstrap::BuildGameFromEditableAssets(a.w.world);
    EXPECT_EQ(a.w.log.Count(Engine::LogLevel::Error, MissingAssets), 1);
    EXPECT_EQ(a.Runtime(), nullptr);
  }
}

TEST(GameBootstrap, AssemblesWithoutAudioSettingsOrMainCamera) {
  Assembly a;
  a.Remove("Settings/GameAudioSettings.json");
  a.AddBase();
  GameBootstrap::BuildGameFromEditableAssets(a.w.world);
  EXPECT_EQ(a.Errors(), 0);
  ASSERT_NE(a.Manager(), nullptr);
  auto* director = a.Runtime()->GetComponent<Harrowmark::AudioDirector>();
  ASSERT_NE(director, nullptr);
  // The director is created even without settings, so code that looks for one still finds it, with
  // a null settings pointer.
  EXPECT_EQ(director->settings, nullptr);
  EXPECT_TRUE(a.ManagerFields()["cameraShake"].is_null());
  a.w.Frames(1);
  EXPECT_EQ(a.Manager()->State(), Harrowmark::GameState::MainMenu);
}

TEST(GameBootstrap, FindsTheBaseByEitherNameAndPrefersPlayerBase) {
  {
    Assembly a;
    Engine::SceneObject& legacy = a.AddBase("PlayerDefence");
    GameBootstrap::BuildGameFromEditableAssets(a.w.world);
    // The older name is accepted and then changed, so everything after the build sees just the one
    // name.
    EXPECT_EQ(legacy.Name(), "PlayerBase");
    ASSERT_NE(a.Manager(), nullptr);
    EXPECT_EQ(a.Manager()->PlayerBase(), legacy.GetComponent<Harrowmark::PlayerBase>());
    EXPECT_EQ(a.ManagerFields()["playerObject"], "PlayerBase");
  }
  {
    Assembly a;
    Engine::SceneObject& legacy = a.AddBase("PlayerDefence");
    Engine::SceneObject& current = a.AddBase("PlayerBase");
    GameBootstrap::BuildGameFromEditableAssets(a.w.world);
    ASSERT_NE(a.Manager(), nullptr);
    EXPECT_EQ(a.Manager()->Weapon(), current.GetComponent<Harrowmark::WeaponController>());
    // With both names present, the object under the older name is left as it was: not renamed and
    // given no PlayerBase component.
    EXPECT_EQ(legacy.Name(), "PlayerDefence");
    EXPECT_EQ(legacy.GetComponent<Harrowmark::PlayerBase>(), nullptr);
  }
}

// A second turret copied into the scene would aim on its own, unseen by the game: it is named.
TEST(GameBootstrap, ASecondInstanceOfAComponentTheGameExpectsOnceIsWarnedAbout) {
  Assembly a;
  a.AddBase();
  GameBootstrap::BuildGameFromEditableAssets(a.w.world);
  ASSERT_NE(a.Manager(), nullptr);
  EXPECT_FALSE(a.w.log.Contains("the game expects one")) << "one of each is the normal case";

  Assembly b;
  // The base gets its turret before the copy is created, so it is named first in the warning and
  // is the one in use.
  b.AddBase().AddComponent<Harrowmark::TurretAimController>();
  Engine::SceneObject& copy = b.Scene().CreateObject("Turret Copy");
  copy.AddComponent<Harrowmark::TurretAimController>();
  copy.SetActive(false);  // even switched off: it may be switched on
  // This copy stays active, so the two warnings cover a duplicate that is switched off and one
  // that is switched on.
  b.Scene().CreateObject("Weapon Copy").AddComponent<Harrowmark::WeaponController>();
  GameBootstrap::BuildGameFromEditableAssets(b.w.world);
  ASSERT_NE(b.Manager(), nullptr) << "a warning, not a failure";
  EXPECT_EQ(b.Errors(), 0);
  EXPECT_TRUE(b.w.log.Contains(
      "The scene has 2 TurretAimController components (PlayerBase, Turret Copy); the game expects one and uses the first"));
  EXPECT_TRUE(b.w.log.Contains("The scene has 2 WeaponController components (PlayerBase, Weapon Copy)"));
}

TEST(GameBootstrap, AnAddedPlayerBaseHasTheDefaults) {
  Assembly a;
  Engine::SceneObject& base = a.AddBase();
  GameBootstrap::BuildGameFromEditableAssets(a.w.world);
  auto* added = base.GetComponent<Harrowmark::PlayerBase>();
  ASSERT_NE(added, nullptr);
  // The build adds the component without setting it up from an asset, so these are the values a
  // bare PlayerBase starts with. Changing its defaults changes every scene that relies on the
  // added one.
  EXPECT_EQ(added->CurrentArmor(), 100.0f);
  EXPECT_EQ(added->CurrentHealth(), 100.0f);
  EXPECT_EQ(added->healthRegenerationDelay, 7.0f);
  EXPECT_EQ(added->healthRegenerationPerSecond, 3.0f);
}

TEST(GameBootstrap, ABrokenSceneIsReportedAndLeftAlone) {
  {
    Assembly a;
    // With a space the name matches neither accepted spelling, and the lookup does not settle for
    // something close.
    a.Scene().CreateObject("Player Base");
    GameBootstrap::BuildGameFromEditableAssets(a.w.world);
    EXPECT_EQ(a.w.log.Count(Engine::LogLevel::Error, "The scene needs a PlayerBase object."), 1);
    EXPECT_EQ(a.Errors(), 1);
    EXPECT_EQ(a.Runtime(), nullptr);
  }
  {
    Assembly a;
    Engine::SceneObject& base = a.Scene().CreateObject("PlayerDefence");
    GameBootstrap::BuildGameFromEditableAssets(a.w.world);
    EXPECT_EQ(a.w.log.Count(Engine::LogLevel::Error, "PlayerBase needs a WeaponController component."), 1);
    EXPECT_EQ(a.Errors(), 1);
    // The order of steps shows here: the object is renamed first, then its weapon is looked for,
    // and only after that would the PlayerBase component be added.
    EXPECT_EQ(base.Name(), "PlayerBase");
    EXPECT_EQ(base.GetComponent<Harrowmark::PlayerBase>(), nullptr);
    EXPECT_EQ(a.Runtime(), nullptr);
    EXPECT_EQ(a.Scene().Find("Game Interface", true), nullptr);
  }
}

TEST(GameBootstrap, RunsOnlyInThePrototypeSceneAndOnlyOnce) {
  {
    Assembly a;
    // The scene's name alone decides. Everything else needed is in place, yet the build leaves
    // without a log entry and does not even rename the base.
    a.Scene().SetName("Sandbox");
    Engine::SceneObject& base = a.AddBase("PlayerDefence");
    GameBootstrap::BuildGameFromEditableAssets(a.w.world);
    EXPECT_EQ(a.w.log.Entries().size(), 0u);
    EXPECT_EQ(base.Name(), "PlayerDefence");
    EXPECT_EQ(a.Runtime(), nullptr);
  }
  {
    Assembly a;
    a.AddBase();
    GameBootstrap::BuildGameFromEditableAssets(a.w.world);
    ASSERT_NE(a.Runtime(), nullptr);
    std::size_t roots = a.Scene().Roots().size();
    // Switching the runtime object off must not hide it from the check for an earlier build;
    // otherwise the second call would assemble the game again beside the first.
    a.Runtime()->SetActive(false);
    GameBootstrap::BuildGameFromEditableAssets(a.w.world);
    EXPECT_EQ(a.Scene().Roots().size(), roots);
    EXPECT_EQ(a.Errors(), 0);
  }
}

TEST(GameBootstrap, RoutesComeOnlyFromActiveZones) {
  Assembly a;
  // The root and Road carry active zones, Inner lies below Road, and Sea comes last. Closed is
  // inactive, which rules out its own zone and also Below, although Below itself is not switched
  // off. That leaves four routes, each parent ahead of its children, with paths that start at the
  // placed copy's name instead of "Routes".
  a.tmp.Write("Prefabs/EnemySpawnLocations.json", R"({
    "name": "Routes",
    "components": [{"type": "EnemySpawnZone", "fields": {"side": "Air"}}],
    "children": [
      {"name": "Road", "components": [{"type": "EnemySpawnZone", "fields": {"side": "Road"}}],
       "children": [{"name": "Inner", "components": [{"type": "EnemySpawnZone", "fields": {"side": "Lowland"}}]}]},
      {"name": "Closed", "active": false,
       "components": [{"type": "EnemySpawnZone", "fields": {"side": "Sea"}}],
       "children": [{"name": "Below", "components": [{"type": "EnemySpawnZone"}]}]},
      {"name": "Sea", "components": [{"type": "EnemySpawnZone", "fields": {"side": "Sea"}}]}
    ]
  })");
  a.AddBase();
  GameBootstrap::BuildGameFromEditableAssets(a.w.world);
  ASSERT_NE(a.Runtime(), nullptr);
  EXPECT_EQ(a.ManagerFields()["spawnZones"],
            Engine::Json({"Enemy Spawn Locations", "Enemy Spawn Locations/Road", "Enemy Spawn Locations/Road/Inner",
                          "Enemy Spawn Locations/Sea"}));
}

TEST(GameBootstrap, KeepsAnExistingEventDispatcherEvenOnAnInactiveObject) {
  for (bool active : {true, false}) {
    SCOPED_TRACE(active ? "active dispatcher" : "dispatcher on an inactive object");
    Assembly a;
    a.AddBase();
    Engine::SceneObject& ownEvents = a.Scene().CreateObject("Own Events");
    // The second round disables the component and its object too, so the build has to find a
    // dispatcher that is off in both ways.
    ownEvents.AddComponent<Engine::EventDispatcher>()->SetEnabled(active);
    ownEvents.SetActive(active);
    GameBootstrap::BuildGameFromEditableAssets(a.w.world);
    EXPECT_EQ(a.Scene().Find("Event System", true), nullptr);
  }
}

TEST(GameBootstrap, KeepsAnExistingEventDispatcherAndCameraShake) {
  Assembly a;
  a.AddBase();
  Engine::SceneObject& ownEvents = a.Scene().CreateObject("Own Events");
  ownEvents.AddComponent<Engine::EventDispatcher>();
  Engine::SceneObject& camera = a.Scene().CreateObject("Camera");
  camera.SetTag("MainCamera");
  camera.AddComponent<Engine::Camera>();
  auto* shake = camera.AddComponent<Harrowmark::CameraShake>();

  GameBootstrap::BuildGameFromEditableAssets(a.w.world);
  EXPECT_EQ(a.Scene().Find("Event System", true), nullptr);
  std::vector<Harrowmark::CameraShake*> shakes;
  camera.GetComponents(shakes);
  // Comparing whole lists proves two things at once: no second shake was added, and the one in
  // place is still the same instance.
  EXPECT_EQ(shakes, std::vector<Harrowmark::CameraShake*>{shake});
  EXPECT_EQ(a.ManagerFields()["cameraShake"], "Camera");
}

TEST(GameBootstrap, SwitchesOffTheTargetDummies) {
  Assembly a;
  a.AddBase();
  Engine::SceneObject& first = a.Scene().CreateObject("Dummy A");
  first.AddComponent<Harrowmark::TargetDummy>();
  Engine::SceneObject& field = a.Scene().CreateObject("Field");
  // One dummy lies at the top of the scene and one below another object, so a search of the top
  // level alone would miss the second.
  Engine::SceneObject& second = a.Scene().CreateObject("Dummy B", &field);
  second.AddComponent<Harrowmark::TargetDummy>();

  GameBootstrap::BuildGameFromEditableAssets(a.w.world);
  EXPECT_FALSE(first.ActiveSelf());
  EXPECT_FALSE(second.ActiveSelf());
  // Only the dummy's own object is switched off; its parent, which may hold other things, stays
  // on.
  EXPECT_TRUE(field.ActiveSelf());
}

// The whole start-up as the runner does it: install, load the shipped scene, first frame.
TEST(GameBootstrap, TheShippedSceneAssemblesAndShowsTheWelcomeScreen) {
  // Created before the world, so errors logged during installing and loading are counted as well.
  Engine::LogCapture log;
  Engine::World world(TestSupport::TestWorld::MakeOptions({}));
  Harrowmark::InstallGame(world);
  ASSERT_TRUE(world.LoadScene("DefencePrototype"));
  // The name is written out here instead of taken from RuntimeObjectName, so a change to the
  // constant shows up.
  Engine::SceneObject* runtime = world.GetScene().Find("[Harrowmark] Game");
  ASSERT_NE(runtime, nullptr);
  auto* manager = runtime->GetComponent<Harrowmark::GameManager>();
  ASSERT_NE(manager, nullptr);
  std::vector<Harrowmark::TargetDummy*> dummies;
  world.GetScene().FindComponents(dummies);
  EXPECT_TRUE(dummies.empty());

  // The manager reaches the main menu state in its first frame, so state and panel are checked
  // only after this.
  world.Tick(1.0f / 60.0f);
  EXPECT_EQ(manager->State(), Harrowmark::GameState::MainMenu);
  auto* ui = world.GetScene().Find("Game Interface")->GetComponent<Harrowmark::GameUI>();
  ASSERT_NE(ui, nullptr);
  ASSERT_TRUE(ui->welcomePanel);
  EXPECT_TRUE(ui->welcomePanel->ActiveSelf());
  EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
}

TEST(GameBootstrap, TheGameNamesItselfToTheEngine) {
  const Engine::ApplicationInfo app = Harrowmark::GameApplication();
  EXPECT_EQ(app.programName, "harrowmark");
  EXPECT_EQ(app.preferencesFolder, "harrowmark");
  EXPECT_EQ(app.firstScene, "DefencePrototype");
  // regex_match has to cover the whole text: "1.2.3" and "1.2.3-beta" pass, while "1.2" and
  // "v1.2.3" do not.
  EXPECT_TRUE(std::regex_match(app.version, std::regex(R"(\d+\.\d+\.\d+.*)"))) << app.version;
  // The first scene is looked up by name in the default assets, so the folder and firstScene have
  // to fit together.
  EXPECT_TRUE(std::filesystem::exists(app.defaultAssets / "Scenes/DefencePrototype.json")) << app.defaultAssets;
}
