#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "Engine/Platform/PreferenceStorage.h"

namespace Engine {

// Keeps the preferences in one file. Writes go to "<file>.tmp" in the same folder, are
// flushed to the disk and then renamed over the file, so a crash or a full disk never leaves a
// half-written file behind. Unusable contents are kept as "<file>.corrupt".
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
  std::filesystem::path TemporaryFile() const;

 private:
  void SetAsideOversized();
  // Returns an empty string on success, else the reason.
  static std::string WriteAtomically(const std::filesystem::path& target, std::string_view contents);

  std::filesystem::path file;
  std::string lastError;
};

}  // namespace Engine
