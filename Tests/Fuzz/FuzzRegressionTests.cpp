#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Tests/Fuzz/FuzzTargets.h"

// Every fuzz target's entry on its seeds and on each input that once made it fail (kept, made
// as small as it would go, under Tests/Fuzz/Regressions/<target>/): none may crash, and under
// the sanitizer build none may trip a sanitizer.
namespace {

struct Target {
  const char* name;
  int (*entry)(const std::uint8_t*, std::size_t);
  const char* seeds;  // relative to the source tree
};

const Target Targets[] = {
    {"settings", FuzzTargets::Settings, "Assets/Settings"},
    {"template", FuzzTargets::Template, "Assets/Prefabs"},
    {"scene", FuzzTargets::Scene, "Assets/Scenes"},
    {"heightfield", FuzzTargets::HeightField, "Assets/Terrain"},
    {"wav", FuzzTargets::Wav, "Assets/Audio"},
    {"preferences", FuzzTargets::Preferences, "Tests/Fuzz/Seeds/preferences"},
    {"script", FuzzTargets::Script, "Tests/Fuzz/Seeds/script"},
    {"replay", FuzzTargets::Replay, "Tests/Fuzz/Seeds/replay"},
    {"game", FuzzTargets::Game, "Tests/Fuzz/Seeds/game"},
};

std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.is_regular_file()) files.push_back(entry.path());
  return files;
}

TEST(FuzzRegressions, EveryTargetTakesItsSeedsAndEveryInputThatOnceFailed) {
  const std::filesystem::path source = std::filesystem::path(HARROWMARK_SOURCE_ASSETS).parent_path();
  for (const Target& t : Targets) {
    const auto seeds = FilesIn(source / t.seeds);
    EXPECT_FALSE(seeds.empty()) << t.name << " has no seeds in " << t.seeds;
    auto inputs = seeds;
    for (const auto& f : FilesIn(source / "Tests/Fuzz/Regressions" / t.name)) inputs.push_back(f);
    for (const auto& file : inputs) {
      std::ifstream in(file, std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      SCOPED_TRACE(file.string());
      EXPECT_EQ(t.entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
    }
    // The empty input too: every reader meets it first.
    EXPECT_EQ(t.entry(nullptr, 0), 0) << t.name;
  }
}

}  // namespace
