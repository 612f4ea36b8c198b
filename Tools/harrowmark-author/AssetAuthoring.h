#pragma once
#include <filesystem>
#include <ostream>
#include <span>
#include <string>

namespace Harrowmark::Authoring {

constexpr int ExitOk = 0;
// The game would not assemble from the folder, or a file could not be written.
constexpr int ExitProblems = 1;
constexpr int ExitUsage = 2;

// Writes the standard content of every one of the twelve resources, and of the scene and its
// terrain, that has no file yet, and lists what it wrote. An existing file is never touched, readable or not.
int CreateMissing(const std::filesystem::path& assets, std::ostream& out);

// Loads every resource and the scene as the game does and reports what is missing, malformed
// (file and reason), lacking the component or base object the game looks for, or holding
// stale starter content. ExitProblems exactly when the game would not assemble from the folder.
int Check(const std::filesystem::path& assets, std::ostream& out);

// Replaces stale balance content by the starter content, after copying the old file to a
// backup beside it. A current or unreadable asset is left as it is.
int UpgradeRoster(const std::filesystem::path& assets, std::ostream& out);

// The resource root without --assets, found as the game finds its own: beside an installed or
// copied program, else the source tree's, so the tool works from any folder.
std::filesystem::path DefaultAssets();

// The whole command line after the program name: `COMMAND [--assets DIR]`.
int RunAuthor(std::span<const std::string> args, std::ostream& out, std::ostream& err);
std::string AuthorUsage();

}  // namespace Harrowmark::Authoring
