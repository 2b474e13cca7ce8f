/*
 * Checks how the audio manager turns two stored switches into volumes, and that a single manager
 * lives on across scenes. Most tests build the manager from JSON on a bare engine whose settings
 * store has a folder of its own, so a value must be stored before CreateAudioManager(), which
 * reads it at once. Muting is done by volume and not by stopping, which is why several tests
 * expect a silent source to be playing. The last test boots the real scenes and checks the clips
 * assigned there.
 */
#include "game/audio_manager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/storage/prefs.h"
#include "tests/game/audio_fixture.h"
#include "tests/game/level_fixture.h"

namespace game_test {
namespace {

// The stored number and the state run opposite ways: a missing key or 0 means on (state 1), while
// 1, 7 and -1 mean off (state 0).
struct StoredCase {
  std::optional<int> music;
  std::optional<int> sound;
  int musicState;
  int soundState;
};

class StoredSwitches : public AudioFixture, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredSwitches, ApplyWhenTheManagerIsCreated) {
  // An empty optional leaves the key unwritten, which tests the default and not a stored 0.
  if (GetParam().music) {
    engine::Prefs::SetInt(AudioManager::kMusicKey, *GetParam().music);
  }
  if (GetParam().sound) {
    engine::Prefs::SetInt(AudioManager::kSoundKey, *GetParam().sound);
  }
  AudioManager& audio = CreateAudioManager();
  EXPECT_EQ(audio.musicState, GetParam().musicState);
  EXPECT_EQ(audio.soundState, GetParam().soundState);
  // The state doubles as the volume: 1 gives 1.0f and 0 gives 0.0f.
  EXPECT_EQ(audio.musicSource->volume, static_cast<float>(GetParam().musicState));
  for (const auto* source : {&audio.failAudio, &audio.winAudio, &audio.dogAudio, &audio.buttonAudio,
                             &audio.breakAudio}) {
    ASSERT_TRUE(*source);
    EXPECT_EQ((*source)->volume, static_cast<float>(GetParam().soundState))
        << (*source)->gameObject().name();
  }
}

// The mixed cases, such as {1, nothing} giving music 0 and sound 1, catch a manager that reads one
// key for both switches.
INSTANTIATE_TEST_SUITE_P(AudioManager, StoredSwitches,
                         ::testing::Values(StoredCase{std::nullopt, std::nullopt, 1, 1},
                                           StoredCase{0, 0, 1, 1},
                                           StoredCase{1, std::nullopt, 0, 1},
                                           StoredCase{std::nullopt, 1, 1, 0},
                                           StoredCase{7, 7, 0, 0}, StoredCase{-1, 0, 0, 1}));

TEST_F(AudioFixture, MutedMusicNeverSoundsAtStart) {
  engine::Prefs::SetInt(AudioManager::kMusicKey, 1);
  AudioManager& audio = CreateAudioManager();
  // The music started with its object, already at volume 0: no frame of it is heard.
  EXPECT_TRUE(audio.musicSource->isPlaying());
  EXPECT_EQ(audio.musicSource->volume, 0.0f);
}

// Sound goes off first while music is still on, so a switch that touched the other group would
// show in the music volume.
TEST_F(AudioFixture, TheSwitchesSetTheVolumesAndStates) {
  AudioManager& audio = CreateAudioManager();
  audio.TurnSoundOff();
  EXPECT_EQ(audio.soundState, 0);
  EXPECT_EQ(audio.dogAudio->volume, 0.0f);
  EXPECT_EQ(audio.breakAudio->volume, 0.0f);
  EXPECT_EQ(audio.musicSource->volume, 1.0f) << "sound effects only";
  audio.TurnMusicOff();
  EXPECT_EQ(audio.musicState, 0);
  EXPECT_EQ(audio.musicSource->volume, 0.0f);
  audio.TurnSoundOn();
  audio.TurnMusicOn();
  EXPECT_EQ(audio.soundState, 1);
  EXPECT_EQ(audio.musicState, 1);
  EXPECT_EQ(audio.winAudio->volume, 1.0f);
  EXPECT_EQ(audio.musicSource->volume, 1.0f);
}

TEST_F(AudioFixture, AMutedEffectStillPlaysSilently) {
  AudioManager& audio = CreateAudioManager();
  audio.TurnSoundOff();
  // Play() comes after the mute: the clip must still start, so that turning sound on again can be
  // heard partway through it.
  audio.failAudio->Play();
  h().RunFrames(2);
  EXPECT_TRUE(audio.failAudio->isPlaying());
}

TEST_F(AudioFixture, ASceneBringingItsOwnManagerKeepsTheFirstAndItsMusic) {
  AudioManager& first = CreateAudioManager();
  // Half a second of music gives a time above zero; a restarted track would fall behind the time
  // noted here.
  h().RunFrames(30);
  ASSERT_TRUE(first.musicSource->isPlaying());
  const float musicTime = first.musicSource->time();
  h().AddScene("Next", [](engine::Engine&) {
    static const auto prefab = engine::Prefab::FromJson(AudioManagerObject(), "second manager");
    engine::Instantiate(*prefab);
  });
  // The new scene brings a second manager. Afterwards one must be left, at the address of the
  // first, which proves the newcomer gave way and the old one outlived the scene change.
  ASSERT_TRUE(h().LoadScene("Next"));
  h().RunFrames(2);
  EXPECT_EQ(AudioManager::instance.Get(), &first);
  EXPECT_EQ(h().FindObjectsOfType<AudioManager>().size(), 1u);
  EXPECT_TRUE(first.musicSource->isPlaying());
  EXPECT_GT(first.musicSource->time(), musicTime) << "the music goes on, not from the start";
}

class BootAudio : public LevelFixture {};

TEST_F(BootAudio, TheBootSceneHoldsTheManagerWithItsSixClipsAndItSurvivesTheGameScene) {
  // Play() passes through the boot scene into the game scene, so a manager found afterwards has
  // survived the switch.
  Play();
  AudioManager* audio = AudioManager::instance.Get();
  ASSERT_NE(audio, nullptr);
  struct Expected {
    const engine::Ref<engine::AudioSource>* source;
    const char* clip;
  };
  for (const Expected& e :
       {Expected{&audio->musicSource, "sound/music.wav"},
        Expected{&audio->failAudio, "sound/fail.wav"}, Expected{&audio->winAudio, "sound/win.wav"},
        Expected{&audio->dogAudio, "sound/dog_cry.wav"},
        Expected{&audio->buttonAudio, "sound/click.wav"},
        Expected{&audio->breakAudio, "sound/glass_break.wav"}}) {
    ASSERT_TRUE(*e.source) << e.clip;
    ASSERT_TRUE((*e.source)->clip) << e.clip;
    EXPECT_EQ((*e.source)->clip->name(), e.clip);
    // A length above zero shows that the clip holds sound and not just the right name.
    EXPECT_GT((*e.source)->clip->length(), 0.0f) << e.clip;
  }
  EXPECT_TRUE(audio->musicSource->isPlaying());
  EXPECT_TRUE(audio->musicSource->loop);
  // Of these two sources just the music starts by itself; the cry waits for a sting.
  EXPECT_FALSE(audio->dogAudio->isPlaying());
}

}  // namespace
}  // namespace game_test
