/*
 * Checks how sound files become AudioClip objects, first straight from bytes in memory and then
 * through the asset folder. Loading needs no audio device: a good file yields its format, length,
 * rate and channels, a bad one yields null with a reason. Test files are generated, so each
 * expected length is the number passed to MakeWav or MakeOgg.
 */
#include "engine/audio/audio_clip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_test_files.h"
#include "engine/testing/headless_engine.h"

namespace engine {
namespace {

using audio_test::MakeOgg;
using audio_test::MakeWav;
using audio_test::OggCodec;

TEST(AudioClipTest, MeasuresWavAndOggFilesWithoutAnAudioDevice) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    AudioClip::Format format;
    float length;
    int frequency;
    int channels;
  };
  const Case cases[] = {
      {"16-bit mono wav", MakeWav(0.5, 8000, 1, 16), AudioClip::Format::Wav, 0.5f, 8000, 1},
      {"8-bit stereo wav", MakeWav(1.25, 22050, 2, 8), AudioClip::Format::Wav, 1.25f, 22050, 2},
      {"vorbis", MakeOgg(2.0, 44100, 2), AudioClip::Format::Ogg, 2.0f, 44100, 2},
      {"opus with pre-skip", MakeOgg(1.5, 48000, 1, OggCodec::Opus, 312), AudioClip::Format::Ogg,
       1.5f, 48000, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    auto clip = AudioClip::LoadFromMemory(c.bytes, c.name, error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->format(), c.format);
    // The Opus file carries 312 samples of pre-skip, 0.0065 s at 48000 Hz; counting them as sound
    // would miss 1.5 s by far more than this tolerance.
    EXPECT_NEAR(clip->length(), c.length, 1e-4f);
    EXPECT_EQ(clip->frequency(), c.frequency);
    EXPECT_EQ(clip->channels(), c.channels);
    EXPECT_EQ(clip->name(), c.name);
  }
}

TEST(AudioClipTest, RefusesBrokenFilesWithTheReason) {
  std::vector<std::uint8_t> cutWav = MakeWav(0.5);
  cutWav.resize(30);  // inside the format chunk
  std::vector<std::uint8_t> cutOgg = MakeOgg(1.0, 44100, 1);
  cutOgg.resize(20);  // inside the first page header
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    // A part of the expected message, which lets the loader word the rest freely.
    const char* reason;
  };
  const Case cases[] = {
      {"empty", {}, "empty"},
      {"text", {'h', 'e', 'l', 'l', 'o'}, "neither a WAV nor an Ogg"},
      {"cut wav", cutWav, "not a readable WAV"},
      {"cut ogg", cutOgg, "not a readable Ogg"},
      {"video ogg", MakeOgg(1.0, 44100, 1, OggCodec::Unknown), "neither Vorbis nor Opus"},
      {"ogg headers only", MakeOgg(1.0, 44100, 1, OggCodec::Vorbis, 0, false), "no audio"},
      {"silent wav", MakeWav(0.0), "no audio"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_EQ(AudioClip::LoadFromMemory(c.bytes, c.name, error), nullptr);
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(AudioClipTest, OnlyLongClipsStream) {
  std::string error;
  auto shortClip = AudioClip::LoadFromMemory(MakeWav(2.0), "short", error);
  // The long clip is made from the threshold and follows it; the short one is fixed at 2 s, so the
  // threshold must not fall below that.
  auto longClip =
      AudioClip::LoadFromMemory(MakeWav(AudioClip::kStreamAboveSeconds + 1.0), "long", error);
  ASSERT_TRUE(shortClip && longClip) << error;
  EXPECT_FALSE(shortClip->streamed());
  EXPECT_TRUE(longClip->streamed());
}

TEST(AudioClipTest, ABrokenOrMissingAssetLogsAnErrorNamingTheFileAndLoadsNothing) {
  audio_test::TempFolder folder("dg_audio_clip");
  // Starts as a WAV file does, then breaks off within the four-byte size that follows RIFF.
  audio_test::WriteFile(folder.path() / "sfx" / "broken.wav", {'R', 'I', 'F', 'F', 1, 2, 3});
  audio_test::WriteFile(folder.path() / "sfx" / "good.wav", MakeWav(0.25));
  testing::HeadlessEngine host;
  engine::Assets(host.engine()).SetRoot(folder.path());
  for (const char* path : {"sfx/broken.wav", "sfx/missing.ogg"}) {
    SCOPED_TRACE(path);
    // A new capture for each path, so the first file's error can't pass for the second's.
    testing::LogCapture log;
    EXPECT_EQ(engine::Assets(host.engine()).Load<AudioClip>(path), nullptr);
    EXPECT_TRUE(log.ContainsError(path));
  }
  auto good = engine::Assets(host.engine()).Load<AudioClip>("sfx/good.wav");
  ASSERT_NE(good, nullptr);
  // The name is the path relative to the root.
  EXPECT_EQ(good->name(), "sfx/good.wav");
}

}  // namespace
}  // namespace engine
