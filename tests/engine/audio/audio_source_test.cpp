/*
 * Checks when an AudioSource counts as playing and how far it has got, as frames advance by 1/60
 * s. Each test runs on the dummy device, on silent output and with no audio system, so the timing
 * can't depend on a device. A 0.5 s clip thus lasts 30 frames: still playing after 29, over after
 * 30. Voice counts are compared only where a device is open.
 */
#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/audio_test_files.h"
#include "engine/core/time.h"
#include "engine/scene/prefab.h"
#include "engine/testing/headless_engine.h"

namespace engine {
namespace {

using audio_test::MakeWav;

std::shared_ptr<AudioClip> Clip(double seconds, const char* name = "clip") {
  std::string error;
  auto clip = AudioClip::LoadFromMemory(MakeWav(seconds), name, error);
  EXPECT_NE(clip, nullptr) << error;
  return clip;
}

// Plays a source from its own Update, as game code does.
class Player : public Component {
 public:
  AudioSource* target = nullptr;
  // Matches no frame until a test sets it; comparing for equality makes the play happen once.
  long long onFrame = -1;
  void Update() override {
    if (Time::frameCount() == onFrame) {
      target->Play();
    }
  }
};

// The same behaviour must hold on the dummy device, on silent output and with no system.
enum class Host { DummyDevice, Silent, NoSystem };

std::string HostName(const ::testing::TestParamInfo<Host>& info) {
  switch (info.param) {
    case Host::DummyDevice:
      return "DummyDevice";
    case Host::Silent:
      return "Silent";
    case Host::NoSystem:
      return "NoSystem";
  }
  return "Unknown";
}

class AudioSourceTest : public ::testing::TestWithParam<Host> {
 protected:
  void SetUp() override {
    // NoSystem leaves system null, which has to be checked before asking for voices.
    if (GetParam() != Host::NoSystem) {
      system = &host.engine().AddSystem<AudioSystem>(GetParam() == Host::DummyDevice
                                                         ? AudioSystem::Output::Device
                                                         : AudioSystem::Output::Silent);
    }
    host.RunFrames(1);
  }
  // A pause set by a test is static and would hold the sources of the next one.
  void TearDown() override { AudioListener::Reset(); }

  AudioSource& MakeSource(std::shared_ptr<AudioClip> clip, bool loop = false) {
    GameObject& object = host.engine().CreateGameObject("Speaker");
    AudioSource& source = object.AddComponent<AudioSource>();
    source.clip = std::move(clip);
    source.loop = loop;
    return source;
  }

  testing::LogCapture log;
  testing::HeadlessEngine host;
  AudioSystem* system = nullptr;
};

TEST_P(AudioSourceTest, IsPlayingFollowsTheClipLengthInFrames) {
  struct Case {
    double seconds;
    bool loop;
    int lastPlayingFrame;  // frames after Play while it still plays
    int checkUntil;
  };
  // At 60 frames a second 0.25 s is 15 frames, so frame 14 is the last that plays. The looped clip
  // is 6 frames long and must still play at frame 200.
  const Case cases[] = {{0.5, false, 29, 40}, {0.25, false, 14, 20}, {0.1, true, 200, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.seconds << " s, loop " << c.loop);
    AudioSource& source = MakeSource(Clip(c.seconds), c.loop);
    source.Play();
    for (int frame = 1; frame <= c.checkUntil; ++frame) {
      host.RunFrames(1);
      ASSERT_EQ(source.isPlaying(), frame <= c.lastPlayingFrame) << "frame " << frame;
    }
  }
}

TEST_P(AudioSourceTest, APlayFromUpdateLastsTheClipLengthWhateverTheUpdateOrder) {
  // Creation order sets the update order. A source that updates after the player must not count
  // the frame of the Play call as elapsed, or its sound would be over 29 frames later instead of
  // 30.
  for (const bool playerFirst : {true, false}) {
    SCOPED_TRACE(playerFirst ? "player updates first" : "source updates first");
    Player* player = nullptr;
    if (playerFirst) {
      player = &host.engine().CreateGameObject("Player").AddComponent<Player>();
    }
    AudioSource& source = MakeSource(Clip(0.5));
    if (!playerFirst) {
      player = &host.engine().CreateGameObject("Player").AddComponent<Player>();
    }
    player->target = &source;
    player->onFrame = Time::frameCount() + 2;  // after both have started
    host.RunFrames(2);
    ASSERT_TRUE(source.isPlaying());
    host.RunFrames(29);
    EXPECT_TRUE(source.isPlaying());
    host.RunFrames(1);
    EXPECT_FALSE(source.isPlaying());
  }
}

TEST_P(AudioSourceTest, PlayRestartsAndStopEndsAtOnce) {
  AudioSource& source = MakeSource(Clip(0.5));
  source.Play();
  host.RunFrames(20);
  EXPECT_NEAR(source.time(), 20.0f / 60.0f, 1e-4f);
  // Without the restart the clip would be over at frame 30, yet 20 + 29 = 49 frames after the
  // first Play it still sounds.
  source.Play();
  EXPECT_EQ(source.time(), 0.0f);
  host.RunFrames(29);
  EXPECT_TRUE(source.isPlaying());  // a full length again from the restart
  source.Stop();
  // No frame runs between Stop and this check: the state changes in the call.
  EXPECT_FALSE(source.isPlaying());
  host.RunFrames(1);
  EXPECT_FALSE(source.isPlaying());
}

TEST_P(AudioSourceTest, PauseHoldsThePlayWhereItIs) {
  AudioSource& source = MakeSource(Clip(0.5));
  source.Play();
  host.RunFrames(10);
  source.Pause();
  EXPECT_FALSE(source.isPlaying());
  host.RunFrames(100);
  // The 100 paused frames add nothing. After the resume, 10 + 19 = 29 frames still play and the
  // 30th ends the clip.
  EXPECT_NEAR(source.time(), 10.0f / 60.0f, 1e-4f);
  source.UnPause();
  EXPECT_TRUE(source.isPlaying());
  host.RunFrames(19);
  EXPECT_TRUE(source.isPlaying());
  host.RunFrames(1);
  EXPECT_FALSE(source.isPlaying());
}

TEST_P(AudioSourceTest, AMutedSourceStillPlaysSilently) {
  AudioSource& byVolume = MakeSource(Clip(0.5));
  AudioSource& byMute = MakeSource(Clip(0.5));
  byVolume.volume = 0.0f;
  byMute.mute = true;
  byVolume.Play();
  byMute.Play();
  // Volume 0 and mute change what is heard, not how long: code waiting for isPlaying to turn false
  // gets the same 30 frames.
  host.RunFrames(29);
  EXPECT_TRUE(byVolume.isPlaying());
  EXPECT_TRUE(byMute.isPlaying());
  host.RunFrames(1);
  EXPECT_FALSE(byVolume.isPlaying());
  EXPECT_FALSE(byMute.isPlaying());
}

TEST_P(AudioSourceTest, TheGlobalPauseHoldsEverySourceUntilResumed) {
  AudioSource& a = MakeSource(Clip(0.5));
  AudioSource& b = MakeSource(Clip(0.5), true);
  a.Play();
  b.Play();
  host.RunFrames(10);
  AudioListener::SetPause(true);
  AudioSource& late = MakeSource(Clip(0.5));
  late.Play();  // waits for the resume
  host.RunFrames(120);
  // Unlike a source's own Pause, the global one leaves isPlaying true, even for a source started
  // during the pause, which stays at 0.
  EXPECT_TRUE(a.isPlaying());
  EXPECT_TRUE(late.isPlaying());
  EXPECT_NEAR(a.time(), 10.0f / 60.0f, 1e-4f);
  EXPECT_EQ(late.time(), 0.0f);
  if (system != nullptr && system->deviceOpen()) {
    EXPECT_EQ(system->CountVoices().paused, 3);
    EXPECT_EQ(system->CountVoices().playing, 0);
  }
  AudioListener::SetPause(false);
  if (system != nullptr && system->deviceOpen()) {
    EXPECT_EQ(system->CountVoices().playing, 3);
  }
  // Source a has now had 10 + 20 = 30 frames and ends; late has had only 20, as its clock started
  // at the resume.
  host.RunFrames(20);
  EXPECT_FALSE(a.isPlaying());
  EXPECT_TRUE(late.isPlaying());
  EXPECT_TRUE(b.isPlaying());
}

TEST_P(AudioSourceTest, TheTimeScaleDoesNotSlowSound) {
  AudioSource& source = MakeSource(Clip(0.5));
  Time::SetTimeScale(0.0f);
  source.Play();
  // Runs the whole length with scaled time standing still, so the source must measure unscaled
  // time.
  host.RunFrames(30);
  EXPECT_FALSE(source.isPlaying());
}

TEST_P(AudioSourceTest, DisablingTheObjectStopsThePlayAndEnablingPlaysOnAwake) {
  AudioSource& source = MakeSource(Clip(0.5));
  source.playOnAwake = true;
  source.Play();
  host.RunFrames(5);
  source.gameObject().SetActive(false);
  EXPECT_FALSE(source.isPlaying());
  source.gameObject().SetActive(true);
  EXPECT_TRUE(source.isPlaying());
  // Enabling starts anew through playOnAwake instead of resuming at 5/60 s.
  EXPECT_EQ(source.time(), 0.0f);
}

TEST_P(AudioSourceTest, PlayWithoutAClipDoesNothing) {
  AudioSource& source = MakeSource(nullptr);
  source.Play();
  source.PlayOneShot(nullptr);
  host.RunFrames(2);
  EXPECT_FALSE(source.isPlaying());
  EXPECT_FALSE(log.ContainsError(""));
}

TEST_P(AudioSourceTest, AScenePlaysItsSourceOnAwakeWithTheClipItNames) {
  audio_test::TempFolder folder("dg_audio_scene");
  audio_test::WriteFile(folder.path() / "sfx" / "buzz.wav", MakeWav(0.4));
  engine::Assets(host.engine()).SetRoot(folder.path());
  auto prefab = Prefab::FromJson(Json::parse(R"({"name": "Bee", "components": [
      {"type": "AudioSource", "clip": "sfx/buzz.wav", "volume": 0.5, "loop": true,
       "playOnAwake": true, "mute": false}]})"),
                                 "bee");
  GameObject* bee = Instantiate(*prefab);
  ASSERT_NE(bee, nullptr);
  AudioSource* source = bee->GetComponent<AudioSource>();
  ASSERT_NE(source, nullptr);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(source->volume, 0.5f);
  ASSERT_NE(source->clip, nullptr);
  EXPECT_EQ(source->clip->name(), "sfx/buzz.wav");
  // One second is longer than the 0.4 s clip, so it still plays only if loop was read from the
  // JSON.
  host.RunFrames(60);
  EXPECT_TRUE(source->isPlaying());
}

TEST_P(AudioSourceTest, LogsNoErrorOrWarning) {
  AudioSource& source = MakeSource(Clip(0.2), true);
  source.Play();
  source.PlayOneShot(Clip(0.1), 0.5f);
  // Takes the 0.2 s loop through two wraps and the 0.1 s one-shot past its end, so messages from
  // both would be caught.
  host.RunFrames(30);
  source.Stop();
  for (const auto& line : log.lines()) {
    EXPECT_EQ(line.level, LogLevel::Info) << line.text;
  }
}

INSTANTIATE_TEST_SUITE_P(Hosts, AudioSourceTest,
                         ::testing::Values(Host::DummyDevice, Host::Silent, Host::NoSystem),
                         HostName);

}  // namespace
}  // namespace engine
