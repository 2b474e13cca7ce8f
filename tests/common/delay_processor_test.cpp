/*
 * Schedules delayed calls and runs a play harness for a stretch of game time to see which of them
 * fire, and in what order. A counter or a string captured by the callbacks records each run. The
 * calls live on one holder object in the current scene, which is why a scene change or an inactive
 * holder loses them.
 */
#include "common/delay_processor.h"

#include <gtest/gtest.h>

#include "common/common_tools.h"
#include "engine/core/time.h"
#include "engine/scene/scene_manager.h"
#include "engine/testing/play_harness.h"

namespace Assets::Scripts::Common {
namespace {

class DelayProcessTest : public ::testing::Test {
 protected:
  DelayProcessTest() {
    harness.AddScene("First", [](engine::Engine& e) { e.CreateGameObject("Ground"); });
    harness.AddScene("Second", [](engine::Engine& e) { e.CreateGameObject("Ground"); });
    EXPECT_TRUE(harness.LoadScene("First"));
  }
  engine::testing::PlayHarness harness;
  int runs = 0;
};

TEST_F(DelayProcessTest, RunsAfterTheDelayAndNotBefore) {
  DelayProcessor::DelayProcess(2.0f, [this] { ++runs; });
  // The checks sit at 1.9 s and 2.1 s, on both sides of the delay, so they don't depend on the
  // exact frame.
  harness.RunSeconds(1.9);
  EXPECT_EQ(runs, 0);
  harness.RunSeconds(0.2);
  EXPECT_EQ(runs, 1);
  harness.RunSeconds(3);
  EXPECT_EQ(runs, 1);
}

TEST_F(DelayProcessTest, ASceneChangeDropsAWaitingCall) {
  DelayProcessor::DelayProcess(2.0f, [this] { ++runs; });
  harness.RunSeconds(1.0);
  // One second of the wait is left, and the three run afterwards would be enough for it.
  engine::Scenes(harness.engine()).LoadScene("Second");
  harness.RunSeconds(3.0);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(CommonTools::FindSceneRoot("_DelayProcessor"), nullptr);
}

TEST_F(DelayProcessTest, WaitsInGameTimeSoAPauseHoldsIt) {
  DelayProcessor::DelayProcess(1.0f, [this] { ++runs; });
  engine::Time::SetTimeScale(0.0f);
  harness.RunSeconds(3.0);
  EXPECT_EQ(runs, 0);
  engine::Time::SetTimeScale(1.0f);
  harness.RunSeconds(1.1);
  EXPECT_EQ(runs, 1);
}

TEST_F(DelayProcessTest, CallsShareOneHolderAndRunIndependently) {
  std::string order;
  DelayProcessor::DelayProcess(0.5f, [&] { order += 'a'; });
  DelayProcessor::DelayProcess(0.25f, [&] { order += 'b'; });
  // An empty callback must neither break the calls beside it nor get a holder of its own.
  DelayProcessor::DelayProcess(0.5f, nullptr);
  int holders = 0;
  for (engine::GameObject* root : harness.engine().roots()) {
    holders += root->name() == "_DelayProcessor" ? 1 : 0;
  }
  EXPECT_EQ(holders, 1);
  harness.RunSeconds(1.0);
  EXPECT_EQ(order, "ba");
}

TEST_F(DelayProcessTest, InactiveHolderReportsTheDroppedCall) {
  engine::testing::LogCapture log;
  // The processor picks up an existing object of this name.
  engine::GameObject& holder = harness.engine().CreateGameObject("_DelayProcessor");
  holder.SetActive(false);
  DelayProcessor::DelayProcess(0.1f, [this] { ++runs; });
  harness.RunSeconds(1.0);
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(log.ContainsError("DelayProcess"));
}

}  // namespace
}  // namespace Assets::Scripts::Common
