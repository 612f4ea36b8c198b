#include "Engine/Platform/FilePreferenceStorage.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "Engine/Core/Log.h"
#include "TempFolder.h"

namespace fs = std::filesystem;
using Engine::FilePreferenceStorage;
using Engine::LogCapture;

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
  EXPECT_FALSE(fs::exists(storage.TemporaryFile()));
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
  const Case cases[] = {
      {"temporary file cannot be created",
       [](const FilePreferenceStorage& s) { fs::create_directories(s.TemporaryFile() / "occupied"); }, false},
      // The data is written and flushed, then the rename over a non-empty folder fails.
      {"rename fails",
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
      EXPECT_FALSE(fs::exists(storage.TemporaryFile())) << "temporary file left behind";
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

TEST(FilePreferenceStorage, WriteIntoReadOnlyFolderKeepsOldFile) {
  TempFolder temp;
  FilePreferenceStorage storage(temp.Path() / "preferences.json");
  ASSERT_TRUE(storage.Write("old"));
  fs::permissions(temp.Path(), fs::perms::owner_read | fs::perms::owner_exec);
  if (::access(temp.Path().c_str(), W_OK) == 0) GTEST_SKIP() << "this user can write into read-only folders";
  EXPECT_FALSE(storage.Write("new"));
  EXPECT_EQ(storage.Read(), "old");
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
