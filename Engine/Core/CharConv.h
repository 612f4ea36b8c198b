#pragma once
#include <charconv>
#include <concepts>
#include <string_view>
#include <system_error>

namespace Engine {

// Numbers to and from text without locale, exactly as <charconv> promises. Emscripten's libc++
// lacks the floating-point overloads; there they are built on the C library (with the same
// results: shortest round trip, no leading '+' or blanks, range errors reported), everywhere
// else these forward to the standard library.

template <std::integral T>
std::from_chars_result FromChars(const char* first, const char* last, T& value) {
  return std::from_chars(first, last, value);
}
std::from_chars_result FromChars(const char* first, const char* last, float& value);
std::from_chars_result FromChars(const char* first, const char* last, double& value);

// The whole of `text` as a number: no blanks, no sign other than a leading '-', nothing after it,
// within the type's range. False leaves `out` unspecified. What options, scripts and recordings
// read their numbers with.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
  auto result = FromChars(text.data(), text.data() + text.size(), out);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// The shortest text that reads back as the same value.
std::to_chars_result ToChars(char* first, char* last, float value);
std::to_chars_result ToChars(char* first, char* last, double value);
// The shortest round-trip text in the given notation (fixed or scientific or general).
std::to_chars_result ToChars(char* first, char* last, float value, std::chars_format format);
std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format);
// Exactly `precision` digits in the given notation, correctly rounded.
std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format, int precision);

}  // namespace Engine
