/*
 * Plays the generated promotion clips through a VideoPlayer on a headless engine and checks what
 * it shows and which events it raises. The fixture's listeners write every event into `seen`, and
 * the tests drive the clock frame by frame, then compare those records with the clip's known
 * length and frame count. Parameterized cases cover timing at several game frame rates. The other
 * tests cover the controls, drawing into a target texture, handlers that change the player during
 * an event, streaming over HTTP and loading from scene data.
 */
#include "engine/video/video_player.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include "engine/render/render_device.h"
#include "engine/render/render_system.h"
#include "engine/render/render_texture.h"
#include "engine/render/streaming_texture.h"
#include "engine/scene/prefab.h"
#include "engine/testing/loopback_server.h"
#include "engine/video/video_fixture.h"

namespace engine {
namespace {

using video_test::ClipPath;
using video_test::EveryFrame;
using video_test::Game;
using video_test::Round;
using video_test::VideoFixture;

constexpr double kClipFrame = 1.0 / videogen::kClipFramesPerSecond;

// Binary mode keeps the clip's bytes unchanged on every platform. A file that cannot be opened
// gives an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ---- every clip at several game frame rates ----

struct ClipCase {
  std::string stem;
  int gameFramesPerSecond;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the case in failure
// messages.
void PrintTo(const ClipCase& c, std::ostream* out) {
  *out << c.stem << " at " << c.gameFramesPerSecond << " fps";
}

// Test names may hold only letters, digits and underscores and must be unique. The rate is needed
// because puddle_jumper appears three times, for example as puddle_jumper_at_20fps.
std::string ClipCaseName(const ::testing::TestParamInfo<ClipCase>& info) {
  return info.param.stem + "_at_" + std::to_string(info.param.gameFramesPerSecond) + "fps";
}

class ClipPlayback : public VideoFixture, public ::testing::WithParamInterface<ClipCase> {
 protected:
  // Frames of the case's rate, on the host's manual clock.
  bool RunToLoopAtRate(std::size_t count) {
    // The 4000 frames below are 200 seconds of game time at 20 fps but only about 28 at 144 fps,
    // so a clip's round has to fit the fastest case.
    const double step = 1.0 / GetParam().gameFramesPerSecond;
    for (int i = 0; i < 4000; ++i) {
      // `count` is the total since the test began, so asking for 2 after 1 plays just one more
      // round. An error ends the wait early and returns false.
      if (seen.loopTimes.size() >= count || !seen.errors.empty()) {
        return seen.errors.empty();
      }
      host.clock().Advance(step);
      host.engine().RunFrame();
    }
    return false;
  }
};

TEST_P(ClipPlayback, PreparesWithItsLengthAndLoopsAtTheVideosOwnRate) {
  const videogen::PromoGame game = Game(GetParam().stem);
  const double step = 1.0 / GetParam().gameFramesPerSecond;
  player.url = ClipPath(game);
  player.sendFrameReadyEvents = true;
  player.Prepare();
  // Waiting for an error as well lets the next line print its message rather than a bare timeout.
  ASSERT_TRUE(host.RunUntil([&] { return player.isPrepared() || !seen.errors.empty(); }, 600));
  ASSERT_TRUE(seen.errors.empty()) << seen.errors.front();
  EXPECT_EQ(seen.prepared, 1);
  EXPECT_NEAR(player.length(), game.seconds, kClipFrame);
  EXPECT_EQ(player.frameCount(), static_cast<std::uint64_t>(game.frameCount()));
  EXPECT_DOUBLE_EQ(player.frameRate(), videogen::kClipFramesPerSecond);
  EXPECT_EQ(player.width(), videogen::kClipWidth);
  EXPECT_EQ(player.height(), videogen::kClipHeight);
  EXPECT_FALSE(player.isPlaying());
  // Prepared is not yet shown: the frame stays at -1 until the first picture.
  EXPECT_EQ(player.frame(), -1);

  player.Play();
  ASSERT_TRUE(RunToLoopAtRate(1));
  EXPECT_EQ(seen.started, 1);
  // The end can only be noticed on a game frame, so it may come up to one step late, 0.05 s at 20
  // fps; the 1e-6 absorbs rounding.
  EXPECT_NEAR(seen.loopTimes[0] - seen.startTime, game.seconds, step + 1e-6);
  const std::vector<std::int64_t> first = Round(seen, 0);
  if (GetParam().gameFramesPerSecond >= videogen::kClipFramesPerSecond) {
    EXPECT_EQ(first, EveryFrame(game.frameCount()));
  } else {
    // Slower games skip pictures but keep the order and the last one.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.front(), 0);
    EXPECT_EQ(first.back(), game.frameCount() - 1);
    EXPECT_TRUE(std::is_sorted(first.begin(), first.end()));
    // No equal neighbours in a sorted list means that the frame numbers strictly increase, so no
    // picture is reported twice.
    EXPECT_EQ(std::adjacent_find(first.begin(), first.end()), first.end());
    EXPECT_LT(first.size(), static_cast<std::size_t>(game.frameCount()));
  }

  // Looping is the default: the second round starts from frame 0 and takes as long.
  ASSERT_TRUE(RunToLoopAtRate(2));
  EXPECT_NEAR(seen.loopTimes[1] - seen.loopTimes[0], game.seconds, step + 1e-6);
  const std::vector<std::int64_t> second = Round(seen, 1);
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(second.front(), 0);
  EXPECT_EQ(second.back(), game.frameCount() - 1);
  EXPECT_TRUE(player.isPlaying());
  // Going round again does not count as a start.
  EXPECT_EQ(seen.started, 1);
}

INSTANTIATE_TEST_SUITE_P(Clips, ClipPlayback,
                         ::testing::Values(ClipCase{"puddle_jumper", 60},
                                           ClipCase{"moth_lantern", 60},
                                           ClipCase{"rivet_rally", 60},
                                           ClipCase{"puddle_jumper", 20},
                                           ClipCase{"puddle_jumper", 144}),
                         ClipCaseName);

// ---- controls ----

class VideoPlayerTest : public VideoFixture {
 protected:
  // Returns once the first picture is shown, not merely when playing was requested. Listeners that
  // must hear the first events, and settings such as isLooping, belong before this call.
  void StartPlaying(const std::string& stem = "puddle_jumper") {
    player.url = ClipPath(Game(stem));
    player.sendFrameReadyEvents = true;
    player.Play();
    ASSERT_TRUE(host.RunUntil([&] { return player.frame() >= 0 || !seen.errors.empty(); }, 600));
    ASSERT_TRUE(seen.errors.empty()) << seen.errors.front();
  }
};

TEST_F(VideoPlayerTest, PlayPreparesFirstAndStartsOnce) {
  StartPlaying();
  EXPECT_EQ(seen.prepared, 1);
  EXPECT_EQ(seen.started, 1);
  EXPECT_TRUE(player.isPrepared());
  EXPECT_TRUE(player.isPlaying());
  player.Play();  // already playing: nothing new
  host.RunFrames(5);
  EXPECT_EQ(seen.started, 1);
  EXPECT_EQ(seen.prepared, 1);
}

TEST_F(VideoPlayerTest, PauseHoldsTheFrameAndPlayGoesOnFromIt) {
  StartPlaying();
  host.RunFrames(30);
  player.Pause();
  const std::int64_t held = player.frame();
  const double heldTime = player.time();
  // The clip has one picture for every two game frames, so 30 frames bring about 15.
  EXPECT_GT(held, 10);
  EXPECT_FALSE(player.isPlaying());
  EXPECT_TRUE(player.isPaused());
  host.RunFrames(60);
  EXPECT_EQ(player.frame(), held);
  EXPECT_DOUBLE_EQ(player.time(), heldTime);

  player.Play();
  host.RunFrames(10);
  EXPECT_GT(player.frame(), held);
  // Ten frames bring about five pictures. Had the 60 paused frames counted, the clip would be some
  // 30 further on.
  EXPECT_LT(player.frame(), held + 10);
  EXPECT_EQ(seen.started, 1);
}

TEST_F(VideoPlayerTest, StopClosesTheVideoAndPlayPreparesItAgain) {
  StartPlaying();
  host.RunFrames(20);
  player.Stop();
  EXPECT_FALSE(player.isPrepared());
  EXPECT_FALSE(player.isPlaying());
  EXPECT_EQ(player.frame(), -1);
  EXPECT_EQ(player.length(), 0.0);
  EXPECT_EQ(player.frameCount(), 0u);
  // Also the index of the first frame event after the restart, used at the end of the test.
  const std::size_t framesBefore = seen.frames.size();
  host.RunFrames(20);
  EXPECT_EQ(seen.frames.size(), framesBefore);

  player.Play();
  ASSERT_TRUE(host.RunUntil([&] { return player.frame() >= 0; }, 600));
  // Stop closed the video, so playing needs a second preparation and raises a second start.
  EXPECT_EQ(seen.prepared, 2);
  EXPECT_EQ(seen.started, 2);
  EXPECT_EQ(seen.frames[framesBefore], 0);
}

TEST_F(VideoPlayerTest, WithoutLoopingTheEndStopsAndPlayStartsOver) {
  player.isLooping = false;
  StartPlaying();
  ASSERT_TRUE(RunToLoop(1));
  const std::int64_t last = Game("puddle_jumper").frameCount() - 1;
  EXPECT_FALSE(player.isPlaying());
  EXPECT_TRUE(player.isPrepared());
  EXPECT_EQ(player.frame(), last);
  host.RunFrames(120);
  EXPECT_EQ(seen.loopTimes.size(), 1u);
  EXPECT_EQ(seen.frames.back(), last);

  player.Play();
  ASSERT_TRUE(RunToLoop(2));
  EXPECT_EQ(seen.started, 2);
  // Unlike after Stop, the video stayed open at its end, so it starts over without being prepared
  // again.
  EXPECT_EQ(seen.prepared, 1);
  EXPECT_EQ(Round(seen, 0), EveryFrame(last + 1));
  // This round holds everything recorded since the first loop point, so it also shows that the 120
  // idle frames raised no frame event.
  EXPECT_EQ(Round(seen, 1), EveryFrame(last + 1));
}

TEST_F(VideoPlayerTest, SwitchingItsObjectOffStopsItAndPlayOnAwakeStartsAgain) {
  StartPlaying();
  host.RunFrames(10);
  object.SetActive(false);
  // Checked before another frame runs: switching the object off takes effect at once.
  EXPECT_FALSE(player.isPrepared());
  EXPECT_FALSE(player.isPlaying());
  const std::size_t frames = seen.frames.size();
  host.RunFrames(10);
  EXPECT_EQ(seen.frames.size(), frames);

  player.playOnAwake = true;
  object.SetActive(true);
  ASSERT_TRUE(host.RunUntil([&] { return seen.frames.size() > frames; }, 600));
  EXPECT_EQ(seen.frames[frames], 0);
  EXPECT_EQ(seen.started, 2);
}

TEST_F(VideoPlayerTest, GameTimeDrivesTheVideo) {
  StartPlaying();
  host.RunFrames(10);
  Time::SetTimeScale(0.0f);
  const std::int64_t held = player.frame();
  host.RunFrames(60);
  EXPECT_EQ(player.frame(), held);

  player.unscaledTime = true;
  host.RunFrames(60);
  // With unscaled time the clip moves on at its normal pace, 30 pictures in 60 frames, while the
  // time scale is still 0.
  EXPECT_NEAR(static_cast<double>(player.frame() - held), 30.0, 1.0);
  Time::SetTimeScale(1.0f);

  // The app went away for a minute: the host lets that time pass without the game.
  const std::int64_t before = player.frame();
  // The order matters: SkipElapsedTime can only drop time the clock has already gained. Otherwise
  // the next frame would carry a whole minute into the video.
  host.clock().Advance(60.0);
  host.engine().SkipElapsedTime();
  host.RunFrames(1);
  EXPECT_LE(player.frame() - before, 1);
}

TEST_F(VideoPlayerTest, ShowsEachFrameInItsTexture) {
  StartPlaying();
  const auto& texture = player.texture();
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->width(), videogen::kClipWidth);
  const long long before = texture->updateCount();
  host.RunFrames(60);
  // One update for each new picture, not for each game frame.
  EXPECT_EQ(texture->updateCount() - before, 30);
}

// The title band of the rivet_rally clip is dark grey (0x39424e) across the top.
void ExpectRivetRallyBand(RenderDevice& device, RenderTexture& target) {
  std::vector<std::uint8_t> rgba;
  ASSERT_TRUE(device.SetTarget(target));
  ASSERT_TRUE(device.ReadPixels(rgba));
  // Comes before the size check, whose failure would leave the function with the device still set
  // to this target.
  device.ResetTarget();
  ASSERT_EQ(rgba.size(), static_cast<std::size_t>(target.width()) * target.height() * 4);
  // Byte offset of the pixel in row 2, column 4, at four bytes a pixel: (2 * 54 + 4) * 4 = 448 for
  // a target 54 wide.
  const std::size_t top = (2u * static_cast<std::size_t>(target.width()) + 4u) * 4u;
  // The tolerance allows for the small colour shifts of lossy video and scaling.
  EXPECT_NEAR(rgba[top + 0], 0x39, 12);
  EXPECT_NEAR(rgba[top + 1], 0x42, 12);
  EXPECT_NEAR(rgba[top + 2], 0x4e, 12);
  EXPECT_EQ(rgba[top + 3], 255);
}

TEST_F(VideoPlayerTest, DrawsIntoItsTargetTextureOnADevice) {
  auto& render = host.engine().AddSystem<RenderSystem>(host.engine());
  render.AttachDevice(RenderDevice::CreateOffscreen(64, 64));
  ASSERT_NE(render.device(), nullptr);
  auto target = std::make_shared<RenderTexture>(RenderTextureDescriptor{54, 96});
  target->Create();
  player.targetTexture = target;
  StartPlaying("rivet_rally");
  host.RunFrames(3);
  ExpectRivetRallyBand(*render.device(), *target);
}

TEST_F(VideoPlayerTest, ATargetAndDeviceThatComeLaterGetTheHeldPicture) {
  auto& render = host.engine().AddSystem<RenderSystem>(host.engine());
  StartPlaying("rivet_rally");
  host.RunFrames(10);
  // While paused no new picture arrives, so what is drawn later must come from the one the player
  // still holds.
  player.Pause();
  host.RunFrames(2);
  render.AttachDevice(RenderDevice::CreateOffscreen(64, 64));
  auto target = std::make_shared<RenderTexture>(RenderTextureDescriptor{54, 96});
  player.targetTexture = target;
  host.RunFrames(1);
  ExpectRivetRallyBand(*render.device(), *target);
}

TEST_F(VideoPlayerTest, HandlersMayUnsubscribeThemselves) {
  int firstFrameCalls = 0;
  int firstLoopCalls = 0;
  // Captured by reference because the id is known only once AddListener has returned, after the
  // lambda was made.
  int frameId = 0;
  int loopId = 0;
  frameId = player.frameReady.AddListener([&](VideoPlayer& p, std::int64_t frame) {
    if (frame < 0) {
      return;
    }
    ++firstFrameCalls;
    p.frameReady.RemoveListener(frameId);
  });
  loopId = player.loopPointReached.AddListener([&](VideoPlayer& p) {
    ++firstLoopCalls;
    p.loopPointReached.RemoveListener(loopId);
  });
  StartPlaying();
  ASSERT_TRUE(RunToLoop(2));
  EXPECT_EQ(firstFrameCalls, 1);
  EXPECT_EQ(firstLoopCalls, 1);
  EXPECT_GT(seen.frames.size(), 100u);  // the fixture's own listener heard every frame
}

TEST_F(VideoPlayerTest, ALoopHandlerMaySwitchToAnotherClip) {
  const videogen::PromoGame next = Game("moth_lantern");
  player.loopPointReached.AddListener([&](VideoPlayer& p) {
    // Without this check the end of the second clip would prepare and start it all over again.
    if (p.url != ClipPath(next)) {
      p.url = ClipPath(next);
      p.Prepare();
      p.Play();
    }
  });
  StartPlaying("puddle_jumper");
  ASSERT_TRUE(RunToLoop(2));
  EXPECT_EQ(seen.prepared, 2);
  EXPECT_NEAR(player.length(), next.seconds, kClipFrame);
  // The second start overwrote startTime, so this measures moth_lantern alone.
  EXPECT_NEAR(seen.loopTimes[1] - seen.startTime, next.seconds, 1.0 / 60 + 1e-6);
}

TEST_F(VideoPlayerTest, DestroyedWhilePlayingItStopsCleanly) {
  StartPlaying();
  host.RunFrames(10);
  // `object` and `player` refer to destroyed objects from here on; only `host` and `seen` may
  // still be used.
  DestroyImmediate(object);
  const std::size_t frames = seen.frames.size();
  host.RunFrames(30);
  EXPECT_EQ(seen.frames.size(), frames);
}

TEST_F(VideoPlayerTest, AHandlerMayDestroyThePlayer) {
  player.frameReady.AddListener([&](VideoPlayer& p, std::int64_t frame) {
    if (frame == 5) {
      Destroy(p.gameObject());
    }
  });
  // Returns at the first picture, well before frame 5 destroys the player. The 40 frames would
  // bring about 20 pictures, and afterwards only `seen` is read.
  StartPlaying();
  host.RunFrames(40);
  EXPECT_EQ(seen.frames.back(), 5);
}

TEST_F(VideoPlayerTest, StreamsFromAnHttpAddress) {
  const videogen::PromoGame game = Game("moth_lantern");
  testing::LoopbackServer server;
  server.Serve("/promo/moth_lantern.mp4", ReadAll(ClipPath(game)));
  player.url = server.Url("/promo/moth_lantern.mp4");
  player.sendFrameReadyEvents = true;
  player.Play();
  ASSERT_TRUE(RunToLoop(1));
  // RunToLoop also ends on an error, so this has to come before the recorded rounds are read.
  ASSERT_TRUE(seen.errors.empty()) << seen.errors.front();
  EXPECT_NEAR(player.length(), game.seconds, kClipFrame);
  EXPECT_EQ(Round(seen, 0), EveryFrame(game.frameCount()));
  EXPECT_NEAR(seen.loopTimes[0] - seen.startTime, game.seconds, 1.0 / 60 + 1e-6);
}

TEST_F(VideoPlayerTest, LoopsAStreamFromAServerThatCannotSeek) {
  const videogen::PromoGame game = Game("puddle_jumper");
  testing::LoopbackServer server;
  // The server ignores range requests, so the player cannot get back to the start by asking for a
  // part of the file. The second round must still be complete and on time.
  server.Serve("/promo/puddle_jumper.mp4", ReadAll(ClipPath(game)),
               testing::LoopbackServer::Ranges::Ignore);
  player.url = server.Url("/promo/puddle_jumper.mp4");
  player.sendFrameReadyEvents = true;
  player.Play();
  ASSERT_TRUE(RunToLoop(2));
  ASSERT_TRUE(seen.errors.empty()) << seen.errors.front();
  EXPECT_EQ(Round(seen, 1), EveryFrame(game.frameCount()));
  EXPECT_NEAR(seen.loopTimes[1] - seen.loopTimes[0], game.seconds, 1.0 / 60 + 1e-6);
}

TEST(VideoPlayerSceneFile, ReadsItsFieldsAndPlaysOnAwake) {
  testing::HeadlessEngine host;
  const std::string clip = ClipPath(Game("rivet_rally"));
  Json entry = Json::parse(R"({"name": "Ad", "components": [{"type": "VideoPlayer",
      "isLooping": false, "playOnAwake": true, "sendFrameReadyEvents": true,
      "targetTexture": "textures/VideoPlayerTexture.json"}]})");
  // The clip's path depends on the build's output folder, so it is filled in after parsing.
  entry["components"][0]["url"] = clip;
  const auto prefab = Prefab::FromJson(entry, "ad");
  GameObject* made = Instantiate(*prefab);
  ASSERT_NE(made, nullptr);
  auto* player = made->GetComponent<VideoPlayer>();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->url, clip);
  EXPECT_FALSE(player->isLooping);
  EXPECT_TRUE(player->sendFrameReadyEvents);
  ASSERT_NE(player->targetTexture, nullptr);
  // The width is not in the entry above; it comes from the texture file named there, which shows
  // that the reference was resolved.
  EXPECT_EQ(player->targetTexture->width(), 540);
  // No frame has run yet: instantiating alone sets it playing, and the first picture follows while
  // frames run.
  EXPECT_TRUE(player->isPlaying());
  EXPECT_TRUE(host.RunUntil([&] { return player->frame() >= 0; }, 600));
}

}  // namespace
}  // namespace engine
