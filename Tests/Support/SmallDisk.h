#pragma once
#include <stdlib.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace TestSupport {

// A tiny file system of its own (tmpfs), so a test can fill it: the real disk is never touched.
// Mounting needs the right to mount (root, or a user namespace that allows it); without it
// Mounted() is false and Reason() says why, for the test to skip with.
class SmallDisk {
 public:
  explicit SmallDisk(std::size_t bytes, int files = 64) {
    std::string pattern = (std::filesystem::temp_directory_path() / "harrowmark-disk-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      reason = std::string("no scratch folder: ") + std::strerror(errno);
      return;
    }
    folder = pattern;
#if defined(__EMSCRIPTEN__)
    (void)bytes, (void)files;
    reason = "the browser build's runtime mounts no file systems";
    return;
#else
    const std::string options = "size=" + std::to_string(bytes) + ",nr_inodes=" + std::to_string(files);
    if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
      reason = std::string("cannot mount a small tmpfs here (") + std::strerror(errno) + ")";
      return;
    }
    mounted = true;
#endif
  }
  ~SmallDisk() {
#if !defined(__EMSCRIPTEN__)
    if (mounted) ::umount2(folder.c_str(), MNT_DETACH);
#endif
    std::error_code ec;
    if (!folder.empty()) std::filesystem::remove_all(folder, ec);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool Mounted() const { return mounted; }
  // From now on nothing may be created or changed on it, whoever asks (root included).
  bool MakeReadOnly() {
#if defined(__EMSCRIPTEN__)
    return false;
#else
    return mounted &&
           ::mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
#endif
  }
  const std::string& Reason() const { return reason; }
  const std::filesystem::path& Path() const { return folder; }

 private:
  std::filesystem::path folder;
  std::string reason;
  bool mounted = false;
};

}  // namespace TestSupport
