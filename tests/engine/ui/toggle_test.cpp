/*
 * Checks that taps and setters change a toggle's value and that its listeners hear of real changes
 * only. Scripted touches go through the whole UI world, and a listener records each value it is
 * told.
 */
#include "engine/ui/toggle.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/ui_test_world.h"

namespace engine {
namespace {

using test::UiTestWorld;

class ToggleTest : public ::testing::Test {
 protected:
  ToggleTest()
      : toggle_(
            world_.Box(world_.canvas(), "Mute", {540, 400}, {200, 120}).AddComponent<Toggle>()) {
    toggle_.onValueChanged.AddListener([this](bool on) { calls_.push_back(on); });
  }

  // The world is declared before the toggle reference, because the toggle is built inside it.
  UiTestWorld world_;
  Toggle& toggle_;
  std::vector<bool> calls_;
};

TEST_F(ToggleTest, EachTapFlipsTheValueAndTellsTheListeners) {
  world_.Play(TouchScript().DownAt({540, 400}).Up());
  world_.Play(TouchScript().DownAt({540, 400}).Up());
  EXPECT_EQ(calls_, (std::vector<bool>{true, false}));
  EXPECT_FALSE(toggle_.isOn());
}

TEST_F(ToggleTest, ATapBesideItOrOnAnInactiveToggleChangesNothing) {
  // The box spans 440 to 640 across and 340 to 460 up, so this touch misses it.
  world_.Play(TouchScript().DownAt({100, 1500}).Up());
  toggle_.interactable = false;
  world_.Play(TouchScript().DownAt({540, 400}).Up());
  EXPECT_TRUE(calls_.empty());
  EXPECT_FALSE(toggle_.isOn());
}

TEST_F(ToggleTest, SettingTheSameValueOrSettingSilentlyCallsNoListener) {
  // The toggle starts off, so this is no change.
  toggle_.SetIsOn(false);
  toggle_.SetIsOnWithoutNotify(true);
  EXPECT_TRUE(toggle_.isOn());
  EXPECT_TRUE(calls_.empty());
  toggle_.SetIsOn(false);
  EXPECT_EQ(calls_, (std::vector<bool>{false}));
}

}  // namespace
}  // namespace engine
