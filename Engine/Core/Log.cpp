#include "Engine/Core/Log.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace Engine {

namespace {

struct ListenerSlot {
  Log::ListenerId id = 0;
  std::function<void(const LogEntry&)> listener;
  bool removed = false;
};

// Deep enough for a listener that reports on its own reports once or twice; shallow enough
// that one logging on every entry stops quickly.
constexpr int MaximumListenerDepth = 4;

struct LogState {
  bool echo = true;
  std::vector<LogCapture*> captures;
  // Slots are shared so that one stays alive while it runs, even if the list grows under it.
  std::vector<std::shared_ptr<ListenerSlot>> listeners;
  Log::ListenerId nextListenerId = 1;
  int listenerDepth = 0;
  bool listenersRemoved = false;
};

// Built on first use, so logging works from any static initialiser. One per thread: worlds
// running on threads side by side keep their captures and listeners apart.
LogState& State() {
  thread_local LogState state;
  return state;
}

void EchoEntry(const LogEntry& entry) {
  std::string_view level = Log::LevelName(entry.level);
  if (entry.context.empty()) {
    std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(level.size()), level.data(),
                 static_cast<int>(entry.message.size()), entry.message.data());
  } else {
    std::fprintf(stderr, "[%.*s] %.*s (%.*s)\n", static_cast<int>(level.size()), level.data(),
                 static_cast<int>(entry.message.size()), entry.message.data(),
                 static_cast<int>(entry.context.size()), entry.context.data());
  }
}

// Removal during a dispatch only marks the slot; indices stay put until the outermost
// dispatch has finished.
void CompactListeners(LogState& state) {
  if (state.listenerDepth > 0 || !state.listenersRemoved) return;
  std::erase_if(state.listeners, [](const std::shared_ptr<ListenerSlot>& slot) { return slot->removed; });
  state.listenersRemoved = false;
}

void NotifyListeners(LogState& state, const LogEntry& entry) {
  if (state.listeners.empty() || state.listenerDepth >= MaximumListenerDepth) return;
  ++state.listenerDepth;
  // Listeners added while this entry is delivered start with the next one.
  const std::size_t count = state.listeners.size();
  for (std::size_t i = 0; i < count; ++i) {
    std::shared_ptr<ListenerSlot> slot = state.listeners[i];
    if (!slot->removed) slot->listener(entry);
  }
  --state.listenerDepth;
  CompactListeners(state);
}

}  // namespace

namespace Log {

void Write(LogLevel level, std::string_view message, std::string_view context) {
  LogState& state = State();
  LogEntry entry{level, std::string(message), std::string(context)};
  // A capture cannot run code, so the list cannot change while it is walked.
  for (LogCapture* capture : state.captures) capture->entries.push_back(entry);
  if (state.echo && state.captures.empty()) EchoEntry(entry);
  NotifyListeners(state, entry);
}

void Info(std::string_view message) { Write(LogLevel::Info, message); }
void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Error(std::string_view message) { Write(LogLevel::Error, message); }

void SetEcho(bool echo) { State().echo = echo; }
bool Echo() { return State().echo; }

std::string_view LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

ListenerId AddListener(std::function<void(const LogEntry&)> listener) {
  LogState& state = State();
  if (!listener) return 0;
  auto slot = std::make_shared<ListenerSlot>();
  slot->id = state.nextListenerId++;
  slot->listener = std::move(listener);
  state.listeners.push_back(std::move(slot));
  return state.listeners.back()->id;
}

void RemoveListener(ListenerId id) {
  LogState& state = State();
  for (const std::shared_ptr<ListenerSlot>& slot : state.listeners) {
    if (slot->id == id && !slot->removed) {
      slot->removed = true;
      state.listenersRemoved = true;
    }
  }
  CompactListeners(state);
}

}  // namespace Log

LogCapture::LogCapture() { State().captures.push_back(this); }

LogCapture::~LogCapture() { std::erase(State().captures, this); }

const std::vector<LogEntry>& LogCapture::Entries() const { return entries; }

int LogCapture::Count(LogLevel level) const {
  return static_cast<int>(std::count_if(entries.begin(), entries.end(),
                                        [level](const LogEntry& e) { return e.level == level; }));
}

int LogCapture::Count(LogLevel level, std::string_view exactMessage) const {
  return static_cast<int>(std::count_if(entries.begin(), entries.end(), [&](const LogEntry& e) {
    return e.level == level && e.message == exactMessage;
  }));
}

bool LogCapture::Contains(std::string_view substring) const {
  return std::any_of(entries.begin(), entries.end(),
                     [substring](const LogEntry& e) { return e.message.find(substring) != std::string::npos; });
}

void LogCapture::Clear() { entries.clear(); }

}  // namespace Engine
