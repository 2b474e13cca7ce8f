/*
 * Plays touch scripts against a widget whose component writes down the pointer events it gets,
 * then compares their order, positions and deltas. The fixture puts that recorder on a handle of
 * 200 x 200 around {540, 960}, with a child that has no handlers. Scripts run to their end through
 * world_.Play, or are queued on the input and stepped by frames when a test has to act half way.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/pointer_events.h"
#include "engine/ui/ui_test_world.h"

namespace engine {
namespace {

using test::UiTestWorld;

/// Records every pointer event it gets, with the pointer's screen position.
class DragRecorder final : public Component,
                           public IPointerDownHandler,
                           public IPointerUpHandler,
                           public IPointerClickHandler,
                           public IBeginDragHandler,
                           public IDragHandler,
                           public IEndDragHandler {
 public:
  struct Entry {
    std::string kind;
    Vector2 position;
    Vector2 delta;
  };
  std::vector<Entry> log;

  void OnPointerDown(const PointerEventData& e) override { Add("down", e); }
  void OnPointerUp(const PointerEventData& e) override { Add("up", e); }
  void OnPointerClick(const PointerEventData& e) override { Add("click", e); }
  void OnBeginDrag(const PointerEventData& e) override { Add("begin", e); }
  void OnDrag(const PointerEventData& e) override { Add("drag", e); }
  void OnEndDrag(const PointerEventData& e) override { Add("end", e); }

  std::string Kinds() const {
    std::string out;
    for (const Entry& e : log) {
      out += (out.empty() ? "" : " ") + e.kind;
    }
    return out;
  }

 private:
  void Add(const char* kind, const PointerEventData& e) {
    log.push_back({kind, e.position, e.delta});
  }
};

class DragTest : public ::testing::Test {
 protected:
  DragTest() {
    GameObject& handle = world_.Box(world_.canvas(), "Handle", {540, 960}, {200, 200});
    recorder_ = &handle.AddComponent<DragRecorder>();
    // A child without handlers: its events go up to the handle.
    GameObject& icon = world_.Box(handle, "Icon", {100, 100}, {80, 80});
    (void)icon;
  }

  UiTestWorld world_;
  DragRecorder* recorder_ = nullptr;
};

TEST_F(DragTest, MovesBeyondTheThresholdBeginDragAndEndWithTheRelease) {
  world_.Play(
      TouchScript().DownAt({540, 960}).MoveThrough({{545, 960}, {560, 960}, {600, 980}}).Up());
  // The 5 px move stays below the threshold; 20 px from the press the drag begins, with a drag
  // event for the same move. The release is still over the handle, so a click comes despite the
  // drag, before the end.
  EXPECT_EQ(recorder_->Kinds(), "down begin drag drag up click end");
  const auto& log = recorder_->log;
  EXPECT_EQ(log[1].position, (Vector2{560, 960})) << "begins where the threshold was crossed";
  // Delta counts from the previous move, not from the press: 560 - 545 = 15.
  EXPECT_EQ(log[2].delta, (Vector2{15, 0}));
  EXPECT_EQ(log[3].position, (Vector2{600, 980}));
  EXPECT_EQ(log[3].delta, (Vector2{40, 20}));
  EXPECT_EQ(log.back().position, (Vector2{600, 980}));
}

TEST_F(DragTest, SmallMovesStayATap) {
  // The release is about 11 px from the press, still under the threshold.
  world_.Play(TouchScript().DownAt({540, 960}).MoveTo({550, 965}, 3).Up());
  EXPECT_EQ(recorder_->Kinds(), "down up click");
}

TEST_F(DragTest, ACancelledDragEndsWithoutAClick) {
  world_.Play(TouchScript().DownAt({540, 960}).MoveTo({640, 960}, 2).Cancel());
  EXPECT_EQ(recorder_->Kinds(), "down begin drag drag up end");
}

TEST_F(DragTest, EventsOfAChildGoToTheNearestParentWithHandlers) {
  // No frame has run yet, so the layout is brought up to date by hand before the rect is read.
  world_.ui().UpdateLayout();
  const Rect icon = world_.engine().Find("Icon")->GetComponent<RectTransform>()->screenRect();
  const Vector2 at{icon.x + icon.width * 0.5f, icon.y + icon.height * 0.5f};
  world_.Play(TouchScript().DownAt(at).Up());
  EXPECT_EQ(recorder_->Kinds(), "down up click");
}

TEST_F(DragTest, APressOutsideTheWidgetsReachesNoWidget) {
  // The target is settled at the press: arriving on the handle later and releasing there gives it
  // no event.
  world_.Play(TouchScript().DownAt({100, 100}).MoveTo({540, 960}, 4).Up());
  EXPECT_EQ(recorder_->Kinds(), "");
}

TEST_F(DragTest, AHandlerDestroyedDuringTheDragGetsNoMoreEvents) {
  world_.input().Play(TouchScript().DownAt({540, 960}).MoveTo({640, 960}, 4).Up());
  world_.RunFrames(3);
  ASSERT_EQ(recorder_->Kinds(), "down begin drag drag");
  // Two moves and the release are still queued and play with the receiver gone. recorder_ dangles
  // from here on and must not be read.
  DestroyImmediate(recorder_->gameObject());
  world_.RunFrames(4);  // nothing to call: no crash, no event
}

}  // namespace
}  // namespace engine
