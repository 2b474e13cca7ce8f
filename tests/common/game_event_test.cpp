/*
 * Checks the subscriber list of GameEvent: call order, removal by the token that Add returns,
 * removal from inside a running callback, and adding from several threads.
 */
#include "common/game_event.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

TEST(GameEventTest, RunsSubscribersInOrderTwiceIfAddedTwiceAndIgnoresUnknownRemovals) {
  GameEvent e;
  std::string calls;
  e.Invoke();  // no subscriber: nothing happens
  const auto a = e.Add([&] { calls += "a"; });
  e.Add([&] { calls += "b"; });
  e.Add([&] { calls += "a"; });
  e.Invoke();
  EXPECT_EQ(calls, "aba");
  // The token stands for one subscription, not for equal callbacks, so the second "a" stays and
  // the next run gives "ba".
  e.Remove(a);
  e.Remove(12345);
  calls.clear();
  e.Invoke();
  EXPECT_EQ(calls, "ba");
}

TEST(GameEventTest, ACallbackMayUnsubscribeItselfWhileTheEventRuns) {
  GameEvent e;
  int first = 0;
  int second = 0;
  // Captured by reference, because the token is known only after Add has returned, when the lambda
  // already exists.
  GameEvent::Subscription self = 0;
  self = e.Add([&] {
    ++first;
    e.Remove(self);
  });
  e.Add([&] { ++second; });
  e.Invoke();
  e.Invoke();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
}

TEST(GameEventTest, ConcurrentSubscriptionsAreNeverLost) {
  GameEvent e;
  constexpr int kThreads = 4;
  constexpr int kEach = 250;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kEach; ++i) {
        e.Add([] {});
      }
    });
  }
  for (auto& t : threads) {
    t.join();
  }
  // 4 threads of 250 additions each make 1000; an unguarded list could lose some of them.
  EXPECT_EQ(e.size(), static_cast<std::size_t>(kThreads * kEach));
}

}  // namespace
