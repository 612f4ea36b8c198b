/*
 * These tests drive a session recorder and its reader from both ends. They write recordings from a
 * small test world, from the real headless program or by hand, then read them back, replay them,
 * or damage them and expect a refusal. Input queued on a world belongs to the next tick, so the
 * order of queue calls and ticks decides which frame an event lands in. A recorder has to be
 * stopped before its file is read. Temporary folders hold the files, so the tests share no state.
 */
#include "Engine/Runtime/SessionRecording.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "Engine/Core/Log.h"
#include "Engine/Runtime/HeadlessRunner.h"
#include "Engine/Runtime/World.h"
#include "Support/TestWorld.h"

using namespace Engine;

namespace {

// Reads in binary so that byte offsets and comparisons match the file exactly. A file that cannot
// be opened gives an empty string and no error, so a caller comparing two files must first check
// that one of them has content.
std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

TEST(SessionRecording, WhatReachesTheWorldReadsBackFrameByFrame) {
  TestSupport::TempFolder folder;
  TestSupport::TestWorld w;
  // Set before Start, because the test expects the preferences in the recording's header to
  // contain this key.
  w.world.GetPreferences().SetInt("TermsAccepted_v1", 1);
  SessionRecorder recorder;
  std::string error;
  ASSERT_TRUE(recorder.Start(w.world, folder.path / "s.txt", 99, error)) << error;
  // Start has reseeded the world's generator. The check draws one number from it and compares that
  // with the first draw of a fresh generator seeded with 99.
  EXPECT_EQ(w.world.GetRandom().NextBits(), Random(99).NextBits()) << "the recorded seed is the one in use";
  w.world.Tick(1.0f / 60.0f);
  w.world.Tick(1.0f / 60.0f);  // the same step again: written as "f" alone
  w.world.GetTouch().QueueDown(3, {100.25f, 200.5f});
  // One third has no exact decimal form, so the equality check further down passes only if the
  // text keeps enough digits to restore the same float.
  w.world.GetTouch().QueueMove(3, {1.0f / 3.0f, 7.0f});
  w.world.Tick(0.02f);
  w.world.SetFocus(false);  // its own cancel of every finger is not a second event
  w.world.SetPaused(true);
  // Focus, pause and this release are made between the third and fourth ticks, so the fourth frame
  // owns three events, in the order of the calls.
  w.world.GetTouch().QueueUp(3);
  w.world.Tick(0.1f);
  w.world.GetTouch().QueueCancel(4);  // after the last frame: never reached the game
  recorder.Stop();

  SessionRecord record;
  ASSERT_TRUE(ReadSessionRecord(folder.path / "s.txt", record, error)) << error;
  EXPECT_EQ(record.seed, 99u);
  EXPECT_EQ(record.screenWidth, 1920);
  EXPECT_EQ(record.screenHeight, 1080);
  EXPECT_NE(record.preferences.find("TermsAccepted_v1"), std::string::npos);
  ASSERT_EQ(record.frames.size(), 4u);
  EXPECT_EQ(record.frames[0].deltaSeconds, 1.0f / 60.0f) << "time steps come back exactly";
  EXPECT_EQ(record.frames[0].eventCount, 0u);
  EXPECT_EQ(record.frames[1].deltaSeconds, 1.0f / 60.0f);
  // Dropping the first frame moves the others down by one: index 1 is now the 0.02 frame and index
  // 2 the 0.1 frame. The event list is untouched, and firstEvent is a position in that whole list,
  // so the lookups below still hold.
  record.frames.erase(record.frames.begin());
  EXPECT_EQ(record.frames[1].deltaSeconds, 0.02f);
  ASSERT_EQ(record.frames[1].eventCount, 2u);
  const SessionEvent& moved = record.events[record.frames[1].firstEvent + 1];
  EXPECT_EQ(moved.kind, SessionEvent::Kind::Move);
  EXPECT_EQ(moved.fingerId, 3);
  EXPECT_EQ(moved.position.x, 1.0f / 3.0f) << "positions come back exactly";
  ASSERT_EQ(record.frames[2].eventCount, 3u);
  EXPECT_EQ(record.events[record.frames[2].firstEvent].kind, SessionEvent::Kind::Focus);
  EXPECT_FALSE(record.events[record.frames[2].firstEvent].flag);
  EXPECT_EQ(record.events[record.frames[2].firstEvent + 1].kind, SessionEvent::Kind::Pause);
  EXPECT_EQ(record.events[record.frames[2].firstEvent + 2].kind, SessionEvent::Kind::Up);
  // Two events from the third frame and three from the fourth. The cancel queued after the last
  // tick is absent.
  EXPECT_EQ(record.events.size(), 5u);
}

TEST(SessionRecording, BadFilesAreRefusedNamingTheLineAndTheReason) {
  TestSupport::TempFolder folder;
  const std::string header = "session 1\nseed 5\nscreen 800 600\nprefs {}\n";
  struct Case {
    const char* name;
    std::string text;
    const char* expected;
  };
  const Case cases[] = {
      {"empty", "", ":1: not a session recording"},
      {"other file", "{\"objects\": []}\n", ":1: not a session recording"},
      {"no seed", "session 1\nscreen 800 600\n", ":2: expected \"seed N\""},
      {"zero screen", "session 1\nseed 5\nscreen 0 600\nprefs {}\n", ":3: expected \"screen WIDTH HEIGHT\""},
      {"no prefs", "session 1\nseed 5\nscreen 800 600\n", ":4: the preferences are missing"},
      {"negative step", header + "f -0.1\n", ":5: a frame needs its time step"},
      {"huge step", header + "f 1e30\n", ":5: a frame needs its time step"},
      {"first step left out", header + "f\n", ":5: the first frame needs its time step"},
      {"nan position", header + "d 0 nan 4\n", ":5: a touch needs a finger id and a finite position"},
      {"infinite position", header + "m 0 1 inf\n", ":5: a touch needs a finger id"},
      {"bad flag", header + "focus 2\n", ":5: focus and pause take 0 or 1"},
      {"unknown", header + "f 0.1\nexplode\n", ":6: unknown line"},
      {"long line", header + "d 0 1 2 3 4 5\n", ":5: too many words"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::path file = folder.Write("bad.txt", c.text);
    SessionRecord record;
    std::string error;
    EXPECT_FALSE(ReadSessionRecord(file, record, error));
    // The expected text starts with the colon after the path, so path, line number and reason must
    // appear as one unbroken piece.
    EXPECT_NE(error.find(file.string() + c.expected), std::string::npos) << error;
  }
  SessionRecord record;
  std::string error;
  EXPECT_FALSE(ReadSessionRecord(folder.path / "missing.txt", record, error));
  EXPECT_NE(error.find("missing.txt: cannot be read"), std::string::npos) << error;
}

// The shipped game through the real program: a scripted session recorded, then replayed from
// its recording alone, ends in the same state.
TEST(SessionRecording, AReplayEndsWhereTheRecordedSessionEnded) {
  TestSupport::TempFolder folder;
  folder.Write("prefs.json", R"({"ints": {"TermsAccepted_v1": 1}, "floats": {"AimSensitivity": 1.4}})");
  folder.Write("script.txt",
               "frames 5\n"
               "touch begin 1 1500 500\nframes 2\ntouch move 1 1420 560\nframes 3\ntouch move 1 1300 600\n"
               "touch begin 2 300 300\nseconds 1\ntouch end 2\ntouch end 1\n"
               "focus lost\nframes 2\nfocus gained\nframes 30\ndump\n");
  const std::string program = std::string(HARROWMARK_BIN_DIR) + "/harrowmark --headless --assets '" +
                              HARROWMARK_SOURCE_ASSETS + "' ";
  const std::string quiet = " 2>'" + (folder.path / "stderr.txt").string() + "'";
  // std::system returns a wait status, not an exit code. Anything but a normal exit becomes -1,
  // which cannot be mistaken for an exit code, as those run from 0 to 255.
  auto run = [](const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  ASSERT_EQ(run(program + "--prefs '" + (folder.path / "prefs.json").string() + "' --script '" +
                (folder.path / "script.txt").string() + "' --record '" + (folder.path / "session.txt").string() +
                "' --dump '" + (folder.path / "recorded.jsonl").string() + "' --dt 0.02" + quiet),
            0)
      << ReadText(folder.path / "stderr.txt");
  // Read between the two runs, so whatever the recording run itself does to the file is not blamed
  // on the replay.
  const std::string prefsBefore = ReadText(folder.path / "prefs.json");
  // No preferences, script or time step are passed here: only the assets and the recording, so the
  // rest has to come from the recording.
  ASSERT_EQ(run(program + "--replay '" + (folder.path / "session.txt").string() + "' --dump '" +
                (folder.path / "replayed.jsonl").string() + "'" + quiet),
            0)
      << ReadText(folder.path / "stderr.txt");
  const std::string recorded = ReadText(folder.path / "recorded.jsonl");
  // Without this, two missing dumps would both read as empty and compare equal.
  ASSERT_FALSE(recorded.empty());
  EXPECT_EQ(ReadText(folder.path / "replayed.jsonl"), recorded);
  EXPECT_EQ(ReadText(folder.path / "prefs.json"), prefsBefore) << "a replay never writes the player's file";
  EXPECT_GT(std::filesystem::file_size(folder.path / "session.txt"), 0u);
  EXPECT_LT(std::filesystem::file_size(folder.path / "session.txt"), 4096u) << "a recording stays small";
}

namespace {
// A recording of `frames` frames with a touch now and then, as the recorder writes it.
std::string RecordSession(const std::filesystem::path& file, int frames) {
  TestSupport::TestWorld w;
  SessionRecorder recorder;
  std::string error;
  EXPECT_TRUE(recorder.Start(w.world, file, 7, error)) << error;
  // Finger 1 goes down at frames 0, 5, 10 and is lifted two frames later. The step is 0.02 at
  // multiples of 7 and 1/60 otherwise, so frames 1 and 8 change the step while 2 to 6 repeat it,
  // giving both long and short frame lines.
  for (int i = 0; i < frames; ++i) {
    if (i % 5 == 0) w.world.GetTouch().QueueDown(1, {10.0f * i, 20.0f});
    if (i % 5 == 2) w.world.GetTouch().QueueUp(1);
    w.world.Tick(i % 7 == 0 ? 0.02f : 1.0f / 60.0f);
  }
  EXPECT_TRUE(recorder.Stop(&error)) << error;
  return ReadText(file);
}
}  // namespace

// 318 of 807 cut-off copies of a recording once replayed as a shorter session. A recording now
// ends with its frame count and a checksum: every copy cut short is refused, as is one with a
// line taken out or a byte changed.
TEST(SessionRecording, ACopyCutAnywhereIsRefusedNotReplayedAsAShorterSession) {
  TestSupport::TempFolder folder;
  const std::string whole = RecordSession(folder.path / "whole.txt", 40);
  ASSERT_EQ(whole.substr(0, 10), "session 2\n");
  SessionRecord record;
  std::string error;
  ASSERT_TRUE(ReadSessionRecord(folder.path / "whole.txt", record, error)) << error;
  EXPECT_EQ(record.frames.size(), 40u);
  EXPECT_TRUE(record.warning.empty()) << record.warning;

  // Every cut but the last byte, the end line's newline, without which nothing is missing.
  int refused = 0, noEnd = 0;
  // Each copy keeps the first `cut` bytes. For a 500-byte recording the cuts run from 0 to 498,
  // which makes 499 copies, the size less one that is expected below.
  for (std::size_t cut = 0; cut + 1 < whole.size(); ++cut) {
    const auto file = folder.Write("cut.txt", whole.substr(0, cut));
    const bool read = ReadSessionRecord(file, record, error);
    EXPECT_FALSE(read) << "cut at byte " << cut << " of " << whole.size() << " read as " << record.frames.size()
                       << " frames";
    refused += !read;
    noEnd += error.find("the recording has no end: it was cut off (after frame ") != std::string::npos;
  }
  EXPECT_EQ(refused, static_cast<int>(whole.size()) - 1);
  // The remaining cuts may be refused for another reason, such as a header that is itself
  // incomplete.
  EXPECT_GT(noEnd, static_cast<int>(whole.size()) / 2) << "most cuts fall between the lines";

  struct Damage {
    const char* name;
    std::string text;
    const char* expected;
  };
  // Points at the newline before the last frame line. The copy below stops short of it and resumes
  // at the newline that ends the frame line, so exactly one newline joins the two parts. Frame 39
  // has no touch of its own that would be left behind.
  const std::size_t lastFrame = whole.rfind("\nf");
  // Skips the four characters of "d 1 " to reach the first digit of a touch position. Swapping one
  // digit for another keeps the line readable, so only the checksum can tell.
  const std::size_t digit = whole.find("d 1 ") + 4;
  std::string changed = whole;
  changed[digit] = changed[digit] == '1' ? '2' : '1';
  const Damage damages[] = {
      {"a frame taken out", whole.substr(0, lastFrame) + whole.substr(whole.find('\n', lastFrame + 1)),
       ": the recording ends early (frame 39 of 40)"},
      {"a byte changed", changed, ": the recording is damaged: its checksum does not match"},
      {"a line after the end", whole + "f\n", ": lines after the end of the recording"},
      {"the end cut in two", whole.substr(0, whole.size() - 5) + "\n", ": the end needs \"end FRAMES CHECKSUM\""},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    const auto file = folder.Write("damaged.txt", d.text);
    EXPECT_FALSE(ReadSessionRecord(file, record, error));
    // Path and reason are checked apart because the line number between them depends on how many
    // lines the recorder wrote.
    EXPECT_NE(error.find(file.string() + ":"), std::string::npos) << error;
    EXPECT_NE(error.find(d.expected), std::string::npos) << error;
  }
}

// Recordings made before the end line existed still play, with one warning that they cannot
// tell a cut-off copy from a short session.
TEST(SessionRecording, RecordingsOfTheFirstFormatStillPlayWithOneWarning) {
  TestSupport::TempFolder folder;
  const auto file = folder.Write("old.txt", "session 1\nseed 5\nscreen 800 600\nprefs {}\nf 0.02\nd 1 4 5\nf\nu 1\nf\n");
  SessionRecord record;
  std::string error;
  ASSERT_TRUE(ReadSessionRecord(file, record, error)) << error;
  EXPECT_EQ(record.frames.size(), 3u);
  // The reader succeeds and leaves its doubt in the record's warning, not in the error.
  EXPECT_NE(record.warning.find(file.string() + ": recorded before recordings marked their end"), std::string::npos)
      << record.warning;

  // The replay needs a first scene to load, and an empty one under the same folder is enough.
  folder.Write("Scenes/Empty.json", R"({"objects": []})");
  HeadlessOptions options;
  options.assets = folder.path;
  options.replay = file;
  options.application.firstScene = "Empty";
  std::ostringstream errors;
  LogCapture quiet;
  EXPECT_EQ(RunHeadless(options, nullptr, errors), ExitOk) << errors.str();
  const std::string text = errors.str();
  EXPECT_NE(text.find("warning: " + file.string() + ": recorded before recordings marked their end"), std::string::npos)
      << text;
  // First and last occurrence at the same place means a single one. The check before it rules out
  // none at all, where both searches would also agree.
  EXPECT_EQ(text.find("warning:"), text.rfind("warning:")) << "one warning";
}
