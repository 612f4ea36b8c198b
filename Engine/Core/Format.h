#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace Engine {

// One argument of a composite format string. It only views text, so it must not outlive
// the call it is built for.
class FormatArg {
 public:
  enum class Kind { Signed, Unsigned, Float, Double, Bool, Text };

  FormatArg(int value) : kind(Kind::Signed), signedValue(value) {}
  FormatArg(long value) : kind(Kind::Signed), signedValue(value) {}
  FormatArg(long long value) : kind(Kind::Signed), signedValue(value) {}
  FormatArg(unsigned value) : kind(Kind::Unsigned), unsignedValue(value) {}
  FormatArg(unsigned long value) : kind(Kind::Unsigned), unsignedValue(value) {}
  FormatArg(unsigned long long value) : kind(Kind::Unsigned), unsignedValue(value) {}
  FormatArg(float value) : kind(Kind::Float), floatValue(value) {}
  FormatArg(double value) : kind(Kind::Double), doubleValue(value) {}
  FormatArg(bool value) : kind(Kind::Bool), boolValue(value) {}
  FormatArg(const char* value) : kind(Kind::Text), text(value != nullptr ? value : "") {}
  FormatArg(std::string_view value) : kind(Kind::Text), text(value) {}
  FormatArg(const std::string& value) : kind(Kind::Text), text(value) {}
  // Any other pointer would quietly turn into a bool.
  template <class T>
  FormatArg(const T*) = delete;

  // Appends the value as "{n}" or "{n:spec}" shows it; false for a specifier it cannot apply,
  // in which case the plain value has been appended.
  bool AppendTo(std::string& out, std::string_view spec) const;

 private:
  Kind kind;
  union {
    long long signedValue;
    unsigned long long unsignedValue;
    float floatValue;
    double doubleValue;
    bool boolValue;
  };
  std::string_view text;
};

// Composite formatting: "{0}" inserts argument 0; "{0:0}", "{0:00}" show a number rounded half
// to even with at least one or two integer digits; "{0:0.00}" with two decimals (any count of
// zeros works the same way); "{{" and "}}" are literal braces. A float or double under "{0}"
// prints the shortest text that reads back as the same value (2.5 -> "2.5", 3.0 -> "3").
// A malformed placeholder (bad index, missing brace, unknown specifier) is copied out as
// literally as sensible and reported with one warning per call; it never fails.
std::string Format(std::string_view format, std::initializer_list<FormatArg> args);

template <class... A>
std::string Format(std::string_view format, const A&... args) {
  return Format(format, std::initializer_list<FormatArg>{FormatArg(args)...});
}

// As Format, into `out` (cleared first) reusing its capacity: no allocation once it is large
// enough, unless a warning is logged.
void FormatTo(std::string& out, std::string_view format, std::initializer_list<FormatArg> args);

template <class... A>
void FormatTo(std::string& out, std::string_view format, const A&... args) {
  FormatTo(out, format, std::initializer_list<FormatArg>{FormatArg(args)...});
}

// Ties go to the even neighbour: 0.5 -> 0, 1.5 -> 2, 2.5 -> 2, -2.5 -> -2.
float RoundHalfToEven(float value);
double RoundHalfToEven(double value);
// As RoundHalfToEven, clamped into int; NaN gives 0.
int RoundToIntHalfToEven(float value);
// ASCII letters only; everything else passes through unchanged.
std::string ToUpper(std::string_view text);

}  // namespace Engine
