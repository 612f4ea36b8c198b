// Compressed clips: Ogg Vorbis decoded whole at load time through stb_vorbis, and refused
// plainly by a program that registered no decoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/OggVorbis.h"

namespace {

// A quarter of a second of 440 Hz at 22050 Hz, left at about half and right at about a
// quarter of full scale, encoded by oggenc at quality 1.
std::vector<unsigned char> ToneFile() {
  std::ifstream in(std::filesystem::path(HARROWMARK_TEST_FIXTURES) / "Audio" / "Tone440Stereo.ogg", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct DecoderGuard {
  explicit DecoderGuard(Engine::AudioClip::CompressedDecoder d) { Engine::AudioClip::SetCompressedDecoder(d); }
  ~DecoderGuard() { Engine::AudioClip::SetCompressedDecoder(nullptr); }
};

TEST(OggVorbis, DecodesTheToneWithItsChannelsRateLengthAndPitch) {
  std::vector<unsigned char> bytes = ToneFile();
  ASSERT_GT(bytes.size(), 1000u);
  Engine::AudioClip clip;
  std::string error;
  ASSERT_TRUE(Engine::DecodeOggVorbis(bytes.data(), bytes.size(), clip, error)) << error;
  EXPECT_EQ(clip.channels, 2);
  EXPECT_EQ(clip.sampleRate, 22050);
  EXPECT_NEAR(clip.Length(), 0.25f, 0.01f);

  // Peaks of each channel and the left channel's rising zero crossings (one per period).
  int leftPeak = 0, rightPeak = 0, crossings = 0;
  for (std::size_t i = 0; i + 1 < clip.FrameCount(); ++i) {
    leftPeak = std::max(leftPeak, std::abs(static_cast<int>(clip.samples[2 * i])));
    rightPeak = std::max(rightPeak, std::abs(static_cast<int>(clip.samples[2 * i + 1])));
    if (clip.samples[2 * i] < 0 && clip.samples[2 * i + 2] >= 0) ++crossings;
  }
  EXPECT_NEAR(leftPeak, 16000, 2500);
  EXPECT_NEAR(rightPeak, 8000, 1500);
  EXPECT_NEAR(crossings, 110, 6);  // 440 Hz for 0.25 s
}

TEST(OggVorbis, MalformedDataFailsAndLeavesTheClipAsItWas) {
  std::vector<unsigned char> bytes = ToneFile();
  ASSERT_GT(bytes.size(), 200u);
  // The page header kept, everything after it scrambled.
  std::vector<unsigned char> broken(bytes.begin(), bytes.begin() + 200);
  for (std::size_t i = 4; i < broken.size(); ++i) broken[i] = static_cast<unsigned char>(i * 37);
  Engine::AudioClip clip;
  clip.samples = {1, 2, 3};
  std::string error;
  EXPECT_FALSE(Engine::DecodeOggVorbis(broken.data(), broken.size(), clip, error));
  EXPECT_EQ(error, "malformed Ogg Vorbis data");
  EXPECT_EQ(clip.samples, (std::vector<std::int16_t>{1, 2, 3}));
}

TEST(AudioClip, OggDataNeedsARegisteredDecoderAndLoadsThroughIt) {
  std::vector<unsigned char> bytes = ToneFile();
  Engine::AudioClip clip;
  std::string error;
  EXPECT_FALSE(clip.LoadFromBytes(bytes.data(), bytes.size(), error));
  EXPECT_EQ(error, "Ogg Vorbis data, which this program does not decode (it reads 16-bit PCM WAV)");
  EXPECT_TRUE(clip.samples.empty());

  DecoderGuard guard(&Engine::DecodeOggVorbis);
  error.clear();
  ASSERT_TRUE(clip.LoadFromBytes(bytes.data(), bytes.size(), error)) << error;
  EXPECT_EQ(clip.channels, 2);
  EXPECT_NEAR(clip.Length(), 0.25f, 0.01f);
}

}  // namespace
