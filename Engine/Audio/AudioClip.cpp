#include "Engine/Audio/AudioClip.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace Engine {

namespace {
std::uint32_t U32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24); }
std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
}  // namespace

// RIFF/WAVE with 16-bit PCM, mono or stereo: what the game's own clips are written as.
bool AudioClip::LoadFromFile(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot be read";
    return false;
  }
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    error = "not a WAV file";
    return false;
  }
  bool haveFormat = false;
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const unsigned char* chunk = bytes.data() + at;
    std::uint32_t size = U32(chunk + 4);
    if (size > bytes.size() - at - 8) {
      error = "truncated chunk";
      return false;
    }
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16 || U16(chunk + 8) != 1 || U16(chunk + 22) != 16) {
        error = "only 16-bit PCM is supported";
        return false;
      }
      channels = U16(chunk + 10);
      sampleRate = static_cast<int>(U32(chunk + 12));
      if (channels < 1 || channels > 2 || sampleRate <= 0) {
        error = "unsupported channel count or sample rate";
        return false;
      }
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) {
        error = "data before format";
        return false;
      }
      samples.resize(size / 2);
      for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(U16(chunk + 8 + i * 2));
      return true;
    }
    at += 8 + size + (size & 1);
  }
  error = "no sound data";
  return false;
}

}  // namespace Engine
