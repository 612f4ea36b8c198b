#pragma once
#include <cstddef>
#include <string>

#include "Engine/Audio/AudioClip.h"

namespace Engine {

// Ogg Vorbis through Debian's stb_vorbis (libstb-dev), for AudioClip::SetCompressedDecoder:
// one or two channels, decoded whole into 16-bit samples at load time, so playback costs
// what a WAV clip costs. Fails, leaving the clip as it was, on data it cannot decode.
bool DecodeOggVorbis(const unsigned char* bytes, std::size_t size, AudioClip& clip, std::string& error);

}  // namespace Engine
