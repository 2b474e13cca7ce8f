/*
 * Checks how AudioSystem carries sources over to SDL_mixer: which voices exist, how loud they are,
 * and what happens when the device is absent or removed. Most tests use SDL's dummy driver and
 * compare two views of one sound, the source's own clock through isPlaying and the mixer's voices
 * through CountVoices. The two may differ on purpose: a source can go on playing by its clock
 * while no voice sounds for it. Calls such as Stop and Pause show in the voices at once, while
 * changes to a source's fields are checked after a frame has run.
 */
#include "engine/audio/audio_system.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_test_files.h"
#include "engine/testing/headless_engine.h"

namespace engine {
namespace {

using audio_test::MakeOgg;
using audio_test::MakeWav;
using audio_test::ScopedEnv;
using DeviceEvent = AudioSystem::DeviceEvent;

std::shared_ptr<AudioClip> Clip(std::vector<std::uint8_t> bytes, const char* name) {
  std::string error;
  auto clip = AudioClip::LoadFromMemory(std::move(bytes), name, error);
  EXPECT_NE(clip, nullptr) << error;
  return clip;
}

// The master volume and each playing channel's volume, as the mixer holds them.
int MasterVolume() {
  // Passing -1 asks SDL_mixer for the volume without changing it.
  return Mix_MasterVolume(-1);
}
std::vector<int> PlayingChannelVolumes() {
  std::vector<int> volumes;
  for (int c = 0; c < AudioSystem::kChannels; ++c) {
    // Mix_Playing also returns nonzero for a paused channel, so held sounds would be listed here
    // too. Volumes come out in channel order, on a scale from 0 to 128.
    if (Mix_Playing(c) != 0) {
      volumes.push_back(Mix_Volume(c, -1));
    }
  }
  return volumes;
}

// With a driver name SDL does not know, the calls must stay harmless and the clock must still end
// the 0.5 s clip at frame 30. The inner scope destroys the engine before the log is read, so lines
// written during shutdown count towards the limit of one.
TEST(AudioSystemTest, NoAudioDriverMeansSilenceWithAnInfoLineAtMost) {
  ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  testing::LogCapture log;
  {
    testing::HeadlessEngine host;
    AudioSystem& audio = host.engine().AddSystem<AudioSystem>();
    EXPECT_FALSE(audio.deviceOpen());
    AudioSource& source = host.engine().CreateGameObject("Speaker").AddComponent<AudioSource>();
    source.clip = Clip(MakeWav(0.5), "tone");
    source.Play();
    source.PlayOneShot(source.clip);
    audio.HandleDeviceEvent({DeviceEvent::Kind::Added});
    host.RunFrames(29);
    EXPECT_TRUE(source.isPlaying());
    host.RunFrames(1);
    EXPECT_FALSE(source.isPlaying());
    AudioListener::SetPause(true);
    AudioListener::Reset();
  }
  ASSERT_LE(log.lines().size(), 1u);
  for (const auto& line : log.lines()) {
    EXPECT_EQ(line.level, LogLevel::Info) << line.text;
  }
}

// The member order matters: the driver variable is set before the last member adds the
// AudioSystem, which opens the device during construction. SetUp then only has to look at the
// result, and skips the test if there is no device.
class DummyDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!audio.deviceOpen()) {
      GTEST_SKIP() << "SDL's dummy audio driver is not available";
    }
    host.RunFrames(1);
  }
  void TearDown() override { AudioListener::Reset(); }

  AudioSource& MakeSource(std::shared_ptr<AudioClip> clip, bool loop = false) {
    AudioSource& source = host.engine().CreateGameObject("Speaker").AddComponent<AudioSource>();
    source.clip = std::move(clip);
    source.loop = loop;
    return source;
  }

  testing::LogCapture log;
  ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
  testing::HeadlessEngine host;
  AudioSystem& audio = host.engine().AddSystem<AudioSystem>();
};

TEST_F(DummyDeviceTest, SourcesSoundOnTheMixerUntilStopped) {
  AudioSource& a = MakeSource(Clip(MakeWav(2.0), "a"));
  AudioSource& b = MakeSource(Clip(MakeWav(2.0), "b"), true);
  a.Play();
  b.Play();
  EXPECT_EQ(audio.CountVoices().playing, 2);
  a.Stop();
  EXPECT_EQ(audio.CountVoices().playing, 1);
  b.gameObject().SetActive(false);
  EXPECT_EQ(audio.CountVoices().playing, 0);
}

// A source with two one-shots has two voices but isPlaying stays false, since that follows only
// the main clip. Stop must still silence both.
TEST_F(DummyDeviceTest, OneShotsSoundWithoutCountingAsPlayingAndStopWithTheSource) {
  AudioSource& source = MakeSource(Clip(MakeWav(2.0), "main"));
  source.PlayOneShot(Clip(MakeWav(2.0), "shot"));
  source.PlayOneShot(Clip(MakeWav(2.0), "shot"), 0.5f);
  EXPECT_FALSE(source.isPlaying());
  EXPECT_EQ(audio.CountVoices().playing, 2);
  source.Stop();
  EXPECT_EQ(audio.CountVoices().playing, 0);
}

TEST_F(DummyDeviceTest, VolumeChangesReachSoundsAlreadyPlaying) {
  AudioSource& source = MakeSource(Clip(MakeWav(2.0), "main"));
  source.Play();
  source.PlayOneShot(Clip(MakeWav(2.0), "shot"), 0.5f);
  // Full volume is 128 in SDL_mixer, and the one-shot's own scale of 0.5 gives 64.
  EXPECT_EQ(PlayingChannelVolumes(), (std::vector<int>{128, 64}));
  source.volume = 0.25f;
  host.RunFrames(1);
  // The source's volume multiplies each voice's own scale: 128 * 0.25 = 32 for the clip and 128 *
  // 0.25 * 0.5 = 16 for the one-shot. A frame has to run first for the new value to reach the
  // mixer.
  EXPECT_EQ(PlayingChannelVolumes(), (std::vector<int>{32, 16}));
  source.mute = true;
  host.RunFrames(1);
  EXPECT_EQ(PlayingChannelVolumes(), (std::vector<int>{0, 0}));
  EXPECT_TRUE(source.isPlaying());
}

// The focus mute brings the master volume to 0 and holds the voices, but the listener keeps its
// own volume, so 0.5 comes back as 64 of 128. Lifting the mute must release only the voices it
// held, not the one its source had paused.
TEST_F(DummyDeviceTest, ListenerVolumeSetsTheMasterVolumeAndFocusMuteHoldsTheVoices) {
  AudioSource& source = MakeSource(Clip(MakeWav(2.0), "main"));
  AudioSource& paused = MakeSource(Clip(MakeWav(2.0), "paused"));
  source.Play();
  paused.Play();
  paused.Pause();
  AudioListener::SetVolume(0.5f);
  EXPECT_EQ(MasterVolume(), 64);
  AudioListener::SetFocusMuted(true);
  EXPECT_EQ(MasterVolume(), 0);
  EXPECT_EQ(audio.CountVoices().playing, 0) << "held where they are while away";
  EXPECT_TRUE(source.isPlaying());
  AudioListener::SetFocusMuted(false);
  EXPECT_EQ(MasterVolume(), 64);
  EXPECT_EQ(audio.CountVoices().playing, 1) << "the source paused by itself stays paused";
  EXPECT_EQ(audio.CountVoices().paused, 1);
}

// The focus mute and the game's pause are separate states: coming back from the background clears
// the first and must leave the second as the game set it.
TEST_F(DummyDeviceTest, ApplicationPauseMutesAndResumeUnmutesWithoutTouchingAGamePause) {
  AudioListener::SetPause(true);
  host.engine().NotifyApplicationPause(true);
  EXPECT_TRUE(AudioListener::focusMuted());
  EXPECT_EQ(MasterVolume(), 0);
  host.engine().NotifyApplicationPause(false);
  EXPECT_FALSE(AudioListener::focusMuted());
  EXPECT_EQ(MasterVolume(), 128);
  EXPECT_TRUE(AudioListener::pause());
}

// A voice sounds only when neither its source nor the listener is paused. Lifting the global pause
// frees one of the two voices, and the other waits for its own UnPause.
TEST_F(DummyDeviceTest, ASourcePausedByItselfStaysPausedThroughAGlobalResume) {
  AudioSource& held = MakeSource(Clip(MakeWav(2.0), "held"));
  AudioSource& free = MakeSource(Clip(MakeWav(2.0), "free"));
  held.Play();
  free.Play();
  held.Pause();
  AudioListener::SetPause(true);
  EXPECT_EQ(audio.CountVoices().paused, 2);
  AudioListener::SetPause(false);
  EXPECT_EQ(audio.CountVoices().paused, 1);
  EXPECT_EQ(audio.CountVoices().playing, 1);
  held.UnPause();
  EXPECT_EQ(audio.CountVoices().playing, 2);
}

// The second streamed clip takes over the slot, yet the first keeps isPlaying true because its
// clock runs on without a voice. The five frames would reveal a first source that tried to take
// the slot back, and once the second stops no voice is left.
TEST_F(DummyDeviceTest, StreamedClipsShareOneSlotAndTheNewestTakesIt) {
  const double length = AudioClip::kStreamAboveSeconds + 2.0;
  AudioSource& first = MakeSource(Clip(MakeWav(length), "first"), true);
  AudioSource& second = MakeSource(Clip(MakeWav(length), "second"));
  first.Play();
  EXPECT_EQ(audio.CountVoices().playing, 1);
  first.Pause();
  EXPECT_EQ(audio.CountVoices().paused, 1);
  first.UnPause();
  second.Play();
  host.RunFrames(5);
  EXPECT_EQ(audio.CountVoices().playing, 1);  // no tug of war over the slot
  EXPECT_TRUE(first.isPlaying());
  second.Stop();
  EXPECT_EQ(audio.CountVoices().playing, 0);
}

TEST_F(DummyDeviceTest, LongClipsFromFilesPlayFromTheFileAndShortOnesFromMemory) {
  audio_test::TempFolder folder("dg_audio_stream");
  const double length = AudioClip::kStreamAboveSeconds + 2.0;
  audio_test::WriteFile(folder.path() / "music.wav", MakeWav(length));
  audio_test::WriteFile(folder.path() / "click.wav", MakeWav(0.25));
  std::string error;
  std::shared_ptr<AudioClip> music = AudioClip::LoadFromFile(folder.path() / "music.wav", error);
  std::shared_ptr<AudioClip> click = AudioClip::LoadFromFile(folder.path() / "click.wav", error);
  ASSERT_TRUE(music && click) << error;
  // The long clip keeps none of its file in memory and is read from disk as it plays, while the
  // short one holds its bytes.
  EXPECT_EQ(music->bytesHeld(), 0u);
  EXPECT_GT(click->bytesHeld(), 0u);
  AudioSource& source = MakeSource(music, true);
  source.Play();
  host.RunFrames(5);
  EXPECT_EQ(audio.CountVoices().playing, 1);
  EXPECT_TRUE(source.isPlaying());
  EXPECT_FALSE(log.ContainsError("music.wav"));
}

// The made-up Ogg file has enough structure to be measured but cannot be decoded, so loading
// succeeds and playing fails. Two Plays and a one-shot must give one error between them, not
// three.
TEST_F(DummyDeviceTest, AnUndecodableClipLogsOneErrorNamingItAndKeepsItsClock) {
  struct Case {
    const char* name;
    double seconds;
  };
  for (const Case c : {Case{"sfx/fake.ogg", 0.5}, Case{"music/fake.ogg", 12.0}}) {
    SCOPED_TRACE(c.name);
    // The capture belongs to the fixture, so the first case's error has to be cleared before the
    // second is counted.
    log.Clear();
    AudioSource& source = MakeSource(Clip(MakeOgg(c.seconds, 22050, 1), c.name));
    source.Play();
    source.Play();
    source.PlayOneShot(source.clip);
    EXPECT_TRUE(log.ContainsError(c.name));
    int errors = 0;
    for (const auto& line : log.lines()) {
      errors += line.level == LogLevel::Error ? 1 : 0;
    }
    EXPECT_EQ(errors, 1);
    // Adding 0.5 rounds to the nearest whole frame: 0.5 s gives 30 and 12 s gives 720. The clip
    // must still be playing one frame before that and be over on it.
    const int frames = static_cast<int>(c.seconds * 60.0 + 0.5);
    host.RunFrames(frames - 1);
    EXPECT_TRUE(source.isPlaying());
    host.RunFrames(1);
    EXPECT_FALSE(source.isPlaying());
  }
}

// Reopening the device drops every voice, and the next frame starts again those that are worth
// resuming, here the loop and the long streamed clip. The short sound keeps only its clock.
TEST_F(DummyDeviceTest, ARemovedDeviceIsReopenedAndLastingSoundsComeBack) {
  AudioSource& looping = MakeSource(Clip(MakeWav(1.0), "loop"), true);
  AudioSource& music = MakeSource(Clip(MakeWav(AudioClip::kStreamAboveSeconds + 5.0), "music"));
  AudioSource& shortSound = MakeSource(Clip(MakeWav(2.0), "short"));
  looping.Play();
  music.Play();
  shortSound.Play();
  host.RunFrames(30);
  ASSERT_EQ(audio.CountVoices().playing, 3);
  // The generation goes up by one when the device is reopened, so an unchanged number shows that
  // an event was ignored.
  const int generation = audio.deviceGeneration();

  // Events that are not about the open output change nothing.
  audio.HandleDeviceEvent({DeviceEvent::Kind::Removed, false, 0});
  audio.HandleDeviceEvent({DeviceEvent::Kind::Removed, true, 7});
  audio.HandleDeviceEvent({DeviceEvent::Kind::Added, false, 0});
  EXPECT_EQ(audio.deviceGeneration(), generation);

  audio.HandleDeviceEvent({DeviceEvent::Kind::Removed, false, 2});
  EXPECT_TRUE(audio.deviceOpen());
  EXPECT_EQ(audio.deviceGeneration(), generation + 1);
  EXPECT_EQ(audio.CountVoices().playing, 0);
  host.RunFrames(1);
  EXPECT_EQ(audio.CountVoices().playing, 2);  // the loop and the music; the short sound stays cut
  EXPECT_TRUE(shortSound.isPlaying());
  // With the 30 frames before the removal and the one after it, this makes 121, just past the 120
  // of the 2 s clip.
  host.RunFrames(90);
  EXPECT_FALSE(shortSound.isPlaying());
  EXPECT_TRUE(looping.isPlaying());
  EXPECT_TRUE(music.isPlaying());
  EXPECT_FALSE(log.ContainsError(""));
}

// A 0.5 s round is 30 frames, so frame 45 is 15 frames into the second. With loop off the play
// runs on to the end of that round: still going at frame 59 and over at frame 60, when the voice
// must be gone as well.
TEST_F(DummyDeviceTest, TurningLoopOffEndsThePlayWithTheCurrentRound) {
  AudioSource& source = MakeSource(Clip(MakeWav(0.5), "loop"), true);
  source.Play();
  host.RunFrames(45);  // a quarter of a second into the second round
  EXPECT_NEAR(source.time(), 0.25f, 1e-4f);
  source.loop = false;
  host.RunFrames(14);
  EXPECT_TRUE(source.isPlaying());
  EXPECT_EQ(audio.CountVoices().playing, 1);
  host.RunFrames(1);
  EXPECT_FALSE(source.isPlaying());
  EXPECT_EQ(audio.CountVoices().playing, 0);  // the mixer would have gone round forever
}

}  // namespace
}  // namespace engine
