#include "Engine/Platform/WholeFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Support/SmallDisk.h"
#include "TempFolder.h"

namespace fs = std::filesystem;

namespace {
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}
}  // namespace

// Screenshots and recordings appear whole or not at all: the old file stays until the new one
// is complete, and nothing half-written is left beside it.
TEST(WholeFile, ReplacesTheFileOnlyOnceEveryByteIsWritten) {
  TempFolder temp;
  const fs::path file = temp.Path() / "shots" / "shot.png";
  EXPECT_EQ(Engine::WriteWholeFile(file, "first"), "");
  Engine::WholeFileWriter writer;
  std::string error;
  ASSERT_TRUE(writer.Open(file, error)) << error;
  writer.Write("sec");
  writer.Write("ond");
  EXPECT_EQ(ReadText(file), "first") << "visible before it is finished";
  ASSERT_TRUE(writer.Finish(error)) << error;
  EXPECT_EQ(ReadText(file), "second");
  EXPECT_EQ(Names(file.parent_path()), std::vector<std::string>{"shot.png"});

  // Abandoned (the run ended some other way): the old file stays, the temporary goes.
  {
    Engine::WholeFileWriter abandoned;
    ASSERT_TRUE(abandoned.Open(file, error)) << error;
    abandoned.Write("third");
  }
  EXPECT_EQ(ReadText(file), "second");
  EXPECT_EQ(Names(file.parent_path()), std::vector<std::string>{"shot.png"});
}

// `--record /dev/null` as root would have renamed a plain file over the machine's null device.
TEST(WholeFile, NeverReplacesADeviceFifoOrFolderAndFollowsLinks) {
  TempFolder temp;
  const fs::path device = temp.Path() / "null";
  const bool root = ::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  const fs::path fifo = temp.Path() / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  const fs::path folder = temp.Path() / "folder";
  fs::create_directory(folder);
  for (const fs::path& special : {device, fifo, folder}) {
    if (special == device && !root) continue;  // making a device node needs root
    SCOPED_TRACE(special.string());
    const auto type = fs::symlink_status(special).type();
    if (type == fs::file_type::regular) continue;  // an emulated file system (the browser build's) made a plain file
    const std::string error = Engine::WriteWholeFile(special, "bytes");
    EXPECT_NE(error.find("cannot write " + special.string() + ": it is not a regular file"), std::string::npos)
        << error;
    EXPECT_EQ(fs::symlink_status(special).type(), type);
  }
  const fs::path real = temp.Path() / "real.txt";
  WriteText(real, "old");
  const fs::path link = temp.Path() / "link.txt";
  fs::create_symlink("real.txt", link);
  EXPECT_EQ(Engine::WriteWholeFile(link, "new"), "");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadText(real), "new");
}

// A full disk: the failure names the file and the system's reason; the old file stays whole.
TEST(WholeFile, AFullDiskFailsNamingTheFileAndKeepsTheOldOne) {
  TestSupport::SmallDisk disk(8192);
  if (!disk.Mounted()) GTEST_SKIP() << disk.Reason();
  const fs::path file = disk.Path() / "session.txt";
  ASSERT_EQ(Engine::WriteWholeFile(file, "old"), "");
  const std::string error = Engine::WriteWholeFile(file, std::string(20000, 'x'));
  EXPECT_EQ(error, "cannot write " + file.string() + ": No space left on device");
  EXPECT_EQ(ReadText(file), "old");
  EXPECT_EQ(Names(disk.Path()), std::vector<std::string>{"session.txt"});
}
