#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Math/Vec2.h"
#include "Engine/Platform/TouchInput.h"
#include "Engine/Platform/WholeFile.h"

namespace Engine {

class World;

// A session as it reached the world: the seed, the screen, the preferences at the start, and
// for every frame the input that came before it (touches, focus, pause) and its time step.
// Played back into a fresh world, it reproduces the session frame for frame: everything else
// the game does follows from these. Small text, one line an event.
struct SessionEvent {
  enum class Kind : std::uint8_t { Down, Move, Up, Cancel, CancelAll, Focus, Pause };
  Kind kind = Kind::Down;
  int fingerId = 0;
  Vec2 position;
  bool flag = false;  // focus gained, application paused
};

struct SessionFrame {
  float deltaSeconds = 0.0f;
  std::uint32_t firstEvent = 0;  // index into SessionRecord::events
  std::uint32_t eventCount = 0;
};

struct SessionRecord {
  std::uint64_t seed = 0;
  int screenWidth = 0;
  int screenHeight = 0;
  std::string preferences;  // the store's serialised contents at the start
  std::vector<SessionEvent> events;
  std::vector<SessionFrame> frames;
  // Set when the file was readable but deserves a word: one recorded before recordings said
  // where they end, which cannot tell a cut-off copy from a short session.
  std::string warning;
};

// Refuses files larger than this: a real recording of an hour of play is a few megabytes.
constexpr std::uintmax_t MaximumSessionFileBytes = 256u * 1024u * 1024u;

// Reads a recording; false with `error` naming the file, the line and the reason. A recording
// ends with "end FRAMES CHECKSUM" (the frame count and a 64-bit FNV-1a of every byte before
// the line): without it, with fewer frames or another checksum, it is refused as cut off or
// damaged. Files of the first format, which had no end, are read with `warning` set.
bool ReadSessionRecord(const std::filesystem::path& file, SessionRecord& out, std::string& error);

// Queues a frame's events into the world, as the platform would have.
void ApplySessionEvents(World& world, const SessionRecord& record, const SessionFrame& frame);

// Writes what reaches a world to a file as it happens. Lines are formatted in stack buffers
// and go through the file's own buffer, so recording allocates nothing per frame. The file is
// written beside its target under a temporary name and appears only when Stop has written its
// end and every byte reached the disk: a failed write (a full disk) leaves no partial file.
class SessionRecorder final : public TouchObserver {
 public:
  SessionRecorder() = default;
  SessionRecorder(const SessionRecorder&) = delete;
  SessionRecorder& operator=(const SessionRecorder&) = delete;
  ~SessionRecorder() override;

  // Seeds the world's random generator with `seed`, writes the header and starts listening.
  // False with `error` when the file cannot be written.
  bool Start(World& world, const std::filesystem::path& file, std::uint64_t seed, std::string& error);
  // Writes the end and puts the file in place; false with `error` (the file and the reason)
  // when any of it could not be written, and then no file is left. Without `error` a failure
  // is silent (a recorder destroyed while a run unwinds).
  bool Stop(std::string* error = nullptr);
  bool Recording() const { return out.IsOpen(); }
  // True once a write failed (a full disk): Stop will then refuse to put the file in place.
  bool Failed() const { return out.Failed(); }

  void OnFrame(float deltaSeconds);
  void OnFocus(bool hasFocus);
  void OnPause(bool paused);
  void OnTouchQueued(TouchInput::EventKind kind, int fingerId, Vec2 position) override;

 private:
  void Line(const char* text, int length);

  World* world = nullptr;
  WholeFileWriter out;
  std::uint64_t checksum = 0;
  float lastDeltaSeconds = 0.0f;
  std::uint64_t framesWritten = 0;
};

}  // namespace Engine
