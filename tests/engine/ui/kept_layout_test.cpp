// Layout and widget lookups are kept between frames; whatever changes after they are warm
// must still be laid out and drawn.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/engine.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_test_world.h"

namespace engine {
namespace {

using test::Near;
using test::UiTestWorld;

const Color32 kRed{255, 0, 0, 255};

/// A panel at the lower left of the canvas holding a red box, drawn for a few frames.
struct Panel {
  // The output is a quarter of the 1080 x 1920 design size each way; the tests still name points
  // in design pixels.
  UiTestWorld world{270, 480};
  GameObject* panel = nullptr;
  GameObject* box = nullptr;

  // The panel spans 100..500 both ways and the box is centred 200 into it, so it covers 200..400.
  // The frames at the end let layout and lookups settle before a test changes something.
  Panel() {
    world.AddCamera({0.0f, 0.0f, 1.0f, 1.0f});
    panel = &world.Widget(world.canvas(), "Panel", {0, 0}, {0, 0}, {0, 0}, {400, 400}, {100, 100});
    box = &world.Widget(*panel, "Box", {0, 0}, {0, 0}, {0.5f, 0.5f}, {200, 200}, {200, 200});
    box->AddComponent<Image>().color = {1.0f, 0.0f, 0.0f, 1.0f};
    world.RunFrames(3);
  }
  RectTransform& rect(GameObject& o) { return *o.GetComponent<RectTransform>(); }
  bool Red(Vector2 design) { return Near(world.DesignPixel(design), kRed); }
};

struct KeptCase {
  const char* name;
  std::function<void(Panel&)> change;
  Vector2 nowRed;  // a design point the box covers after the change
  Vector2 notRed;  // one it covered before and no longer does (or never did)
};

// The box starts centred at (300, 300), 200 wide: it covers (300, 300), not (600, 300).
const KeptCase kKeptCases[] = {
    {"ItsSize",
     [](Panel& p) {
       // Around the centre at 300 a width of 700 reaches from -50 to 650, while the height still
       // ends at 400.
       p.rect(*p.box).sizeDelta = {700, 200};
     },
     {600, 300},
     {300, 650}},
    {"ItsPosition",
     [](Panel& p) {
       // The position is relative to the panel's corner: 100 + 500 puts the centre at 600.
       p.rect(*p.box).SetAnchoredPosition({500, 200});
     },
     {600, 300},
     {250, 300}},
    {"ItsAnchors",
     [](Panel& p) {
       // Anchored to the panel's right edge at 500, the same offset of 200 moves the centre to
       // 700.
       p.rect(*p.box).anchorMin = p.rect(*p.box).anchorMax = {1, 0};
     },
     {700, 300},
     {250, 300}},
    {"TheParentsPlace",
     [](Panel& p) {
       // Nothing on the box itself changes here; it has to follow because its parent moved by 300.
       p.rect(*p.panel).SetAnchoredPosition({400, 100});
     },
     {600, 300},
     {250, 300}},
    {"TheParentsSizeUnderAStretchedChild",
     [](Panel& p) {
       RectTransform& box = p.rect(*p.box);
       box.anchorMin = {0, 0};
       box.anchorMax = {1, 1};
       box.sizeDelta = {0, 0};
       box.SetAnchoredPosition({0, 0});
       // These frames make the stretched box the settled state, so the later resize touches the
       // parent alone. The box then spans x 100..800 and y 100..500.
       p.world.RunFrames(2);
       p.rect(*p.panel).sizeDelta = {700, 400};
     },
     {750, 300},
     {300, 650}},
    {"TheParentMovedWhileTheBoxWasHidden",
     [](Panel& p) {
       // The panel moves and is drawn while the box is inactive, so the box must catch up on a
       // change it missed when it is shown again.
       p.box->SetActive(false);
       p.world.RunFrames(2);
       p.rect(*p.panel).SetAnchoredPosition({400, 100});
       p.world.RunFrames(2);
       p.box->SetActive(true);
     },
     {600, 300},
     {250, 300}},
    {"ATransformMovedByOthers",
     [](Panel& p) {
       // The transform is written directly, past the RectTransform, in screen coordinates.
       p.box->transform().SetPosition({600, 300, 0});
     },
     {600, 300},
     {250, 300}},
    {"AnImageAddedBeside",
     [](Panel& p) {
       GameObject& other =
           p.world.Widget(*p.panel, "Other", {0, 0}, {0, 0}, {0.5f, 0.5f}, {100, 100}, {500, 200});
       // Frames run while the widget, centred at (600, 300), still has no Image, so an earlier
       // lookup that found none must not hide the one added next.
       p.world.RunFrames(2);
       other.AddComponent<Image>().color = {1.0f, 0.0f, 0.0f, 1.0f};
       Destroy(*p.box->GetComponent<Image>());
     },
     {600, 300},
     {300, 300}},
};

class KeptLayout : public ::testing::TestWithParam<KeptCase> {};

TEST_P(KeptLayout, AChangeAfterTheCacheIsWarmIsLaidOutAndDrawn) {
  Panel p;
  // Both points are checked first, so that the results after the change show a difference and not
  // a state that was there already.
  ASSERT_TRUE(p.Red({300, 300}));
  ASSERT_FALSE(p.Red({600, 300}));
  GetParam().change(p);
  p.world.RunFrames(2);
  EXPECT_TRUE(p.Red(GetParam().nowRed));
  EXPECT_FALSE(p.Red(GetParam().notRed));
}

INSTANTIATE_TEST_SUITE_P(Cases, KeptLayout, ::testing::ValuesIn(kKeptCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeptLayout, AnUnchangedRectangleIsNotPlacedAgain) {
  Panel p;
  RectTransform& box = p.rect(*p.box);
  const int placed = box.layoutCount();
  p.world.RunFrames(5);
  EXPECT_EQ(box.layoutCount(), placed);
  // A plain field is written with no setter to announce it, so the next layout has to notice the
  // new value itself. Only growth of the count is required, not an exact number of placements.
  box.sizeDelta.x += 10.0f;
  p.world.RunFrames(1);
  EXPECT_GT(box.layoutCount(), placed);
}

TEST(KeptLookups, AComponentAddedOrDestroyedIsFoundOrForgotten) {
  UiTestWorld world;
  GameObject& o = world.engine().CreateGameObject("Widget");
  o.AddComponent<RectTransform>();
  // Both questions are asked before an Image exists, by its own type and by its base, so that a
  // kept empty answer would show up in the next checks.
  EXPECT_EQ(o.GetComponent<Image>(), nullptr);
  EXPECT_EQ(o.GetComponent<Graphic>(), nullptr);
  Image& first = o.AddComponent<Image>();
  EXPECT_EQ(o.GetComponent<Image>(), &first) << "a lookup that found none is asked again";
  EXPECT_EQ(o.GetComponent<Graphic>(), &first);
  Image& second = o.AddComponent<Image>();
  EXPECT_EQ(o.GetComponent<Image>(), &first) << "the first one stays the answer";
  // The object goes at once and no frame runs, so the very next lookup must already pass over it
  // to the second Image.
  DestroyImmediate(first);
  EXPECT_EQ(o.GetComponent<Image>(), &second);
  EXPECT_EQ(o.GetComponent<Graphic>(), &second);
  DestroyImmediate(second);
  EXPECT_EQ(o.GetComponent<Image>(), nullptr);
}

}  // namespace
}  // namespace engine
