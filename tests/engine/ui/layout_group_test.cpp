/*
 * Places children through column and grid groups and a scroll view, then compares the resulting
 * screen rectangles. The group tests share a list and add rows to it, set the group's fields, and
 * call UpdateLayout before reading anything. Expected values are worked out downwards from the
 * list's top edge at 1500, since y points up. The scroll test builds its own world and goes
 * through whole frames as well as reading the content right after a jump.
 */
#include "engine/ui/layout_group.h"

#include <gtest/gtest.h>

#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_test_world.h"

namespace engine {
namespace {

using test::UiTestWorld;

/// A 600 wide list whose top-left corner is at (100, 1500).
class LayoutTest : public ::testing::Test {
 protected:
  // The pivot is the top-left corner, so that corner stays put when a group fits the height, and
  // the list grows or shrinks at its bottom.
  LayoutTest()
      : list_(world_.Widget(world_.canvas(), "List", {0, 0}, {0, 0}, {0, 1}, {600, 400},
                            {100, 1500})) {}

  // Rows start 200 wide and anchored to the list's centre, so a group has to override their
  // placement. The running number in the name lets the grid test find them again.
  GameObject& Row(float height) {
    return world_.Widget(list_, "Row" + std::to_string(++rows_), {0.5f, 0.5f}, {0.5f, 0.5f},
                         {0.5f, 0.5f}, {200, height});
  }
  Rect RectOf(GameObject& o) { return o.GetComponent<RectTransform>()->screenRect(); }

  UiTestWorld world_;
  GameObject& list_;
  int rows_ = 0;
};

TEST_F(LayoutTest, AColumnStacksChildrenFromTheTopAndFitsItsHeight) {
  auto& column = list_.AddComponent<VerticalLayoutGroup>();
  // The order is left, right, top, bottom: rows start at 100 + 10 and are 600 - 10 - 20 = 570
  // wide, and the first one begins 30 below the top.
  column.padding = {10, 20, 30, 40};
  column.spacing = 5;
  column.fitHeight = true;
  GameObject& a = Row(100);
  GameObject& b = Row(50);
  GameObject& hidden = Row(70);
  // A hidden row takes neither height nor spacing: the last row follows the second directly, and
  // the fitted height is 310.
  hidden.SetActive(false);
  GameObject& c = Row(80);
  world_.ui().UpdateLayout();
  EXPECT_EQ(RectOf(a), (Rect{110, 1500 - 30 - 100, 570, 100}));
  EXPECT_EQ(RectOf(b), (Rect{110, 1500 - 30 - 100 - 5 - 50, 570, 50}));
  EXPECT_EQ(RectOf(c), (Rect{110, 1500 - 30 - 155 - 5 - 80, 570, 80}));
  EXPECT_FLOAT_EQ(RectOf(list_).height, 30 + 100 + 5 + 50 + 5 + 80 + 40);
  EXPECT_FLOAT_EQ(RectOf(list_).y + RectOf(list_).height, 1500.0f) << "grows downwards";
}

TEST_F(LayoutTest, AColumnCanKeepChildWidthsAndCentreThem) {
  auto& column = list_.AddComponent<VerticalLayoutGroup>();
  // The row keeps its width of 200 and the 400 left over is halved, which puts it at 100 + 200 =
  // 300.
  column.childForceExpandWidth = false;
  GameObject& a = Row(100);
  world_.ui().UpdateLayout();
  EXPECT_EQ(RectOf(a), (Rect{300, 1400, 200, 100}));
}

TEST_F(LayoutTest, AGridFillsRowsCentredAndWrapsToTheWidth) {
  auto& grid = list_.AddComponent<GridLayoutGroup>();
  grid.cellSize = {150, 100};
  grid.spacing = {20, 10};
  grid.fitHeight = true;
  for (int i = 0; i < 5; ++i) {
    // The height given here is replaced by the cell size.
    Row(10);
  }
  world_.ui().UpdateLayout();
  // 600 wide fits three 150 cells with 20 between (490); the last row holds two.
  const float x0 = 100 + (600 - 490) * 0.5f;
  EXPECT_EQ(RectOf(*world_.engine().Find("Row1")), (Rect{x0, 1400, 150, 100}));
  EXPECT_EQ(RectOf(*world_.engine().Find("Row3")), (Rect{x0 + 340, 1400, 150, 100}));
  // The last row is centred by its own width, 2 * 150 + 20 = 320, and so starts at 240 and not
  // under the first column at 155. It lies one cell and one gap lower, at 1400 - 110.
  const float x1 = 100 + (600 - 320) * 0.5f;
  EXPECT_EQ(RectOf(*world_.engine().Find("Row4")), (Rect{x1, 1290, 150, 100}));
  EXPECT_FLOAT_EQ(RectOf(list_).height, 210.0f);
  // A set column count overrides the wrapping: five cells need 830, more than the list's 600, yet
  // they stay in one row of height 100.
  grid.columns = 5;
  world_.ui().UpdateLayout();
  EXPECT_FLOAT_EQ(RectOf(list_).height, 100.0f);
}

TEST(ScrollRect, NormalizedPositionRunsFromTopToBottomOfTheContent) {
  UiTestWorld world;
  GameObject& view =
      world.Widget(world.canvas(), "View", {0, 0}, {0, 0}, {0, 0}, {400, 300}, {100, 100});
  auto& scroll = view.AddComponent<ScrollRect>();
  GameObject& content = world.Widget(view, "Content", {0, 1}, {1, 1}, {0.5f, 1}, {0, 900});
  scroll.content = content.GetComponent<RectTransform>();
  world.RunFrames(1);
  EXPECT_FLOAT_EQ(scroll.verticalNormalizedPosition(), 1.0f);
  // The content is 900 high in a view of 300, so it can travel 600. At 1 the tops meet; at 0 the
  // content has moved up by the full 600.
  scroll.SetVerticalNormalizedPosition(0.0f);
  const Rect bottom = content.GetComponent<RectTransform>()->screenRect();
  EXPECT_FLOAT_EQ(bottom.y, 100.0f) << "the content's bottom meets the view's bottom";
  EXPECT_NEAR(scroll.verticalNormalizedPosition(), 0.0f, 1e-4f);
  scroll.SetVerticalNormalizedPosition(0.5f);
  // Thirty frames give the view time to drift or spring back if it were going to.
  world.RunFrames(30);
  EXPECT_NEAR(scroll.verticalNormalizedPosition(), 0.5f, 1e-4f) << "in range: it stays";
}

}  // namespace
}  // namespace engine
