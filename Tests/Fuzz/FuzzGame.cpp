// The whole game on a copy of the shipped assets with one of them replaced by the input (the
// first byte picks which), played for two seconds by the autoplayer's touches and presses.
#include <memory>

#include "Engine/Platform/MemoryPreferenceStorage.h"
#include "Engine/Runtime/GameHost.h"
#include "Engine/Runtime/World.h"
#include "Scripts/Core/GameBootstrap.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/FuzzTargets.h"
#include "Scripts/Input/Autoplayer.h"

namespace {

// The first input byte modulo the ten entries picks the asset: 13 picks index 3,
// Prefabs/EnemyUnit.json. Reordering or adding entries changes what a saved input replaces.
constexpr const char* Replaceable[] = {
    "Settings/GameBalanceSettings.json", "Settings/StandardMachineGunSettings.json", "Settings/GameAudioSettings.json",
    "Prefabs/EnemyUnit.json",            "Prefabs/EnemyProjectile.json",            "Prefabs/PlayerProjectile.json",
    "Prefabs/PracticeTarget.json",       "Prefabs/EnemySpawnLocations.json",        "Scenes/DefencePrototype.json",
    "Terrain/Battlefield.json",
};

}  // namespace

int FuzzTargets::Game(const std::uint8_t* data, std::size_t size) {
  // The selector byte is read below, so there must be at least one.
  if (size == 0) return 0;
  FuzzSupport::Quiet quiet;
  const auto assets = FuzzSupport::Folder() / "Assets";
  // The static makes this copy once per process; later inputs reuse the folder.
  static const bool copied = [&] {
    std::filesystem::copy(HARROWMARK_SOURCE_ASSETS, assets, std::filesystem::copy_options::recursive);
    return true;
  }();
  (void)copied;
  const char* replaced = Replaceable[data[0] % std::size(Replaceable)];
  const auto original = std::filesystem::path(HARROWMARK_SOURCE_ASSETS) / replaced;
  // The selector byte is left out, so an input of one byte makes the asset an empty file.
  FuzzSupport::WriteInput(std::string("Assets/") + replaced, data + 1, size - 1);
  {
    const Engine::ApplicationInfo app = Harrowmark::GameApplication();
    const auto owned = Engine::MakeWorld(
        app, {.assets = assets, .preferenceStorage = std::make_unique<Engine::MemoryPreferenceStorage>(), .seed = size});
    Engine::World& world = *owned;
    // A refused start is an acceptable result for a damaged asset; the error is dropped.
    if (std::string error; Engine::StartGame(world, app, Harrowmark::InstallGame, {}, error)) {
      Harrowmark::Autoplayer player;
      // 120 ticks of 1/60 second make the two seconds, fewer if the autoplayer stops first.
      for (int frame = 0; frame < 120 && player.BeforeFrame(world); ++frame) world.Tick(1.0f / 60.0f);
    }
  }
  // The folder outlives this call, so without this the next input would run with two assets
  // replaced. The world is already destroyed when the copy is put back.
  std::filesystem::copy_file(original, assets / replaced, std::filesystem::copy_options::overwrite_existing);
  return 0;
}

#ifdef HARROWMARK_FUZZ_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return FuzzTargets::Game(data, size);
}
#endif
