/*
 * Checks the WAV encoder and decoder against each other and the header against fixed byte offsets.
 * Decoding yields an empty optional for input it does not accept, and hands back the sample rate
 * through its second argument.
 */
#include "tools/soundgen/sound.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace soundgen {
namespace {

TEST(Wav, RoundTripsSamplesAtSixteenBits) {
  Sound sound{{0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 0.123f}};
  std::vector<std::uint8_t> bytes = EncodeWav(sound);
  EXPECT_EQ(bytes.size(), 44u + 2u * sound.samples.size());
  int rate = 0;
  std::optional<Sound> back = DecodeWav(bytes, rate);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(rate, kSampleRate);
  ASSERT_EQ(back->samples.size(), sound.samples.size());
  for (size_t i = 0; i < sound.samples.size(); ++i) {
    // One step of a 16-bit sample is the most that rounding may cost.
    EXPECT_NEAR(back->samples[i], sound.samples[i], 1.0 / 32767.0) << i;
  }
}

TEST(Wav, HeaderDescribesMonoSixteenBitPcm) {
  std::vector<std::uint8_t> bytes = EncodeWav(Sound{std::vector<float>(10, 0.0f)});
  // WAV numbers are little-endian, lowest byte first.
  auto u32 = [&](size_t at) {
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (bytes[at + 3] << 24);
  };
  auto u16 = [&](size_t at) { return bytes[at] | (bytes[at + 1] << 8); };
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
  // Ten samples make 20 data bytes, and the 44-byte header has 36 bytes after the RIFF tag and
  // this size field.
  EXPECT_EQ(u32(4), 36 + 20) << "RIFF size counts everything after it";
  EXPECT_EQ(u16(20), 1) << "PCM";
  EXPECT_EQ(u16(22), 1) << "mono";
  EXPECT_EQ(u32(24), kSampleRate);
  EXPECT_EQ(u32(28), kSampleRate * 2) << "byte rate";
  EXPECT_EQ(u16(32), 2) << "block align";
  EXPECT_EQ(u16(34), 16) << "bits";
  EXPECT_EQ(u32(40), 20) << "data size";
}

TEST(Wav, ClampsSamplesBeyondFullScale) {
  int rate = 0;
  std::optional<Sound> back = DecodeWav(EncodeWav(Sound{{1.7f, -3.0f}}), rate);
  ASSERT_TRUE(back.has_value());
  EXPECT_FLOAT_EQ(back->samples[0], 1.0f);
  EXPECT_FLOAT_EQ(back->samples[1], -1.0f);
}

TEST(Wav, RefusesWhatIsNotOurFormat) {
  std::vector<std::uint8_t> good = EncodeWav(Sound{{0.1f, 0.2f}});
  int rate = 0;
  // The header still announces four data bytes, but only three follow.
  std::vector<std::uint8_t> truncated(good.begin(), good.end() - 1);
  EXPECT_FALSE(DecodeWav(truncated, rate).has_value());
  std::vector<std::uint8_t> stereo = good;
  // Byte 22 is the low byte of the channel count, so the rest of the file stays valid.
  stereo[22] = 2;
  EXPECT_FALSE(DecodeWav(stereo, rate).has_value());
  std::vector<std::uint8_t> notRiff = good;
  notRiff[0] = 'X';
  EXPECT_FALSE(DecodeWav(notRiff, rate).has_value());
  EXPECT_FALSE(DecodeWav({}, rate).has_value());
}

}  // namespace
}  // namespace soundgen
