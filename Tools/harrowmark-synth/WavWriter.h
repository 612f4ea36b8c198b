#pragma once
#include <filesystem>
#include <string>

#include "Tools/harrowmark-synth/Synth.h"

namespace Synth {

// Writes `buffer` as a mono 16-bit PCM WAV file; false with `error` filled when it cannot.
bool WriteWav(const std::filesystem::path& file, const Buffer& buffer, std::string& error);

}  // namespace Synth
