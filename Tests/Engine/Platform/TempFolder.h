/*
 * Gives file tests a private folder that is cleaned up by scope, plus two helpers that move whole
 * files as raw bytes. A test checks Path() first, then builds its file names below it.
 */
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// A fresh folder for one test, removed with everything in it (permissions restored first).
class TempFolder {
 public:
  TempFolder() {
    // mkdtemp overwrites the X characters in place, so it needs this mutable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "harrowmark-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
  }
  ~TempFolder() {
    namespace fs = std::filesystem;
    if (path.empty()) return;
    std::error_code ec;
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
    for (const auto& entry : fs::recursive_directory_iterator(path, ec)) {
      // Runs before the iterator descends into the entry, so locked subfolders can be listed.
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(path, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // Empty when the folder could not be made.
  const std::filesystem::path& Path() const { return path; }

 private:
  std::filesystem::path path;
};

// A file that can't be opened reads as an empty string.
inline std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteText(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
}
