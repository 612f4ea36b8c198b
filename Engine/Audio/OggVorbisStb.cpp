/*
 * Decodes a whole Ogg Vorbis stream from memory and fills the clip only once every check has
 * passed, so a failure leaves it unchanged.
 */
#include "Engine/Audio/OggVorbis.h"

#include <climits>
#include <cstdlib>
#include <vector>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace Engine {

bool DecodeOggVorbis(const unsigned char* bytes, std::size_t size, AudioClip& clip, std::string& error) {
  // The decoder takes its length as an int.
  if (size > static_cast<std::size_t>(INT_MAX)) {
    error = "the Ogg Vorbis data is too large";
    return false;
  }
  int channels = 0, rate = 0;
  short* decoded = nullptr;
  int frames = stb_vorbis_decode_memory(bytes, static_cast<int>(size), &channels, &rate, &decoded);
  if (frames < 0 || !decoded) {
    std::free(decoded);
    error = "malformed Ogg Vorbis data";
    return false;
  }
  // A frame holds one sample per channel, so 1000 stereo frames copy 2000 values. Copying before
  // the channel and rate checks lets the decoder's buffer be freed once, ahead of their early
  // returns.
  std::vector<std::int16_t> samples(decoded, decoded + static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
  std::free(decoded);
  if (channels < 1 || channels > 2) {
    error = "an Ogg Vorbis stream of " + std::to_string(channels) + " channels (one or two are played)";
    return false;
  }
  if (rate < 1 || rate > AudioClip::MaximumSampleRate) {
    error = "an Ogg Vorbis stream at " + std::to_string(rate) + " Hz";
    return false;
  }
  if (samples.empty()) {
    error = "no samples in the Ogg Vorbis data";
    return false;
  }
  clip.channels = channels;
  clip.sampleRate = rate;
  clip.samples = std::move(samples);
  return true;
}

}  // namespace Engine
