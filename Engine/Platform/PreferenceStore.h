#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "Engine/Platform/FilePreferenceStorage.h"
#include "Engine/Platform/MemoryPreferenceStorage.h"
#include "Engine/Platform/PreferenceStorage.h"

namespace Engine {

// The application's persistent key-value store: 32-bit integers and floats under string keys.
// An integer and a float under the same key are separate entries. Changes live in memory until
// Save; reads never touch the storage and never allocate, so they are safe every frame.
//
// Stored as human-readable JSON: {"floats": {"AimSensitivity": 1.0}, "ints": {"AutoReload": 1}}.
// Unusable stored contents are reported once, kept aside by the storage and replaced by
// defaults; the next Save writes a good file.
class PreferenceStore {
 public:
  // Loads at once.
  explicit PreferenceStore(std::unique_ptr<PreferenceStorage> storage);

  // $XDG_CONFIG_HOME/FOLDER/preferences.json when that is an absolute path, else
  // $HOME/.config/FOLDER/preferences.json, FOLDER being the program's own folder name.
  static std::filesystem::path DefaultPath(std::string_view applicationFolder);

  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  bool HasKey(std::string_view key) const;

  void SetInt(std::string_view key, int value);
  // JSON has no NaN or infinity: such a value is refused with a warning and the key unchanged.
  void SetFloat(std::string_view key, float value);
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes everything atomically; on failure logs one error naming the place and the reason.
  bool Save();

  // The stored form of the current contents.
  std::string Serialize() const;

 private:
  using IntMap = std::map<std::string, int, std::less<>>;
  using FloatMap = std::map<std::string, float, std::less<>>;

  void Load();
  // Returns an empty string on success, else the reason (the maps are then half filled).
  static std::string Parse(std::string_view text, IntMap& parsedInts, FloatMap& parsedFloats);

  std::unique_ptr<PreferenceStorage> storage;
  IntMap ints;
  FloatMap floats;
};

}  // namespace Engine
