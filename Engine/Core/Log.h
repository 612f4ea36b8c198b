#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class SceneObject;
class Component;

enum class LogLevel { Info, Warning, Error };

// One logged line. `context` is the scene path of the object it concerns, or empty.
struct LogEntry {
  LogLevel level = LogLevel::Info;
  std::string message;
  std::string context;
};

// The log of the calling thread (a world runs on one thread). Every entry goes to the thread's
// live captures, then to its listeners, and is echoed to stderr unless a capture is alive or
// echo is off.
namespace Log {

void Write(LogLevel level, std::string_view message, std::string_view context = {});
void Info(std::string_view message);
void Warning(std::string_view message);
void Error(std::string_view message);

// Defined beside the scene graph, which knows how to name an object's path.
void Info(std::string_view message, const SceneObject* context);
void Warning(std::string_view message, const SceneObject* context);
void Error(std::string_view message, const SceneObject* context);
void Warning(std::string_view message, const Component* context);
void Error(std::string_view message, const Component* context);

// Echo to stderr as "[warning] message (context)"; on by default.
void SetEcho(bool echo);
bool Echo();

// The text of a level as echoed: "info", "warning", "error".
std::string_view LevelName(LogLevel level);

// Listeners see every entry in the order they were added. A listener may log, add or remove
// listeners (itself included) while it runs: one added during an entry sees only later entries,
// one removed is not called again. Entries logged from inside listeners reach the listeners too,
// up to a small nesting depth, so a listener that always logs cannot recurse without end.
using ListenerId = int;
ListenerId AddListener(std::function<void(const LogEntry&)> listener);
void RemoveListener(ListenerId id);

}  // namespace Log

// Records every entry logged while it is alive, and silences the echo meanwhile. Captures may
// overlap and be destroyed in any order; each records every entry of its own lifetime.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogEntry>& Entries() const;
  int Count(LogLevel level) const;
  int Count(LogLevel level, std::string_view exactMessage) const;
  // True when any recorded message contains `substring`.
  bool Contains(std::string_view substring) const;
  void Clear();

 private:
  friend void Log::Write(LogLevel, std::string_view, std::string_view);
  std::vector<LogEntry> entries;
};

}  // namespace Engine
