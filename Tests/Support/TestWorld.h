#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "Engine/Core/Log.h"
#include "Engine/Platform/MemoryPreferenceStorage.h"
#include "Engine/Runtime/World.h"

namespace TestSupport {

// A world for one test: preferences in memory, a chosen resource root, log captured.
struct TestWorld {
  explicit TestWorld(std::filesystem::path assets = {}, std::string sceneName = "TestScene")
      : world(MakeOptions(std::move(assets), &storage)) {
    // The same draws on every run: a world seeds itself from the clock, and a test whose outcome
    // hangs on a rare draw would otherwise fail now and then.
    world.GetRandom().Seed(DefaultSeed);
    world.StartWithScene(std::move(sceneName));
  }
  // `keep`, when given, receives the in-memory storage so a test can watch what is written.
  static Engine::WorldOptions MakeOptions(std::filesystem::path assets, Engine::MemoryPreferenceStorage** keep = nullptr) {
    Engine::WorldOptions options;
    options.assetsRoot = assets.empty() ? std::filesystem::path(HARROWMARK_SOURCE_ASSETS) : std::move(assets);
    auto memory = std::make_unique<Engine::MemoryPreferenceStorage>();
    if (keep) *keep = memory.get();
    options.preferenceStorage = std::move(memory);
    return options;
  }
  static constexpr std::uint64_t DefaultSeed = 20261225;
  Engine::MemoryPreferenceStorage& Storage() { return *storage; }
  Engine::Scene& GetScene() { return world.GetScene(); }
  // Runs `count` frames of `dt` seconds.
  void Frames(int count, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < count; ++i) world.Tick(dt);
  }

  Engine::LogCapture log;
  Engine::MemoryPreferenceStorage* storage = nullptr;  // owned by the world; set before it is built
  Engine::World world;
};

// A fresh folder under the system temp folder, removed with this object.
struct TempFolder {
  TempFolder();
  ~TempFolder();
  // Writes `contents` at `relative` (parents created) and returns the full path.
  std::filesystem::path Write(const std::string& relative, const std::string& contents) const;
  std::filesystem::path path;
};

// A whole file's bytes; empty when it cannot be read.
std::string ReadText(const std::filesystem::path& file);

}  // namespace TestSupport
