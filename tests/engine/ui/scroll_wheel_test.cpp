#include <gtest/gtest.h>

#include <vector>

#include "engine/input/input.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_test_world.h"

namespace engine {
namespace {

using test::UiTestWorld;

/// Records the wheel turns it is sent.
class WheelRecorder final : public Component, public IScrollHandler {
 public:
  std::vector<Vector2> turns;
  void OnScroll(const PointerEventData& e) override { turns.push_back(e.scrollDelta); }
};

/// A list window 400 x 300 at (100, 100) onto content 900 high (600 to scroll), with a row
/// (an image) filling the content, as a block list is built.
class ScrollWheelTest : public ::testing::Test {
 protected:
  ScrollWheelTest() {
    GameObject& view =
        world_.Widget(world_.canvas(), "View", {0, 0}, {0, 0}, {0, 0}, {400, 300}, {100, 100});
    view.AddComponent<Image>();
    scroll_ = &view.AddComponent<ScrollRect>();
    GameObject& content = world_.Widget(view, "Content", {0, 1}, {1, 1}, {0.5f, 1}, {0, 900});
    scroll_->content = content.GetComponent<RectTransform>();
    world_.Widget(content, "Row", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}).AddComponent<Image>();
    world_.RunFrames(1);
  }

  /// The wheel turned by notches with the pointer hovering at a screen point.
  void Wheel(Vector2 at, float notches) {
    world_.input().PushPointerMove(at);
    world_.input().PushScroll({0.0f, notches});
    world_.RunFrames(1);
  }

  UiTestWorld world_;
  ScrollRect* scroll_ = nullptr;
};

TEST_F(ScrollWheelTest, TurnsMoveTheListUnderThePointerAndStopAtItsEnds) {
  constexpr Vector2 kOverList{300, 250};
  const float step = scroll_->scrollSensitivity / 600.0f;  // one notch of the 600 to scroll
  struct Turn {
    float notches;
    float position;  // normalized, 1 at the top
  };
  // Towards the player scrolls down; away scrolls back up; past either end it stops there.
  const Turn turns[] = {{-1.0f, 1.0f - step},       {-2.0f, 1.0f - 3.0f * step},
                        {1.0f, 1.0f - 2.0f * step}, {-40.0f, 0.0f},
                        {3.0f, 3.0f * step},        {40.0f, 1.0f}};
  for (const Turn& t : turns) {
    SCOPED_TRACE(t.notches);
    Wheel(kOverList, t.notches);
    EXPECT_NEAR(scroll_->verticalNormalizedPosition(), t.position, 1e-4f);
    world_.RunFrames(30);
    EXPECT_NEAR(scroll_->verticalNormalizedPosition(), t.position, 1e-4f)
        << "it neither glides on nor springs back";
  }
}

TEST_F(ScrollWheelTest, OnlyTurnsWithThePointerOverTheListMoveIt) {
  const float step = scroll_->scrollSensitivity / 600.0f;
  Wheel({300, 250}, -1.0f);
  ASSERT_NEAR(scroll_->verticalNormalizedPosition(), 1.0f - step, 1e-4f);
  Wheel({700, 250}, -2.0f);
  EXPECT_NEAR(scroll_->verticalNormalizedPosition(), 1.0f - step, 1e-4f) << "beside the list";
  Wheel({300, 250}, -1.0f);
  EXPECT_NEAR(scroll_->verticalNormalizedPosition(), 1.0f - 2.0f * step, 1e-4f);
}

TEST_F(ScrollWheelTest, TurnsBetweenFramesAddUpAndLastOneFrame) {
  GameObject& target = world_.Box(world_.canvas(), "Target", {800, 800}, {100, 100});
  auto& recorder = target.AddComponent<WheelRecorder>();
  world_.input().PushPointerMove({800, 800});
  world_.input().PushScroll({0.0f, 1.0f});
  world_.input().PushScroll({0.5f, 2.0f});
  world_.RunFrames(1);
  EXPECT_EQ(Input::mouseScrollDelta(), (Vector2{0.5f, 3.0f}));
  world_.RunFrames(1);
  EXPECT_EQ(Input::mouseScrollDelta(), Vector2{});
  ASSERT_EQ(recorder.turns.size(), 1u);
  EXPECT_EQ(recorder.turns[0], (Vector2{0.5f, 3.0f}));
}

}  // namespace
}  // namespace engine
