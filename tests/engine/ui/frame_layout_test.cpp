// The UI is laid out once a frame, just before it is drawn: whatever a button handler, an
// update or a routine changes during the frame shows in that frame's picture.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/routine.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_test_world.h"

namespace engine {
namespace {

using test::Near;
using test::UiTestWorld;

const Color32 kRed{255, 0, 0, 255};

/// Makes a change from game code: in LateUpdate or in a routine a frame after it is asked.
class LateChanger final : public Component {
 public:
  std::function<void()> inLateUpdate;

  Routine NextFrameThen(std::function<void()> change) {
    co_await NextFrame{};
    change();
  }
  void LateUpdate() override {
    if (inLateUpdate) {
      std::exchange(inLateUpdate, nullptr)();
    }
  }
};

/// A hidden red page at the lower left, a button at the top and a changer, all drawn for a
/// few frames so every kept layout is warm.
struct Screen {
  UiTestWorld world;
  GameObject* page = nullptr;
  Button* button = nullptr;
  LateChanger* changer = nullptr;
  long long changedInFrame = -1;

  explicit Screen(int width = 270, int height = 480) : world(width, height) {
    world.AddCamera({0.0f, 0.0f, 1.0f, 1.0f});
    page =
        &world.Widget(world.canvas(), "Page", {0, 0}, {0, 0}, {0.5f, 0.5f}, {200, 200}, {300, 300});
    page->AddComponent<Image>().color = {1.0f, 0.0f, 0.0f, 1.0f};
    GameObject& open = world.Box(world.canvas(), "Open", {540, 1800}, {300, 120});
    button = &open.AddComponent<Button>();
    changer = &world.engine().CreateGameObject("Changer").AddComponent<LateChanger>();
    world.RunFrames(3);
    page->SetActive(false);
    world.RunFrames(2);
  }
  /// Opens the page larger, its anchors at the centre: fields only a layout applies. It
  /// then lies 300 up and right of the centre (540, 960), 300 a side.
  void OpenLargerUpRight() {
    page->SetActive(true);
    RectTransform& rt = *page->GetComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = {0.5f, 0.5f};
    rt.sizeDelta = {300, 300};
    changedInFrame = world.engine().time().frameCount;
  }
  /// Runs frames until the change was made; the picture left is that frame's.
  bool RunUntilChanged() {
    for (int i = 0; i < 20 && changedInFrame < 0; ++i) {
      world.RunFrames(1);
    }
    return changedInFrame == world.engine().time().frameCount;
  }
  bool Red(Vector2 design) { return Near(world.DesignPixel(design), kRed); }
};

struct LateCase {
  const char* name;
  std::function<void(Screen&)> schedule;  // arranges for OpenLargerUpRight to be called
};

const LateCase kLateCases[] = {
    {"AButtonHandler",
     [](Screen& s) {
       s.button->onClick.AddListener([&s] { s.OpenLargerUpRight(); });
       s.world.input().Play(TouchScript().DownAt({540, 1800}).Up());
     }},
    {"LateUpdate", [](Screen& s) { s.changer->inLateUpdate = [&s] { s.OpenLargerUpRight(); }; }},
    {"ARoutine",
     [](Screen& s) {
       s.changer->StartCoroutine(s.changer->NextFrameThen([&s] { s.OpenLargerUpRight(); }));
     }},
};

class LateLayout : public ::testing::TestWithParam<LateCase> {};

TEST_P(LateLayout, APageOpenedAndMovedDuringAFrameShowsInItsNewPlaceInThatFrame) {
  Screen s;
  ASSERT_FALSE(s.Red({300, 300}));
  GetParam().schedule(s);
  ASSERT_TRUE(s.RunUntilChanged());
  EXPECT_TRUE(s.Red({840, 1260})) << "drawn where it was moved to";
  EXPECT_TRUE(s.Red({970, 1390})) << "at its new size";
  EXPECT_FALSE(s.Red({300, 300})) << "never where it used to be";
}

INSTANTIATE_TEST_SUITE_P(Cases, LateLayout, ::testing::ValuesIn(kLateCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrameLayout, WithoutADeviceAFrameStillLaysOutWhatChangedInIt) {
  Screen s(0, 0);
  s.changer->StartCoroutine(s.changer->NextFrameThen([&s] { s.OpenLargerUpRight(); }));
  ASSERT_TRUE(s.RunUntilChanged());
  EXPECT_EQ(s.page->GetComponent<RectTransform>()->screenRect(), (Rect{690, 1110, 300, 300}));
}

struct PassCase {
  const char* name;
  int width;  // 0: no device
  bool prepareAfterEachFrame;
};

const PassCase kPassCases[] = {
    {"Drawn", 270, false},
    {"Headless", 0, false},
    {"HeadlessWithTheDrawListPreparedAfterTheFrame", 0, true},
};

class LayoutPasses : public ::testing::TestWithParam<PassCase> {};

TEST_P(LayoutPasses, AFrameWithoutTouchesLaysOutOnce) {
  Screen s(GetParam().width, GetParam().width * 16 / 9);
  DrawList list;
  const long long before = s.world.ui().layoutPasses();
  for (int i = 0; i < 4; ++i) {
    s.world.RunFrames(1);
    if (GetParam().prepareAfterEachFrame) {
      s.world.render().PrepareFrame(s.world.render().CurrentLetterbox(), list);
    }
  }
  EXPECT_EQ(s.world.ui().layoutPasses() - before, 4);
}

INSTANTIATE_TEST_SUITE_P(Cases, LayoutPasses, ::testing::ValuesIn(kPassCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine
