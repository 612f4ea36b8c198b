#include "Engine/Core/CharConv.h"

#if !defined(__cpp_lib_to_chars)
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>
#include <type_traits>
#endif

namespace Engine {

#if defined(__cpp_lib_to_chars)

std::from_chars_result FromChars(const char* first, const char* last, float& value) { return std::from_chars(first, last, value); }
std::from_chars_result FromChars(const char* first, const char* last, double& value) { return std::from_chars(first, last, value); }
std::to_chars_result ToChars(char* first, char* last, float value) { return std::to_chars(first, last, value); }
std::to_chars_result ToChars(char* first, char* last, double value) { return std::to_chars(first, last, value); }
std::to_chars_result ToChars(char* first, char* last, float value, std::chars_format format) {
  return std::to_chars(first, last, value, format);
}
std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format) {
  return std::to_chars(first, last, value, format);
}
std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format, int precision) {
  return std::to_chars(first, last, value, format, precision);
}

#else

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool StartsWithNoCase(const char* first, const char* last, const char* word) {
  for (; *word; ++word, ++first)
    if (first == last || (*first | 0x20) != *word) return false;
  return true;
}

// The end of the longest prefix that <charconv>'s general format accepts: an optional minus,
// then "inf", "infinity", "nan", "nan(chars)" or decimal digits with an optional point and
// exponent. The C library would also take blanks, a plus sign and hexadecimal.
const char* ScanNumber(const char* first, const char* last) {
  const char* p = first;
  if (p != last && *p == '-') ++p;
  if (StartsWithNoCase(p, last, "infinity")) return p + 8;
  if (StartsWithNoCase(p, last, "inf")) return p + 3;
  if (StartsWithNoCase(p, last, "nan")) {
    p += 3;
    if (p != last && *p == '(') {
      const char* q = p + 1;
      while (q != last && (IsDigit(*q) || ((*q | 0x20) >= 'a' && (*q | 0x20) <= 'z') || *q == '_')) ++q;
      if (q != last && *q == ')') return q + 1;
    }
    return p;
  }
  const char* digitsStart = p;
  while (p != last && IsDigit(*p)) ++p;
  bool any = p != digitsStart;
  if (p != last && *p == '.') {
    const char* fraction = ++p;
    while (p != last && IsDigit(*p)) ++p;
    any = any || p != fraction;
  }
  if (!any) return first;
  if (p != last && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (q != last && (*q == '+' || *q == '-')) ++q;
    const char* exponent = q;
    while (q != last && IsDigit(*q)) ++q;
    if (q != exponent) p = q;
  }
  return p;
}

template <class T>
T ParseC(const char* text, char** end) {
  if constexpr (std::is_same_v<T, float>) return std::strtof(text, end);
  else return std::strtod(text, end);
}

template <class T>
std::from_chars_result ParseFloating(const char* first, const char* last, T& value) {
  const char* end = ScanNumber(first, last);
  if (end == first) return {first, std::errc::invalid_argument};
  std::size_t length = static_cast<std::size_t>(end - first);
  char small[64];
  std::string large;
  const char* text = small;
  if (length < sizeof small) {
    std::memcpy(small, first, length);
    small[length] = '\0';
  } else {
    large.assign(first, length);
    text = large.c_str();
  }
  errno = 0;
  char* parsedEnd = nullptr;
  T parsed = ParseC<T>(text, &parsedEnd);
  if (parsedEnd != text + length) return {first, std::errc::invalid_argument};
  // Overflow, or underflow all the way to zero: out of range, the value left alone.
  if (errno == ERANGE && (std::isinf(parsed) || parsed == T(0))) return {end, std::errc::result_out_of_range};
  value = parsed;
  return {end, std::errc()};
}

std::to_chars_result Put(char* first, char* last, const char* text, std::size_t length) {
  if (static_cast<std::size_t>(last - first) < length) return {last, std::errc::value_too_large};
  std::memcpy(first, text, length);
  return {first + length, std::errc()};
}

// The shortest decimal digits that read back as `value` (positive, finite, not zero), with
// the power of ten of the first digit: value ~ d.ddd x 10^exponent.
template <class T>
int ShortestDigits(T value, char (&digits)[32], int& exponent) {
  char text[48];
  for (int precision = 0; precision < std::numeric_limits<T>::max_digits10; ++precision) {
    std::snprintf(text, sizeof text, "%.*e", precision, static_cast<double>(value));
    if (ParseC<T>(text, nullptr) == value || precision + 1 == std::numeric_limits<T>::max_digits10) break;
  }
  int count = 0;
  const char* p = text;
  for (; *p && *p != 'e'; ++p)
    if (IsDigit(*p)) digits[count++] = *p;
  exponent = std::atoi(p + 1);
  // Trailing zeros carry no information; the shortest form has none.
  while (count > 1 && digits[count - 1] == '0') --count;
  return count;
}

// A whole number is written with its exact digits: as short as the shortest digits padded with
// zeros, and nearer (exactly) to the value, which is what <charconv> prefers.
template <class T>
int LayOutFixed(char* out, const char* digits, int count, int exponent, T value) {
  int n = 0;
  if (exponent >= count - 1) {
    n = std::snprintf(out, 400, "%.0f", std::fabs(static_cast<double>(value)));
  } else if (exponent >= 0) {
    for (int i = 0; i < count; ++i) {
      out[n++] = digits[i];
      if (i == exponent) out[n++] = '.';
    }
  } else {
    out[n++] = '0';
    out[n++] = '.';
    for (int i = 0; i < -exponent - 1; ++i) out[n++] = '0';
    for (int i = 0; i < count; ++i) out[n++] = digits[i];
  }
  return n;
}

int LayOutScientific(char* out, const char* digits, int count, int exponent) {
  int n = 0;
  out[n++] = digits[0];
  if (count > 1) {
    out[n++] = '.';
    for (int i = 1; i < count; ++i) out[n++] = digits[i];
  }
  n += std::snprintf(out + n, 16, "e%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
  return n;
}

// No format given: whichever of fixed and scientific is shorter, fixed on a tie.
constexpr std::chars_format ShortestOfBoth = std::chars_format{};

template <class T>
std::to_chars_result Shortest(char* first, char* last, T value, std::chars_format format) {
  if (std::isnan(value)) return std::signbit(value) ? Put(first, last, "-nan", 4) : Put(first, last, "nan", 3);
  if (std::isinf(value)) return value < 0 ? Put(first, last, "-inf", 4) : Put(first, last, "inf", 3);
  // Fixed text of the largest double has 309 digits.
  char text[400];
  int n = 0;
  if (std::signbit(value)) text[n++] = '-';
  char digits[32] = {'0'};
  int exponent = 0;
  int count = value == T(0) ? 1 : ShortestDigits(std::fabs(value), digits, exponent);
  if (format == std::chars_format::fixed) {
    n += LayOutFixed(text + n, digits, count, exponent, value);
  } else if (format == std::chars_format::scientific) {
    n += LayOutScientific(text + n, digits, count, exponent);
  } else if (format == std::chars_format::general) {
    // printf's %g choice at its default precision of six, with the shortest digits.
    if (exponent < -4 || exponent >= 6) n += LayOutScientific(text + n, digits, count, exponent);
    else n += LayOutFixed(text + n, digits, count, exponent, value);
  } else {
    // General: whichever is shorter, fixed on a tie.
    char fixed[400], scientific[48];
    int fixedLength = LayOutFixed(fixed, digits, count, exponent, value);
    int scientificLength = LayOutScientific(scientific, digits, count, exponent);
    const char* chosen = fixedLength <= scientificLength ? fixed : scientific;
    int length = fixedLength <= scientificLength ? fixedLength : scientificLength;
    std::memcpy(text + n, chosen, static_cast<std::size_t>(length));
    n += length;
  }
  return Put(first, last, text, static_cast<std::size_t>(n));
}

}  // namespace

std::from_chars_result FromChars(const char* first, const char* last, float& value) { return ParseFloating(first, last, value); }
std::from_chars_result FromChars(const char* first, const char* last, double& value) { return ParseFloating(first, last, value); }

std::to_chars_result ToChars(char* first, char* last, float value) { return Shortest(first, last, value, ShortestOfBoth); }
std::to_chars_result ToChars(char* first, char* last, double value) { return Shortest(first, last, value, ShortestOfBoth); }
std::to_chars_result ToChars(char* first, char* last, float value, std::chars_format format) {
  return Shortest(first, last, value, format);
}
std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format) {
  return Shortest(first, last, value, format);
}

std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format, int precision) {
  if (precision < 0) precision = 6;
  const char* pattern = format == std::chars_format::fixed ? "%.*f" : format == std::chars_format::scientific ? "%.*e" : "%.*g";
  // snprintf needs room for its terminator, which the caller's range may not have.
  char small[512];
  int length = std::snprintf(small, sizeof small, pattern, precision, value);
  if (length < 0 || last - first < length) return {last, std::errc::value_too_large};
  if (static_cast<std::size_t>(length) < sizeof small) return Put(first, last, small, static_cast<std::size_t>(length));
  std::string large(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(large.data(), large.size(), pattern, precision, value);
  return Put(first, last, large.data(), static_cast<std::size_t>(length));
}

#endif

}  // namespace Engine
