/*
 * Pins the exact text that Format and FormatTo produce, together with the rounding and
 * upper-casing helpers they sit beside. The table tests call Format while the case array is being
 * built, so the loop afterwards only compares finished strings. The malformed-placeholder test
 * passes its format at run time instead, with a LogCapture already open, because a fault shows up
 * as a log warning while the bad text stays in the result. The rounding tests call the helpers
 * directly and expect the same half-to-even rule that the numeric specifiers show in text.
 */
#include "Engine/Core/Format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "Engine/Core/Log.h"

using Engine::Format;
using Engine::FormatTo;
using Engine::LogCapture;
using Engine::LogLevel;

TEST(Format, EveryGameTextComesOutExactly) {
  std::string phaseName = "Harbour Push";
  struct Case {
    std::string actual;
    const char* expected;
  };
  // The zeros before the point are a minimum digit count, so 1 becomes 01 but 100 stays 100. Ties
  // go to the even neighbour: 62.5 prints as 62 and 63.5 as 64. Runs of spaces and the trailing
  // newline are part of the expected text and must survive unchanged.
  const Case cases[] = {
      {Format("No battlefield route is available for {0}.", "Tank"), "No battlefield route is available for Tank."},
      {Format("{0} - {1} - Phase {2}", "Tank", "Road", 3), "Tank - Road - Phase 3"},
      {Format("PHASE {0}   WAVE {1}\n", 4, 2), "PHASE 4   WAVE 2\n"},
      {Format("KILLS {0}   SCORE {1}\n", 57, 12450), "KILLS 57   SCORE 12450\n"},
      {Format("ACCURACY {0:0}%   ", 62.5f), "ACCURACY 62%   "},
      {Format("ACCURACY {0:0}%   ", 63.5f), "ACCURACY 64%   "},
      {Format("{0:00}:{1:00}", 1, 1), "01:01"},
      {Format("{0:00}:{1:00}", 100, 0), "100:00"},
      {Format("{0:0.00}x", 1.0f), "1.00x"},
      {Format("{0:0.00}x", 0.45f), "0.45x"},
      {Format("{0:0.00}x", 1.2345f), "1.23x"},
      {Format("{0}%", 75), "75%"},
      {Format("PHASE {0}", 3), "PHASE 3"},
      {Format("WAVE {0}", 1), "WAVE 1"},
      {Format("SCORE {0}", 0), "SCORE 0"},
      {Format("TARGETS {0}", 12), "TARGETS 12"},
      {Format("RELOADING {0}%", 40), "RELOADING 40%"},
      {Format("BULLETS {0} / {1}", 30, 240), "BULLETS 30 / 240"},
      {Format("ARMOR {0}", 100), "ARMOR 100"},
      {Format("HEALTH {0}", 7), "HEALTH 7"},
      {Format("AREA BLAST  {0}", 2), "AREA BLAST  2"},
      {Format("PHASE {0}\n{1}", 2, Engine::ToUpper(phaseName)), "PHASE 2\nHARBOUR PUSH"},
      {Format("PHASE REWARD   HEALTH +{0}   ", 25), "PHASE REWARD   HEALTH +25   "},
      {Format("ARMOR +{0}   BULLETS +{1}", 40, 120), "ARMOR +40   BULLETS +120"},
      {Format("   AREA BLAST +{0}", 1), "   AREA BLAST +1"},
      {Format("SUPPLIES RECOVERED   BULLETS +{0}   ", 0), "SUPPLIES RECOVERED   BULLETS +0   "},
      {Format("ARMOR +{0}   ", 15), "ARMOR +15   "},
      {Format("HEALTH +{0}", 10), "HEALTH +10"},
      {Format("   STREAK x{0}", 4), "   STREAK x4"},
      {Format("   AMMO +{0}", 12), "   AMMO +12"},
      {Format("{0} DOWN   +{1}", Engine::ToUpper("Supply Carrier"), 150), "SUPPLY CARRIER DOWN   +150"},
      {Format("Voice {0:00}", 0), "Voice 00"},
      {Format("Voice {0:00}", 47), "Voice 47"},
  };
  // One side is a std::string, so this compares characters and not pointers.
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(Format, NumbersUnderEachSpecifier) {
  struct Case {
    std::string actual;
    const char* expected;
  };
  // Rounding comes before padding, so 7.5 under 00 becomes 8 and then 08. A negative value that
  // rounds to zero loses its sign: -0.4 gives 0 and -0.001 gives 0.00. The sign does not count
  // towards the digits, which is why -5 gives -05. 0.125 and 0.375 are exact in binary and so are
  // true ties, going to 0.12 and 0.38.
  const Case cases[] = {
      // Shortest text that reads back as the same value, never in exponent form.
      {Format("{0}", 2.5f), "2.5"},
      {Format("{0}", 3.0f), "3"},
      {Format("{0}", 0.1f), "0.1"},
      {Format("{0}", -0.0f), "0"},
      {Format("{0}", 0.1), "0.1"},
      {Format("{0}", 1e-7f), "0.0000001"},
      {Format("{0}", std::numeric_limits<float>::quiet_NaN()), "NaN"},
      {Format("{0}", -std::numeric_limits<float>::infinity()), "-Infinity"},
      // Whole numbers round half to even.
      {Format("{0:0}", 0.5f), "0"},
      {Format("{0:0}", 1.5f), "2"},
      {Format("{0:0}", 2.5f), "2"},
      {Format("{0:0}", 2.51f), "3"},
      {Format("{0:0}", -2.5f), "-2"},
      {Format("{0:0}", -0.4f), "0"},
      {Format("{0:00}", 7.5f), "08"},
      {Format("{0:00}", 6.5), "06"},
      {Format("{0:00}", 123.0f), "123"},
      // Decimals round the exact binary value; exact ties go to even.
      {Format("{0:0.00}", 2.0f), "2.00"},
      {Format("{0:0.00}", 0.125f), "0.12"},
      {Format("{0:0.00}", 0.375f), "0.38"},
      {Format("{0:0.00}", -0.001f), "0.00"},
      {Format("{0:0.0}", 12.34f), "12.3"},
      {Format("{0:00.000}", 3.14159), "03.142"},
      // Integers print plainly and pad.
      {Format("{0}", -42), "-42"},
      {Format("{0:00}", -5), "-05"},
      {Format("{0:0.00}", 5), "5.00"},
      {Format("{0}", 4000000000u), "4000000000"},
      {Format("{0}", LLONG_MIN), "-9223372036854775808"},
      {Format("{0}", std::size_t{12}), "12"},
      {Format("{0} {1}", true, false), "true false"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(Format, EscapesReorderingAndRepeats) {
  // Doubled braces collapse to one brace and never open a placeholder, so the argument lands only
  // in the last {0}.
  EXPECT_EQ(Format("{{0}} is {0}", 5), "{0} is 5");
  EXPECT_EQ(Format("}}{{"), "}{");
  EXPECT_EQ(Format("{1}-{0}-{1}", "a", "b"), "b-a-b");
  EXPECT_EQ(Format("no placeholders"), "no placeholders");
  EXPECT_EQ(Format(""), "");
  // The cast gives the null a C string type; it must format as empty text and not be read.
  EXPECT_EQ(Format("{0}", static_cast<const char*>(nullptr)), "");
  EXPECT_EQ(Format("{0:00}", "text"), "text");  // text ignores a numeric specifier
}

TEST(Format, MalformedPlaceholdersStayLiteralWithOneWarning) {
  struct Case {
    const char* format;
    const char* expected;
  };
  // Each format runs with the single argument 7, so index 1 and above is out of range. In the
  // fourth case the first brace cannot be completed and stays literal, then scanning picks up the
  // inner {0}, giving {07. An unknown specifier such as N2 still prints the value plainly, but
  // warns.
  const Case cases[] = {
      {"HEALTH {1}", "HEALTH {1}"},
      {"HEALTH {0", "HEALTH {0"},
      {"HEALTH {", "HEALTH {"},
      {"{0{0}", "{07"},
      {"HEALTH }", "HEALTH }"},
      {"{x} and {}", "{x} and {}"},
      {"{-1}", "{-1}"},
      {"{99999999999999999999}", "{99999999999999999999}"},
      {"{0:N2}", "7"},
      {"{2} {3} }", "{2} {3} }"},  // several faults, still one warning
  };
  for (const Case& c : cases) {
    // A fresh capture for each case starts the count at zero, so a warning from an earlier format
    // cannot satisfy this one.
    LogCapture capture;
    EXPECT_EQ(Format(c.format, 7), c.expected) << c.format;
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1) << c.format;
    // The warning has to quote the whole format string, which is what lets a reader of the log
    // find the faulty text.
    EXPECT_TRUE(capture.Contains(c.format)) << c.format;
  }
  // Valid escapes next to a valid placeholder must log nothing at any level.
  LogCapture clean;
  Format("{0} {{ }}", 1);
  EXPECT_TRUE(clean.Entries().empty());
}

TEST(Format, FormatToReusesTheBuffer) {
  // The starting text is longer than any result below, so its capacity is enough from the first
  // call and no growth is justified.
  std::string out = "stale text that is long enough to hold every result below";
  const std::size_t capacity = out.capacity();
  const char* data = out.data();
  for (int i = 0; i < 50; ++i) {
    FormatTo(out, "BULLETS {0} / {1}  {2:0.00}", i, 240 - i, i * 0.5f);
    EXPECT_EQ(out.capacity(), capacity);
    // An unchanged address catches a swap for a new buffer of equal capacity, which the capacity
    // check alone would miss.
    EXPECT_EQ(out.data(), data);
  }
  // The last pass has i = 49, so the arguments are 49, 240 - 49 = 191 and 49 * 0.5 = 24.5, padded
  // to two decimals.
  EXPECT_EQ(out, "BULLETS 49 / 191  24.50");
  LogCapture capture;
  FormatTo(out, "{0}", {});  // an empty argument list is a fault, not a crash
  EXPECT_EQ(out, "{0}");
  EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
}

TEST(Format, RoundHalfToEven) {
  struct Case {
    float value;
    float expected;
  };
  // Several values defeat the shortcut of adding 0.5 and taking the floor. In float, 0.49999997 +
  // 0.5 rounds up to 1, and 8388609 + 0.5 rounds to 8388610, although 8388609 is already whole.
  // The comparison treats 0 and -0 as equal, so the sign of a zero result is not checked here.
  const Case cases[] = {{0.5f, 0.0f},   {1.5f, 2.0f},        {2.5f, 2.0f},           {3.5f, 4.0f},
                        {-0.5f, -0.0f}, {-1.5f, -2.0f},      {-2.5f, -2.0f},         {2.4999998f, 2.0f},
                        {2.5000002f, 3.0f}, {0.49999997f, 0.0f}, {8388609.0f, 8388609.0f}, {-7.0f, -7.0f}};
  for (const Case& c : cases) EXPECT_EQ(Engine::RoundHalfToEven(c.value), c.expected) << c.value;
  // NaN compares unequal even to itself, so it needs isnan.
  EXPECT_TRUE(std::isnan(Engine::RoundHalfToEven(std::numeric_limits<float>::quiet_NaN())));
  EXPECT_EQ(Engine::RoundHalfToEven(4503599627370497.0), 4503599627370497.0);
  // As a float this value would collapse to 0.5 and round to 0; the result 1 shows that doubles
  // keep their full precision.
  EXPECT_EQ(Engine::RoundHalfToEven(0.5000000000000001), 1.0);
}

TEST(Format, RoundToIntClampsAndTreatsNaNAsZero) {
  EXPECT_EQ(Engine::RoundToIntHalfToEven(49.5f), 50);
  EXPECT_EQ(Engine::RoundToIntHalfToEven(50.5f), 50);
  EXPECT_EQ(Engine::RoundToIntHalfToEven(-3.5f), -4);
  // Converting an out-of-range float to int is undefined behaviour in C++, so the limits must be
  // applied before the cast. 3e9 is above INT_MAX, 2147483647, and stops there.
  EXPECT_EQ(Engine::RoundToIntHalfToEven(3e9f), INT_MAX);
  EXPECT_EQ(Engine::RoundToIntHalfToEven(-3e9f), INT_MIN);
  EXPECT_EQ(Engine::RoundToIntHalfToEven(std::numeric_limits<float>::infinity()), INT_MAX);
  EXPECT_EQ(Engine::RoundToIntHalfToEven(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(Format, ToUpperChangesOnlyAsciiLetters) {
  EXPECT_EQ(Engine::ToUpper("Supply carrier 2-b"), "SUPPLY CARRIER 2-B");
  // The non-ASCII letter must pass through byte for byte, since changing single bytes of a
  // multi-byte character would corrupt the text.
  EXPECT_EQ(Engine::ToUpper("straße"), "STRAßE");
  EXPECT_EQ(Engine::ToUpper(""), "");
}
