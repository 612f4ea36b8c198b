#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "Engine/Platform/PreferenceStorage.h"

namespace Engine {

// Keeps the preferences in the browser's local storage under one key: synchronous, kept
// across reloads and browser restarts. Where the browser offers no usable storage (private
// browsing, storage switched off, no quota) that is said once as a warning and the
// preferences live for this visit only; a write refused later (the quota filled by other
// data) fails with the browser's reason. Browser builds only.
class LocalStoragePreferenceStorage : public PreferenceStorage {
 public:
  explicit LocalStoragePreferenceStorage(std::string key);

  std::optional<std::string> Read() override;
  bool Write(std::string_view contents) override;
  void KeepCorrupt(std::string_view contents) override;
  std::string Describe() const override;
  std::string LastError() const override;

  // False once the browser storage has been found unusable for this visit.
  bool Persistent() const { return persistent; }

 private:
  void ReportUnusable(const std::string& reason);

  std::string key;
  std::string lastError;
  std::optional<std::string> visitContents;
  bool persistent = true;
};

}  // namespace Engine
