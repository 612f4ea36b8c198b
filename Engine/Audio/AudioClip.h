#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Reflect/Asset.h"

namespace Engine {

// Sound as 16-bit PCM samples, mono or stereo, loaded from a WAV file by resource path
// ("Audio/Shot" is Audio/Shot.wav). Shared read-only once loaded: playback never changes it.
// A program that registers a compressed decoder also reads Ogg Vorbis data, told apart by its
// first bytes (the browser build packs its clips compressed under the same names).
class AudioClip : public Asset {
 public:
  static constexpr std::string_view StaticTypeName = "AudioClip";
  static constexpr int MaximumSampleRate = 192000;
  // Our longest clip is under a megabyte; a file past this is refused unread.
  static constexpr std::uintmax_t MaximumFileBytes = std::uintmax_t{64} << 20;
  std::string_view TypeName() const override { return StaticTypeName; }
  std::string_view FileExtension() const override { return ".wav"; }
  // A RIFF/WAVE file with 16-bit PCM (plain or extensible format), one or two channels. Any
  // other file fails with the reason and leaves this clip as it was.
  bool LoadFromFile(const std::filesystem::path& file, std::string& error) override;
  // The same from bytes already in memory.
  bool LoadFromBytes(const unsigned char* bytes, std::size_t size, std::string& error);

  // Decodes an Ogg Vorbis stream into `clip`'s channels, rate and samples; false with the
  // reason, leaving the clip as it was.
  using CompressedDecoder = bool (*)(const unsigned char* bytes, std::size_t size, AudioClip& clip, std::string& error);
  // The program's Ogg Vorbis decoder; null (the default) refuses such data with the reason.
  static void SetCompressedDecoder(CompressedDecoder decoder);

  int channels = 1;
  int sampleRate = 44100;
  std::vector<std::int16_t> samples;  // interleaved, left first

  std::size_t FrameCount() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
  // Seconds at the recording's own speed.
  float Length() const {
    return sampleRate > 0 ? static_cast<float>(static_cast<double>(FrameCount()) / sampleRate) : 0.0f;
  }
};

}  // namespace Engine
