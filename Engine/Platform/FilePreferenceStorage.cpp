#include "Engine/Platform/FilePreferenceStorage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <system_error>
#include <utility>

#include "Engine/Core/Log.h"
#include "Engine/Platform/WholeFile.h"

namespace Engine {

namespace {

std::string ErrnoText(int error) { return std::system_category().message(error); }

std::string Quoted(const std::filesystem::path& path) {
  // Appended piece by piece: `"'" + text` trips a false -Wrestrict in GCC 12 at -O2 and up.
  std::string quoted;
  quoted.reserve(path.native().size() + 2);
  quoted.append(1, '\'').append(path.native()).append(1, '\'');
  return quoted;
}

bool WriteAll(int fd, std::string_view contents) {
  const char* data = contents.data();
  std::size_t left = contents.size();
  while (left > 0) {
    ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

// Makes the rename itself survive a power cut; a failure here loses nothing already written.
void SyncFolder(const std::filesystem::path& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// What a path names when it is not a regular file, for the message; null for a regular file.
const char* NonRegularKind(mode_t mode) {
  if (S_ISREG(mode)) return nullptr;
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a file";
}

// Beyond this many links in a row the path is taken to loop, as the system itself does.
constexpr int MaximumLinks = 40;

// Temporary files of saves that never finished (the process was killed mid-save). Only old
// ones: a young one may be another copy's save in progress.
void RemoveStaleTemporaries(const std::filesystem::path& target) {
  namespace fs = std::filesystem;
  constexpr auto OldEnough = std::chrono::minutes(10);
  const std::string prefix = target.filename().string() + ".tmp.";
  std::error_code ec;
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->path().filename().string().starts_with(prefix)) continue;
    std::error_code entryError;
    if (!it->is_regular_file(entryError)) continue;
    auto written = fs::last_write_time(it->path(), entryError);
    if (!entryError && fs::file_time_type::clock::now() - written > OldEnough) fs::remove(it->path(), entryError);
  }
}

}  // namespace

FilePreferenceStorage::FilePreferenceStorage(std::filesystem::path file_) : file(std::move(file_)) {}

std::optional<std::string> FilePreferenceStorage::Read() {
  if (inMemoryOnly) return memory.empty() ? std::nullopt : std::optional<std::string>(memory);
  // Without O_NONBLOCK, opening a FIFO that nothing writes to would wait for ever.
  int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    // A missing file (or a missing folder) is a first start, not a fault.
    if (error == ENOENT || error == ENOTDIR) return std::nullopt;
    struct stat status {};
    if (::stat(file.c_str(), &status) == 0 && NonRegularKind(status.st_mode)) {
      RefuseNonRegular(NonRegularKind(status.st_mode));
      return std::nullopt;
    }
    Log::Warning("Could not read preferences file " + Quoted(file) + ": " + ErrnoText(error) + "; using defaults");
    return std::nullopt;
  }
  struct stat status {};
  if (::fstat(fd, &status) == 0 && NonRegularKind(status.st_mode)) {
    ::close(fd);
    RefuseNonRegular(NonRegularKind(status.st_mode));
    return std::nullopt;
  }
  RemoveStaleTemporaries(ResolvedFile());
  std::string contents;
  char buffer[4096];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      int error = errno;
      ::close(fd);
      Log::Warning("Could not read preferences file " + Quoted(file) + ": " + ErrnoText(error) + "; using defaults");
      return std::nullopt;
    }
    if (got == 0) break;
    contents.append(buffer, static_cast<std::size_t>(got));
    if (contents.size() > MaximumFileBytes) {
      ::close(fd);
      SetAsideOversized();
      return std::nullopt;
    }
  }
  ::close(fd);
  return contents;
}

// Replacing a device or FIFO with a plain file would damage the machine (as root, /dev/null).
void FilePreferenceStorage::RefuseNonRegular(const char* kind) {
  inMemoryOnly = true;
  Log::Warning("Preferences path " + Quoted(file) + " is " + kind +
               ", not a regular file; it is left alone and preferences are kept in memory for this run");
}

std::filesystem::path FilePreferenceStorage::ResolvedFile() const {
  namespace fs = std::filesystem;
  fs::path path = file;
  for (int i = 0; i < MaximumLinks; ++i) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(path, ec)) || ec) return path;
    fs::path target = fs::read_symlink(path, ec);
    if (ec) return path;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return {};
}

// Moved, not copied: a file this size would cost as much again to keep, and nothing is lost.
void FilePreferenceStorage::SetAsideOversized() {
  std::error_code ec;
  std::filesystem::rename(ResolvedFile(), CorruptFile(), ec);
  std::string kept = ec ? "could not set it aside: " + ec.message() : "set aside as " + Quoted(CorruptFile());
  Log::Warning("Preferences file " + Quoted(file) + " is larger than the " + std::to_string(MaximumFileBytes >> 20) +
               " MB a preferences file may be; using defaults (" + kept + ")");
}

bool FilePreferenceStorage::Write(std::string_view contents) {
  if (inMemoryOnly) {
    memory.assign(contents);
    lastError.clear();
    return true;
  }
  const std::filesystem::path target = ResolvedFile();
  lastError = target.empty() ? Quoted(file) + " is a loop of symbolic links" : WriteAtomically(target, contents);
  return lastError.empty();
}

void FilePreferenceStorage::KeepCorrupt(std::string_view contents) {
  if (inMemoryOnly) return;
  std::string error = CorruptFile().empty() ? "the path loops" : WriteAtomically(CorruptFile(), contents);
  if (!error.empty()) Log::Warning("Could not keep the unusable preferences aside: " + error);
}

std::string FilePreferenceStorage::Describe() const { return file.string(); }

std::string FilePreferenceStorage::LastError() const { return lastError; }

const std::filesystem::path& FilePreferenceStorage::File() const { return file; }

std::filesystem::path FilePreferenceStorage::CorruptFile() const {
  std::filesystem::path corrupt = ResolvedFile();
  if (corrupt.empty()) return {};
  corrupt += ".corrupt";
  return corrupt;
}

// The temporary file sits in the target's folder because a rename is only atomic within one
// file system, and has a name of its own: with a shared name, a second copy of the program
// truncated the first one's file just before it was renamed, leaving an empty preferences file.
std::string FilePreferenceStorage::WriteAtomically(const std::filesystem::path& target, std::string_view contents) {
  const std::filesystem::path folder = target.parent_path();
  if (!folder.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return "cannot create folder " + Quoted(folder) + ": " + ec.message();
  }

  struct stat status {};
  if (::lstat(target.c_str(), &status) == 0 && NonRegularKind(status.st_mode))
    return Quoted(target) + " is " + NonRegularKind(status.st_mode) + ", not a regular file; it is left alone";

  std::filesystem::path temporary;
  int fd = CreateTemporaryBeside(target, temporary);
  if (fd < 0) return "cannot create a temporary file beside " + Quoted(target) + ": " + ErrnoText(errno);

  std::string error;
  if (!WriteAll(fd, contents)) {
    error = "cannot write " + Quoted(temporary) + ": " + ErrnoText(errno);
  } else if (::fsync(fd) != 0) {
    error = "cannot flush " + Quoted(temporary) + ": " + ErrnoText(errno);
  }
  if (::close(fd) != 0 && error.empty()) error = "cannot close " + Quoted(temporary) + ": " + ErrnoText(errno);
  if (error.empty() && ::rename(temporary.c_str(), target.c_str()) != 0) {
    error = "cannot replace " + Quoted(target) + ": " + ErrnoText(errno);
  }
  if (!error.empty()) {
    ::unlink(temporary.c_str());
    return error;
  }
  SyncFolder(folder);
  return {};
}

}  // namespace Engine
