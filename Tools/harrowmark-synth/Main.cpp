/*
 * Renders sound recipes to WAV files. The arguments choose the folder and optionally some clip
 * names; the program then walks the recipe table, renders each chosen clip and writes it before
 * going on to the next. The first failed write ends it with 1, and a name without a recipe gives
 * 2.
 */
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "Tools/harrowmark-synth/Sounds.h"
#include "Tools/harrowmark-synth/WavWriter.h"

// harrowmark-synth [--out DIR] [NAME ...]: renders the game's clips (all, or the named ones)
// as mono 16-bit WAV files into DIR, by default the source tree's Assets/Audio.
int main(int argc, char** argv) {
  std::filesystem::path out = std::filesystem::path(HARROWMARK_SOURCE_ASSETS) / "Audio";
  std::vector<std::string> only;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (arg == "--help" || arg == "-h") {
      std::cout << "usage: harrowmark-synth [--out DIR] [NAME ...]\n";
      for (const auto& recipe : Synth::GameSounds()) std::cout << "  " << recipe.name << ": " << recipe.description << "\n";
      return 0;
    } else if (arg == "--list") {
      for (const auto& recipe : Synth::GameSounds()) std::cout << recipe.name << "\n";
      return 0;
    } else {
      // Whatever matched nothing above is taken as a clip name and is checked only after the loop,
      // so the known clips are already written when an unknown name is reported.
      only.push_back(arg);
    }
  }
  std::error_code ec;
  // The error code is not looked at here; a folder that cannot be written to shows up when
  // WriteWav fails.
  std::filesystem::create_directories(out, ec);
  int written = 0;
  for (const auto& recipe : Synth::GameSounds()) {
    // An empty list means every clip.
    if (!only.empty() && std::find(only.begin(), only.end(), recipe.name) == only.end()) continue;
    const Synth::Buffer clip = recipe.render();
    const std::filesystem::path file = out / (std::string(recipe.name) + ".wav");
    std::string error;
    if (!Synth::WriteWav(file, clip, error)) {
      std::cerr << "harrowmark-synth: " << file.string() << ": " << error << "\n";
      return 1;
    }
    std::cout << "wrote " << file.string() << " (" << clip.Seconds() << " s)\n";
    ++written;
  }
  if (!only.empty() && written != static_cast<int>(only.size())) {
    std::cerr << "harrowmark-synth: unknown sound name; --list shows them\n";
    return 2;
  }
  return 0;
}
