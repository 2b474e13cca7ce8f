/*
 * Checks that the boot scene has decoded the sound effects by the time the level scene appears, so
 * that a first play costs no decoding in its frame. Each test loads the boot scene, runs frames in
 * real time until the level is showing, and then inspects the clips held by AudioManager. The
 * second test puts a missing file into the preload list and expects an error line and an otherwise
 * normal start.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/testing/headless_engine.h"
#include "engine/testing/play_harness.h"
#include "game/audio_manager.h"
#include "game/game_init.h"
#include "tests/support/boot_fixture.h"

namespace game_test {
namespace {

// The real boot scene with an audio output (SDL's dummy driver) and the task pool: its sound
// effects are decoded on the workers while it shows.
class SoundPreload : public test_support::BootFixture {
 protected:
  SoundPreload() : BootFixture("sound-preload") {}

  void SetUp() override {
    // Set before the harness starts, because SDL reads the variable when its audio is initialised.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    StartHarness(
        [](engine::Engine& e) {
          e.AddSystem<engine::AudioSystem>(engine::AudioSystem::Output::Device);
        },
        {{"Boot", "scenes/boot.json", {}}, {"Level", "scenes/level.json", {}}});
    audio = harness->engine().GetSystem<engine::AudioSystem>();
    ASSERT_TRUE(audio->deviceOpen()) << "the dummy audio driver opens";
  }
  void TearDown() override {
    // The listener's state is static and outlives the engine, so it is cleared once the engine has
    // been torn down.
    BootFixture::TearDown();
    engine::AudioListener::Reset();
  }

  bool InLevel() { return In("Level"); }

  // Frames until the game scene is on screen: the boot waits for the workers, so real time
  // bounds it.
  bool RunIntoLevel() {
    return harness->RunUntilInRealTime([&] { return InLevel(); });
  }

  std::vector<engine::AudioSource*> Effects() {
    AudioManager* manager = AudioManager::instance.Get();
    if (manager == nullptr) {
      return {};
    }
    // Entries may be null, so the tests check each one. Without a manager the list is empty, which
    // the first test catches by its size.
    return {manager->failAudio.Get(), manager->winAudio.Get(), manager->dogAudio.Get(),
            manager->buttonAudio.Get(), manager->breakAudio.Get()};
  }

  engine::testing::LogCapture log;
  engine::AudioSystem* audio = nullptr;
};

TEST_F(SoundPreload, TheFirstPlaysInTheLevelDecodeNothingInTheirFrame) {
  ASSERT_TRUE(engine::Scenes(harness->engine()).LoadSceneNow(0));
  ASSERT_TRUE(RunIntoLevel());
  const std::vector<engine::AudioSource*> effects = Effects();
  ASSERT_EQ(effects.size(), 5u);
  const int before = audio->CountVoices().playing;  // the music
  for (engine::AudioSource* source : effects) {
    ASSERT_NE(source, nullptr);
    ASSERT_NE(source->clip, nullptr);
    // Checked before Play(), which could otherwise decode the clip itself and hide a missed
    // preload.
    EXPECT_TRUE(source->clip->decoded()) << source->clip->name() << " waits for its first play";
    source->Play();
  }
  const std::shared_ptr<engine::AudioClip> buzz =
      engine::Assets(harness->engine()).Load<engine::AudioClip>("sound/bee_buzz.wav");
  ASSERT_NE(buzz, nullptr);
  EXPECT_TRUE(buzz->decoded()) << "the bees' buzz waits for the first bee";
  harness->RunFrames(1);
  EXPECT_EQ(audio->decodesOnPlay(), 0);
  EXPECT_EQ(audio->CountVoices().playing, before + 5);
}

TEST_F(SoundPreload, AMissingSoundIsLoggedAndTheBootStillHandsOver) {
  ASSERT_TRUE(engine::Scenes(harness->engine()).LoadSceneNow(0));
  GameInit* init = harness->FindObjectOfType<GameInit>();
  ASSERT_NE(init, nullptr);
  // No frame has run since the scene was loaded. At the front of the list, the missing file shows
  // that a failure does not stop the sounds queued behind it.
  init->preloadSounds.insert(init->preloadSounds.begin(), "sound/no_such_sound.wav");
  ASSERT_TRUE(RunIntoLevel()) << "the boot never handed over";
  EXPECT_TRUE(log.ContainsError("asset 'sound/no_such_sound.wav': cannot open the file"));
  for (engine::AudioSource* source : Effects()) {
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->clip->decoded()) << source->clip->name();
  }
}

}  // namespace
}  // namespace game_test
