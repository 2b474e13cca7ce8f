/*
 * Checks how anchors, pivot, size and offset become a rectangle on the screen, and how that
 * rectangle stays in step with the object's transform. Most tests build widgets in a fresh world,
 * run a layout pass or a frame, and read screenRect; one forces a single widget's layout instead.
 * Changes go both ways: a moved transform rewrites the anchored position, and a set anchored
 * position moves the transform. Coordinates have y up from the lower-left corner.
 */
#include "engine/ui/rect_transform.h"

#include <gtest/gtest.h>

#include "engine/scene/prefab.h"
#include "engine/ui/ui_test_world.h"

namespace engine {
namespace {

using test::UiTestWorld;

struct AnchorCase {
  const char* name;
  Vector2 anchorMin;
  Vector2 anchorMax;
  Vector2 pivot;
  Vector2 sizeDelta;
  Vector2 anchoredPosition;
  Rect screen;  // expected, inside a 1000 x 800 parent whose lower-left corner is (40, 100)
};

// The size is the span between the anchors plus sizeDelta, and the pivot lands on the anchor point
// plus the offset. For topBar the width is 1000 - 20 = 980 and the pivot, at the top middle, is
// (540, 900 - 5); so x is 540 - 490 = 50 and y is 895 - 150 = 745.
const AnchorCase kAnchors[] = {
    {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}, {440, 450, 200, 100}},
    {"centreOffset",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {200, 100},
     {30, -20},
     {470, 430, 200, 100}},
    {"topLeftCorner", {0, 1}, {0, 1}, {0, 1}, {120, 60}, {10, -10}, {50, 830, 120, 60}},
    {"bottomRightPivot", {1, 0}, {1, 0}, {1, 0}, {120, 60}, {-10, 10}, {910, 110, 120, 60}},
    {"stretchAll", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {40, 100, 1000, 800}},
    {"stretchInset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-40, -60}, {0, 0}, {60, 130, 960, 740}},
    {"topBar", {0, 1}, {1, 1}, {0.5f, 1}, {-20, 150}, {0, -5}, {50, 745, 980, 150}},
    {"leftHalf", {0, 0}, {0.5f, 1}, {0, 0}, {0, 0}, {0, 0}, {40, 100, 500, 800}},
};

class RectAnchors : public ::testing::TestWithParam<AnchorCase> {};

TEST_P(RectAnchors, PlacesTheRectangleInItsParent) {
  const AnchorCase& c = GetParam();
  UiTestWorld world;
  GameObject& parent =
      world.Widget(world.canvas(), "Parent", {0, 0}, {0, 0}, {0, 0}, {1000, 800}, {40, 100});
  GameObject& child = world.Widget(parent, "Child", c.anchorMin, c.anchorMax, c.pivot, c.sizeDelta,
                                   c.anchoredPosition);
  world.ui().UpdateLayout();
  const Rect r = child.GetComponent<RectTransform>()->screenRect();
  // The comparison allows a small tolerance because the rectangle is built from fractions of the
  // parent in floating point.
  EXPECT_NEAR(r.x, c.screen.x, 1e-3f);
  EXPECT_NEAR(r.y, c.screen.y, 1e-3f);
  EXPECT_NEAR(r.width, c.screen.width, 1e-3f);
  EXPECT_NEAR(r.height, c.screen.height, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Cases, RectAnchors, ::testing::ValuesIn(kAnchors),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RectTransform, StretchedChildrenFollowTheirParentsSize) {
  UiTestWorld world;
  GameObject& parent =
      world.Widget(world.canvas(), "Parent", {0, 0}, {0, 0}, {0, 0}, {400, 200}, {0, 0});
  GameObject& corner = world.Widget(parent, "Corner", {1, 1}, {1, 1}, {1, 1}, {50, 50});
  world.ui().UpdateLayout();
  // Only the parent changes between the two passes, so the corner widget has to be placed again
  // although its own fields are the same. Its top-right corner must meet the parent's new one at
  // (600, 300).
  parent.GetComponent<RectTransform>()->sizeDelta = {600, 300};
  world.ui().UpdateLayout();
  const Rect r = corner.GetComponent<RectTransform>()->screenRect();
  EXPECT_NEAR(r.x + r.width, 600.0f, 1e-3f);
  EXPECT_NEAR(r.y + r.height, 300.0f, 1e-3f);
}

TEST(RectTransform, ATransformMovedElsewhereMovesTheAnchoredPosition) {
  UiTestWorld world;
  GameObject& box =
      world.Widget(world.canvas(), "Box", {0, 0}, {0, 0}, {0.5f, 0.5f}, {100, 100}, {200, 300});
  world.ui().UpdateLayout();
  // A tween moving the object in screen space, as it would with a world position.
  box.transform().SetPosition({500.0f, 700.0f, 0.0f});
  world.ui().UpdateLayout();
  auto* rt = box.GetComponent<RectTransform>();
  // With the anchors at the canvas's lower-left corner, the anchored position equals the pivot's
  // screen position. The pivot is the centre, so the rectangle starts 50 before it.
  EXPECT_EQ(rt->anchoredPosition(), (Vector2{500, 700}));
  EXPECT_EQ(rt->screenRect(), (Rect{450, 650, 100, 100}));
  rt->SetAnchoredPosition({100, 100});
  EXPECT_EQ(box.transform().position(), (Vector3{100, 100, 0})) << "follows at once";
  // This pass must not take the move made by the setter for one from outside, nor bring back the
  // earlier position.
  world.ui().UpdateLayout();
  EXPECT_EQ(box.transform().position(), (Vector3{100, 100, 0}));
}

TEST(RectTransform, ACopyInstantiatedAtAPositionStaysThere) {
  UiTestWorld world;
  GameObject& coin =
      world.Widget(world.canvas(), "Coin", {0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {80, 80}, {0, -100});
  world.RunFrames(1);
  // The copy has the coin's top-centre anchors, whose offset would put it over the original; the
  // position given here has to win. Its centre is (200, 300), so the 80 wide rectangle starts at
  // (160, 260).
  GameObject& copy = Instantiate(coin, {200.0f, 300.0f, 0.0f}, 0.0f, &world.canvas().transform());
  world.RunFrames(1);
  const Rect r = copy.GetComponent<RectTransform>()->screenRect();
  EXPECT_EQ(r, (Rect{160, 260, 80, 80}));
  // The original stays 100 below the top: 1920 - 100 - 40 = 1780.
  EXPECT_EQ(coin.GetComponent<RectTransform>()->screenRect(), (Rect{500, 1780, 80, 80}));
}

TEST(RectTransform, ScaleShrinksTheRectangleAndItsChildrenAroundThePivot) {
  UiTestWorld world;
  GameObject& panel =
      world.Widget(world.canvas(), "Panel", {0, 0}, {0, 0}, {0.5f, 0.5f}, {200, 200}, {500, 500});
  GameObject& inner = world.Widget(panel, "Inner", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-100, -100});
  // The panel shrinks around its centre at (500, 500) to 100 a side. The inner widget is 200 - 100
  // = 100 in the panel's own units and so 50 on the screen, with the same centre.
  panel.transform().SetLocalScale({0.5f, 0.5f, 1.0f});
  world.ui().UpdateLayout();
  EXPECT_EQ(panel.GetComponent<RectTransform>()->screenRect(), (Rect{450, 450, 100, 100}));
  EXPECT_EQ(inner.GetComponent<RectTransform>()->screenRect(), (Rect{475, 475, 50, 50}));
}

TEST(RectTransform, ForceLayoutIsCurrentBeforeTheFirstPass) {
  UiTestWorld world;
  GameObject& parent = world.Widget(world.canvas(), "Parent", {0, 0}, {1, 1}, {0.5f, 0.5f}, {});
  GameObject& child = world.Widget(parent, "Child", {0, 0}, {0.5f, 0.5f}, {0, 0}, {});
  auto* rt = child.GetComponent<RectTransform>();
  // No pass has run yet, so the parent's rectangle must be brought up to date as well: it fills
  // the 1080 x 1920 canvas, and the child takes the lower-left half of each side.
  rt->ForceLayout();
  EXPECT_EQ(rt->screenRect(), (Rect{0, 0, 540, 960}));
}

TEST(Canvas, CoversTheScreenInReferenceUnits) {
  UiTestWorld world;
  world.RunFrames(1);
  auto* rt = world.canvas().GetComponent<RectTransform>();
  EXPECT_EQ(rt->screenRect(), (Rect{0, 0, 1080, 1920}));
  auto* canvas = world.canvas().GetComponent<Canvas>();
  // The scale is 1080 / 540 = 2. size() stays in the canvas's own units, while screenRect is in
  // design pixels and so does not change.
  canvas->referenceResolution = {540, 960};  // half: every unit is two design pixels
  world.ui().UpdateLayout();
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2.0f);
  EXPECT_EQ(rt->size(), (Vector2{540, 960}));
  EXPECT_EQ(rt->screenRect(), (Rect{0, 0, 1080, 1920}));
}

}  // namespace
}  // namespace engine
