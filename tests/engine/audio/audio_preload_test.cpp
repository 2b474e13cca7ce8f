/*
 * Checks that AssetPreload decodes sound effects on workers while frames run, and that the decoded
 * samples reach clips the scene already holds. Each test queues files by name and runs frames
 * until the preload is done. decodesOnPlay then tells whether a Play still had to decode, and
 * CountVoices whether the sound is heard exactly once. Broken files must be logged and must not
 * hold up the others.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/audio_test_files.h"
#include "engine/core/engine.h"
#include "engine/tasks/asset_preload.h"
#include "engine/tasks/task_system.h"
#include "engine/testing/headless_engine.h"
#include "engine/testing/temp_data_folder.h"

namespace engine {
namespace {

// Sound effects decoded on the workers while frames go on, on the dummy output device (the
// test environment's SDL_AUDIODRIVER), as the boot scene does with the game's effects.
class AudioPreloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Assets(host.engine()).SetRoot(root_.path());
    host.engine().AddSystem<TaskSystem>();
    ASSERT_TRUE(audio.deviceOpen()) << "the tests run on SDL's dummy audio driver";
    WriteFile("buzz.wav", audio_test::MakeWav(2.0, 22050, 2));
  }
  // The listener's state is static and would carry over into the next test.
  void TearDown() override { AudioListener::Reset(); }

  void WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(root_ / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }

  // Frames until the preload is done, with a real-time bound so a lost job fails the test.
  bool RunUntilDone(const AssetPreload& preload) {
    return host.RunUntilInRealTime([&] { return preload.done(); });
  }

  AudioSource& MakeSource(std::shared_ptr<AudioClip> clip) {
    AudioSource& source = host.engine().CreateGameObject("Speaker").AddComponent<AudioSource>();
    // Keeps the source silent until the test calls Play, so the decode count belongs to that call.
    source.playOnAwake = false;
    source.clip = std::move(clip);
    return source;
  }

  testing::TempDataFolder root_{"audio-preload"};
  testing::LogCapture log;
  // Must stand before host and audio: members are built in this order, and opening the device
  // reads the variable. The log comes earlier still, to catch what the engine writes from its
  // start.
  audio_test::ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
  testing::HeadlessEngine host;
  AudioSystem& audio = host.engine().AddSystem<AudioSystem>(AudioSystem::Output::Device);
};

TEST_F(AudioPreloadTest, APreloadedClipPlaysWithoutDecodingInTheFrame) {
  const std::shared_ptr<AudioClip> clip = engine::Assets(host.engine()).Load<AudioClip>("buzz.wav");
  ASSERT_NE(clip, nullptr);
  ASSERT_FALSE(clip->decoded()) << "a clip loaded with its scene decodes on first play";
  AssetPreload preload;
  preload.Add<AudioClip>("buzz.wav");
  ASSERT_TRUE(RunUntilDone(preload));
  EXPECT_TRUE(clip->decoded()) << "the scene's clip took the worker's samples";

  AudioSource& source = MakeSource(clip);
  source.Play();
  host.RunFrames(1);
  EXPECT_EQ(audio.decodesOnPlay(), 0);
  EXPECT_EQ(audio.CountVoices().playing, 1);
  AssetPreload again;
  again.Add<AudioClip>("buzz.wav");
  // Done without a single frame run, as adding an already decoded clip leaves no job to wait for.
  EXPECT_TRUE(again.done()) << "nothing left to decode";
}

TEST_F(AudioPreloadTest, AClipPlayedBeforeItsPreloadFinishedDecodesItselfAndKeepsSounding) {
  const std::shared_ptr<AudioClip> clip = engine::Assets(host.engine()).Load<AudioClip>("buzz.wav");
  ASSERT_NE(clip, nullptr);
  AssetPreload preload;
  preload.Add<AudioClip>("buzz.wav");
  AudioSource& source = MakeSource(clip);
  source.Play();  // in the frame the preload started: the worker's copy cannot be there yet
  EXPECT_EQ(audio.decodesOnPlay(), 1);
  EXPECT_EQ(audio.CountVoices().playing, 1);
  ASSERT_TRUE(RunUntilDone(preload));
  EXPECT_EQ(audio.CountVoices().playing, 1) << "the samples it plays were replaced under it";
  source.Play();
  // The second Play restarts the one voice and uses samples that are already there, so both counts
  // stay at 1.
  EXPECT_EQ(audio.decodesOnPlay(), 1);
  EXPECT_EQ(audio.CountVoices().playing, 1);
}

struct BrokenSound {
  const char* name;
  std::vector<std::uint8_t> bytes;  // none: no file at all
  // Has to be the beginning of the reason, since the test joins it directly to the asset name and
  // colon.
  const char* logged;
};

class BrokenSoundTest : public AudioPreloadTest,
                        public ::testing::WithParamInterface<BrokenSound> {};

TEST_P(BrokenSoundTest, IsLoggedFinishesAndLeavesTheOthersDecoded) {
  const BrokenSound& c = GetParam();
  if (!c.bytes.empty()) {
    WriteFile(c.name, c.bytes);
  }
  AssetPreload preload;
  // The broken file is queued first, so a failure that stalled the queue would leave buzz.wav
  // undecoded; it must also count as finished, or done would never turn true.
  preload.Add<AudioClip>(c.name);
  preload.Add<AudioClip>("buzz.wav");
  ASSERT_TRUE(RunUntilDone(preload));
  EXPECT_TRUE(log.ContainsError(std::string("asset '") + c.name + "': " + c.logged))
      << "nothing logged for " << c.name;
  EXPECT_EQ(engine::Assets(host.engine()).Load<AudioClip>(c.name), nullptr);
  const std::shared_ptr<AudioClip> good = engine::Assets(host.engine()).Load<AudioClip>("buzz.wav");
  ASSERT_NE(good, nullptr);
  EXPECT_TRUE(good->decoded());
}

std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenSoundTest,
    ::testing::Values(BrokenSound{"missing.wav", {}, "cannot open the file"},
                      BrokenSound{"noise.wav", {'n', 'o', 'i', 's', 'e', 1, 2, 3}, "neither"},
                      BrokenSound{"cut.wav", Cut(audio_test::MakeWav(1.0), 30), "not a readable"}),
    [](const ::testing::TestParamInfo<BrokenSound>& info) {
      // GoogleTest takes only letters, digits and underscores in parameter names, so the extension
      // goes: missing.wav becomes missing.
      std::string name = info.param.name;
      return name.substr(0, name.find('.'));
    });

}  // namespace
}  // namespace engine
