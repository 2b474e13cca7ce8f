/*
 * Asks the widget tree which graphic lies under a point and compares the name that comes back, so
 * each check covers layout, draw order and filtering together. The shared fixture builds its boxes
 * once per test, and the tests then switch off targets, components or canvases and ask again. The
 * point tests go straight to Raycast, while the pointer test feeds the input queue and runs frames
 * before it asks the event system. The canvas stack tests build their own world and also compare
 * the drawn pixel, so what is seen and what is hit must agree.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_test_world.h"

namespace engine {
namespace {

using test::UiTestWorld;

/// Two overlapping boxes on the main canvas (A: 100..300, B drawn later: 200..400, both
/// 100..300 high), a panel anchored to the top-right corner with a child, and a second
/// canvas sorted above the first with one box at 900..1000.
class HitTest : public ::testing::Test {
 protected:
  // A is created before B under the same parent, which makes B the later sibling. The panel's
  // top-right pivot sits 20 inside the corner of the 1080 x 1920 screen, so it spans x 760..1060
  // and y 1700..1900. The button stretches with 40 taken off each dimension: x 780..1040, y
  // 1720..1880.
  HitTest()
      : a_(world_.Box(world_.canvas(), "A", {200, 200}, {200, 200})),
        b_(world_.Box(world_.canvas(), "B", {300, 200}, {200, 200})),
        panel_(world_.Widget(world_.canvas(), "Panel", {1, 1}, {1, 1}, {1, 1}, {300, 200},
                             {-20, -20})),
        button_(world_.Widget(panel_, "Button", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-40, -40})),
        overlay_(world_.MakeCanvas("Overlay", 10)),
        popup_(world_.Box(overlay_, "Popup", {950, 250}, {100, 100})) {
    panel_.AddComponent<Image>();
    button_.AddComponent<Image>();
  }

  // A miss becomes the word "none", so hits and misses compare as strings. Callers ask right after
  // placing or switching widgets, mostly without running a frame.
  const char* HitName(Vector2 p) {
    Graphic* g = world_.ui().Raycast(p);
    return g == nullptr ? "none" : g->gameObject().name().c_str();
  }

  // Members are initialised in this order, whatever the constructor's list says: the world has to
  // exist before the widgets, the panel before its button and the overlay before its popup.
  UiTestWorld world_;
  GameObject& a_;
  GameObject& b_;
  GameObject& panel_;
  GameObject& button_;
  GameObject& overlay_;
  GameObject& popup_;
};

struct HitCase {
  const char* name;
  Vector2 point;
  const char* expected;
};

// Points are design pixels with y up. The button's point is (910, 1800), well inside it; the rim's
// is (1055, 1895), past the button's right edge at 1040 but still within the panel's 1060.
const HitCase kHits[] = {
    {"onlyA", {150, 200}, "A"},
    {"overlapTakesTheLaterSibling", {250, 200}, "B"},
    {"onlyB", {350, 200}, "B"},
    {"outsideEverything", {600, 900}, "none"},
    {"edgeCountsAsInside", {100, 100}, "A"},
    {"anchoredToTheTopRight", {1060 - 150, 1900 - 100}, "Button"},
    {"panelRimAroundTheButton", {1060 - 5, 1900 - 5}, "Panel"},
    {"higherCanvasOnTop", {950, 250}, "Popup"},
};

class HitCases : public HitTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(HitCases, FindsTheTopmostRaycastTarget) {
  EXPECT_STREQ(HitName(GetParam().point), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Points, HitCases, ::testing::ValuesIn(kHits),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HitTest, NonTargetsAndHiddenWidgetsLetThePointerThrough) {
  // (250, 200) lies in both boxes, so once B is no target the pointer falls through to A, and once
  // A is hidden too nothing is left.
  b_.GetComponent<Image>()->raycastTarget = false;
  EXPECT_STREQ(HitName({250, 200}), "A");
  a_.SetActive(false);
  EXPECT_STREQ(HitName({250, 200}), "none");
  a_.SetActive(true);
  // A is active again here, so the miss at (150, 200) comes from the disabled Image alone.
  a_.GetComponent<Image>()->SetEnabled(false);
  EXPECT_STREQ(HitName({150, 200}), "none");
  overlay_.GetComponent<Canvas>()->SetEnabled(false);
  world_.RunFrames(1);
  EXPECT_STREQ(HitName({950, 250}), "none");
}

TEST_F(HitTest, LabelsAreNoTargetsUnlessAsked) {
  GameObject& label = world_.Box(world_.canvas(), "Label", {700, 700}, {200, 100});
  // The box brings its own Image, which would catch the pointer; with it disabled only the Text
  // can answer.
  label.GetComponent<Image>()->SetEnabled(false);
  auto& text = label.AddComponent<Text>();
  EXPECT_STREQ(HitName({700, 700}), "none");
  text.raycastTarget = true;
  EXPECT_STREQ(HitName({700, 700}), "Label");
}

TEST_F(HitTest, ClippedContentIsNotHitOutsideItsViewport) {
  // The view spans x 440..640 and y 900..1100. The row stands on its top edge and reaches from
  // 1100 to 1200, so (540, 1150) is in the row but outside the view.
  GameObject& view = world_.Box(world_.canvas(), "View", {540, 1000}, {200, 200});
  view.AddComponent<ScrollRect>();
  // Content sticks out of the viewport's top.
  world_.Widget(view, "Row", {0, 1}, {1, 1}, {0.5f, 0}, {0, 100}, {0, 0}).AddComponent<Image>();
  EXPECT_STREQ(HitName({540, 1150}), "none") << "the row is clipped away above the view";
  view.GetComponent<ScrollRect>()->clipContent = false;
  EXPECT_STREQ(HitName({540, 1150}), "Row");
  // This strip covers y 900..950, inside the view, and as a child it answers before the view's own
  // Image.
  world_.Widget(view, "Inside", {0, 0}, {1, 0}, {0.5f, 0}, {0, 50}).AddComponent<Image>();
  EXPECT_STREQ(HitName({540, 910}), "Inside");
}

TEST_F(HitTest, PointerOverUiComesFromTheWidgets) {
  // Nothing was registered by hand with the input module's rectangle registry.
  EXPECT_EQ(world_.input().uiHits().size(), 0u);
  world_.input().PushPointerDown({150, 200});
  world_.RunFrames(1);
  EXPECT_TRUE(EventSystem::IsPointerOverGameObject());
  EXPECT_TRUE(EventSystem::IsPointerOverGameObject(0));
  EXPECT_TRUE(EventSystem::IsPointerOverGameObject(Vector2{350, 250}));
  EXPECT_FALSE(EventSystem::IsPointerOverGameObject(Vector2{600, 900}));
  world_.input().PushPointerMove({600, 900});
  world_.RunFrames(1);
  EXPECT_FALSE(EventSystem::IsPointerOverGameObject());
  // A widget moved away in Update is answered from where it is now.
  a_.GetComponent<RectTransform>()->SetAnchoredPosition({600, 900});
  // No frame runs between the move and this question, so A, now centred on the resting pointer at
  // (600, 900), must be found without waiting for the next one.
  EXPECT_TRUE(EventSystem::IsPointerOverGameObject());
}

// Canvases stacked on one point: the highest sortingOrder is drawn on top and catches the
// pointer; of equal orders the later one.
struct StackCase {
  const char* name;
  std::vector<int> orders;  // one canvas each, created in this order
  int top;                  // which one is on top
};

// In manyOrders the highest order, 9, occurs at indices 2 and 4, and the later one wins. In
// createdAboveButSortedBelow the order 3 at index 0 beats the canvas created after it.
const StackCase kStacks[] = {
    {"higherOrderOnTop", {0, 5, -3}, 1},    {"laterOfEqualOrders", {2, 2}, 1},
    {"laterOfEqualHighest", {7, 1, 7}, 2},  {"createdAboveButSortedBelow", {3, 1}, 0},
    {"manyOrders", {4, -1, 9, 0, 9, 2}, 4},
};

class CanvasStack : public ::testing::TestWithParam<StackCase> {};

TEST_P(CanvasStack, TheTopCanvasIsDrawnOverTheOthersAndCatchesThePointer) {
  UiTestWorld world(270, 480);
  // The world's own canvas is hidden so that only the stack under test can be drawn or hit.
  world.canvas().SetActive(false);
  const std::vector<int>& orders = GetParam().orders;
  for (std::size_t i = 0; i < orders.size(); ++i) {
    GameObject& canvas = world.MakeCanvas("Canvas" + std::to_string(i), orders[i]);
    GameObject& box = world.Box(canvas, std::to_string(i), {540, 960}, {300, 300});
    // Each box its own shade of red.
    box.GetComponent<Image>()->color = {static_cast<float>(i + 1) / 8.0f, 0.0f, 0.0f, 1.0f};
  }
  world.RunFrames(1);
  Graphic* hit = world.ui().Raycast({540, 960});
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->gameObject().name(), std::to_string(GetParam().top));
  // The pixel is read at the point that was hit, so a draw order that differs from the hit order
  // fails here even when the name was right.
  const Color32 drawn = world.DesignPixel({540, 960});
  EXPECT_PRED2(test::Near, drawn,
               Color32::From({static_cast<float>(GetParam().top + 1) / 8.0f, 0.0f, 0.0f, 1.0f}));
}

INSTANTIATE_TEST_SUITE_P(Cases, CanvasStack, ::testing::ValuesIn(kStacks),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine
