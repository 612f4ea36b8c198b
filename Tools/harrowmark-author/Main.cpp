/*
 * Hands the arguments after the program name to RunAuthor and returns its exit code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "Tools/harrowmark-author/AssetAuthoring.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return Harrowmark::Authoring::RunAuthor(args, std::cout, std::cerr);
}
