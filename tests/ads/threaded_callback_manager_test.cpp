/*
 * Checks that callbacks queued from another thread run once, in order, on the main thread when the
 * next frame runs, and that the queue outlives a scene load. The instance and its pending
 * callbacks are static, so the fixture clears both before and after each test.
 */
#include "ads/threaded_callback_manager.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/scene/scene_manager.h"
#include "engine/testing/headless_engine.h"

namespace {

class ThreadedCallbackManagerTest : public ::testing::Test {
 protected:
  ThreadedCallbackManagerTest() {
    ThreadedCallbackManager::instance.Reset();
    ThreadedCallbackManager::ClearPending();
  }
  // This body runs before the host member is destroyed, so the statics are cleared while the
  // engine still exists.
  ~ThreadedCallbackManagerTest() override {
    ThreadedCallbackManager::instance.Reset();
    ThreadedCallbackManager::ClearPending();
  }

  engine::testing::HeadlessEngine host;
};

TEST_F(ThreadedCallbackManagerTest, RunsWhatAnotherThreadQueuedInQueueOrderOnTheMainThread) {
  ThreadedCallbackManager::EnsureExists();
  host.RunFrames(1);
  std::vector<int> order;
  std::vector<std::thread::id> threads;
  std::thread([&] {
    for (int i = 0; i < 6; ++i) {
      // The index is copied because the loop is over by the time the callback runs.
      ThreadedCallbackManager::AddCallback([&order, &threads, i] {
        order.push_back(i);
        threads.push_back(std::this_thread::get_id());
      });
    }
  }).join();
  host.RunFrames(1);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  for (const std::thread::id id : threads) {
    EXPECT_EQ(id, std::this_thread::get_id());
  }
  host.RunFrames(3);
  EXPECT_EQ(order.size(), 6u) << "each callback runs once";
}

TEST_F(ThreadedCallbackManagerTest, OneQueueServesEveryScene) {
  engine::Scenes(host.engine())
      .SetBuildList({{"A", "", [](engine::Engine&) {}}, {"B", "", [](engine::Engine&) {}}});
  ThreadedCallbackManager::EnsureExists();
  // A second manager beside the first, as a scene with its own would bring; it must not run the
  // queue again.
  host.engine().CreateGameObject("Copy").AddComponent<ThreadedCallbackManager>();
  host.RunFrames(1);
  engine::Scenes(host.engine()).LoadScene(1);
  host.RunFrames(1);
  ASSERT_TRUE(ThreadedCallbackManager::instance);
  int ran = 0;
  ThreadedCallbackManager::AddCallback([&] { ++ran; });
  host.RunFrames(1);
  EXPECT_EQ(ran, 1) << "the queue survived the scene load, and its copy ran nothing twice";
}

}  // namespace
