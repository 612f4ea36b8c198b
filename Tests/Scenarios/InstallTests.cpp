#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "Support/TestWorld.h"

// `cmake --install` gives a program that finds its resources beside itself, not in the source
// tree it was built from.
namespace {

int Shell(const std::string& command) {
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TEST(Install, TheInstalledProgramUsesItsOwnResourcesAndShipsItsDesktopEntry) {
  TestSupport::TempFolder prefix;
  const std::string build = std::filesystem::path(HARROWMARK_BIN_DIR).parent_path().string();
  ASSERT_EQ(Shell("cmake --install '" + build + "' --prefix '" + prefix.path.string() + "' >/dev/null"), 0);
  const std::filesystem::path assets = prefix.path / "share/harrowmark/Assets";
  EXPECT_TRUE(std::filesystem::exists(assets / "Scenes/DefencePrototype.json"));
  EXPECT_TRUE(std::filesystem::exists(prefix.path / "bin/harrowmark-author"));
  std::string entry = Read(prefix.path / "share/applications/harrowmark.desktop");
  EXPECT_NE(entry.find("Exec=harrowmark"), std::string::npos);
  EXPECT_NE(entry.find("Icon=harrowmark"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(prefix.path / "share/icons/hicolor/scalable/apps/harrowmark.svg"));

  const std::string program = (prefix.path / "bin/harrowmark").string();
  const std::string run = "cd / && '" + program + "' --headless --frames 2 --prefs '" +
                          (prefix.path / "prefs.json").string() + "' 2>'" + (prefix.path / "err.txt").string() + "'";
  ASSERT_EQ(Shell(run), 0) << Read(prefix.path / "err.txt");
  // Without its installed scene the program fails, though the source tree still has one.
  std::filesystem::remove(assets / "Scenes/DefencePrototype.json");
  EXPECT_EQ(Shell(run), 1);
  EXPECT_NE(Read(prefix.path / "err.txt").find("could not be loaded"), std::string::npos);
  // --assets still chooses another root.
  EXPECT_EQ(Shell(run + " --assets '" + HARROWMARK_SOURCE_ASSETS + "'"), 0);
}
