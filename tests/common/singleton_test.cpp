/*
 * Makes sixteen threads ask for a Singleton's instance together and checks that the constructor
 * ran once and that they all got the same address.
 */
#include "common/singleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <thread>
#include <vector>

namespace Assets::Scripts::Common {
namespace {

std::atomic<int> gConstructed{0};

// A slow constructor widens the window in which a second thread could make its own copy.
class SlowService : public Singleton<SlowService> {
  // The constructor is private, so the base template needs friendship to build the object.
  friend class Singleton<SlowService>;
  SlowService() {
    gConstructed.fetch_add(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
};

TEST(Singleton, ThreadsAskingAtOnceGetOneObjectMadeOnce) {
  constexpr int kThreads = 16;
  // Holds the threads until all sixteen have arrived, so their first calls overlap instead of
  // following one another.
  std::latch start(kThreads);
  std::vector<SlowService*> seen(kThreads, nullptr);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      // The vector has its full size already and each thread writes a different element, so no
      // lock is needed.
      seen[i] = &SlowService::Instance();
    });
  }
  for (std::thread& t : threads) {
    t.join();
  }
  EXPECT_EQ(gConstructed.load(), 1);
  for (SlowService* s : seen) {
    EXPECT_EQ(s, seen.front());
  }
  EXPECT_EQ(&SlowService::Instance(), seen.front());
  EXPECT_EQ(gConstructed.load(), 1);
}

}  // namespace
}  // namespace Assets::Scripts::Common
