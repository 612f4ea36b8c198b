#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

// Where the preference store's bytes live: a file on desktop and in headless runs, browser
// storage on the web, memory in tests. A backend reports why it failed through LastError, so
// the store can say so in one message.
class PreferenceStorage {
 public:
  virtual ~PreferenceStorage() = default;

  // nullopt: nothing stored yet (or unreadable, which the backend reports itself).
  virtual std::optional<std::string> Read() = 0;
  // All or nothing: after a failure the previously stored contents are still there.
  virtual bool Write(std::string_view contents) = 0;
  // Keeps contents the store could not use, so a later Write cannot destroy them.
  virtual void KeepCorrupt(std::string_view contents) = 0;
  // Names the place for messages, e.g. the file path.
  virtual std::string Describe() const = 0;
  // Why the last Write failed; empty after a success.
  virtual std::string LastError() const { return {}; }
};

}  // namespace Engine
