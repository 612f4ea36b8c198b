#pragma once
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace Engine {

// Creates a temporary file of its own beside `target` ("<target>.tmp.<process>.<count>"),
// exclusively, so no other writer (another copy of the program included) can share it: in the
// same folder because a rename is only atomic within one file system. Returns the open
// descriptor, or -1 with errno set.
int CreateTemporaryBeside(const std::filesystem::path& target, std::filesystem::path& temporary);

// Writes a file that appears whole or not at all: everything goes to a temporary file beside
// it, every write, flush and close is checked, and only then is it renamed over `target`. On
// any failure the temporary is removed, `target` is left as it was, and the reason names the
// file and the system's reason ("No space left on device"). Write() may be called as often as
// wanted: it goes through the stream's own buffer and allocates nothing.
class WholeFileWriter {
 public:
  WholeFileWriter() = default;
  WholeFileWriter(const WholeFileWriter&) = delete;
  WholeFileWriter& operator=(const WholeFileWriter&) = delete;
  // An unfinished file is abandoned: its temporary is removed.
  ~WholeFileWriter();

  // Creates the target's folder and the temporary; false with `error` when it cannot, or when
  // the target is a device, FIFO or folder (never replaced). A symbolic link is followed.
  bool Open(const std::filesystem::path& target, std::string& error);
  bool IsOpen() const { return stream != nullptr; }
  // False once any write failed; the first failure's reason is kept for Finish.
  bool Write(const void* data, std::size_t size);
  bool Write(std::string_view text) { return Write(text.data(), text.size()); }
  bool Failed() const { return failure != 0; }
  // Flushes (to the disk itself with `sync`), closes and renames. False with `error` naming
  // the file and the reason, the temporary removed and the target untouched.
  bool Finish(std::string& error, bool sync = false);
  void Abandon();
  const std::filesystem::path& Target() const { return target; }

 private:
  std::filesystem::path target;
  std::filesystem::path temporary;
  std::FILE* stream = nullptr;
  int failure = 0;  // errno of the first failed write
};

// The whole of `bytes` as `target`, through WholeFileWriter; empty on success, else the reason.
std::string WriteWholeFile(const std::filesystem::path& target, std::string_view bytes, bool sync = false);

}  // namespace Engine
