// What the game scene shows to teach and to explain: the first-stroke hint of the first
// levels and the mark where a touch on an obstacle is refused. Real frames, scripted touches.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/rect_transform.h"
#include "game/level_solution.h"
#include "game/refusal_cue.h"
#include "game/stroke_hint.h"
#include "save/save_manager.h"
#include "tests/game/level_fixture.h"

namespace game_test {
namespace {

// ---- the first-stroke hint ----

struct HintCase {
  const char* name;
  int level;            // one-based
  // The stars are saved for the last teaching level, whichever level the case opens. {1, 1}
  // therefore opens level 1 with one star on the last teaching level.
  int levelThreeStars;  // saved before the level opens; more than 0 means won
  bool shows;
};

class StrokeHintShows : public LevelFixture, public ::testing::WithParamInterface<HintCase> {};

TEST_P(StrokeHintShows, OnTheTeachingLevelsUntilTheLastOfThemIsWon) {
  const HintCase& c = GetParam();
  Play([&](GameDataManager& data) {
    // Cases count levels from one and the game data from zero, so level 3 becomes index 2.
    data.currentLevel = c.level - 1;
    if (c.levelThreeStars > 0) {
      // This runs after the boot frame, when the save manager exists, and before the game scene is
      // entered, so the hint finds the stars already saved when it decides whether to show.
      SaveManager::instance->AddLevelStar(StrokeHint::kTeachingLevels, c.levelThreeStars);
    }
  });
  StrokeHint* hint = h().FindObjectOfType<StrokeHint>();
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->showing(), c.shows);
  ASSERT_TRUE(hint->hand);
  EXPECT_EQ(hint->hand->gameObject().activeSelf(), c.shows);
  // This asks whether a dot exists at all, not whether it is active: where the hint is not shown,
  // no dot may have been created.
  EXPECT_EQ(h().Find("HintDot(Clone)") != nullptr, c.shows);
}

INSTANTIATE_TEST_SUITE_P(Levels, StrokeHintShows,
                         ::testing::Values(HintCase{"FirstLevel", 1, 0, true},
                                           HintCase{"ThirdLevel", 3, 0, true},
                                           HintCase{"FourthLevel", 4, 0, false},
                                           HintCase{"FirstLevelAfterTheThirdWasWon", 1, 1, false},
                                           HintCase{"ThirdLevelAfterItWasWon", 3, 3, false}),
                         [](const ::testing::TestParamInfo<HintCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(LevelFixture, TheHintTracesTheReferenceStrokeAndGoesAtTheFirstTouch) {
  Play([](GameDataManager& data) { data.currentLevel = 0; });
  StrokeHint* hint = h().FindObjectOfType<StrokeHint>();
  ASSERT_NE(hint, nullptr);
  ASSERT_TRUE(hint->showing());
  const auto* solution = controller().currentLevel->gameObject().GetComponent<LevelSolution>();
  ASSERT_NE(solution, nullptr);
  // The solution is stored in world units while the hint's path is in screen units, so both ends
  // are converted before they are compared.
  const Vector2 start = h().WorldToScreen(solution->solution.front());
  const Vector2 end = h().WorldToScreen(solution->solution.back());
  ASSERT_FALSE(hint->path().empty());
  EXPECT_NEAR(hint->path().front().x, start.x, 0.5f);
  EXPECT_NEAR(hint->path().front().y, start.y, 0.5f);

  // Half-way through the trace the fingertip has left the start; at its end it is there.
  h().RunFrames(static_cast<int>(StrokeHint::kTraceSeconds * 60.0f / 2.0f));
  EXPECT_GT(Vector2::Distance(hint->fingertip(), start), 20.0f);
  // The cast drops a fraction of a frame from both halves, so together they can fall almost two
  // frames short of the full trace. The two extra frames make up for that.
  h().RunFrames(static_cast<int>(StrokeHint::kTraceSeconds * 60.0f / 2.0f) + 2);
  EXPECT_NEAR(Vector2::Distance(hint->fingertip(), end), 0.0f, 1.0f);
  // The hand's tip sits on the traced point.
  const Vector2 handAt = hint->hand->anchoredPosition() + hint->handTip;
  EXPECT_NEAR(Vector2::Distance(handAt, hint->fingertip()), 0.0f, 1.0f);

  // Gone while the finger is still down, before anything was drawn.
  engine::testing::TouchGesture touch = h().Touch();
  // The finger goes down and holds without moving or lifting. The gesture is kept in a variable so
  // that the same touch can go on below, after the hint has been checked.
  touch.DownAt({3.0f, 6.0f}).Hold(2);
  RunTouches();
  EXPECT_EQ(controller().currentState, GameController::STATE::DRAWING);
  EXPECT_FALSE(hint->showing());
  touch.MoveTo({3.5f, 6.0f}, 5).Up();
  RunTouches();
  EXPECT_FALSE(hint->hand->gameObject().activeSelf());
  engine::GameObject* dot = h().Find("HintDot(Clone)");
  // Either way of clearing the dots passes: destroying them, so that nothing is found, or
  // switching them off.
  EXPECT_TRUE(dot == nullptr || !dot->activeSelf());
  // Two more seconds at 60 frames a second show that the hint does not come back once the touch is
  // over.
  h().RunFrames(120);
  EXPECT_FALSE(hint->showing());
}

// ---- the refusal mark ----

TEST_F(LevelFixture, ATouchOnAnObstacleShowsTheRefusalMarkThereForAMoment) {
  Play();
  // The wall covers x from 2.4 to 3.6 and y from -0.6 to 0.6, so the touch at (3.2, 0.1) lies
  // inside it. The touch is off centre on purpose: a mark placed at the wall's centre would miss x
  // by 0.2, well over the 0.05 allowed.
  AddWall("Box", {3.0f, 0.0f}, {1.2f, 1.2f});
  ASSERT_TRUE(drawing().refusalCue);
  engine::GameObject* mark = &drawing().refusalCue->gameObject();
  ASSERT_FALSE(mark->activeSelf()) << "the mark waits hidden";

  h().Touch().DownAt({3.2f, 0.1f}).Hold(3);
  RunTouches();
  ASSERT_TRUE(mark->activeSelf());
  EXPECT_FALSE(drawing().canDraw);
  EXPECT_NEAR(mark->transform().position().x, 3.2f, 0.05f);
  EXPECT_NEAR(mark->transform().position().y, 0.1f, 0.05f);
  auto* sprite = mark->GetComponent<engine::SpriteRenderer>();
  ASSERT_NE(sprite, nullptr);
  // Only a few frames have passed since the touch, so the mark must still be almost opaque.
  EXPECT_GT(sprite->color.a, 0.9f);
  // Two frames beyond the mark's lifetime cover the fraction lost in the cast and the frame in
  // which it is hidden.
  h().RunFrames(static_cast<int>(RefusalCue::kSeconds * 60.0f) + 2);
  EXPECT_FALSE(mark->activeSelf());
}

TEST_F(LevelFixture, ATouchInTheOpenShowsNoRefusalMark) {
  Play();
  AddWall("Box", {3.0f, 0.0f}, {1.2f, 1.2f});
  // The stroke stays at y = 2 and ends at x = -1, far from the wall, whose left edge is at 2.4.
  // The finger is not lifted, so the drawing is still under way when it is checked.
  h().Touch().DownAt({-3.0f, 2.0f}).MoveTo({-1.0f, 2.0f}, 10);
  RunTouches();
  EXPECT_TRUE(drawing().isBeginDrawOnTouch);
  ASSERT_TRUE(drawing().refusalCue);
  EXPECT_FALSE(drawing().refusalCue->gameObject().activeSelf());
}

}  // namespace
}  // namespace game_test
