/*
 * Turns WAV bytes into interleaved 16-bit samples. LoadFromFile reads the whole file into memory
 * and hands it to LoadFromBytes, which passes Ogg data to the registered decoder and otherwise
 * walks the RIFF chunks itself. The format chunk has to come before the sound data, because its
 * channel count decides how the data divides into frames. The walk ends at the first data chunk,
 * and the WAV path writes to the clip only after every check has passed.
 */
#include "Engine/Audio/AudioClip.h"

#include <cstring>
#include <fstream>

#include "Engine/Reflect/JsonFields.h"

namespace Engine {

namespace {

constexpr std::uint16_t FormatPcm = 1;
constexpr std::uint16_t FormatExtensible = 0xFFFE;

// Builds the value byte by byte, lowest first, so the host's byte order and alignment don't
// matter. The top byte is widened to unsigned before the shift because 0x80 and above would reach
// an int's sign bit.
std::uint32_t U32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::string FormatName(std::uint16_t tag) {
  switch (tag) {
    case 2: return "ADPCM";
    case 3: return "32-bit float";
    case 6: return "A-law";
    case 7: return "mu-law";
    case 0x55: return "MP3";
    default: return "format " + std::to_string(tag);
  }
}

struct Format {
  int channels = 0;
  int sampleRate = 0;
};

// The "fmt " chunk: only 16-bit PCM with one or two channels is read.
bool ReadFormat(const unsigned char* body, std::uint32_t size, Format& out, std::string& error) {
  if (size < 16) {
    error = "malformed format chunk (" + std::to_string(size) + " bytes, 16 needed)";
    return false;
  }
  std::uint16_t tag = U16(body);
  const std::uint16_t channels = U16(body + 2);
  const std::uint32_t rate = U32(body + 4);
  const std::uint16_t blockAlign = U16(body + 12);
  const std::uint16_t bits = U16(body + 14);
  // Swapping in the sub-format's tag here lets the checks below treat both layouts alike, and an
  // error then names the real encoding.
  if (tag == FormatExtensible) {
    // The sub-format's first two bytes are the plain format tag.
    if (size < 40) {
      error = "malformed extensible format chunk (" + std::to_string(size) + " bytes, 40 needed)";
      return false;
    }
    tag = U16(body + 24);
  }
  if (tag != FormatPcm) {
    error = "unsupported encoding: " + FormatName(tag) + " (only 16-bit PCM is read)";
    return false;
  }
  if (bits != 16) {
    error = "unsupported sample size: " + std::to_string(bits) + " bits (only 16-bit PCM is read)";
    return false;
  }
  if (channels < 1 || channels > 2) {
    error = "unsupported channel count: " + std::to_string(channels) + " (mono or stereo only)";
    return false;
  }
  if (rate == 0 || rate > static_cast<std::uint32_t>(AudioClip::MaximumSampleRate)) {
    error = "unsupported sample rate: " + std::to_string(rate) + " Hz";
    return false;
  }
  // A frame is one 16-bit sample per channel, so mono needs 2 and stereo 4. The data chunk is
  // later split by channels * 2, which this keeps in agreement with the file.
  if (blockAlign != channels * 2) {
    error = "malformed format chunk: block size " + std::to_string(blockAlign) + " for " + std::to_string(channels) +
            " channels of 16 bits";
    return false;
  }
  out.channels = channels;
  out.sampleRate = static_cast<int>(rate);
  return true;
}

}  // namespace

bool AudioClip::LoadFromFile(const std::filesystem::path& file, std::string& error) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  std::ifstream in(file, std::ios::binary);
  // `ec` has to be tested before `size` is used: on failure file_size returns the largest possible
  // value, which would be reported as an oversized file.
  if (ec || !in) {
    error = "cannot be read";
    return false;
  }
  // Checked before the buffer is allocated, so an oversized file costs no memory.
  if (size > MaximumFileBytes) {
    error = "the file is " + std::to_string(size >> 20) + " MB, more than the " + std::to_string(MaximumFileBytes >> 20) +
            " MB allowed for a sound clip";
    return false;
  }
  std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
  // Trims to what was really read, should the file have shrunk since its size was taken. The
  // parser then judges the shorter data by its own bounds.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  if (in.bad()) {
    error = "cannot be read";
    return false;
  }
  return LoadFromBytes(bytes.data(), bytes.size(), error);
}

namespace {
// One decoder for the whole program, shared by all clips.
AudioClip::CompressedDecoder compressedDecoder = nullptr;
}  // namespace

void AudioClip::SetCompressedDecoder(CompressedDecoder decoder) { compressedDecoder = decoder; }

bool AudioClip::LoadFromBytes(const unsigned char* bytes, std::size_t size, std::string& error) {
  if (size >= 4 && std::memcmp(bytes, "OggS", 4) == 0) {
    if (!compressedDecoder) {
      error = "Ogg Vorbis data, which this program does not decode (it reads 16-bit PCM WAV)";
      return false;
    }
    return compressedDecoder(bytes, size, *this, error);
  }
  if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) {
    error = "not a WAV file (no RIFF/WAVE header)";
    return false;
  }
  Format format;
  bool haveFormat = false;
  std::size_t at = 12;
  // Each chunk is a 4-byte id, a 4-byte size and a body; ids other than the two below are skipped.
  // A 5-byte body advances `at` by 8 + 5 + 1 = 14. If the last chunk lacks its padding byte, `at`
  // lands one past the end and the loop simply stops.
  while (at + 8 <= size) {
    const unsigned char* chunk = bytes + at;
    const std::uint32_t chunkSize = U32(chunk + 4);
    const std::string id(reinterpret_cast<const char*>(chunk), 4);
    // The loop condition keeps this subtraction from wrapping. With `at` 36 in a 100-byte file 56
    // bytes remain, so a declared 60 is refused before the body is touched.
    if (chunkSize > size - at - 8) {
      error = "truncated: the " + QuoteText(id) + " chunk declares " + std::to_string(chunkSize) + " bytes, " +
              std::to_string(size - at - 8) + " remain";
      return false;
    }
    const unsigned char* body = chunk + 8;
    if (id == "fmt ") {
      if (!ReadFormat(body, chunkSize, format, error)) return false;
      haveFormat = true;
    } else if (id == "data") {
      if (!haveFormat) {
        error = "malformed: sound data before the format chunk";
        return false;
      }
      const std::size_t frameBytes = static_cast<std::size_t>(format.channels) * 2;
      // Ten bytes of stereo, at 4 bytes a frame, would leave half a frame over.
      if (chunkSize % frameBytes != 0) {
        error = "truncated: the sound data ends inside a sample frame";
        return false;
      }
      if (chunkSize == 0) {
        error = "no samples in the sound data";
        return false;
      }
      // Filled apart from the clip and moved in at the end, together with the channels and rate it
      // belongs to.
      std::vector<std::int16_t> read(chunkSize / 2);
      for (std::size_t i = 0; i < read.size(); ++i) read[i] = static_cast<std::int16_t>(U16(body + i * 2));
      channels = format.channels;
      sampleRate = format.sampleRate;
      samples = std::move(read);
      return true;
    }
    // Chunks are padded to an even size.
    at += 8 + static_cast<std::size_t>(chunkSize) + (chunkSize & 1u);
  }
  error = haveFormat ? "no sound data chunk" : "no format chunk";
  return false;
}

}  // namespace Engine
