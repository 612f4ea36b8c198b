#include "Engine/Platform/FilePreferenceStorage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "Engine/Core/Log.h"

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

}  // namespace

FilePreferenceStorage::FilePreferenceStorage(std::filesystem::path file_) : file(std::move(file_)) {}

std::optional<std::string> FilePreferenceStorage::Read() {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // A missing file (or a missing folder) is a first start, not a fault.
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    Log::Warning("Could not read preferences file " + Quoted(file) + ": " + ErrnoText(errno) + "; using defaults");
    return std::nullopt;
  }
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

// Moved, not copied: a file this size would cost as much again to keep, and nothing is lost.
void FilePreferenceStorage::SetAsideOversized() {
  std::error_code ec;
  std::filesystem::rename(file, CorruptFile(), ec);
  std::string kept = ec ? "could not set it aside: " + ec.message() : "set aside as " + Quoted(CorruptFile());
  Log::Warning("Preferences file " + Quoted(file) + " is larger than the " + std::to_string(MaximumFileBytes >> 20) +
               " MB a preferences file may be; using defaults (" + kept + ")");
}

bool FilePreferenceStorage::Write(std::string_view contents) {
  lastError = WriteAtomically(file, contents);
  return lastError.empty();
}

void FilePreferenceStorage::KeepCorrupt(std::string_view contents) {
  std::string error = WriteAtomically(CorruptFile(), contents);
  if (!error.empty()) Log::Warning("Could not keep the unusable preferences aside: " + error);
}

std::string FilePreferenceStorage::Describe() const { return file.string(); }

std::string FilePreferenceStorage::LastError() const { return lastError; }

const std::filesystem::path& FilePreferenceStorage::File() const { return file; }

std::filesystem::path FilePreferenceStorage::CorruptFile() const {
  std::filesystem::path corrupt = file;
  corrupt += ".corrupt";
  return corrupt;
}

std::filesystem::path FilePreferenceStorage::TemporaryFile() const {
  std::filesystem::path temporary = file;
  temporary += ".tmp";
  return temporary;
}

// The temporary file sits in the target's folder because a rename is only atomic within one
// file system. A fixed name means a temporary left by a crash is simply overwritten next time.
std::string FilePreferenceStorage::WriteAtomically(const std::filesystem::path& target, std::string_view contents) {
  const std::filesystem::path folder = target.parent_path();
  if (!folder.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return "cannot create folder " + Quoted(folder) + ": " + ec.message();
  }

  std::filesystem::path temporary = target;
  temporary += ".tmp";
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return "cannot create " + Quoted(temporary) + ": " + ErrnoText(errno);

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
