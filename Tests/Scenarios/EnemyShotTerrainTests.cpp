#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Platform/MemoryPreferenceStorage.h"
#include "Engine/Runtime/World.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Toggle.h"
#include "Scripts/Core/GameBootstrap.h"
#include "Scripts/Core/GameLayers.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/Enemies/EnemyProjectile.h"
#include "Scripts/Enemies/EnemyUnit.h"
#include "Scripts/Enemies/PracticeTarget.h"
#include "Scripts/Player/PlayerBase.h"
#include "Scripts/UI/GameUI.h"
#include "Support/TestWorld.h"

// Enemy shots fly in straight lines through everything; one whose line dips under the terrain
// vanishes into a hillside or the shore before it reaches the base, and the player sees the
// base fired at by nothing. The shipped scene places the base's aim point so that they do not.
namespace {

using Harrowmark::EnemyProjectile;
using Harrowmark::EnemyUnitType;

constexpr float Step = 1.0f / 60.0f;

struct Tally {
  int shots = 0;
  int underground = 0;
};

// Whether the straight line from `from` to `to` passes below the terrain (sampled every metre).
bool DipsUnderTerrain(Engine::PhysicsWorld& physics, Engine::Vec3 from, Engine::Vec3 to) {
  const Engine::LayerSet ground(1u << Harrowmark::GameLayers::Terrain);
  std::array<Engine::RayHit, 4> hits{};
  const float length = Engine::Distance(from, to);
  const int samples = std::max(2, static_cast<int>(length));
  for (int i = 1; i <= samples; ++i) {
    const Engine::Vec3 p = from + (to - from) * (static_cast<float>(i) / static_cast<float>(samples));
    const int count = physics.RayCast({p.x, 500.0f, p.z}, Engine::Vec3::Down(), 1000.0f, hits, ground);
    for (int h = 0; h < count; ++h)
      if (p.y < hits[static_cast<std::size_t>(h)].point.y - 0.05f) return true;
  }
  return false;
}

TEST(EnemyShots, FewShotsEndUnderTheTerrainBeforeTheBase) {
  TestSupport::TempFolder folder;
  Engine::MemoryPreferenceStorage* storage = nullptr;
  Engine::World world(TestSupport::TestWorld::MakeOptions({}, &storage));
  Harrowmark::InstallGame(world);
  world.GetRandom().Seed(23);
  ASSERT_TRUE(world.LoadScene("DefencePrototype"));
  world.Tick(Step);
  auto* ui = world.GetScene().FindComponent<Harrowmark::GameUI>();
  auto* manager = world.GetScene().FindComponent<Harrowmark::GameManager>();
  ASSERT_TRUE(ui && manager);
  ui->acceptTermsToggle->SetIsOn(true);
  ui->continueFromWelcomeButton->Press();
  ui->newGameButton->Press();
  world.Tick(Step);
  world.GetScene().FindComponent<Harrowmark::PracticeTarget>()->TakeDamage(1.0e9f);
  Harrowmark::PlayerBase& base = *manager->PlayerBase();

  // Per unit type: shots launched, and those whose line to the impact point dips underground.
  std::unordered_map<int, Tally> tallies;
  std::unordered_map<EnemyProjectile*, bool> seen;
  // Enemies are defeated after 40 s in the field, so the waves move on to boats, tanks and aircraft.
  std::vector<std::pair<Engine::Ref<Harrowmark::EnemyUnit>, int>> arrival;
  std::vector<EnemyProjectile*> shots;
  for (int frame = 0; frame < 60 * 400; ++frame) {
    base.RestoreHealth(1000.0f);  // the base holds out, so the battle reaches its later phases
    base.RestoreArmor(1000.0f);
    world.Tick(Step);
    std::erase_if(arrival, [](const auto& entry) { return !entry.first; });
    for (const auto& held : manager->ActiveEnemies())
      if (held && std::none_of(arrival.begin(), arrival.end(), [&](const auto& e) { return e.first == held; }))
        arrival.emplace_back(held, frame);
    for (const auto& [enemy, since] : std::vector(arrival))
      if (enemy && frame - since > 40 * 60) enemy->TakeDamage(1.0e9f);
    shots.clear();
    world.GetScene().FindComponents(shots, /*includeInactive=*/true);
    for (EnemyProjectile* shot : shots) {
      if (!shot->IsLaunched()) {
        seen.erase(shot);
        continue;
      }
      if (seen[shot]) continue;
      seen[shot] = true;
      Tally& t = tallies[static_cast<int>(shot->Settings()->unitType)];
      ++t.shots;
      // The shot has made one step since its launch: near enough to its muzzle.
      if (DipsUnderTerrain(world.GetPhysics(), shot->Object().Position(), shot->IntendedImpactPoint())) ++t.underground;
    }
  }
  int all = 0, underground = 0;
  for (const auto& [type, t] : tallies) {
    all += t.shots;
    underground += t.underground;
    std::printf("unit type %d: %d of %d shots under the terrain\n", type, t.underground, t.shots);
  }
  ASSERT_GT(all, 1000);
  // The aim disc of every unit is several metres wide, so its lower edge still reaches under
  // the ground; aimed at the ground, half of all shots went under (827 of 1667 with this seed),
  // aimed at the top of the bunker about a third.
  EXPECT_LT(underground * 100, all * 36) << underground << " of " << all;
  EXPECT_GT(base.AimPosition().y, base.Object().Position().y + 2.0f) << "the shipped scene raises the aim point";
}

}  // namespace
