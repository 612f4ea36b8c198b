/*
 * Assembles the complete WAV image in memory, a 44-byte header followed by the samples, and then
 * writes it in one call. An existing file is replaced, and a failure to open or write is reported
 * through the error text.
 */
#include "Tools/harrowmark-synth/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

namespace Synth {

namespace {
// Shifting puts the low byte first on any host, as RIFF requires.
void Put16(std::vector<unsigned char>& out, std::uint32_t v) {
  out.push_back(static_cast<unsigned char>(v & 0xFF));
  out.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}
void Put32(std::vector<unsigned char>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
void PutTag(std::vector<unsigned char>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }
}  // namespace

bool WriteWav(const std::filesystem::path& file, const Buffer& buffer, std::string& error) {
  const auto dataBytes = static_cast<std::uint32_t>(buffer.Size() * 2);
  std::vector<unsigned char> bytes;
  bytes.reserve(44 + dataBytes);
  PutTag(bytes, "RIFF");
  // Counts what follows this field: 36 more header bytes plus the samples.
  Put32(bytes, 36 + dataBytes);
  PutTag(bytes, "WAVE");
  PutTag(bytes, "fmt ");
  Put32(bytes, 16);
  Put16(bytes, 1);  // PCM
  Put16(bytes, 1);  // mono
  Put32(bytes, SampleRate);
  // Bytes per second, followed by bytes per sample frame and bits per sample.
  Put32(bytes, SampleRate * 2);
  Put16(bytes, 2);
  Put16(bytes, 16);
  PutTag(bytes, "data");
  Put32(bytes, dataBytes);
  for (float s : buffer.Samples()) {
    // Without the clamp, a loud sample would wrap to the opposite sign in 16 bits. 1.0 becomes
    // 32767 and -1.0 becomes -32767.
    const long value = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
    Put16(bytes, static_cast<std::uint32_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(value))));
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) {
    error = "cannot be written";
    return false;
  }
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    error = "writing failed";
    return false;
  }
  return true;
}

}  // namespace Synth
