#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "Engine/Platform/PreferenceStorage.h"

namespace Engine {

// Keeps the preferences in memory: for tests and runs that must not touch the user's files.
// Writes can be made to fail, to exercise the paths that handle a full or read-only disk.
class MemoryPreferenceStorage : public PreferenceStorage {
 public:
  explicit MemoryPreferenceStorage(std::optional<std::string> initialContents = std::nullopt);

  std::optional<std::string> Read() override;
  bool Write(std::string_view contents) override;
  void KeepCorrupt(std::string_view contents) override;
  std::string Describe() const override;
  std::string LastError() const override;

  const std::optional<std::string>& Contents() const;
  const std::optional<std::string>& KeptCorrupt() const;
  int WriteCount() const;
  void SetWritesFail(bool fail);

 private:
  std::optional<std::string> contents;
  std::optional<std::string> keptCorrupt;
  int writeCount = 0;
  bool writesFail = false;
};

}  // namespace Engine
