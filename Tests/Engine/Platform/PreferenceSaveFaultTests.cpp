#include <gtest/gtest.h>

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/Platform/FilePreferenceStorage.h"
#include "Engine/Platform/PreferenceStore.h"
#include "Support/SmallDisk.h"
#include "TempFolder.h"

// A save interrupted by a kill or by a full disk: whatever moment it stops at, the file reads
// back as the values before the save or the values after it, never a mix and never nothing.
namespace {

// The two generations of settings: the new one changes every old key and adds one, so a half
// applied save would show.
void WriteOld(Engine::PreferenceStore& store) {
  store.DeleteAll();
  store.SetInt("AutoReload", 1);
  store.SetFloat("AimSensitivity", 1.25f);
  store.SetFloat("SoundVolume", 0.5f);
}

void WriteNew(Engine::PreferenceStore& store) {
  store.DeleteAll();
  store.SetInt("AutoReload", 0);
  store.SetFloat("AimSensitivity", 2.75f);
  store.SetFloat("SoundVolume", 0.125f);
  store.SetInt("TermsAccepted", 1);
  // Long enough that the file takes more than one small write.
  for (int i = 0; i < 40; ++i) store.SetInt("Record" + std::to_string(i), 1000 + i);
}

enum class Generation { Old, New, Neither };

// Temporary files beside `file`: a failed save leaves none.
int Temporaries(const std::filesystem::path& file) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
    count += entry.path().filename().string().starts_with(file.filename().string() + ".tmp");
  return count;
}

Generation ReadBack(const std::filesystem::path& file) {
  Engine::LogCapture quiet;
  Engine::PreferenceStore loaded(std::make_unique<Engine::FilePreferenceStorage>(file));
  Engine::PreferenceStore old(std::make_unique<Engine::MemoryPreferenceStorage>());
  Engine::PreferenceStore fresh(std::make_unique<Engine::MemoryPreferenceStorage>());
  WriteOld(old);
  WriteNew(fresh);
  if (loaded.Serialize() == old.Serialize()) return Generation::Old;
  if (loaded.Serialize() == fresh.Serialize()) return Generation::New;
  return Generation::Neither;
}

struct SaveFixture {
  SaveFixture() : file(temp.Path() / "Harrowmark" / "preferences.json") {
    Engine::LogCapture quiet;
    Engine::PreferenceStore store(std::make_unique<Engine::FilePreferenceStorage>(file));
    WriteOld(store);
    EXPECT_TRUE(store.Save());
    EXPECT_EQ(ReadBack(file), Generation::Old);
  }
  // Puts the old file back, as it was before any interrupted save.
  void Reset() {
    Engine::LogCapture quiet;
    Engine::PreferenceStore store(std::make_unique<Engine::FilePreferenceStorage>(file));
    WriteOld(store);
    ASSERT_TRUE(store.Save());
  }
  // In a child: loads the old file, then saves the new values and exits 0 on success, 1 on a
  // failed save. `beforeSave` runs between the load and the save.
  template <class BeforeSave>
  pid_t SaveInChild(BeforeSave beforeSave) {
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
      Engine::LogCapture quiet;
      Engine::PreferenceStore store(std::make_unique<Engine::FilePreferenceStorage>(file));
      WriteNew(store);
      beforeSave();
      ::_exit(store.Save() ? 0 : 1);
    }
    return pid;
  }

  TempFolder temp;
  std::filesystem::path file;
};

// Stops the child at every system call entry and exit in turn and kills it there: run k dies at
// the k-th stop of the save. Runs until a save goes through untouched.
TEST(PreferenceSaveFaults, KilledAtEveryStepOfASaveKeepsOldOrNewValues) {
  SaveFixture f;
  int injected = 0;
  int survived = 0;
  bool reachedEnd = false;
  for (int killAt = 0; killAt < 2000 && !reachedEnd; ++killAt) {
    f.Reset();
    pid_t pid = f.SaveInChild([] {
      if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(3);
      ::raise(SIGSTOP);
    });
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3) GTEST_SKIP() << "tracing is not allowed here";
    ASSERT_TRUE(WIFSTOPPED(status));
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_EXITKILL));
    int stops = 0;
    for (;;) {
      if (stops == killAt) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        ++injected;
        break;
      }
      ASSERT_EQ(::ptrace(PTRACE_SYSCALL, pid, nullptr, nullptr), 0);
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      if (WIFEXITED(status)) {
        EXPECT_EQ(WEXITSTATUS(status), 0) << "an untouched save failed";
        reachedEnd = true;
        break;
      }
      ++stops;
    }
    const Generation got = ReadBack(f.file);
    EXPECT_NE(got, Generation::Neither) << "killed at stop " << killAt << " of the save";
    if (reachedEnd) {
      EXPECT_EQ(got, Generation::New);
    }
    if (!reachedEnd && got != Generation::Neither) ++survived;
  }
  EXPECT_TRUE(reachedEnd);
  EXPECT_GT(injected, 10);  // a save is more than a handful of system calls
  EXPECT_EQ(survived, injected);
  RecordProperty("faultsInjected", injected);
  RecordProperty("faultsSurvived", survived);
  std::printf("kills at every step of a save: %d injected, %d survived\n", injected, survived);
}

// SIGKILL at random moments while a child saves the two generations in turn, as often as it can.
TEST(PreferenceSaveFaults, KilledAtRandomMomentsWhileSavingKeepsAWholeFile) {
  SaveFixture f;
  std::mt19937 random(20261223);
  std::uniform_int_distribution<long> delayMicroseconds(0, 3000);
  constexpr int Runs = 60;
  int survived = 0;
  for (int run = 0; run < Runs; ++run) {
    std::fflush(nullptr);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      Engine::LogCapture quiet;
      Engine::PreferenceStore store(std::make_unique<Engine::FilePreferenceStorage>(f.file));
      for (int i = 0;; ++i) {
        if (i % 2 == 0) WriteNew(store); else WriteOld(store);
        store.Save();
      }
    }
    const long wait = delayMicroseconds(random);
    timespec pause{0, wait * 1000};
    ::nanosleep(&pause, nullptr);
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    const Generation got = ReadBack(f.file);
    EXPECT_NE(got, Generation::Neither) << "killed after " << wait << " microseconds";
    if (got != Generation::Neither) ++survived;
  }
  RecordProperty("faultsInjected", Runs);
  RecordProperty("faultsSurvived", survived);
  std::printf("kills at random moments: %d injected, %d survived\n", Runs, survived);
}

// A full disk: the child may grow no file past `limit` bytes, so the temporary file's writes
// fail part way (or at once); the save reports failure and the old file stays.
TEST(PreferenceSaveFaults, FullDiskAtEverySizeKeepsTheOldValues) {
  SaveFixture f;
  Engine::PreferenceStore probe(std::make_unique<Engine::MemoryPreferenceStorage>());
  WriteNew(probe);
  const auto newSize = static_cast<rlim_t>(probe.Serialize().size());
  int injected = 0;
  int survived = 0;
  for (rlim_t limit = 0; limit < newSize; limit += limit < 64 ? 1 : 37) {
    f.Reset();
    pid_t pid = f.SaveInChild([limit] {
      ::signal(SIGXFSZ, SIG_IGN);
      rlimit cap{limit, limit};
      if (::setrlimit(RLIMIT_FSIZE, &cap) != 0) ::_exit(3);
    });
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 3) << "setrlimit failed";
    ++injected;
    EXPECT_EQ(WEXITSTATUS(status), 1) << "a save that could not be written reported success at " << limit;
    const Generation got = ReadBack(f.file);
    EXPECT_EQ(got, Generation::Old) << "disk full at " << limit << " bytes";
    EXPECT_EQ(Temporaries(f.file), 0) << "a half-written temporary was left";
    if (got == Generation::Old && WEXITSTATUS(status) == 1) ++survived;
  }
  // With room again the next save goes through.
  pid_t pid = f.SaveInChild([] {});
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadBack(f.file), Generation::New);
  EXPECT_EQ(survived, injected);
  RecordProperty("faultsInjected", injected);
  RecordProperty("faultsSurvived", survived);
  std::printf("full disk at every size: %d injected, %d survived\n", injected, survived);
}

// Two copies of the game saving at once (two windows, a test beside a game): each save has a
// temporary file of its own, so a reader only ever sees one copy's whole file. With one shared
// temporary name, each truncated the other's just before its rename, and readers saw an empty
// file (3,231 of 302,344 reads with three copies).
TEST(PreferenceSaveFaults, TwoProcessesSavingInALoopNeverShowAReaderAPartOrEmptyFile) {
  SaveFixture f;
  Engine::PreferenceStore oldValues(std::make_unique<Engine::MemoryPreferenceStorage>());
  Engine::PreferenceStore newValues(std::make_unique<Engine::MemoryPreferenceStorage>());
  WriteOld(oldValues);
  WriteNew(newValues);
  const std::string wholeOld = oldValues.Serialize(), wholeNew = newValues.Serialize();
  const auto runFor = std::chrono::milliseconds(1500);
  std::vector<pid_t> savers;
  for (int copy = 0; copy < 2; ++copy) {
    std::fflush(nullptr);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      Engine::LogCapture quiet;
      Engine::FilePreferenceStorage storage(f.file);
      const std::string& mine = copy == 0 ? wholeOld : wholeNew;
      int failed = 0;
      for (auto end = std::chrono::steady_clock::now() + runFor; std::chrono::steady_clock::now() < end;)
        failed += !storage.Write(mine);
      ::_exit(failed == 0 ? 0 : 1);
    }
    savers.push_back(pid);
  }
  int reads = 0, partial = 0;
  for (auto end = std::chrono::steady_clock::now() + runFor; std::chrono::steady_clock::now() < end; ++reads) {
    const std::string text = ReadText(f.file);
    if (text != wholeOld && text != wholeNew) ++partial;
  }
  for (pid_t pid : savers) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed while the other copy saved";
  }
  EXPECT_GT(reads, 100);
  EXPECT_EQ(partial, 0) << "of " << reads << " reads";
  EXPECT_NE(ReadBack(f.file), Generation::Neither) << "the last save wins, whole";
  EXPECT_EQ(Temporaries(f.file), 0);
  RecordProperty("reads", reads);
  std::printf("two copies saving in a loop: %d reads, %d saw a partial or empty file\n", reads, partial);
}

// A real full disk (a small tmpfs of its own): out of space mid-write, and out of files so the
// temporary cannot even be made. Each save fails with the reason, the old file stays whole,
// and no temporary is left to fill the disk further.
TEST(PreferenceSaveFaults, ASmallFullDiskKeepsTheOldFile) {
  struct Case {
    const char* name;
    std::size_t bytes;
    int files;
    const char* reason;
  };
  const Case cases[] = {
      {"no space left", 8192, 64, "No space left on device"},
      {"no file left", 65536, 3, "cannot create a temporary file beside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestSupport::SmallDisk disk(c.bytes, c.files);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Reason();
    const std::filesystem::path file = disk.Path() / "preferences.json";
    Engine::FilePreferenceStorage storage(file);
    ASSERT_TRUE(storage.Write("{\"ints\": {\"TermsAccepted\": 1}}\n")) << storage.LastError();
    // Fill what is left: blocks with one big file, inodes with empty ones.
    if (c.files > 3) {
      std::FILE* filler = std::fopen((disk.Path() / "filler").c_str(), "wb");
      ASSERT_NE(filler, nullptr);
      const std::string block(1024, 'x');
      while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {
      }
      std::fclose(filler);
    } else {
      for (int i = 0; i < 8; ++i) {
        std::filesystem::path name = disk.Path() / "empty";
        name += std::to_string(i);  // not `"f" + text`: that trips a false -Wrestrict in GCC 12
        if (std::FILE* empty = std::fopen(name.c_str(), "wb")) std::fclose(empty);
      }
    }
    Engine::LogCapture log;
    Engine::PreferenceStore store(std::make_unique<Engine::FilePreferenceStorage>(file));
    EXPECT_EQ(store.GetInt("TermsAccepted"), 1);
    for (int i = 0; i < 200; ++i) store.SetInt("Setting" + std::to_string(i), i);
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(log.Contains(c.reason)) << (log.Entries().empty() ? "" : log.Entries().back().message);
    EXPECT_TRUE(log.Contains(file.string()));
    EXPECT_EQ(ReadText(file), "{\"ints\": {\"TermsAccepted\": 1}}\n");
    EXPECT_EQ(Temporaries(file), 0);
  }
}

}  // namespace
