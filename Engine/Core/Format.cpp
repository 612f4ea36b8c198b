/*
 * Expands composite format strings into text and supplies the half-to-even rounding that
 * whole-number output relies on. FormatTo scans for braces and passes a closed placeholder to
 * AppendPlaceholder, which picks the argument and has FormatArg::AppendTo render it by kind. The
 * helpers append to one output string, so the result grows in scan order. A malformed placeholder
 * does not stop the scan: the first reason is kept in a FormatProblem and logged once at the end.
 */
#include "Engine/Core/Format.h"

#include <charconv>
#include <climits>
#include <cmath>

#include "Engine/Core/CharConv.h"
#include "Engine/Core/Log.h"

namespace Engine {

namespace {

// Wide enough for the longest fixed-point double (about 330 characters) plus decimals.
constexpr std::size_t NumberBufferSize = 400;
// Placeholders beyond these are certainly mistakes; the caps keep buffers bounded.
constexpr int MaximumDecimals = 30;
constexpr std::size_t MaximumIndexDigits = 6;

// A parsed numeric specifier: "0", "00", "0.00" and the like.
struct NumberSpec {
  bool present = false;
  int integerDigits = 1;
  int decimals = 0;
};

// An empty specifier succeeds with `present` false, which selects the shortest text for floats.
// "0.00" gives one integer digit and two decimals, while ".0" fails for want of an integer digit.
// On failure `result` keeps its defaults, so the caller can still print a plain value.
bool ParseNumberSpec(std::string_view spec, NumberSpec& result) {
  result = {};
  if (spec.empty()) return true;
  std::size_t i = 0;
  int integerDigits = 0;
  while (i < spec.size() && spec[i] == '0') {
    ++integerDigits;
    ++i;
  }
  int decimals = 0;
  if (i < spec.size() && spec[i] == '.') {
    ++i;
    while (i < spec.size() && spec[i] == '0') {
      ++decimals;
      ++i;
    }
  }
  if (i != spec.size() || integerDigits == 0 || decimals > MaximumDecimals) return false;
  result = {true, integerDigits, decimals};
  return true;
}

// Appends a number rendered in `digits` ("-12.50", "7"), dropping the sign of a value that
// shows as zero and padding the integer part with zeros to `integerDigits`.
void AppendPadded(std::string& out, std::string_view digits, int integerDigits) {
  bool negative = !digits.empty() && digits.front() == '-';
  if (negative) digits.remove_prefix(1);
  // Only a nonzero digit keeps the sign: -0.04 at one decimal arrives as "-0.0" and leaves as
  // "0.0".
  if (negative && digits.find_first_not_of("0.") != std::string_view::npos) out.push_back('-');
  std::size_t point = digits.find('.');
  int shown = static_cast<int>(point == std::string_view::npos ? digits.size() : point);
  // The sign is already stripped and not counted, so "-7" at two digits becomes "-07".
  if (shown < integerDigits) out.append(static_cast<std::size_t>(integerDigits - shown), '0');
  out.append(digits);
}

template <class T>
void AppendInteger(std::string& out, T value, const NumberSpec& spec) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)ec;  // 32 characters hold any 64-bit integer
  AppendPadded(out, std::string_view(buffer, static_cast<std::size_t>(end - buffer)), spec.integerDigits);
  // An integer has no fraction, so its decimals are plain zeros: 7 under "0.00" gives "7.00".
  if (spec.decimals > 0) {
    out.push_back('.');
    out.append(static_cast<std::size_t>(spec.decimals), '0');
  }
}

// True means the text has been written and the caller must stop; padding and decimals do not
// apply.
bool AppendNonFinite(std::string& out, double value) {
  if (std::isnan(value)) {
    out.append("NaN");
  } else if (std::isinf(value)) {
    out.append(value < 0 ? "-Infinity" : "Infinity");
  } else {
    return false;
  }
  return true;
}

// Shortest round-trip text of the value in its own precision, never in exponent notation.
template <class T>
void AppendShortest(std::string& out, T value) {
  if (AppendNonFinite(out, value)) return;
  // Negative zero also compares equal to 0, so it prints without a sign.
  if (value == 0) {
    out.push_back('0');
    return;
  }
  char buffer[NumberBufferSize];
  auto [end, ec] = ToChars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (ec != std::errc()) return;
  out.append(buffer, static_cast<std::size_t>(end - buffer));
}

// Whole numbers round half to even; decimals round the exact binary value to the nearest
// text, which is half to even as well on the rare exact ties.
void AppendFixed(std::string& out, double value, const NumberSpec& spec) {
  if (AppendNonFinite(out, value)) return;
  // Making the value whole first leaves no tie for ToChars to decide: 2.5 prints "2" and 3.5
  // prints "4".
  if (spec.decimals == 0) value = RoundHalfToEven(value);
  char buffer[NumberBufferSize];
  // The largest double has 309 integer digits; with sign, point and 30 decimals that is 341
  // characters, within the buffer.
  auto [end, ec] = ToChars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, spec.decimals);
  if (ec != std::errc()) return;
  AppendPadded(out, std::string_view(buffer, static_cast<std::size_t>(end - buffer)), spec.integerDigits);
}

// Rounds the magnitude and restores the sign last, so both signs behave alike and -0.3 gives -0.0.
// For 2.5 the whole part 2 is even and stays; for 3.5 it is odd and becomes 4.
template <class T>
T RoundTiesToEven(T value, T exactIntegerFrom) {
  if (!std::isfinite(value)) return value;
  T magnitude = std::fabs(value);
  if (magnitude >= exactIntegerFrom) return value;
  // For a non-negative value below the exact-integer range this subtraction is exact.
  T whole = std::floor(magnitude);
  T fraction = magnitude - whole;
  T rounded = whole;
  if (fraction > T(0.5) || (fraction == T(0.5) && std::fmod(whole, T(2)) != 0)) rounded = whole + 1;
  return std::copysign(rounded, value);
}

// Keeps the first reason only, as a bare pointer, so the text passed must outlive the call; string
// literals do.
struct FormatProblem {
  const char* reason = nullptr;
  void Note(const char* what) {
    if (reason == nullptr) reason = what;
  }
};

// Accepts digits alone, so "-1" and " 0" fail. The length cap keeps the index below 1000000, which
// rules out overflow. After a failure `index` may hold a partial value.
bool ParseIndex(std::string_view text, std::size_t& index) {
  if (text.empty() || text.size() > MaximumIndexDigits) return false;
  index = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    index = index * 10 + static_cast<std::size_t>(c - '0');
  }
  return true;
}

// Handles the placeholder whose '{' is at `open` and whose '}' is at `close`.
void AppendPlaceholder(std::string& out, std::string_view format, std::size_t open, std::size_t close,
                       std::initializer_list<FormatArg> args, FormatProblem& problem) {
  std::string_view whole = format.substr(open, close - open + 1);
  std::string_view inside = format.substr(open + 1, close - open - 1);
  std::size_t colon = inside.find(':');
  // Without a colon the count is npos, so substr takes everything inside the braces.
  std::string_view indexText = inside.substr(0, colon);
  std::string_view spec = colon == std::string_view::npos ? std::string_view{} : inside.substr(colon + 1);
  std::size_t index = 0;
  if (!ParseIndex(indexText, index)) {
    problem.Note("a placeholder does not start with an argument number");
    out.append(whole);
    return;
  }
  if (index >= args.size()) {
    problem.Note("a placeholder refers to a missing argument");
    out.append(whole);
    return;
  }
  // AppendTo has written the plain value even when it returns false, so the placeholder itself is
  // not copied.
  if (!args.begin()[index].AppendTo(out, spec)) problem.Note("a placeholder has an unknown number format");
}

}  // namespace

// Text and bools ignore the specifier. `kind` names the live union member, so no other may be
// read.
bool FormatArg::AppendTo(std::string& out, std::string_view spec) const {
  if (kind == Kind::Text) {
    out.append(text);
    return true;
  }
  if (kind == Kind::Bool) {
    out.append(boolValue ? "true" : "false");
    return true;
  }
  NumberSpec number;
  bool known = ParseNumberSpec(spec, number);
  switch (kind) {
    case Kind::Signed: AppendInteger(out, signedValue, number); break;
    case Kind::Unsigned: AppendInteger(out, unsignedValue, number); break;
    case Kind::Float:
      // Widening to double is exact, but the shortest text needs the float itself: 0.1f gives
      // "0.1", not the longer digits of its double.
      if (number.present) AppendFixed(out, floatValue, number);
      else AppendShortest(out, floatValue);
      break;
    case Kind::Double:
      if (number.present) AppendFixed(out, doubleValue, number);
      else AppendShortest(out, doubleValue);
      break;
    default: break;
  }
  return known;
}

// Neither `format` nor a text argument may view `out`, which is cleared before they are read.
void FormatTo(std::string& out, std::string_view format, std::initializer_list<FormatArg> args) {
  out.clear();
  FormatProblem problem;
  std::size_t i = 0;
  while (i < format.size()) {
    std::size_t brace = format.find_first_of("{}", i);
    if (brace == std::string_view::npos) {
      out.append(format.substr(i));
      break;
    }
    out.append(format.substr(i, brace - i));
    i = brace;
    // Tested before placeholders, so "{{0}}" yields the literal "{0}".
    bool doubled = i + 1 < format.size() && format[i + 1] == format[i];
    if (doubled) {
      out.push_back(format[i]);
      i += 2;
      continue;
    }
    if (format[i] == '}') {
      problem.Note("a '}' has no matching '{'");
      out.push_back('}');
      ++i;
      continue;
    }
    // Stopping at either brace keeps an unclosed '{' from swallowing the next placeholder: "{0
    // {1}" still expands {1}.
    std::size_t close = format.find_first_of("{}", i + 1);
    if (close == std::string_view::npos || format[close] == '{') {
      // Copy the unclosed '{' and its text; a later '{' starts afresh.
      problem.Note("a '{' is not closed");
      std::size_t stop = close == std::string_view::npos ? format.size() : close;
      out.append(format.substr(i, stop - i));
      i = stop;
      continue;
    }
    AppendPlaceholder(out, format, i, close, args, problem);
    i = close + 1;
  }
  if (problem.reason != nullptr) {
    std::string message = "Malformed format string \"";
    message.append(format);
    message.append("\": ");
    message.append(problem.reason);
    message.append(".");
    Log::Warning(message);
  }
}

std::string Format(std::string_view format, std::initializer_list<FormatArg> args) {
  std::string out;
  FormatTo(out, format, args);
  return out;
}

// From 2^23 upwards a float has no fraction bits left; for double the limit is 2^52.
float RoundHalfToEven(float value) { return RoundTiesToEven(value, 8388608.0f); }

double RoundHalfToEven(double value) { return RoundTiesToEven(value, 4503599627370496.0); }

int RoundToIntHalfToEven(float value) {
  float rounded = RoundHalfToEven(value);
  // NaN fails both comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(rounded)) return 0;
  // 2^31 is the first float above INT_MAX.
  if (rounded >= 2147483648.0f) return INT_MAX;
  if (rounded <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(rounded);
}

std::string ToUpper(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

}  // namespace Engine
