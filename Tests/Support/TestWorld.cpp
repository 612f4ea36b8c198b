/*
 * Gives tests a throwaway folder and whole-file reads. Writing and reading both use binary mode,
 * so text stored through Write comes back from ReadText byte for byte.
 */
#include "Support/TestWorld.h"

#include <fstream>
#include <random>
#include <sstream>

namespace TestSupport {

TempFolder::TempFolder() {
  std::random_device rd;
  path = std::filesystem::temp_directory_path() / ("harrowmark-test-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(path);
}

TempFolder::~TempFolder() {
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

std::filesystem::path TempFolder::Write(const std::string& relative, const std::string& contents) const {
  std::filesystem::path file = path / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << contents;
  return file;
}

std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace TestSupport
