#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "Engine/Platform/PreferenceStorage.h"

namespace Engine {

// Keeps the preferences in one file. Each write goes to a temporary file of its own, created
// exclusively beside the file ("<file>.tmp.<unique>"), is flushed to the disk and then renamed
// over the file, so a crash, a full disk or another copy of the program saving at the same
// moment never leaves a half-written or empty file: a reader sees a whole old or a whole new
// file. When two copies save at once, the last rename wins, whole.
// A symbolic link is followed: the file it points to is the one replaced. A path that names a
// device, FIFO, folder or socket is refused with one warning: the preferences then live in
// memory for the run and nothing is written there. Unusable contents are kept as "<file>.corrupt".
class FilePreferenceStorage : public PreferenceStorage {
 public:
  // The real file is a few hundred bytes; anything past this is not ours and is set aside unread.
  static constexpr std::size_t MaximumFileBytes = std::size_t{1} << 20;

  explicit FilePreferenceStorage(std::filesystem::path file);

  std::optional<std::string> Read() override;
  bool Write(std::string_view contents) override;
  void KeepCorrupt(std::string_view contents) override;
  std::string Describe() const override;
  std::string LastError() const override;

  const std::filesystem::path& File() const;
  std::filesystem::path CorruptFile() const;
  // True once the path was found not to be a regular file: writes then stay in memory.
  bool InMemoryOnly() const { return inMemoryOnly; }
  // The file a write replaces: the path with its symbolic links followed (a dangling link's
  // target too), or the path itself.
  std::filesystem::path ResolvedFile() const;

 private:
  void SetAsideOversized();
  void RefuseNonRegular(const char* kind);
  // Returns an empty string on success, else the reason.
  static std::string WriteAtomically(const std::filesystem::path& target, std::string_view contents);

  std::filesystem::path file;
  std::string lastError;
  bool inMemoryOnly = false;
  std::string memory;
};

}  // namespace Engine
