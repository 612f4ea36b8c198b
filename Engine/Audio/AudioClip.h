#pragma once
#include <cstdint>
#include <vector>

#include "Engine/Reflect/Asset.h"

namespace Engine {

// PCM sound, mono or stereo, 16-bit samples; loaded from a WAV file by resource path.
class AudioClip : public Asset {
 public:
  static constexpr std::string_view StaticTypeName = "AudioClip";
  std::string_view TypeName() const override { return StaticTypeName; }
  std::string_view FileExtension() const override { return ".wav"; }
  bool LoadFromFile(const std::filesystem::path& file, std::string& error) override;

  int channels = 1;
  int sampleRate = 44100;
  std::vector<std::int16_t> samples;  // interleaved

  float Length() const {
    return channels > 0 && sampleRate > 0 ? static_cast<float>(samples.size() / static_cast<std::size_t>(channels)) / static_cast<float>(sampleRate) : 0.0f;
  }
};

}  // namespace Engine
