/*
 * Finds the running program's folder through Linux's /proc and looks for its assets from there.
 */
#include "Engine/Platform/ExecutableFolder.h"

#include <string>
#include <system_error>

namespace Engine {

std::filesystem::path ExecutableFolder() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path{} : self.parent_path();
}

std::filesystem::path LocateAssets(const std::string& name, const std::filesystem::path& fallback) {
  std::filesystem::path folder = ExecutableFolder();
  if (folder.empty()) return fallback;
  std::error_code ec;
  // For a program in /usr/bin named demo: /usr/share/demo/Assets, then /usr/bin/Assets. A
  // candidate that cannot be examined counts as absent.
  for (std::filesystem::path candidate : {folder.parent_path() / "share" / name / "Assets", folder / "Assets"})
    if (std::filesystem::is_directory(candidate, ec)) return candidate.lexically_normal();
  return fallback;
}

}  // namespace Engine
