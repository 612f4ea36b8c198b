#pragma once
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/Resources/Resources.h"
#include "Engine/Scene/SceneObject.h"

namespace FuzzSupport {

// A folder of this process's own (fuzzing runs several processes side by side), made once and
// removed at exit. In memory where the machine has it: a disk's truncate and open cost more
// than most inputs take to read.
inline std::filesystem::path ScratchRoot() {
  std::error_code ec;
  if (std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

inline const std::filesystem::path& Folder() {
  struct Owned {
    Owned() : path(ScratchRoot() / ("harrowmark-fuzz-" + std::to_string(::getpid()))) {
      std::filesystem::create_directories(path);
    }
    ~Owned() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
  };
  static const Owned folder;
  return folder.path;
}

// Writes the input at `relative` under Folder() and returns the full path.
inline std::filesystem::path WriteInput(const std::string& relative, const std::uint8_t* data, std::size_t size) {
  std::filesystem::path file = Folder() / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return file;
}

// Logs go nowhere: a fuzzer prints millions of rejections.
struct Quiet {
  Engine::LogCapture capture;
};

// Aborts when a message logged while `quiet` was alive is longer than any error should be, or
// carries a raw control byte: values from a file are quoted briefly and escaped.
void CheckMessagesAreBounded(const Quiet& quiet);
void CheckMessageIsBounded(const std::string& message);

// Every component type the game's files may name, the engine's as the world registers them and
// the game's; once per process.
void RegisterTypes();

// Aborts unless the hierarchies under `roots`, written as the authoring tool writes them, read
// back without an error or a warning and write the same again (rotations compared as rotations,
// since the file keeps Euler angles rounded as a designer types them).
void CheckHierarchyRoundTrip(Engine::Resources& resources, const std::vector<const Engine::SceneObject*>& roots);

}  // namespace FuzzSupport
