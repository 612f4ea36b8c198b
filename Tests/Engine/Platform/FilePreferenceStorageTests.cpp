#include "Engine/Platform/FilePreferenceStorage.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/Platform/PreferenceStore.h"
#include "Support/SmallDisk.h"
#include "TempFolder.h"

namespace fs = std::filesystem;
using Engine::FilePreferenceStorage;
using Engine::LogCapture;

namespace {
// What a save left in the folder besides the file itself and its ".corrupt" copy.
std::vector<std::string> LeftBeside(const fs::path& file) {
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(file.parent_path())) {
    const std::string name = entry.path().filename().string();
    if (name != file.filename().string() && name != file.filename().string() + ".corrupt") left.push_back(name);
  }
  return left;
}
}  // namespace

TEST(FilePreferenceStorage, MissingFileReadsAsNothingQuietly) {
  TempFolder temp;
  LogCapture log;
  EXPECT_FALSE(FilePreferenceStorage(temp.Path() / "preferences.json").Read().has_value());
  EXPECT_FALSE(FilePreferenceStorage(temp.Path() / "missing" / "preferences.json").Read().has_value());
  EXPECT_TRUE(log.Entries().empty());
}

TEST(FilePreferenceStorage, WriteCreatesFoldersAndReplacesWholeFile) {
  TempFolder temp;
  fs::path file = temp.Path() / "config" / "harrowmark" / "preferences.json";
  FilePreferenceStorage storage(file);
  ASSERT_TRUE(storage.Write("a much longer first version")) << storage.LastError();
  ASSERT_TRUE(storage.Write("short")) << storage.LastError();
  EXPECT_TRUE(storage.LastError().empty());
  EXPECT_EQ(storage.Read(), "short");
  EXPECT_TRUE(LeftBeside(file).empty());
}

TEST(FilePreferenceStorage, UnreadableFileWarnsAndReadsAsNothing) {
  TempFolder temp;
  fs::path file = temp.Path() / "preferences.json";
  fs::create_directory(file);
  LogCapture log;
  EXPECT_FALSE(FilePreferenceStorage(file).Read().has_value());
  EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains(file.string()));
}

// Each case breaks the write at a different step; whatever was stored must stay as it was,
// and no temporary file may be left beside it.
TEST(FilePreferenceStorage, FailedWriteLeavesStoredContentsIntact) {
  struct Case {
    const char* name;
    void (*breakWrite)(const FilePreferenceStorage& storage);
    bool targetIsFolder;
  };
  // A temporary file that cannot be created or written: PreferenceSaveFaults, on a full disk.
  const Case cases[] = {
      {"the file was replaced by a folder",
       [](const FilePreferenceStorage& s) {
         fs::remove(s.File());
         fs::create_directories(s.File() / "occupied");
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder temp;
    FilePreferenceStorage storage(temp.Path() / "preferences.json");
    ASSERT_TRUE(storage.Write("old"));
    c.breakWrite(storage);

    EXPECT_FALSE(storage.Write("new"));
    EXPECT_FALSE(storage.LastError().empty());
    if (c.targetIsFolder) {
      EXPECT_TRUE(fs::exists(storage.File() / "occupied"));
      EXPECT_TRUE(LeftBeside(storage.File()).empty()) << "temporary file left behind";
    } else {
      EXPECT_EQ(ReadText(storage.File()), "old");
    }
  }
}

TEST(FilePreferenceStorage, WriteBelowAFileFailsNamingTheFolder) {
  TempFolder temp;
  WriteText(temp.Path() / "blocker", "x");
  FilePreferenceStorage storage(temp.Path() / "blocker" / "preferences.json");
  EXPECT_FALSE(storage.Write("new"));
  EXPECT_NE(storage.LastError().find((temp.Path() / "blocker").string()), std::string::npos) << storage.LastError();
  EXPECT_EQ(ReadText(temp.Path() / "blocker"), "x");
}

// A folder that takes no new file. Permissions do not stop root (CI runs as root), so there
// a file system mounted read-only stands in for it; only without either does the test skip.
TEST(FilePreferenceStorage, WriteIntoReadOnlyFolderKeepsOldFile) {
  TempFolder temp;
  TestSupport::SmallDisk disk(65536);
  fs::path folder = temp.Path();
  FilePreferenceStorage storage(folder / "preferences.json");
  ASSERT_TRUE(storage.Write("old"));
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  const char* why = "the folder is read-only";
  if (::access(folder.c_str(), W_OK) == 0) {
    if (!disk.Mounted()) GTEST_SKIP() << "this user can write into read-only folders, and " << disk.Reason();
    folder = disk.Path();
    FilePreferenceStorage onDisk(folder / "preferences.json");
    ASSERT_TRUE(onDisk.Write("old"));
    ASSERT_TRUE(disk.MakeReadOnly()) << "cannot remount read-only";
    why = "the file system is read-only";
  }
  SCOPED_TRACE(why);
  FilePreferenceStorage blocked(folder / "preferences.json");
  EXPECT_FALSE(blocked.Write("new"));
  EXPECT_NE(blocked.LastError().find((folder / "preferences.json").string()), std::string::npos) << blocked.LastError();
  EXPECT_EQ(blocked.Read(), "old");
  EXPECT_TRUE(LeftBeside(folder / "preferences.json").empty());
}

TEST(FilePreferenceStorage, KeepCorruptWritesBesideTheFile) {
  TempFolder temp;
  FilePreferenceStorage storage(temp.Path() / "preferences.json");
  ASSERT_TRUE(storage.Write("good"));
  storage.KeepCorrupt("{bad");
  EXPECT_EQ(storage.CorruptFile(), temp.Path() / "preferences.json.corrupt");
  EXPECT_EQ(ReadText(storage.CorruptFile()), "{bad");
  EXPECT_EQ(storage.Read(), "good");
}

TEST(FilePreferenceStorage, AFileFarLargerThanPreferencesIsSetAsideUnreadAndTheNextSaveWorks) {
  TempFolder temp;
  FilePreferenceStorage storage(temp.Path() / "preferences.json");
  ASSERT_TRUE(storage.Write("{}"));
  fs::resize_file(storage.File(), FilePreferenceStorage::MaximumFileBytes);
  EXPECT_EQ(storage.Read()->size(), FilePreferenceStorage::MaximumFileBytes) << "1 MB is still read";

  fs::resize_file(storage.File(), 2 * FilePreferenceStorage::MaximumFileBytes);
  LogCapture log;
  EXPECT_FALSE(storage.Read().has_value());
  EXPECT_TRUE(log.Contains("is larger than the 1 MB a preferences file may be; using defaults (set aside as"));
  EXPECT_FALSE(fs::exists(storage.File()));
  EXPECT_EQ(fs::file_size(storage.CorruptFile()), 2 * FilePreferenceStorage::MaximumFileBytes) << "kept whole";
  ASSERT_TRUE(storage.Write("{\"ints\": {}}"));
  EXPECT_EQ(storage.Read(), "{\"ints\": {}}");
}

namespace {
enum class Special { CharacterDevice, Fifo, Folder, Socket };

// Makes `path` a thing that is not a regular file; false when this user may not (a device
// needs root). The device is a copy of the null device in a scratch folder, never /dev/null.
bool MakeSpecial(Special kind, const fs::path& path, int& socketFd) {
  switch (kind) {
    case Special::CharacterDevice: return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    case Special::Fifo: return ::mkfifo(path.c_str(), 0666) == 0;
    case Special::Folder: return fs::create_directory(path);
    case Special::Socket: {
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      if (path.native().size() >= sizeof address.sun_path) return false;
      std::strcpy(address.sun_path, path.c_str());
      socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      return socketFd >= 0 && ::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
  }
  return false;
}

mode_t TypeOf(const fs::path& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 ? (status.st_mode & S_IFMT) : 0;
}
}  // namespace

// `--prefs /dev/null` as root once replaced the machine's null device with a plain file, and a
// FIFO with no writer hung the start. Each is refused with one warning naming what it is,
// left exactly as it was, and the preferences live in memory for the run.
TEST(FilePreferenceStorage, PathsThatAreNotRegularFilesAreRefusedAndLeftAlone) {
  struct Case {
    Special kind;
    mode_t type;
    const char* named;
  };
  const Case cases[] = {
      {Special::CharacterDevice, S_IFCHR, "is a character device, not a regular file"},
      {Special::Fifo, S_IFIFO, "is a FIFO, not a regular file"},
      {Special::Folder, S_IFDIR, "is a folder, not a regular file"},
      {Special::Socket, S_IFSOCK, "is a socket, not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    TempFolder temp;
    const fs::path path = temp.Path() / "preferences.json";
    int socketFd = -1;
    if (!MakeSpecial(c.kind, path, socketFd)) {
      ASSERT_EQ(c.kind, Special::CharacterDevice) << "could not make the case";
      std::printf("skipped the device case: this user may not make device nodes\n");
      continue;
    }
    // The browser build's emulated file system makes a plain file instead.
    if (TypeOf(path) != c.type) GTEST_SKIP() << "this file system cannot make " << c.named;
    // Before the fix the FIFO case blocked in open(); a writer that appears after two seconds
    // unblocks it, so the test fails on the time instead of hanging.
    std::atomic<bool> started{false};
    std::thread unblock([&] {
      if (c.kind != Special::Fifo) return;
      for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
           !started && std::chrono::steady_clock::now() < end;)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
    });
    const auto start = std::chrono::steady_clock::now();
    {
      LogCapture log;
      Engine::PreferenceStore store(std::make_unique<FilePreferenceStorage>(path));
      started = true;
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << "the start waited";
      EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1);
      EXPECT_TRUE(log.Contains(path.string()));
      EXPECT_TRUE(log.Contains(c.named)) << (log.Entries().empty() ? "" : log.Entries()[0].message);
      EXPECT_TRUE(log.Contains("preferences are kept in memory for this run"));
      store.SetInt("TermsAccepted", 1);
      EXPECT_TRUE(store.Save()) << "a save in memory is no failure";
      EXPECT_EQ(store.GetInt("TermsAccepted"), 1);
      EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
    }
    unblock.join();
    EXPECT_EQ(TypeOf(path), c.type) << "the path was replaced";
    EXPECT_TRUE(LeftBeside(path).empty());
    if (socketFd >= 0) ::close(socketFd);
  }
}

// A storage asked to write over a non-regular path without reading it first refuses too.
TEST(FilePreferenceStorage, AWriteNeverReplacesANonRegularFile) {
  TempFolder temp;
  const fs::path path = temp.Path() / "preferences.json";
  ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0);
  if (TypeOf(path) != static_cast<mode_t>(S_IFIFO)) GTEST_SKIP() << "this file system cannot make a FIFO";
  FilePreferenceStorage storage(path);
  EXPECT_FALSE(storage.Write("{}"));
  EXPECT_NE(storage.LastError().find("is a FIFO, not a regular file"), std::string::npos) << storage.LastError();
  EXPECT_EQ(TypeOf(path), static_cast<mode_t>(S_IFIFO));
  EXPECT_TRUE(LeftBeside(path).empty());
}

// A link is followed: the file it points to is saved, and the link stays a link. Before, the
// link became a plain file and its target was never updated again.
TEST(FilePreferenceStorage, SymbolicLinksAreFollowedToTheFileTheyName) {
  TempFolder temp;
  fs::create_directories(temp.Path() / "real" / "deeper");
  const fs::path target = temp.Path() / "real" / "deeper" / "preferences.json";
  WriteText(target, "old");
  const fs::path link = temp.Path() / "preferences.json";
  fs::create_symlink(fs::path("real") / "deeper" / "preferences.json", link);  // relative
  const fs::path chain = temp.Path() / "chain.json";
  fs::create_symlink(link, chain);  // a link to the link
  const fs::path dangling = temp.Path() / "dangling.json";
  fs::create_symlink(temp.Path() / "real" / "fresh.json", dangling);

  FilePreferenceStorage viaChain(chain);
  EXPECT_EQ(viaChain.Read(), "old");
  ASSERT_TRUE(viaChain.Write("new")) << viaChain.LastError();
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(fs::is_symlink(chain));
  EXPECT_EQ(ReadText(target), "new");
  EXPECT_TRUE(LeftBeside(target).empty()) << "the temporary file belongs beside the real file";

  FilePreferenceStorage viaDangling(dangling);
  EXPECT_FALSE(viaDangling.Read().has_value());
  ASSERT_TRUE(viaDangling.Write("first")) << viaDangling.LastError();
  EXPECT_TRUE(fs::is_symlink(dangling));
  EXPECT_EQ(ReadText(temp.Path() / "real" / "fresh.json"), "first");

  const fs::path loop = temp.Path() / "loop.json";
  fs::create_symlink(loop, loop);
  FilePreferenceStorage looping(loop);
  LogCapture log;
  EXPECT_FALSE(looping.Write("x"));
  EXPECT_NE(looping.LastError().find("loop"), std::string::npos) << looping.LastError();
}
