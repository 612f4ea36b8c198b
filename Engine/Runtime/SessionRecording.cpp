/*
 * Saves a session as lines of text, reads such a file back, and feeds its events to a world again.
 * While recording, the recorder is attached to the world and its touch input, and turns each
 * callback into a line. The reader gathers the events in one flat list, where each frame holds the
 * range that belongs to it. Writer and reader run the same checksum over the same bytes up to the
 * end line, so a change in what is written must be matched in what is read.
 */
#include "Engine/Runtime/SessionRecording.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string_view>
#include <system_error>

#include "Engine/Core/CharConv.h"
#include "Engine/Runtime/World.h"

namespace Engine {

namespace {

// The file's first line; a later format gets a new number. The first format had no end line.
constexpr std::string_view Magic = "session 2";
constexpr std::string_view FirstFormatMagic = "session 1";

// FNV-1a, 64 bits: enough to tell a damaged or spliced copy, cheap enough to run per line.
constexpr std::uint64_t ChecksumStart = 14695981039346656037ull;
// Takes the hash so far and continues it, so the result does not depend on how the bytes are
// divided into calls. The recorder relies on this when it hashes several header lines at once,
// while the reader hashes line by line.
std::uint64_t Checksum(std::uint64_t hash, std::string_view bytes) {
  for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

// Event lines, one letter each, then the frame line "f SECONDS" that follows its events ("f"
// alone repeats the previous frame's time step, which is most frames):
//   d ID X Y   finger down      m ID X Y   finger moved     u ID   finger up
//   c ID       finger cancelled C          every finger cancelled
//   focus 0|1  application focus          pause 0|1   application paused by the system
// and last "end FRAMES CHECKSUM", the checksum in 16 hexadecimal digits.
// Floats are written with nine significant digits, enough to read back the same float.
constexpr int FloatDigits = std::numeric_limits<float>::max_digits10;

// A line of text split into words without allocating beyond the caller's buffer.
struct Words {
  // These views point into the line that was split and become invalid once that string is read
  // into again.
  std::string_view items[5];
  // 0 for a blank line, up to 5 for stored words, and 6 as a mark for too many; at 6 there is
  // still no sixth item to read.
  int count = 0;
};

// The carriage return counts as a blank, so it does not stick to the last word. For "d 1 2 3 4 5"
// five words are stored, the last 5 is left over, and count becomes 6.
Words Split(std::string_view line) {
  Words words;
  std::size_t i = 0;
  while (i < line.size() && words.count < 5) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    // Trailing blanks leave an empty stretch here, which must not count as a word.
    if (i > start) words.items[words.count++] = line.substr(start, i - start);
  }
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
  if (i < line.size()) words.count = 6;  // more words than any line has
  return words;
}

bool Position(std::string_view x, std::string_view y, Vec2& out) {
  return ParseNumber(x, out.x) && ParseNumber(y, out.y) && std::isfinite(out.x) && std::isfinite(out.y);
}

bool Flag(std::string_view text, bool& out) {
  if (text != "0" && text != "1") return false;
  out = text == "1";
  return true;
}

// Reads one event or frame line into the record; the reason when it is not one.
const char* ReadLine(const Words& w, SessionRecord& record, std::uint32_t& pendingEvents) {
  // The caller has already ruled out blank lines and lines of more than five words, so the first
  // item exists.
  std::string_view head = w.items[0];
  SessionEvent event;
  if (head == "f") {
    // -1 means there is no earlier frame whose step a bare "f" could repeat.
    float dt = record.frames.empty() ? -1.0f : record.frames.back().deltaSeconds;
    if (w.count == 1 && dt < 0.0f) return "the first frame needs its time step";
    // NaN would pass both range comparisons, so the finite test is needed beside them.
    if (w.count > 2 || (w.count == 2 && !ParseNumber(w.items[1], dt)) || !std::isfinite(dt) || dt < 0.0f || dt > 1.0f)
      return "a frame needs its time step in seconds, from 0 to 1";
    // The pending events are the last ones in the list. With 5 events stored and 2 pending, the
    // frame starts at index 3 and covers 3 and 4. The count then returns to zero, so no event
    // belongs to two frames.
    auto first = static_cast<std::uint32_t>(record.events.size()) - pendingEvents;
    record.frames.push_back({dt, first, pendingEvents});
    pendingEvents = 0;
    return nullptr;
  }
  if (head == "d" || head == "m") {
    event.kind = head == "d" ? SessionEvent::Kind::Down : SessionEvent::Kind::Move;
    if (w.count != 4 || !ParseNumber(w.items[1], event.fingerId) || !Position(w.items[2], w.items[3], event.position))
      return "a touch needs a finger id and a finite position";
  } else if (head == "u" || head == "c") {
    event.kind = head == "u" ? SessionEvent::Kind::Up : SessionEvent::Kind::Cancel;
    if (w.count != 2 || !ParseNumber(w.items[1], event.fingerId)) return "a touch end needs a finger id";
  } else if (head == "C") {
    event.kind = SessionEvent::Kind::CancelAll;
    if (w.count != 1) return "cancelling every finger takes nothing more";
  } else if (head == "focus" || head == "pause") {
    event.kind = head == "focus" ? SessionEvent::Kind::Focus : SessionEvent::Kind::Pause;
    if (w.count != 2 || !Flag(w.items[1], event.flag)) return "focus and pause take 0 or 1";
  } else {
    return "unknown line";
  }
  // An event is stored at once but has no frame until the next "f" line claims it.
  record.events.push_back(event);
  ++pendingEvents;
  return nullptr;
}

// The header: the magic line, then seed, screen and preferences lines in that order.
// `lineNumber` ends at the line that was read, or that was missing.
const char* ReadHeader(std::istream& in, SessionRecord& record, int& lineNumber, bool& firstFormat,
                       std::uint64_t& checksum) {
  std::string line;
  auto next = [&] {
    ++lineNumber;
    if (!std::getline(in, line)) return false;
    // getline strips the line break, so it is hashed separately to match the bytes that the
    // recorder wrote.
    checksum = Checksum(Checksum(checksum, line), "\n");
    return true;
  };
  if (!next()) return "not a session recording (its first line must be \"session 2\")";
  // For an empty line find_last_not_of gives npos, and adding 1 wraps to 0, so the view is empty
  // and matches neither format.
  const std::string_view magic = std::string_view(line).substr(0, line.find_last_not_of('\r') + 1);
  firstFormat = magic == FirstFormatMagic;
  if (magic != Magic && !firstFormat) return "not a session recording (its first line must be \"session 2\")";
  if (!next()) return "the seed is missing";
  Words w = Split(line);
  if (w.count != 2 || w.items[0] != "seed" || !ParseNumber(w.items[1], record.seed)) return "expected \"seed N\"";
  if (!next()) return "the screen size is missing";
  w = Split(line);
  if (w.count != 3 || w.items[0] != "screen" || !ParseNumber(w.items[1], record.screenWidth) ||
      !ParseNumber(w.items[2], record.screenHeight) || record.screenWidth <= 0 || record.screenHeight <= 0 ||
      record.screenWidth > 16384 || record.screenHeight > 16384)
    return "expected \"screen WIDTH HEIGHT\" in pixels";
  if (!next()) return "the preferences are missing";
  constexpr std::string_view Prefix = "prefs ";
  // Compared as raw text rather than split, since the stored preferences may hold any number of
  // spaces and words. Everything after the prefix is kept as it stands.
  if (line.substr(0, Prefix.size()) != Prefix) return "expected \"prefs\" and the stored preferences";
  record.preferences = line.substr(Prefix.size());
  return nullptr;
}

}  // namespace

// `out` is reset first and filled as lines are read, so after a failure it may hold part of a
// session and must not be replayed.
bool ReadSessionRecord(const std::filesystem::path& file, SessionRecord& out, std::string& error) {
  out = SessionRecord{};
  std::error_code code;
  const std::uintmax_t size = std::filesystem::file_size(file, code);
  if (code) return error = file.string() + ": cannot be read", false;
  if (size > MaximumSessionFileBytes)
    return error = file.string() + ": larger than " + std::to_string(MaximumSessionFileBytes >> 20) +
                   " MiB, more than any recorded session",
           false;
  std::ifstream in(file, std::ios::binary);
  if (!in) return error = file.string() + ": cannot be read", false;
  int lineNumber = 0;
  bool firstFormat = false;
  std::uint64_t checksum = ChecksumStart;
  auto fail = [&](const std::string& reason) { return error = file.string() + ":" + std::to_string(lineNumber) + ": " + reason, false; };
  if (const char* reason = ReadHeader(in, out, lineNumber, firstFormat, checksum)) return fail(reason);
  std::uint32_t pendingEvents = 0;
  std::string line;
  bool ended = false;
  while (std::getline(in, line)) {
    ++lineNumber;
    Words w = Split(line);
    // Blank lines may follow the end line; any other text there fails the read.
    if (ended) {
      if (w.count == 0) continue;
      return fail("lines after the end of the recording");
    }
    // In the first format "end" has no special meaning and falls through to be refused as an
    // unknown line.
    if (!firstFormat && w.count > 0 && w.items[0] == "end") {
      std::uint64_t frames = 0, written = 0;
      // With the wrong number of words this stays empty, so from_chars parses nothing instead of
      // reading an item that was not set.
      const std::string_view digits = w.count == 3 ? w.items[2] : std::string_view();
      auto hex = std::from_chars(digits.data(), digits.data() + digits.size(), written, 16);
      // All 16 digits must be there and be used up, so a checksum cut short is reported as damage
      // to the end line and not as a mismatch.
      if (w.count != 3 || !ParseNumber(w.items[1], frames) || digits.size() != 16 || hex.ec != std::errc() ||
          hex.ptr != digits.data() + digits.size())
        return fail("the end needs \"end FRAMES CHECKSUM\"; it was cut off or damaged");
      // The frame counts are compared before the checksum because they give a more exact reason:
      // 90 frames read against 100 promised is reported as ending early at frame 90 of 100.
      if (frames > out.frames.size())
        return fail("the recording ends early (frame " + std::to_string(out.frames.size()) + " of " +
                    std::to_string(frames) + ")");
      if (frames < out.frames.size())
        return fail("the recording is damaged: its end counts " + std::to_string(frames) + " frames, not " +
                    std::to_string(out.frames.size()));
      if (written != checksum) return fail("the recording is damaged: its checksum does not match what came before it");
      ended = true;
      continue;
    }
    // Reached by the lines before the end line, blank ones included; the end line itself is left
    // out because it carries the result.
    checksum = Checksum(Checksum(checksum, line), "\n");
    if (w.count == 0) continue;
    if (w.count > 5) return fail("too many words");
    if (const char* reason = ReadLine(w, out, pendingEvents)) return fail(reason);
  }
  if (!firstFormat && !ended)
    return error = file.string() + ": the recording has no end: it was cut off (after frame " +
                   std::to_string(out.frames.size()) + ")",
           false;
  if (firstFormat)
    out.warning = file.string() + ": recorded before recordings marked their end; if it was cut off, it replays as a "
                                  "shorter session";
  // Events after the last frame never reached a frame: they are dropped, as the session did.
  out.events.resize(out.events.size() - pendingEvents);
  return true;
}

// The frame must come from this same record, as its range indexes the record's events. Events are
// applied in recorded order, and this has to happen before the frame that they belong to runs.
void ApplySessionEvents(World& world, const SessionRecord& record, const SessionFrame& frame) {
  TouchInput& touch = world.GetTouch();
  for (std::uint32_t i = 0; i < frame.eventCount; ++i) {
    const SessionEvent& e = record.events[frame.firstEvent + i];
    switch (e.kind) {
      case SessionEvent::Kind::Down: touch.QueueDown(e.fingerId, e.position); break;
      case SessionEvent::Kind::Move: touch.QueueMove(e.fingerId, e.position); break;
      case SessionEvent::Kind::Up: touch.QueueUp(e.fingerId); break;
      case SessionEvent::Kind::Cancel: touch.QueueCancel(e.fingerId); break;
      case SessionEvent::Kind::CancelAll: touch.CancelAll(); break;
      case SessionEvent::Kind::Focus: world.SetFocus(e.flag); break;
      case SessionEvent::Kind::Pause: world.SetPaused(e.flag); break;
    }
  }
}

// Completes a recording that is still open. Stop uses the world, so the world must outlive an open
// recording; a write error at this point is not reported.
SessionRecorder::~SessionRecorder() { Stop(); }

bool SessionRecorder::Start(World& target, const std::filesystem::path& file, std::uint64_t seed,
                            std::string& error) {
  // Ends a recording already in progress, with its end line, before the file and counters are used
  // again.
  Stop();
  if (!out.Open(file, error)) return error = "cannot record: " + error, false;
  world = &target;
  framesWritten = 0;
  checksum = ChecksumStart;
  // Seeding the generator with the number that goes into the header ties the run to its file.
  world->GetRandom().Seed(seed);
  // One line: the stored JSON's line breaks are only white space to it.
  std::string preferences = world->GetPreferences().Serialize();
  for (char& c : preferences)
    if (c == '\n' || c == '\r') c = ' ';
  // The longest header takes 73 characters: 10 for the magic line, 26 for a 20-digit seed, 31 for
  // two 11-character sizes and 6 for the prefix. The preferences have no such limit and are
  // written separately.
  char head[96];
  int length = std::snprintf(head, sizeof head, "%.*s\nseed %llu\nscreen %d %d\nprefs ", static_cast<int>(Magic.size()),
                             Magic.data(), static_cast<unsigned long long>(seed), world->GetDevice().ScreenWidth(),
                             world->GetDevice().ScreenHeight());
  Line(head, length);
  preferences += '\n';
  Line(preferences.data(), static_cast<int>(preferences.size()));
  // Attached after the header is written, so no event or frame line can come before it.
  world->SetRecorder(this);
  world->GetTouch().SetObserver(this);
  return true;
}

bool SessionRecorder::Stop(std::string* error) {
  // Stopping when nothing is open succeeds, which lets Start and the destructor call this freely.
  if (!out.IsOpen()) return true;
  // Detached before the end line is written, so no callback can add lines after it.
  world->SetRecorder(nullptr);
  // Another observer may have taken the place since Start; that one is left alone.
  if (world->GetTouch().Observer() == this) world->GetTouch().SetObserver(nullptr);
  world = nullptr;
  char end[64];
  // Leading zeros pad the checksum to the 16 digits that the reader insists on.
  const int length = std::snprintf(end, sizeof end, "end %llu %016llx\n", static_cast<unsigned long long>(framesWritten),
                                   static_cast<unsigned long long>(checksum));
  // Written directly and not through Line, which would mix the end line into the checksum after
  // its value was printed.
  out.Write(end, static_cast<std::size_t>(length));
  std::string reason;
  if (out.Finish(reason)) return true;
  if (error) *error = reason;
  return false;
}

// Events, frames and the header go through here, which keeps the checksum in step with the file. A
// length of zero or less, such as a failed snprintf returns, writes nothing.
void SessionRecorder::Line(const char* text, int length) {
  if (!out.IsOpen() || length <= 0) return;
  checksum = Checksum(checksum, std::string_view(text, static_cast<std::size_t>(length)));
  out.Write(text, static_cast<std::size_t>(length));
}

void SessionRecorder::OnFrame(float deltaSeconds) {
  // The first frame has nothing to repeat and writes its step in full, whatever an earlier
  // recording left in lastDeltaSeconds. Steps of 0.25, 0.25 and 0.5 become "f 0.25", "f" and "f
  // 0.5". Exact comparison is right here, because a repeated step must replay as the same float.
  if (framesWritten++ > 0 && deltaSeconds == lastDeltaSeconds) {
    Line("f\n", 2);
    return;
  }
  lastDeltaSeconds = deltaSeconds;
  char buffer[48];
  Line(buffer, std::snprintf(buffer, sizeof buffer, "f %.*g\n", FloatDigits, static_cast<double>(deltaSeconds)));
}

// Both texts are 8 characters long with the line break; a change of wording must change the length
// too.
void SessionRecorder::OnFocus(bool hasFocus) { Line(hasFocus ? "focus 1\n" : "focus 0\n", 8); }

void SessionRecorder::OnPause(bool paused) { Line(paused ? "pause 1\n" : "pause 0\n", 8); }

void SessionRecorder::OnTouchQueued(TouchInput::EventKind kind, int fingerId, Vec2 position) {
  char buffer[96];
  // Stays 0 for a kind that the switch does not handle, and Line then writes nothing.
  int length = 0;
  const double x = position.x;
  const double y = position.y;
  switch (kind) {
    case TouchInput::EventKind::Down:
      length = std::snprintf(buffer, sizeof buffer, "d %d %.*g %.*g\n", fingerId, FloatDigits, x, FloatDigits, y);
      break;
    case TouchInput::EventKind::Move:
      length = std::snprintf(buffer, sizeof buffer, "m %d %.*g %.*g\n", fingerId, FloatDigits, x, FloatDigits, y);
      break;
    case TouchInput::EventKind::Up: length = std::snprintf(buffer, sizeof buffer, "u %d\n", fingerId); break;
    case TouchInput::EventKind::Cancel: length = std::snprintf(buffer, sizeof buffer, "c %d\n", fingerId); break;
    case TouchInput::EventKind::CancelAll: length = std::snprintf(buffer, sizeof buffer, "C\n"); break;
  }
  Line(buffer, length);
}

}  // namespace Engine
