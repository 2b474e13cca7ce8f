/*
 * Checks how the task system divides work between the main thread and its workers, and what
 * becomes of that work at shutdown. The shutdown tests own the engine through a unique_ptr,
 * destroy it while a task is under way and then read a ShutdownProbe that outlives it. The fixture
 * tests post handlers straight to Tasks::Main(), which runs them inside a frame, or to
 * Tasks::Workers(). Atomic flags and WaitFor put the threads in a known order before anything is
 * checked.
 */
#include "engine/tasks/task_system.h"

#include <gtest/gtest.h>
#include <asio/post.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

#include "engine/core/engine.h"
#include "engine/tasks/tasks.h"
#include "engine/testing/headless_engine.h"

namespace engine {
namespace {

using namespace std::chrono_literals;

// Waits in real time for a flag a worker sets; false after a generous bound.
bool WaitFor(const std::atomic<bool>& flag) {
  // The steady clock is not moved by changes to the system time, so the bound stays ten seconds.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!flag.load()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Sets a flag when the coroutine frame holding it is destroyed.
struct FrameSentinel {
  std::atomic<bool>* destroyed;
  ~FrameSentinel() { *destroyed = true; }
};

// Written by a worker and read by the test, hence the atomics. It must outlive the engine, since
// the task and its job hold plain pointers to it. Jobs may finish by default; a test that wants to
// hold one back clears jobMayFinish before spawning.
struct ShutdownProbe {
  std::atomic<bool> jobMayFinish{true};
  std::atomic<bool> jobStarted{false};
  std::atomic<bool> jobFinished{false};
  std::atomic<bool> resumed{false};
  std::atomic<bool> frameDestroyed{false};
};

Tasks::Awaitable<void> AwaitSlowJob(ShutdownProbe* probe, std::chrono::milliseconds length) {
  // Lives in the coroutine frame, so its flag turns both when the task ends and when it is
  // destroyed while suspended; resumed turns only if the code after the await runs.
  FrameSentinel sentinel{&probe->frameDestroyed};
  co_await Tasks::RunOnWorker([probe, length] {
    probe->jobStarted = true;
    // The result is ignored: if permission never comes, the job still ends after the bound and
    // cannot block shutdown for ever.
    WaitFor(probe->jobMayFinish);
    std::this_thread::sleep_for(length);
    probe->jobFinished = true;
  });
  probe->resumed = true;
}

TEST(TaskSystemShutdown, DestroyingTheEngineDropsWaitingMainContinuationsUnrun) {
  ShutdownProbe probe;
  probe.jobMayFinish = false;
  auto host = std::make_unique<testing::HeadlessEngine>();
  host->engine().AddSystem<TaskSystem>();
  Tasks::Spawn(AwaitSlowJob(&probe, 0ms));
  host->RunFrames(1);  // starts the task; its job goes to a worker
  // Only now may the job end, so its continuation cannot run in that frame's poll.
  ASSERT_TRUE(WaitFor(probe.jobStarted));
  probe.jobMayFinish = true;
  ASSERT_TRUE(WaitFor(probe.jobFinished));

  // The job is over but no frame has run since, so its continuation has had no chance to run and
  // must be dropped here.
  host.reset();
  EXPECT_FALSE(probe.resumed) << "a main-thread continuation ran during or after shutdown";
  EXPECT_TRUE(probe.frameDestroyed) << "the suspended task was leaked";
}

TEST(TaskSystemShutdown, DestroyingTheEngineWaitsForTheRunningWorkerJob) {
  ShutdownProbe probe;
  auto host = std::make_unique<testing::HeadlessEngine>();
  host->engine().AddSystem<TaskSystem>();
  // The 50 ms pause comes after jobStarted is set, so the engine is normally destroyed while the
  // job still sleeps; jobFinished then shows that the destructor waited.
  Tasks::Spawn(AwaitSlowJob(&probe, 50ms));
  host->RunFrames(1);
  ASSERT_TRUE(WaitFor(probe.jobStarted));

  host.reset();
  EXPECT_TRUE(probe.jobFinished) << "the engine went away while a worker was still running";
  EXPECT_FALSE(probe.resumed);
}

TEST(TaskSystemShutdown, TheStoppingFlagTurnsWhenTheSystemGoesAway) {
  auto host = std::make_unique<testing::HeadlessEngine>();
  host->engine().AddSystem<TaskSystem>();
  // Shared ownership keeps the flag readable after the system that turns it is gone.
  const std::shared_ptr<const std::atomic<bool>> stopping = Tasks::Stopping();
  EXPECT_FALSE(stopping->load());
  host.reset();
  EXPECT_TRUE(stopping->load());
}

class TaskSystemTest : public ::testing::Test {
 protected:
  testing::HeadlessEngine host;
  // Needs the host to exist already, so it must stay declared after it.
  TaskSystem& system = host.engine().AddSystem<TaskSystem>();
};

TEST_F(TaskSystemTest, MainHandlerThatThrowsIsLoggedAndTheOthersStillRunThatFrame) {
  testing::LogCapture log;
  bool laterRan = false;
  // The throwing handler is posted first, so laterRan shows that the failure did not stop the
  // queue.
  asio::post(Tasks::Main(), [] { throw std::runtime_error("bad callback"); });
  asio::post(Tasks::Main(), [&] { laterRan = true; });
  host.RunFrames(1);
  EXPECT_TRUE(laterRan);
  EXPECT_TRUE(log.ContainsError("bad callback"));
}

TEST_F(TaskSystemTest, MainHandlersRunOnlyInsideAFrame) {
  std::atomic<bool> posted{false};
  bool ran = false;
  // The inner post comes before the flag is set, so once WaitFor returns the main handler is
  // surely queued. A plain bool is enough for ran, as the handler runs on the test's own thread.
  asio::post(Tasks::Workers(), [&posted, &ran] {
    asio::post(Tasks::Main(), [&ran] { ran = true; });
    posted = true;  // the last thing the job touches
  });
  ASSERT_TRUE(WaitFor(posted));
  EXPECT_FALSE(ran);
  host.RunFrames(1);
  EXPECT_TRUE(ran);
}

TEST_F(TaskSystemTest, WorkerJobsRunSideBySide) {
  // Each job waits for the other to start: with a single worker neither could finish.
  struct Meeting {
    std::atomic<bool> firstStarted{false};
    std::atomic<bool> secondStarted{false};
    std::atomic<bool> firstMet{false};
    std::atomic<bool> secondMet{false};
  };
  // Each job holds a share, so the flags stay alive even if the test gives up waiting and returns
  // first.
  auto meeting = std::make_shared<Meeting>();
  asio::post(Tasks::Workers(), [meeting] {
    meeting->firstStarted = true;
    meeting->firstMet = WaitFor(meeting->secondStarted);
  });
  asio::post(Tasks::Workers(), [meeting] {
    meeting->secondStarted = true;
    meeting->secondMet = WaitFor(meeting->firstStarted);
  });
  EXPECT_TRUE(WaitFor(meeting->firstMet));
  EXPECT_TRUE(WaitFor(meeting->secondMet));
}

}  // namespace
}  // namespace engine
