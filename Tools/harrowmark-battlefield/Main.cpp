#include <fstream>
#include <iostream>
#include <string>

#include "Tools/harrowmark-battlefield/BattlefieldTerrain.h"

// Writes the battlefield's height field: `harrowmark-battlefield [FILE]`, by default
// Assets/Terrain/Battlefield.json under the current folder.
int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : "Assets/Terrain/Battlefield.json";
  if (argc > 2) {
    std::cerr << "usage: harrowmark-battlefield [FILE]\n";
    return 2;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << Harrowmark::Battlefield::BuildFileText();
  out.close();
  if (!out) {
    std::cerr << "harrowmark-battlefield: " << path << ": could not be written\n";
    return 1;
  }
  std::cout << "wrote " << path << "\n";
  return 0;
}
