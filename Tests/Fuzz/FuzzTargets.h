#pragma once
#include <cstddef>
#include <cstdint>

// One entry per thing the game reads from outside. Each takes any bytes, must not crash, leak
// or trip a sanitizer, and aborts when a round trip it checks comes back different. The
// libFuzzer programs call them; so do the regression tests, with the inputs that once failed.
namespace FuzzTargets {

int Settings(const std::uint8_t* data, std::size_t size);
int Template(const std::uint8_t* data, std::size_t size);
int Scene(const std::uint8_t* data, std::size_t size);
int HeightField(const std::uint8_t* data, std::size_t size);
int Wav(const std::uint8_t* data, std::size_t size);
int Preferences(const std::uint8_t* data, std::size_t size);
int Script(const std::uint8_t* data, std::size_t size);
int Replay(const std::uint8_t* data, std::size_t size);
// The whole game played briefly with one shipped asset replaced.
int Game(const std::uint8_t* data, std::size_t size);

}  // namespace FuzzTargets
