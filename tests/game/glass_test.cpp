#include "game/glass.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/render/sprite_renderer.h"
#include "engine/testing/play_harness.h"
#include "game/audio_manager.h"
#include "tests/game/hazard_stand_ins.h"

namespace game_test {
namespace {

constexpr engine::Vector3 kPanePosition{0.0f, 0.0f, 0.0f};
constexpr engine::Vector2 kHitterSize{0.2f, 0.2f};
constexpr int kFramesPerSecond = 60;
constexpr int kHitFrames = 120;
// Checks sit this many frames either side of the 1 s and 2 s marks.
constexpr int kMargin = 5;
// A sound started within the checked window is at most this far into its clip.
constexpr float kSoundJustStarted = (2.0f * kMargin + 1.0f) / kFramesPerSecond;

class GlassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddAudioManager();
    engine::GameObject* object = h.Spawn("prefabs/glass.json", kPanePosition);
    ASSERT_NE(object, nullptr);
    pane = object->GetComponent<Glass>();
    h.RunFrames(1);
    intact = pane->mSprite->sprite;
    ASSERT_NE(intact, nullptr);
    ASSERT_NE(pane->breakingSprite, nullptr);
    ASSERT_NE(intact, pane->breakingSprite);
  }

  /// The break sound's source, behind an audio manager built in the scene.
  void AddAudioManager() {
    engine::GameObject& object = h.engine().CreateGameObject("AudioManager");
    object.SetActive(false);
    auto& source = object.AddComponent<engine::AudioSource>();
    source.playOnAwake = false;
    source.clip = engine::Assets(h.engine()).Load<engine::AudioClip>("sound/glass_break.wav");
    ASSERT_NE(source.clip, nullptr);
    object.AddComponent<AudioManager>().breakAudio = &source;
    object.SetActive(true);
    breakSound = &source;
  }

  /// Drops a box tagged tag onto the pane's top (1 m above its centre) from just above it.
  void DropOnPane(const std::string& tag, float x = 0.0f) {
    AddTaggedBox(h.engine(), tag.empty() ? "Box" : tag, tag, {x, 1.4f}, kHitterSize);
  }

  bool PaneExists() const { return h.Find("Glass(Clone)") != nullptr; }

  engine::testing::PlayHarness h;
  Glass* pane = nullptr;
  std::shared_ptr<engine::Sprite> intact;
  engine::AudioSource* breakSound = nullptr;
};

class GlassHit : public GlassTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(GlassHit, CracksOneSecondAfterTheHitAndIsGoneOneSecondLater) {
  DropOnPane(GetParam());
  ASSERT_TRUE(h.RunUntil([&] { return pane->isBreaking; }, kHitFrames));

  h.RunFrames(kFramesPerSecond - kMargin);
  EXPECT_TRUE(PaneExists());
  EXPECT_EQ(pane->mSprite->sprite, intact);
  EXPECT_FALSE(breakSound->isPlaying());

  h.RunFrames(2 * kMargin);
  EXPECT_EQ(pane->mSprite->sprite, pane->breakingSprite);
  EXPECT_TRUE(breakSound->isPlaying());
  EXPECT_LE(breakSound->time(), kSoundJustStarted);

  h.RunFrames(kFramesPerSecond - 2 * kMargin);
  EXPECT_TRUE(PaneExists());
  h.RunFrames(2 * kMargin);
  EXPECT_FALSE(PaneExists());
  // The break sound started again when the pane went (the first play would be 1 s in).
  EXPECT_TRUE(breakSound->isPlaying());
  EXPECT_LE(breakSound->time(), kSoundJustStarted);
}

INSTANTIATE_TEST_SUITE_P(BreakingTags, GlassHit, ::testing::Values("Dog", "Bee", "Line"));

class GlassUntouched : public GlassTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(GlassUntouched, StaysWholeWhenHitByAnythingElse) {
  DropOnPane(GetParam());
  h.RunFrames(3 * kFramesPerSecond);
  EXPECT_FALSE(pane->isBreaking);
  EXPECT_TRUE(PaneExists());
  EXPECT_EQ(pane->mSprite->sprite, intact);
  EXPECT_FALSE(breakSound->isPlaying());
}

INSTANTIATE_TEST_SUITE_P(OtherTags, GlassUntouched,
                         ::testing::Values("Spike", "ThornBall", "Balloon", ""));

TEST_F(GlassTest, ASecondHitWhileBreakingDoesNotRestartTheSequence) {
  DropOnPane("Bee", -0.12f);
  ASSERT_TRUE(h.RunUntil([&] { return pane->isBreaking; }, kHitFrames));
  h.RunFrames(kFramesPerSecond / 2);
  DropOnPane("Dog", 0.12f);
  h.RunFrames(kFramesPerSecond / 2 + kMargin);
  EXPECT_EQ(pane->mSprite->sprite, pane->breakingSprite);
  h.RunFrames(kFramesPerSecond);
  EXPECT_FALSE(PaneExists());
}

}  // namespace
}  // namespace game_test
