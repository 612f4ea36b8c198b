/*
 * Pins down the exact texts that numbers are written as, and how much of a text is taken when
 * reading one back. Writing returns an end pointer and an error code; reading returns the place
 * where it stopped and an error code. ParseNumber is stricter and succeeds only if the whole text
 * is a number. Expected texts are compared character for character, so a difference in a tie rule,
 * an exponent's width or a trailing digit counts as a failure.
 */
#include "Engine/Core/CharConv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

// These run on the desktop against the standard library and, in the browser build's engine
// tests, against the replacement built on the C library: both must give these texts.

namespace {

// Builds the string from the returned end pointer and relies on no terminator. The buffer is
// generous because fixed notation gets long: the largest float alone takes 39 digits.
template <class T>
std::string Text(T value) {
  char buffer[512];
  auto [end, ec] = Engine::ToChars(buffer, buffer + sizeof buffer, value);
  EXPECT_EQ(ec, std::errc());
  return std::string(buffer, end);
}

template <class T>
std::string Text(T value, std::chars_format format) {
  char buffer[512];
  auto [end, ec] = Engine::ToChars(buffer, buffer + sizeof buffer, value, format);
  EXPECT_EQ(ec, std::errc());
  return std::string(buffer, end);
}

}  // namespace

TEST(CharConv, ShortestTextOfFloats) {
  // Shortest of both notations; fixed; general, which is printf's %g choice at its default
  // precision (scientific below 1e-4 and from 1e6), each with the shortest digits.
  struct Case {
    float value;
    const char* shortest;
    const char* fixed;
    const char* general;
  };
  // The shortest form picks the notation with fewer characters, and fixed wins a tie: 1e+05 beats
  // 100000 by one, while 0.001 and 1e-03 are both five long. In fixed notation a large whole
  // number is written out exactly, so 1e20f shows the float's true value, 100000002004087734272,
  // not a row of zeros.
  const Case cases[] = {
      {0.0f, "0", "0", "0"},
      {-0.0f, "-0", "-0", "-0"},
      {0.1f, "0.1", "0.1", "0.1"},
      {0.45f, "0.45", "0.45", "0.45"},
      {1.0f, "1", "1", "1"},
      {100.0f, "100", "100", "100"},
      {1e5f, "1e+05", "100000", "100000"},
      {123456.0f, "123456", "123456", "123456"},
      {0.001f, "0.001", "0.001", "0.001"},
      {0.0001f, "1e-04", "0.0001", "0.0001"},
      {0.00001f, "1e-05", "0.00001", "1e-05"},
      {-2.5f, "-2.5", "-2.5", "-2.5"},
      {16777216.0f, "16777216", "16777216", "1.6777216e+07"},
      {1e20f, "1e+20", "100000002004087734272", "1e+20"},
      {3.4028235e38f, "3.4028235e+38", "340282346638528859811704183484516925440", "3.4028235e+38"},
      {1e-45f, "1e-45", "0.000000000000000000000000000000000000000000001", "1e-45"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(c.value), c.shortest) << c.shortest;
    EXPECT_EQ(Text(c.value, std::chars_format::fixed), c.fixed) << c.shortest;
    EXPECT_EQ(Text(c.value, std::chars_format::general), c.general) << c.shortest;
  }
  EXPECT_EQ(Text(std::numeric_limits<float>::infinity()), "inf");
  EXPECT_EQ(Text(-std::numeric_limits<float>::infinity()), "-inf");
  EXPECT_EQ(Text(std::nanf("")), "nan");
}

TEST(CharConv, ShortestTextOfDoublesReadsBack) {
  // Includes the smallest subnormal and a whole number just past 2^53. The latter already rounds
  // to -9007199254740992 when compiled, so it is the rounded value that has to survive the trip.
  const double values[] = {0.1, 1.0 / 3.0, 2.0 / 3.0, 1e300, 5e-324, 123.456, -9007199254740993.0, 0.30000000000000004};
  for (double value : values) {
    std::string text = Text(value);
    double back = 0.0;
    auto [ptr, ec] = Engine::FromChars(text.data(), text.data() + text.size(), back);
    EXPECT_EQ(ec, std::errc()) << text;
    // The reader must use up all of the text; stopping early could still give a near value.
    EXPECT_EQ(ptr, text.data() + text.size()) << text;
    EXPECT_EQ(back, value) << text;
  }
  // All 17 digits are needed here, since 0.3 would read back as a different double.
  EXPECT_EQ(Text(0.30000000000000004), "0.30000000000000004");
  EXPECT_EQ(Text(1e300), "1e+300");
}

TEST(CharConv, FixedWithPrecisionRoundsCorrectly) {
  char buffer[64];
  struct Case {
    double value;
    int precision;
    const char* text;
  };
  // 2.5, 3.5, 0.125 and 0.375 are exact in binary, so they are true ties and go to the even digit:
  // 2, 4, 0.12, 0.38. 1.005 is stored slightly below its decimal value, so it goes down to 1.00.
  const Case cases[] = {{2.5, 0, "2"}, {3.5, 0, "4"}, {0.125, 2, "0.12"}, {0.375, 2, "0.38"}, {1.005, 2, "1.00"}, {-7.0, 1, "-7.0"}};
  for (const Case& c : cases) {
    auto [end, ec] = Engine::ToChars(buffer, buffer + sizeof buffer, c.value, std::chars_format::fixed, c.precision);
    ASSERT_EQ(ec, std::errc());
    EXPECT_EQ(std::string(buffer, end), c.text);
  }
  // The text would be "12345.00", eight characters for three bytes of room, so the call must
  // report the error.
  auto tooSmall = Engine::ToChars(buffer, buffer + 3, 12345.0, std::chars_format::fixed, 2);
  EXPECT_EQ(tooSmall.ec, std::errc::value_too_large);
}

TEST(CharConv, ReadingAcceptsWhatTheStandardAcceptsAndNoMore) {
  struct Case {
    std::string_view text;
    std::errc error;
    std::size_t used;
    double value;
  };
  // "used" counts the characters taken. A text that is no number takes none, whereas 1e400 is a
  // well-formed number that does not fit, so all five are taken even though no value is stored.
  const Case cases[] = {
      {"1.5", std::errc(), 3, 1.5},
      {"-0.25e2", std::errc(), 7, -25.0},
      {"5.", std::errc(), 2, 5.0},
      {".5", std::errc(), 2, 0.5},
      {"1e", std::errc(), 1, 1.0},        // an exponent without digits is not part of the number
      {"0x10", std::errc(), 1, 0.0},      // no hexadecimal in the general format
      {"7 apples", std::errc(), 1, 7.0},
      {"+1", std::errc::invalid_argument, 0, -1.0},
      {" 1", std::errc::invalid_argument, 0, -1.0},
      {"", std::errc::invalid_argument, 0, -1.0},
      {".", std::errc::invalid_argument, 0, -1.0},
      {"1e400", std::errc::result_out_of_range, 5, -1.0},
  };
  for (const Case& c : cases) {
    // None of the successful rows reads as -1, so finding it afterwards proves that the value was
    // left untouched.
    double value = -1.0;
    auto [ptr, ec] = Engine::FromChars(c.text.data(), c.text.data() + c.text.size(), value);
    EXPECT_EQ(ec, c.error) << c.text;
    EXPECT_EQ(static_cast<std::size_t>(ptr - c.text.data()), c.used) << c.text;
    EXPECT_EQ(value, c.value) << c.text << ": a failed read leaves the value alone";
  }
  float f = 0.0f;
  std::string_view inf = "-inf";
  EXPECT_EQ(Engine::FromChars(inf.data(), inf.data() + inf.size(), f).ec, std::errc());
  EXPECT_EQ(f, -std::numeric_limits<float>::infinity());
  int whole = 0;
  std::string_view digits = "42x";
  // Reading stops at the first character that does not belong and points there, leaving the "x" to
  // the caller.
  EXPECT_EQ(Engine::FromChars(digits.data(), digits.data() + digits.size(), whole).ptr, digits.data() + 2);
  EXPECT_EQ(whole, 42);
}

TEST(CharConv, ParseNumberTakesTheWholeTextOrNothing) {
  struct Case {
    std::string_view text;
    bool wholeOk;
    bool realOk;
  };
  // For an int, "1.5" and "1e3" fail because digits end before the text does, and 99999999999
  // fails because it exceeds 32 bits. All three are fine as a double.
  const Case cases[] = {
      {"42", true, true},    {"-7", true, true},   {"0", true, true},     {"42x", false, false},
      {" 42", false, false}, {"42 ", false, false}, {"+42", false, false}, {"", false, false},
      {"1.5", false, true},  {"1e3", false, true},  {"99999999999", false, true},
  };
  for (const Case& c : cases) {
    int whole = 0;
    double real = 0.0;
    EXPECT_EQ(Engine::ParseNumber(c.text, whole), c.wholeOk) << "int from \"" << c.text << "\"";
    EXPECT_EQ(Engine::ParseNumber(c.text, real), c.realOk) << "double from \"" << c.text << "\"";
  }
  std::uint64_t seed = 0;
  EXPECT_FALSE(Engine::ParseNumber("-1", seed)) << "no negative unsigned";
  // The largest 64-bit unsigned value, 2^64 - 1. Reading it through a signed integer or a double
  // would lose it.
  EXPECT_TRUE(Engine::ParseNumber("18446744073709551615", seed));
  EXPECT_EQ(seed, 18446744073709551615u);
}
