#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Math/Quat.h"
#include "Engine/Physics/BoxCollider.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Light.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/Picture.h"
#include "Engine/Runtime/EngineTypes.h"
#include "Engine/Runtime/OffscreenCapture.h"
#include "Scripts/Core/GameLayers.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/Enemies/EnemyUnit.h"
#include "Scripts/Feedback/PlaceholderExplosion.h"
#include "Scripts/GameTypes.h"
#include "Scripts/Player/PlayerBase.h"
#include "Support/TestWorld.h"
#include "Tools/harrowmark-author/StandardAssets.h"

// Each unit type, rendered alone at 100 m in 1280 x 720 as the player's camera sees it, shows
// a silhouette of its own. The pictures are kept in build/screenshots for people to look at.
namespace {

using Harrowmark::EnemyUnitType;

constexpr int Width = 1280;
constexpr int Height = 720;
constexpr float Range = 100.0f;
constexpr int Grid = 16;

// The drawn pixels of a picture against an empty one, as a mask over the picture's box around
// them, resampled to a fixed grid so that units of other sizes compare by shape.
struct Silhouette {
  int left = Width, top = Height, right = -1, bottom = -1;
  int pixels = 0;
  std::vector<bool> grid = std::vector<bool>(Grid * Grid, false);
  int WidthPx() const { return right - left + 1; }
  int HeightPx() const { return bottom - top + 1; }
};

bool Differs(const Engine::Picture& a, const Engine::Picture& b, int x, int y) {
  const std::uint8_t* pa = a.Pixel(x, y);
  const std::uint8_t* pb = b.Pixel(x, y);
  for (int c = 0; c < 3; ++c)
    if (std::abs(static_cast<int>(pa[c]) - static_cast<int>(pb[c])) > 20) return true;
  return false;
}

Silhouette Extract(const Engine::Picture& shot, const Engine::Picture& empty) {
  Silhouette s;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x)
      if (Differs(shot, empty, x, y)) {
        s.left = std::min(s.left, x);
        s.right = std::max(s.right, x);
        s.top = std::min(s.top, y);
        s.bottom = std::max(s.bottom, y);
        ++s.pixels;
      }
  if (s.pixels == 0) return s;
  // Each cell of the grid looks at the pixel under its centre.
  for (int gy = 0; gy < Grid; ++gy)
    for (int gx = 0; gx < Grid; ++gx) {
      const int x = s.left + (2 * gx + 1) * s.WidthPx() / (2 * Grid);
      const int y = s.top + (2 * gy + 1) * s.HeightPx() / (2 * Grid);
      s.grid[static_cast<std::size_t>(gy * Grid + gx)] = Differs(shot, empty, x, y);
    }
  return s;
}

// 0 for the same shape, up to 1 for shapes with nothing in common, whatever their sizes: the
// old template's plain box, in each type's proportions, scores 0 for every pair.
double Dissimilarity(const Silhouette& a, const Silhouette& b) {
  int both = 0, either = 0;
  for (std::size_t i = 0; i < a.grid.size(); ++i) {
    both += a.grid[i] && b.grid[i];
    either += a.grid[i] || b.grid[i];
  }
  return either > 0 ? 1.0 - static_cast<double>(both) / either : 0.0;
}

struct Lineup : ::testing::Test {
  Lineup() {
    Engine::RegisterEngineTypes();
    Harrowmark::RegisterGameTypes();
    Engine::Scene& scene = w.GetScene();
    w.world.GetDevice().SetScreenSize(Width, Height);
    Engine::SceneObject& ground = scene.CreateObject("Ground");
    ground.SetLayer(Harrowmark::GameLayers::Terrain);
    ground.SetPosition({0.0f, -0.5f, 0.0f});
    ground.SetLocalScale({1000.0f, 1.0f, 1000.0f});
    ground.AddComponent<Engine::BoxCollider>();
    ground.AddComponent<Engine::MeshRenderer>()->materialColor = {0.33f, 0.5f, 0.22f, 1.0f};
    Engine::SceneObject& sun = scene.CreateObject("Sun");
    sun.SetRotation(Engine::Quat::Euler(50.0f, 330.0f, 0.0f));
    sun.AddComponent<Engine::Light>();
    sun.AddComponent<Engine::RenderEnvironment>();
    eye = &scene.CreateObject("Eye");
    eye->SetTag(std::string(Engine::Camera::MainCameraTag));
    auto* lens = eye->AddComponent<Engine::Camera>();
    lens->SetFieldOfView(60.0f);
    lens->SetFarClipPlane(600.0f);
    Engine::SceneObject& baseObject = scene.CreateObject("PlayerBase");
    base = baseObject.AddComponent<Harrowmark::PlayerBase>();
    balance->ApplyStarterDefaults();
    manager = scene.CreateObject("[Harrowmark] Game").AddComponent<Harrowmark::GameManager>();
    manager->Configure(&baseObject, base, nullptr, balance, enemyTemplate.get(), nullptr, nullptr, nullptr, {},
                       nullptr, nullptr);
    w.Frames(1);
  }
  // The camera stands about where the turret's does, 3.2 m up, and looks at the point.
  void LookAt(Engine::Vec3 point) {
    const Engine::Vec3 from{0.0f, 3.2f, 0.0f};
    eye->SetPositionAndRotation(from, Engine::Quat::LookRotation(point - from, Engine::Vec3::Up()));
  }

  std::unique_ptr<Engine::SceneObject> enemyTemplate = Harrowmark::Authoring::BuildEnemyUnitTemplate();
  std::shared_ptr<Harrowmark::GameBalanceSettings> balance = std::make_shared<Harrowmark::GameBalanceSettings>();
  TestSupport::TestWorld w;
  Engine::SceneObject* eye = nullptr;
  Harrowmark::PlayerBase* base = nullptr;
  Harrowmark::GameManager* manager = nullptr;
};

}  // namespace

TEST_F(Lineup, EveryUnitTypeShowsItsOwnSilhouetteAtAHundredMetres) {
  Engine::OffscreenCapture capture;
  const std::filesystem::path folder = std::filesystem::path(HARROWMARK_BIN_DIR).parent_path() / "screenshots";
  std::filesystem::create_directories(folder);
  const auto& names = Engine::EnumNames<EnemyUnitType>::names;
  std::vector<Silhouette> silhouettes;
  for (std::size_t t = 0; t < names.size(); ++t) {
    const auto type = static_cast<EnemyUnitType>(t);
    SCOPED_TRACE(std::string(names[t]));
    // Seen from the side, a little to the right of straight ahead.
    const Engine::Vec3 at{20.0f, 0.0f, std::sqrt(Range * Range - 400.0f)};
    Engine::SceneObject& object = w.GetScene().Instantiate(*enemyTemplate, at, Engine::Quat::Euler(0.0f, 90.0f, 0.0f));
    auto* unit = object.GetComponent<Harrowmark::EnemyUnit>();
    unit->Configure(manager, base, balance, type, Harrowmark::BattlefieldSide::Road, at, nullptr,
                    balance->GetPhaseSettings(1), 1.0f);
    LookAt(object.Position());
    object.SetActive(false);
    Engine::Picture empty, shot;
    std::string error;
    if (!capture.Render(w.world, empty, error)) GTEST_SKIP() << "no offscreen rendering here: " << error;
    object.SetActive(true);
    ASSERT_TRUE(capture.Render(w.world, shot, error)) << error;
    std::string writeError;
    Engine::WritePng(folder / ("unit-" + std::string(names[t]) + ".png"), shot, writeError);
    Silhouette s = Extract(shot, empty);
    // And a close look for people, from 12 m.
    const Engine::Vec3 unitAt = object.Position();
    eye->SetPositionAndRotation(unitAt + Engine::Vec3{-7.0f, 3.0f, -9.0f},
                                Engine::Quat::LookRotation(Engine::Vec3{7.0f, -3.0f, 9.0f}, Engine::Vec3::Up()));
    Engine::Picture close;
    if (capture.Render(w.world, close, error))
      Engine::WritePng(folder / ("unit-" + std::string(names[t]) + "-close.png"), close, writeError);
    // Something to see, not a dot; the roster's sizes (a soldier 1.25 m tall, a patrol boat
    // 0.55 m) keep the smallest to a few pixels at this range.
    EXPECT_GE(s.WidthPx(), 3);
    EXPECT_GE(s.HeightPx(), 3);
    EXPECT_GE(s.pixels, 10);
    silhouettes.push_back(s);
    w.GetScene().Destroy(object);
    w.Frames(1);
  }
  for (std::size_t a = 0; a < silhouettes.size(); ++a)
    for (std::size_t b = a + 1; b < silhouettes.size(); ++b)
      EXPECT_GT(Dissimilarity(silhouettes[a], silhouettes[b]), 0.12) << names[a] << " and " << names[b] << " look alike";
}

// A defeat explosion where enemies stop, 150 m out: its fireball covers at least 12 pixels,
// and after the growing shape of 0.42 s has gone its smoke still shows.
TEST_F(Lineup, ADefeatExplosionShowsAtAHundredAndFiftyMetresAndOutlastsItsShape) {
  Engine::OffscreenCapture capture;
  std::unique_ptr<Engine::SceneObject> impactTemplate = Harrowmark::Authoring::BuildHeavyImpactTemplate();
  const Engine::Vec3 at{0.0f, 1.0f, 150.0f};
  LookAt(at);
  Engine::Picture empty;
  std::string error;
  if (!capture.Render(w.world, empty, error)) GTEST_SKIP() << "no offscreen rendering here: " << error;
  Engine::SceneObject& object = w.GetScene().Instantiate(*impactTemplate, at, Engine::Quat::Identity());
  auto* explosion = object.GetComponent<Harrowmark::PlaceholderExplosion>();
  ASSERT_NE(explosion, nullptr);
  const auto tank = balance->GetEnemySettings(EnemyUnitType::Tank);
  explosion->Play(at, tank->unitColour, tank->defeatExplosionSize);
  const std::filesystem::path folder = std::filesystem::path(HARROWMARK_BIN_DIR).parent_path() / "screenshots";
  struct Moment {
    float seconds;
    int smallest;  // pixels across
  };
  float now = 0.0f;
  for (const Moment& m : {Moment{0.15f, 12}, Moment{1.0f, 8}}) {
    SCOPED_TRACE(m.seconds);
    while (now < m.seconds) {
      w.Frames(1, 1.0f / 60.0f);
      now += 1.0f / 60.0f;
    }
    ASSERT_TRUE(object.ActiveInHierarchy());
    Engine::Picture shot;
    ASSERT_TRUE(capture.Render(w.world, shot, error)) << error;
    std::string writeError;
    Engine::WritePng(folder / ("explosion-150m-" + std::to_string(static_cast<int>(m.seconds * 1000)) + "ms.png"), shot,
                     writeError);
    const Silhouette s = Extract(shot, empty);
    EXPECT_GE(std::max(s.WidthPx(), s.HeightPx()), m.smallest);
  }
}
