#include <gtest/gtest.h>

#include <string>

#include "engine/ui/canvas.h"
#include "engine/ui/font_cache.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game_scene_fixture.h"
#include "ui/total_star.h"
#include "ui/ui_manager.h"

namespace {

using ui_test::GameSceneTest;

// The UI draws hidden labels a few a frame; the game scene's pages are drawn well within this.
constexpr int kPrepareFrames = 120;

/// The game scene drawn as the app draws it, so its hidden pages' labels are drawn ahead
/// while the level plays.
class PreparedPagesTest : public GameSceneTest {
 protected:
  PreparedPagesTest() { drawsFrames = true; }

  void SetUp() override {
    GameSceneTest::SetUp();
    if (engine().GetSystem<engine::UiSystem>()->fonts().regularFile().empty()) {
      GTEST_SKIP() << "no UI font installed (fonts-comfortaa or fonts-dejavu-core)";
    }
  }

  /// Runs frames until nothing hidden is left to draw ahead.
  void LetThePagesPrepare() {
    auto* ui = engine().GetSystem<engine::UiSystem>();
    ASSERT_TRUE(h().RunUntil([&] { return !ui->preparing(); }, kPrepareFrames));
  }

  /// A hidden label on a canvas made now, as a page built while the level plays (an ad that
  /// loaded).
  engine::Text& LateHiddenLabel() {
    engine::GameObject& canvas = engine().CreateGameObject("LateCanvas");
    canvas.AddComponent<engine::RectTransform>();
    canvas.AddComponent<engine::Canvas>();
    engine::GameObject& page = engine().CreateGameObject("LatePage");
    page.transform().SetParent(&canvas.transform(), false);
    page.AddComponent<engine::RectTransform>().sizeDelta = {600, 200};
    engine::Text& label = page.AddComponent<engine::Text>();
    label.text = "LATER";
    page.SetActive(false);
    return label;
  }

  /// Every label of the page shows its own text.
  static void ExpectLabelsShowTheirTexts(const engine::GameObject& page) {
    for (const engine::Text* label : page.GetComponentsInChildren<engine::Text>()) {
      EXPECT_EQ(label->drawnText(), label->text) << label->gameObject().name();
    }
  }
};

TEST_F(PreparedPagesTest, WinPageDrawnAheadShowsTheLevelAndTheStarsOfThisWin) {
  PlayLevel(4);
  LetThePagesPrepare();
  engine::Text& level = *hud().levelTextInWin;
  engine::Text& stars = *hud().totalStar->starPercent;
  ASSERT_FALSE(Shown(hud().winPanel));
  EXPECT_EQ(level.drawnText(), "LEVEL 5") << "drawn ahead while the page is hidden";
  const std::string starsAhead = stars.drawnText();
  EXPECT_FALSE(starsAhead.empty()) << "drawn ahead while the page is hidden";

  WinWithStars(3);
  DrawFrame();
  EXPECT_EQ(level.drawnText(), "LEVEL 5");
  EXPECT_EQ(stars.drawnText().rfind("3/", 0), 0u) << stars.drawnText();
  EXPECT_NE(stars.drawnText(), starsAhead) << "the total before the win";
  ExpectLabelsShowTheirTexts(*hud().winPanel);
}

TEST_F(PreparedPagesTest, FailPageDrawnAheadShowsItsTextsWhenALabelChangedMeanwhile) {
  PlayLevel(0);
  LetThePagesPrepare();
  auto* message = hud().failPanel->GetComponentInChildren<engine::Text>(true);
  ASSERT_NE(message, nullptr);
  ASSERT_EQ(message->drawnText(), message->text) << "drawn ahead while the page is hidden";
  message->text = "Le chien est blesse !";  // another language after the page was drawn ahead
  controller().EndDrawing();
  h().RunFrames(1);
  controller().currentState = GameController::STATE::GAMEOVER;
  ASSERT_TRUE(h().RunUntil([&] { return Shown(hud().failPanel); }, 700));
  DrawFrame();
  EXPECT_EQ(message->drawnText(), "Le chien est blesse !");
  ExpectLabelsShowTheirTexts(*hud().failPanel);
}

TEST_F(PreparedPagesTest, NothingIsDrawnAheadWhileTheLevelPlaysTheRestBeforeTheResultPage) {
  PlayLevel(0);
  LetThePagesPrepare();
  if (controller().currentLevel) {
    controller().currentLevel->gameObject().SetActive(false);  // the clock alone decides
  }
  controller().EndDrawing();
  engine::Text& late = LateHiddenLabel();
  h().RunFrames(30);
  EXPECT_EQ(late.renderCount(), 0) << "drawn ahead while the level plays";
  ASSERT_TRUE(h().RunUntil([&] { return Shown(hud().complete); }, 700));
  EXPECT_EQ(late.renderCount(), 0) << "drawn ahead in the frame the banner came on";
  ASSERT_TRUE(h().RunUntil([&] { return late.renderCount() > 0; }, 10));
  EXPECT_FALSE(Shown(hud().winPanel)) << "drawn ahead only when the page is up";
}

}  // namespace
