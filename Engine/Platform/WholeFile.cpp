/*
 * Replaces a file by filling a temporary beside it and renaming that over the destination. Open
 * settles the destination and creates the temporary, Write remembers its first failure as an errno
 * value, and Finish turns that failure or one of its own into a message. Abandon discards
 * unfinished work and runs on reopening and on destruction.
 */
#include "Engine/Platform/WholeFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

namespace Engine {

namespace {
std::string Reason(int error) { return std::system_category().message(error); }
}  // namespace

// Unique among live processes by the process number and within one by the count; a name left
// by a crashed process whose number came back is skipped, never opened.
int CreateTemporaryBeside(const std::filesystem::path& target, std::filesystem::path& temporary) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".tmp.%ld.%u", static_cast<long>(::getpid()), counter++);
    temporary = target;
    temporary += suffix;
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // Only a name collision is worth another try with the next count; any other error goes
    // straight back with errno intact.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

WholeFileWriter::~WholeFileWriter() { Abandon(); }

bool WholeFileWriter::Open(const std::filesystem::path& file, std::string& error) {
  namespace fs = std::filesystem;
  Abandon();
  failure = 0;
  // A link is followed, so the file it names is replaced and the link stays. A device, FIFO or
  // folder is never replaced: renaming over /dev/null as root would replace the machine's.
  std::error_code ec;
  target = fs::is_symlink(fs::symlink_status(file, ec)) ? fs::weakly_canonical(file, ec) : file;
  if (ec) target = file;
  const fs::file_status status = fs::symlink_status(target, ec);
  // A target that does not exist yet passes, so new files can be created.
  if (fs::exists(status) && !fs::is_regular_file(status))
    return error = "cannot write " + file.string() + ": it is not a regular file (" +
                   (fs::is_directory(status) ? "a folder" : fs::is_fifo(status) ? "a FIFO" : "a device or socket") +
                   ") and is left as it is",
           false;
  if (target.has_parent_path()) {
    std::filesystem::create_directories(target.parent_path(), ec);
    if (ec)
      return error = "cannot write " + target.string() + ": cannot create its folder " + target.parent_path().string() +
                     ": " + ec.message(),
             false;
  }
  int fd = CreateTemporaryBeside(target, temporary);
  if (fd < 0) return error = "cannot write " + target.string() + ": " + Reason(errno), false;
  stream = ::fdopen(fd, "wb");
  if (!stream) {
    // Saved first because close and unlink may overwrite errno.
    const int reason = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    return error = "cannot write " + target.string() + ": " + Reason(reason), false;
  }
  return true;
}

bool WholeFileWriter::Write(const void* data, std::size_t size) {
  if (!stream || failure != 0) return false;
  // A short write that leaves errno at 0 is recorded as EIO, since a `failure` of 0 means success.
  if (size > 0 && std::fwrite(data, 1, size, stream) != size) failure = errno != 0 ? errno : EIO;
  return failure == 0;
}

bool WholeFileWriter::Finish(std::string& error, bool sync) {
  if (!stream) return error = "cannot write " + target.string() + ": it was never opened", false;
  int reason = failure;
  // Small writes may still sit in the stream's buffer, so a full disk can first show here. The
  // flush must precede fsync, which covers only what has left that buffer.
  if (reason == 0 && std::fflush(stream) != 0) reason = errno;
  if (reason == 0 && sync && ::fsync(::fileno(stream)) != 0) reason = errno;
  // Closes even after a failure to release the descriptor, but keeps the earlier reason.
  if (std::fclose(stream) != 0 && reason == 0) reason = errno;
  stream = nullptr;
  if (reason == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) reason = errno;
  if (reason != 0) {
    ::unlink(temporary.c_str());
    temporary.clear();
    return error = "cannot write " + target.string() + ": " + Reason(reason), false;
  }
  // Once renamed, the temporary's name is gone; clearing it leaves Abandon nothing to unlink.
  temporary.clear();
  return true;
}

void WholeFileWriter::Abandon() {
  if (stream) std::fclose(stream);
  stream = nullptr;
  if (!temporary.empty()) ::unlink(temporary.c_str());
  temporary.clear();
}

std::string WriteWholeFile(const std::filesystem::path& target, std::string_view bytes, bool sync) {
  WholeFileWriter writer;
  std::string error;
  if (!writer.Open(target, error)) return error;
  // The result can be dropped because Finish reports a failed write.
  writer.Write(bytes);
  return writer.Finish(error, sync) ? std::string() : error;
}

}  // namespace Engine
