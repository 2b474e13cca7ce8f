/*
 * Plays scripted touches on a button in a small UI world and checks when it counts as clicked, how
 * it looks meanwhile, and what it calls. Most tests share a fixture whose button has one counting
 * listener. Others build their own world to watch the press animation, a button inside a scrolling
 * list, and operations bound by name in scene data. Touches and state changes take effect as
 * frames run, while tints and sizes are read after an overlay draw.
 */
#include "engine/ui/button.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <vector>

#include "engine/core/log.h"
#include "engine/scene/prefab.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_test_world.h"

namespace engine {
namespace {

using test::UiTestWorld;

/// A component with bindable operations, as game code registers them.
class ClickTarget final : public Component {
 public:
  int plays = 0;
  // Starts at -1 so that a call with level 0 could be told from no call at all.
  int lastLevel = -1;
  void Play() { ++plays; }
  void GoToLevel(int index) { lastLevel = index; }
};
DG_REGISTER_COMPONENT(ClickTarget, "ClickTarget") {}
// Makes the method available by name to onClick entries in scene data. A name that is not
// registered, such as "Jump" in the last test, is logged as an error.
DG_REGISTER_UI_METHOD(ClickTarget, Play);
DG_REGISTER_UI_METHOD(ClickTarget, GoToLevel);

class ButtonTest : public ::testing::Test {
 protected:
  // The box is centred on (540, 400), so it covers x 390..690 and y 340..460; the touch points in
  // the tests are chosen against these edges. The initializers rely on the members' order: world,
  // object, button.
  ButtonTest()
      : object_(world_.Box(world_.canvas(), "Play", {540, 400}, {300, 120})),
        button_(object_.AddComponent<Button>()) {
    button_.onClick.AddListener([this] { ++clicks_; });
  }

  UiTestWorld world_;
  GameObject& object_;
  Button& button_;
  int clicks_ = 0;
};

TEST_F(ButtonTest, ATapOnItClicksOnce) {
  world_.Play(TouchScript().DownAt({540, 400}).Up());
  EXPECT_EQ(clicks_, 1);
}

struct TouchCase {
  const char* name;
  TouchScript script;
  int clicks;
};

// A click needs both the press and the release on the button. (450, 360) and (560, 420) lie inside
// it, while y = 700 is far above its top edge at 460.
const TouchCase kTouches[] = {
    {"tapInside", TouchScript().DownAt({450, 360}).Hold(3).Up(), 1},
    {"wobbleInside", TouchScript().DownAt({540, 400}).MoveTo({560, 420}, 3).Up(), 1},
    {"releasedOutside", TouchScript().DownAt({540, 400}).MoveTo({540, 700}, 4).Up(), 0},
    {"pressedOutsideReleasedInside", TouchScript().DownAt({540, 700}).MoveTo({540, 400}, 4).Up(),
     0},
    {"cancelled", TouchScript().DownAt({540, 400}).Cancel(), 0},
    {"twoTaps", TouchScript().DownAt({540, 400}).Up().DownAt({500, 380}).Up(), 2},
};

class ButtonTouches : public ButtonTest, public ::testing::WithParamInterface<TouchCase> {};

TEST_P(ButtonTouches, ClicksOnlyForAPressAndReleaseOnIt) {
  world_.Play(GetParam().script);
  EXPECT_EQ(clicks_, GetParam().clicks);
}

// The names become part of the test names, so each must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, ButtonTouches, ::testing::ValuesIn(kTouches),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ButtonTest, ListenersCanBeRemovedOneByOneOrAll) {
  int second = 0;
  const int id = button_.onClick.AddListener([&] { ++second; });
  EXPECT_NE(id, 0);
  // Two, because the fixture's constructor has already added its own listener.
  EXPECT_EQ(button_.onClick.listenerCount(), 2);
  button_.Click();
  EXPECT_EQ(clicks_, 1);
  EXPECT_EQ(second, 1);
  EXPECT_TRUE(button_.onClick.RemoveListener(id));
  EXPECT_FALSE(button_.onClick.RemoveListener(id));
  button_.Click();
  EXPECT_EQ(clicks_, 2);
  EXPECT_EQ(second, 1);
  button_.onClick.RemoveAllListeners();
  button_.Click();
  EXPECT_EQ(clicks_, 2);
  EXPECT_EQ(button_.onClick.listenerCount(), 0);
}

TEST_F(ButtonTest, AListenerMayRemoveAnotherWhileTheClickRuns) {
  int later = 0;
  int laterId = 0;
  // Captures `laterId` by reference, as the next line fills it in. This listener is added before
  // its victim, so the removal happens while the click still has the other one to call.
  button_.onClick.AddListener([&] { button_.onClick.RemoveListener(laterId); });
  laterId = button_.onClick.AddListener([&] { ++later; });
  button_.Click();
  EXPECT_EQ(later, 0);
}

TEST_F(ButtonTest, NotInteractableIgnoresThePointerButStillBlocksThePlayArea) {
  button_.interactable = false;
  world_.Play(TouchScript().DownAt({540, 400}).Up());
  // Called directly as well, so the zero below covers both the pointer's route and a click made
  // from code.
  button_.Click();
  EXPECT_EQ(clicks_, 0);
  EXPECT_TRUE(EventSystem::IsPointerOverGameObject(Vector2{540, 400}));
}

TEST_F(ButtonTest, ShowsPressedAndDisabledTintsOnItsGraphic) {
  auto* image = object_.GetComponent<Image>();
  DrawList list;
  world_.input().PushPointerDown({540, 400});
  world_.RunFrames(1);
  EXPECT_TRUE(button_.isPressed());
  // Drawing is what brings the tint up to date, so each check of it follows a DrawOverlay. The
  // disabled tint further down needs no frame in between, only the draw.
  world_.ui().DrawOverlay(world_.render().CurrentLetterbox(), list);
  EXPECT_EQ(image->tint(), button_.pressedColor);
  // Moves to y = 800, outside the button, without letting go.
  world_.input().PushPointerMove({540, 800});
  world_.RunFrames(1);
  EXPECT_FALSE(button_.isPressed()) << "held, but the pointer left it";
  world_.input().PushPointerUp({540, 800});
  world_.RunFrames(1);
  world_.ui().DrawOverlay(world_.render().CurrentLetterbox(), list);
  EXPECT_EQ(image->tint(), button_.normalColor);
  button_.interactable = false;
  world_.ui().DrawOverlay(world_.render().CurrentLetterbox(), list);
  EXPECT_EQ(image->tint(), button_.disabledColor);
}

TEST(ButtonFeedback, ShrinksWhilePressedAndDrawsAtFullSizeAgainAfter) {
  UiTestWorld world(270, 480);  // drawing every frame moves the feedback along
  world.Box(world.canvas(), "Play", {540, 400}, {300, 120}).AddComponent<Button>();
  DrawList list;
  auto drawnWidth = [&] {
    // Cleared first, so the last command belongs to this draw and not to an earlier one.
    list.Clear();
    world.ui().DrawOverlay(world.render().CurrentLetterbox(), list);
    return list.commands().back().dest.width;  // the button's image, a plain rectangle
  };
  world.RunFrames(1);
  const float normal = drawnWidth();
  world.input().PushPointerDown({540, 400});
  // Twenty frames let the shrink settle at 93% of the width measured before the press. Comparing
  // with that measured width keeps the check independent of the output size.
  world.RunFrames(20);
  EXPECT_NEAR(drawnWidth(), normal * 0.93f, 0.2f);
  world.input().PushPointerUp({540, 400});
  world.RunFrames(20);
  EXPECT_NEAR(drawnWidth(), normal, 0.2f);
}

TEST(ButtonInList, ADragThatTheListTakesOverIsNoClickAndTheListSpringsBack) {
  UiTestWorld world;
  // A 600 x 600 list (x 240..840, y 600..1200) with taller content and one row at its top.
  GameObject& list = world.Box(world.canvas(), "List", {540, 900}, {600, 600});
  auto& scroll = list.AddComponent<ScrollRect>();
  // Stretched to the list's width and hung from its top edge; 1200 high against the list's 600, so
  // there is something to scroll.
  GameObject& content = world.Widget(list, "Content", {0, 1}, {1, 1}, {0.5f, 1}, {0, 1200});
  scroll.content = content.GetComponent<RectTransform>();
  // Centred 300 from the content's left and 100 below its top, so it covers x 290..790 and y
  // 1050..1150 before any scrolling.
  GameObject& row =
      world.Widget(content, "Row", {0, 1}, {0, 1}, {0.5f, 0.5f}, {500, 100}, {300, -100});
  row.AddComponent<Image>();
  int clicks = 0;
  row.AddComponent<Button>().onClick.AddListener([&] { ++clicks; });
  world.RunFrames(1);
  const Rect start = row.GetComponent<RectTransform>()->screenRect();
  const Vector2 onRow{start.x + 100, start.y + 50};
  // Pull the content down past its top: it follows the finger with some resistance.
  world.input().Play(TouchScript().DownAt(onRow).MoveTo(onRow - Vector2{0, 150}, 6).Up());
  world.RunFrames(6);
  const Rect pulled = row.GetComponent<RectTransform>()->screenRect();
  EXPECT_LT(pulled.y, start.y - 20.0f);
  // The finger goes down 150, but the row must lag behind it: with its bottom edge starting at
  // 1050, it has to lie between 900 and 1030.
  EXPECT_GT(pulled.y, start.y - 150.0f);
  world.RunFrames(120);
  EXPECT_EQ(clicks, 0);
  EXPECT_NEAR(row.GetComponent<RectTransform>()->screenRect().y, start.y, 0.5f);
  // The same spot now clicks, so the zero above came from the drag and not from a row out of
  // reach.
  world.Play(TouchScript().DownAt(onRow).Up());
  EXPECT_EQ(clicks, 1);
}

TEST(ButtonScene, CallsBoundOperationsFromTheSceneFile) {
  UiTestWorld world;
  // Both onClick entries point at the object with id 2, outside the canvas. The button is centred
  // on (300, 300) and 200 a side, so the tap below lands on it. One entry passes no argument, the
  // other the number 3.
  const auto prefab = Prefab::FromJson(Json::parse(R"({"id": 1, "name": "Root", "children": [
    {"id": 2, "name": "Manager", "components": [{"type": "ClickTarget"}]},
    {"id": 3, "name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
     "children": [
      {"id": 4, "name": "Level4", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
         "sizeDelta": [200, 200], "anchoredPosition": [300, 300]},
        {"type": "Image"},
        {"type": "Button", "onClick": [
          {"target": {"ref": 2}, "method": "Play"},
          {"target": {"ref": 2}, "method": "GoToLevel", "argument": 3}]}]}]}]})"),
                                       "button test");
  ASSERT_NE(Instantiate(*prefab), nullptr);
  world.Play(TouchScript().DownAt({300, 300}).Up());
  auto* target = world.engine().Find("Manager")->GetComponent<ClickTarget>();
  EXPECT_EQ(target->plays, 1);
  EXPECT_EQ(target->lastLevel, 3);
}

TEST(ButtonScene, AnUnknownBoundOperationIsLoggedWhenTheButtonWakes) {
  UiTestWorld world;
  std::vector<std::string> errors;
  const int listener = Logger::AddListener([&](LogLevel level, std::string_view text) {
    if (level == LogLevel::Error) {
      errors.emplace_back(text);
    }
  });
  GameObject& target = world.engine().CreateGameObject("Target");
  target.AddComponent<ClickTarget>();
  GameObject& o = world.engine().CreateGameObject("Broken");
  // Kept inactive while the call is added, so that the button wakes with the bad binding already
  // in its list.
  o.SetActive(false);
  auto& button = o.AddComponent<Button>();
  button.onClickCalls.push_back({&target, "Jump", nullptr});
  o.SetActive(true);
  button.Click();
  // Removed before the ASSERT below, which would leave the test early with the listener still
  // referring to `errors`.
  Logger::RemoveListener(listener);
  ASSERT_GE(errors.size(), 2u);
  EXPECT_NE(errors[0].find("bindable method 'Jump'"), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace engine
