/*
 * Feeds good and broken WAV images to the audio clip reader and checks the resulting channels,
 * rate, length or error text. A small builder assembles the bytes in memory. The earlier tests
 * pass them straight to LoadFromBytes, while the later ones go through Resources from a folder on
 * disk, where a refused file shows up as a null clip plus an error in the captured log. Error
 * texts are searched for a fragment, so wording around that fragment may change but the fragment
 * itself is part of the contract.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Engine/Audio/AudioClip.h"
#include "Engine/Core/Log.h"
#include "Engine/Resources/Resources.h"
#include "Support/TestWorld.h"

namespace {

// Builds WAV files byte by byte, so each malformed case differs from a good file in one place.
struct WavBytes {
  std::vector<unsigned char> bytes;

  // Copies exactly four characters and no terminator, so the argument must hold at least four;
  // "fmt " needs its trailing space.
  WavBytes& Tag(const char* four) {
    bytes.insert(bytes.end(), four, four + 4);
    return *this;
  }
  // Low byte first, as RIFF requires. Bits above the sixteenth are dropped, which lets callers
  // pass plain 32-bit arithmetic without casts.
  WavBytes& U16(std::uint32_t v) {
    bytes.push_back(static_cast<unsigned char>(v & 0xFF));
    bytes.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
    return *this;
  }
  // The low half goes first, so 0x00010002 is stored as 02 00 01 00.
  WavBytes& U32(std::uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
  WavBytes& Raw(std::size_t count, unsigned char value = 0) {
    bytes.insert(bytes.end(), count, value);
    return *this;
  }
  // "RIFF" size "WAVE"; the size is not checked by the reader (many writers get it wrong).
  static WavBytes Header() {
    WavBytes w;
    w.Tag("RIFF").U32(0).Tag("WAVE");
    return w;
  }
  // A blockAlign of 0 means "work it out": 2 channels of 16 bits give 2 * 16 / 8 = 4 bytes per
  // frame. Pass it explicitly to declare a wrong size, or where the formula itself gives 0. The
  // byte rate is built from whichever block size ends up being used.
  WavBytes& Format(std::uint32_t tag, std::uint32_t channels, std::uint32_t rate, std::uint32_t bits,
                   std::uint32_t blockAlign = 0) {
    if (blockAlign == 0) blockAlign = channels * bits / 8;
    return Tag("fmt ").U32(16).U16(tag).U16(channels).U32(rate).U32(rate * blockAlign).U16(blockAlign).U16(bits);
  }
  // Writes the 40-byte form of the format chunk, fixed at 16 bits: 16 common bytes, a 2-byte
  // extension size, then the 22 bytes it announces (2 valid bits, 4 speaker mask, 2 sub-format, 14
  // remainder). The tag 0xFFFE sends the reader to the sub-format for the real encoding.
  WavBytes& Extensible(std::uint32_t channels, std::uint32_t rate, std::uint32_t subFormat) {
    Tag("fmt ").U32(40).U16(0xFFFE).U16(channels).U32(rate).U32(rate * channels * 2).U16(channels * 2).U16(16);
    // Mask 3 is front left plus front right, and 4 is front centre alone.
    U16(22).U16(16).U32(channels == 2 ? 3 : 4).U16(subFormat);
    return Raw(14);  // the rest of the sub-format's identifier
  }
  // Declares exactly as many bytes as it writes and adds no pad byte, so an odd count would leave
  // a following chunk misaligned. Truncated cases write the tag, size and body by hand instead.
  WavBytes& Data(std::uint32_t byteCount) { return Tag("data").U32(byteCount).Raw(byteCount); }
};

// Success returns "loaded", which contains none of the expected reasons, so a file accepted by
// mistake fails the search with a readable message.
std::string LoadError(const WavBytes& wav) {
  Engine::AudioClip clip;
  std::string error;
  if (clip.LoadFromBytes(wav.bytes.data(), wav.bytes.size(), error)) return "loaded";
  return error;
}

struct BadWav {
  const char* name;
  WavBytes wav;
  const char* reason;
};

TEST(AudioClip, MalformedTruncatedAndUnsupportedFilesGiveTheirReason) {
  // Stereo 16-bit frames take 4 bytes, so 6 bytes of data stop 2 bytes into the second frame. The
  // ADPCM and "no channels" rows pass a block size of 2 because channels * bits / 8 gives 0 for
  // both (1 * 4 / 8 in whole numbers, and 0 * 16 / 8).
  const std::vector<BadWav> cases = {
      {"text", [] { WavBytes w; w.Tag("hell").Tag("o wo").Tag("rld!"); return w; }(), "not a WAV file"},
      {"too short", [] { WavBytes w; w.Tag("RIFF"); return w; }(), "not a WAV file"},
      {"no format", WavBytes::Header().Data(4), "sound data before the format chunk"},
      {"empty file body", WavBytes::Header(), "no format chunk"},
      {"format only", WavBytes::Header().Format(1, 1, 22050, 16), "no sound data chunk"},
      {"data cut short", [] { auto w = WavBytes::Header().Format(1, 1, 22050, 16); w.Tag("data").U32(100).Raw(40); return w; }(),
       "truncated: the \"data\" chunk declares 100 bytes, 40 remain"},
      {"format cut short", [] { auto w = WavBytes::Header(); w.Tag("fmt ").U32(16).Raw(6); return w; }(), "truncated"},
      {"half a frame", WavBytes::Header().Format(1, 2, 22050, 16).Data(6), "ends inside a sample frame"},
      {"no samples", WavBytes::Header().Format(1, 1, 22050, 16).Data(0), "no samples"},
      {"8-bit", WavBytes::Header().Format(1, 1, 22050, 8).Data(4), "unsupported sample size: 8 bits"},
      {"24-bit", WavBytes::Header().Format(1, 1, 22050, 24).Data(6), "unsupported sample size: 24 bits"},
      {"float", WavBytes::Header().Format(3, 1, 22050, 32).Data(8), "unsupported encoding: 32-bit float"},
      {"ADPCM", WavBytes::Header().Format(2, 1, 22050, 4, 2).Data(8), "unsupported encoding: ADPCM"},
      {"extensible float", WavBytes::Header().Extensible(2, 44100, 3).Data(8), "unsupported encoding: 32-bit float"},
      {"six channels", WavBytes::Header().Format(1, 6, 22050, 16).Data(12), "unsupported channel count: 6"},
      {"no channels", WavBytes::Header().Format(1, 0, 22050, 16, 2).Data(4), "unsupported channel count: 0"},
      {"zero rate", WavBytes::Header().Format(1, 1, 0, 16).Data(4), "unsupported sample rate: 0 Hz"},
      {"wrong block size", WavBytes::Header().Format(1, 2, 22050, 16, 2).Data(8), "block size 2 for 2 channels"},
      {"short format chunk", [] { auto w = WavBytes::Header(); w.Tag("fmt ").U32(12).Raw(12); return w.Data(4); }(),
       "malformed format chunk (12 bytes, 16 needed)"},
  };
  for (const BadWav& bad : cases) {
    SCOPED_TRACE(bad.name);
    const std::string error = LoadError(bad.wav);
    EXPECT_NE(error.find(bad.reason), std::string::npos) << error;
  }
}

TEST(AudioClip, ReadsMonoStereoAndExtensiblePcmWithTheirLength) {
  Engine::AudioClip clip;
  std::string error;
  // A padded odd-sized chunk ahead of the data is skipped.
  auto mono = WavBytes::Header().Format(1, 1, 22050, 16);
  // Three bytes declared, four written: RIFF chunks are padded to an even length. A reader that
  // advanced by only 3 would start on the pad byte and miss the "data" tag.
  mono.Tag("LIST").U32(3).Raw(4);
  mono.Data(22050 * 2);
  ASSERT_TRUE(clip.LoadFromBytes(mono.bytes.data(), mono.bytes.size(), error)) << error;
  EXPECT_EQ(clip.channels, 1);
  EXPECT_EQ(clip.sampleRate, 22050);
  EXPECT_FLOAT_EQ(clip.Length(), 1.0f);

  // 88200 bytes at 4 bytes per frame are 22050 frames, half a second at 44100 Hz. The same clip
  // object is loaded again, so this also shows the mono values being replaced.
  auto stereo = WavBytes::Header().Extensible(2, 44100, 1).Data(44100 * 4 / 2);
  ASSERT_TRUE(clip.LoadFromBytes(stereo.bytes.data(), stereo.bytes.size(), error)) << error;
  EXPECT_EQ(clip.channels, 2);
  EXPECT_EQ(clip.FrameCount(), 22050u);
  EXPECT_FLOAT_EQ(clip.Length(), 0.5f);
}

TEST(AudioClip, AFailedLoadLeavesTheClipAsItWas) {
  Engine::AudioClip clip;
  std::string error;
  auto good = WavBytes::Header().Format(1, 1, 1000, 16).Data(2000);
  ASSERT_TRUE(clip.LoadFromBytes(good.bytes.data(), good.bytes.size(), error));
  // Channels, rate and sample size all differ from the good file, so a reader that stored the
  // header before rejecting the 8-bit samples would be caught by the checks below.
  auto bad = WavBytes::Header().Format(1, 2, 8000, 8).Data(8);
  EXPECT_FALSE(clip.LoadFromBytes(bad.bytes.data(), bad.bytes.size(), error));
  EXPECT_EQ(clip.sampleRate, 1000);
  EXPECT_FLOAT_EQ(clip.Length(), 1.0f);
}

TEST(AudioClip, ResourcesReportABadFileWithPathAndReasonAndLoadNoClip) {
  TestSupport::TempFolder folder;
  auto bad = WavBytes::Header().Format(3, 1, 22050, 32).Data(8);
  folder.Write("Audio/Broken.wav", std::string(bad.bytes.begin(), bad.bytes.end()));
  // Created ahead of the load, so that the error it logs can be counted.
  Engine::LogCapture log;
  Engine::Resources resources(folder.path);
  EXPECT_EQ(resources.Load<Engine::AudioClip>("Audio/Broken"), nullptr);
  ASSERT_EQ(log.Count(Engine::LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains("Audio/Broken.wav: unsupported encoding: 32-bit float"));
  EXPECT_EQ(resources.Load<Engine::AudioClip>("Audio/Missing"), nullptr);
  EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1) << "a missing clip reads as not found without noise";
}

TEST(AudioClip, AFileFarLargerThanAnyClipIsRefusedUnread) {
  TestSupport::TempFolder folder;
  auto good = WavBytes::Header().Format(1, 1, 22050, 16).Data(8);
  const auto file = folder.Write("Audio/Huge.wav", std::string(good.bytes.begin(), good.bytes.end()));
  // Sparse: the size is what is refused, so the test writes almost nothing.
  std::filesystem::resize_file(file, (std::uintmax_t{65} << 20));
  Engine::LogCapture log;
  Engine::Resources resources(folder.path);
  EXPECT_EQ(resources.Load<Engine::AudioClip>("Audio/Huge"), nullptr);
  EXPECT_TRUE(log.Contains("Audio/Huge.wav: the file is 65 MB, more than the 64 MB allowed for a sound clip"));
  // Exactly 64 MB must pass, so the limit is inclusive. The small WAV at the front survives the
  // resize, and the zero bytes after its data chunk must not stop the load.
  std::filesystem::resize_file(file, (std::uintmax_t{64} << 20));
  // Comes before the second Load so that its result cannot be anything kept from the refused one.
  resources.Clear();
  EXPECT_NE(resources.Load<Engine::AudioClip>("Audio/Huge"), nullptr) << "64 MB is still a clip";
}

TEST(AudioClip, ShippedClipsAreShortMonoAt22050Hz) {
  Engine::LogCapture log;
  Engine::Resources resources(HARROWMARK_SOURCE_ASSETS);
  const auto shot = resources.Load<Engine::AudioClip>("Audio/MachineGunShot");
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->channels, 1);
  EXPECT_EQ(shot->sampleRate, 22050);
  EXPECT_GT(shot->Length(), 0.1f);
  EXPECT_LT(shot->Length(), 0.5f);
  // Counts entries of every level, so even a warning while loading a shipped clip fails here.
  EXPECT_EQ(log.Entries().size(), 0u);
}

}  // namespace
