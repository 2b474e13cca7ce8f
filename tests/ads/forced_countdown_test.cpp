/*
 * Plays the boot scene through to the level, starts the forced-interstitial timer from the debug
 * panel, and checks the countdown overlay against game time. The test first records one Seen per
 * frame for the whole period, then walks the recording to find when the overlay and the
 * interstitial first appeared and how number and fill moved between. Overlay and Look read the
 * live scene; the timing checks use only the recorded frames.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/base_ads_manager.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "sdk/ads/simulated_ad_network.h"
#include "tests/support/boot_fixture.h"

namespace {

// Design points of the debug panel's buttons in the boot scene (origin bottom left).
constexpr engine::Vector2 kDebugButton{110, 1540};
constexpr engine::Vector2 kForceButton{435, 550};
constexpr engine::Vector2 kCloseButton{855, 550};
constexpr float kCountdownSeconds = 5.0f;
// The interstitial is expected this long before the period ends, not at its end.
constexpr float kForceShowLead = 0.1f;
// A frame of slack either side of a moment the timer decides on.
constexpr double kFrame = 1.0 / 60.0;

// One frame as the player sees it while the forced timer runs.
struct Seen {
  double at = 0.0;  // game seconds since the test action
  bool overlay = false;
  std::string number;
  float fill = 0.0f;
  bool interstitial = false;
};

// The debug panel's forced-interstitial test in a development build of the real boot and
// game scenes, with the simulated network.
class ForcedCountdown : public test_support::BootFixture {
 protected:
  ForcedCountdown() : BootFixture("forced-countdown") {}

  void SetUp() override {
    StartHarness(
        [](engine::Engine& e) {
          e.SetDevelopmentBuild(true);
          e.AddSystem<engine::AudioSystem>(engine::AudioSystem::Output::Silent);
          e.AddSystem<engine::UiSystem>(e);
        },
        {{"Boot", "scenes/boot.json", {}}, {"Level", "scenes/level.json", {}}});
  }

  void Tap(engine::Vector2 at) {
    harness->TouchScreen().DownAt(at).Up();
    harness->RunTouches();
  }

  // The overlay the forced timer shows: the child "CountDown" of the object "CountDown".
  engine::GameObject* Overlay() const {
    engine::GameObject* holder = harness->Find("CountDown");
    engine::Transform* overlay = holder ? holder->transform().Find("CountDown") : nullptr;
    return overlay ? &overlay->gameObject() : nullptr;
  }

  // Relies on the overlay's child order: child 0 holds the fill image, and the second child of
  // child 1 holds the number. The test asserts the child counts before the first call. A missing
  // component leaves the field at its default.
  Seen Look(engine::GameObject& overlay, double since) const {
    Seen seen;
    seen.at = engine::Time::time() - since;
    seen.overlay = overlay.activeInHierarchy();
    engine::Transform& root = overlay.transform();
    if (auto* fill = root.GetChild(0)->gameObject().GetComponent<engine::Image>()) {
      seen.fill = fill->fillAmount;
    }
    if (auto* number = root.GetChild(1)->GetChild(1)->gameObject().GetComponent<engine::Text>()) {
      seen.number = number->text;
    }
    // The cast gives null when the current network is of another type, and the frame then counts
    // as showing no interstitial.
    const auto network =
        std::dynamic_pointer_cast<sdk::SimulatedAdNetwork>(sdk::Mediation::Current());
    seen.interstitial = network && network->IsShowingFullscreen();
    return seen;
  }
};

TEST_F(ForcedCountdown, TheBootsOverlayCountsTheLastFiveSecondsOverTheLevel) {
  // Scene 0 is Boot, the first entry in SetUp's list; it has to hand over to Level by itself.
  ASSERT_TRUE(engine::Scenes(harness->engine()).LoadSceneNow(0));
  ASSERT_TRUE(harness->RunUntilInRealTime([&] { return In("Level"); }))
      << "the boot never handed over";
  engine::GameObject* overlay = Overlay();
  ASSERT_NE(overlay, nullptr) << "no overlay where the forced timer looks";
  ASSERT_GE(overlay->transform().childCount(), 2);
  ASSERT_GE(overlay->transform().GetChild(1)->childCount(), 2);
  EXPECT_FALSE(overlay->activeInHierarchy()) << "hidden until the countdown";

  Tap(kDebugButton);
  Tap(kForceButton);
  // Taken straight after the force button and before the panel is closed, so the frames spent on
  // closing count as part of the period.
  const double started = engine::Time::time();
  Tap(kCloseButton);
  const float period = BaseAdsManager::FORCE_ADS;
  std::vector<Seen> frames;
  // Runs a second past the period, so an interstitial that comes slightly late is still recorded
  // and fails on its time, not as missing.
  while (engine::Time::time() - started < period + 1.0) {
    harness->RunFrames(1);
    frames.push_back(Look(*overlay, started));
  }

  // Both point into frames, which no longer grows from here on, so they stay valid.
  const Seen* shown = nullptr;
  const Seen* asked = nullptr;
  std::vector<std::string> numbers;
  // Below any real fill, so the first overlay frame passes the growth check.
  float fill = -1.0f;
  for (const Seen& seen : frames) {
    if (seen.overlay && shown == nullptr) {
      shown = &seen;
    }
    // Set before the overlay check below, so the first frame with the interstitial, and those
    // after it, add nothing to the numbers or the fill.
    if (seen.interstitial && asked == nullptr) {
      asked = &seen;
    }
    if (seen.overlay && asked == nullptr) {
      // Only changes are kept: frames reading 5, 5, 4 give "5", "4". A skipped or returning number
      // would therefore show up in the list.
      if (numbers.empty() || numbers.back() != seen.number) {
        numbers.push_back(seen.number);
      }
      EXPECT_GE(seen.fill, fill) << "the fill only grows, at " << seen.at;
      fill = seen.fill;
    }
  }
  ASSERT_NE(shown, nullptr) << "the countdown never showed";
  // Two frames of tolerance are about 0.033 seconds.
  EXPECT_NEAR(shown->at, period - kCountdownSeconds, 2 * kFrame);
  EXPECT_LT(shown->fill, 0.05f) << "the fill starts empty";
  EXPECT_EQ(numbers, (std::vector<std::string>{"5", "4", "3", "2", "1"}));
  // A linear fill stands at (5 - 0.1) / 5 = 0.98 when the interstitial is due, which leaves some
  // room above 0.95.
  EXPECT_GT(fill, 0.95f) << "full just before the interstitial";
  ASSERT_NE(asked, nullptr) << "no forced interstitial";
  EXPECT_NEAR(asked->at, period - kForceShowLead, 2 * kFrame);
  EXPECT_FALSE(asked->overlay) << "the overlay goes as the interstitial comes";
}

}  // namespace
