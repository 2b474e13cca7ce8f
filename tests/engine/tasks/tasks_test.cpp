/*
 * Checks which thread a coroutine task runs on at each step, how a failure travels to whoever
 * awaits or holds the task, and how a component polls for a result. Tests start work with
 * Tasks::Spawn, on the main thread or on the workers, and then run frames until the handle is
 * ready, because main-thread steps advance only inside frames. The failure tests run once for each
 * origin, so both starting places must behave alike.
 */
#include "engine/tasks/tasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/tasks/task_system.h"
#include "engine/testing/headless_engine.h"

namespace engine {
namespace {

using ThreadId = std::thread::id;

// Runs frames until pred holds; gives up after a generous real-time bound so a broken
// continuation fails the test instead of hanging it.
template <typename Pred>
bool RunFramesUntil(testing::HeadlessEngine& host, Pred pred) {
  return host.RunUntilInRealTime(pred);
}

// Finish returns false when the time bound runs out, so tests assert it before they call Get.
class TasksTest : public ::testing::Test {
 protected:
  template <typename T>
  bool Finish(const Task<T>& task) {
    return RunFramesUntil(host, [&] { return task.IsReady(); });
  }

  testing::HeadlessEngine host;
  TaskSystem& system = host.engine().AddSystem<TaskSystem>();
  // Taken while the fixture is built, on the same thread that later runs the test and its frames.
  const ThreadId mainThread = std::this_thread::get_id();
};

ThreadId CurrentThread() {
  return std::this_thread::get_id();
}

// The threads a task ran on: at its start, in each worker job and after each job.
Tasks::Awaitable<std::vector<ThreadId>> HopTwice() {
  std::vector<ThreadId> seen{CurrentThread()};
  for (int i = 0; i < 2; ++i) {
    // The job returns the id of the worker it ran on; the next line notes where the coroutine
    // resumed. With the starting id that makes 1 + 2 * 2 = 5 entries: main, worker, main, worker,
    // main for a task started on the main thread.
    seen.push_back(co_await Tasks::RunOnWorker(CurrentThread));
    seen.push_back(CurrentThread());
  }
  co_return seen;
}

TEST_F(TasksTest, TaskStartedOnTheMainThreadResumesThereAfterEachWorkerJob) {
  Task<std::vector<ThreadId>> task = Tasks::Spawn(HopTwice());
  ASSERT_TRUE(Finish(task));
  const std::vector<ThreadId>& seen = task.Get();
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0], mainThread);
  EXPECT_NE(seen[1], mainThread) << "the job ran on the main thread";
  EXPECT_EQ(seen[2], mainThread);
  EXPECT_NE(seen[3], mainThread) << "the job ran on the main thread";
  EXPECT_EQ(seen[4], mainThread);
}

Tasks::Awaitable<std::vector<ThreadId>> HopTwiceThenNest() {
  // Awaiting another coroutine must not change sides either: its five entries plus the one added
  // here give the six the test expects.
  std::vector<ThreadId> seen = co_await HopTwice();
  seen.push_back(CurrentThread());
  co_return seen;
}

TEST_F(TasksTest, TaskStartedOnTheWorkersStaysOnTheWorkers) {
  Task<std::vector<ThreadId>> task = Tasks::Spawn(Tasks::Workers(), HopTwiceThenNest());
  ASSERT_TRUE(Finish(task));
  const std::vector<ThreadId>& seen = task.Get();
  ASSERT_EQ(seen.size(), 6u);
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_NE(seen[i], mainThread) << "step " << i << " ran on the main thread";
  }
}

// ---- failures ----

struct Origin {
  const char* name;
  bool onWorkers;
};

// GoogleTest finds this overload by argument type and uses it to show the parameter in its output.
void PrintTo(const Origin& origin, std::ostream* out) {
  *out << origin.name;
}

class TasksFailureTest : public TasksTest, public ::testing::WithParamInterface<Origin> {
 protected:
  template <typename T>
  Task<T> SpawnHere(Tasks::Awaitable<T> work) {
    // The parameter picks the executor, so a test body written once covers both origins.
    return GetParam().onWorkers ? Tasks::Spawn(Tasks::Workers(), std::move(work))
                                : Tasks::Spawn(std::move(work));
  }
};

int ReadMissingFile() {
  throw std::runtime_error("file not found: side.md5");
}

// Catches the failure of a worker job at its co_await and reports where it resumed.
Tasks::Awaitable<std::string> CatchJobFailure(ThreadId* resumedOn) {
  try {
    co_await Tasks::RunOnWorker(ReadMissingFile);
  } catch (const std::runtime_error& e) {
    *resumedOn = CurrentThread();
    co_return e.what();
  }
  // Reached only if the exception got lost; the text then shows up in the failed comparison.
  co_return "no failure arrived";
}

TEST_P(TasksFailureTest, WorkerJobFailureIsRethrownAtTheAwaitOnTheTasksOwnSide) {
  testing::LogCapture log;
  ThreadId resumedOn;
  Task<std::string> task = SpawnHere(CatchJobFailure(&resumedOn));
  ASSERT_TRUE(Finish(task));
  EXPECT_EQ(task.Get(), "file not found: side.md5");
  // Compares two truths: started on the main thread, onWorkers is false and the task must resume
  // there; started on the workers, it must resume elsewhere.
  EXPECT_EQ(resumedOn == mainThread, !GetParam().onWorkers);
  // The message is built only when the check fails, and then there is at least one line to index.
  EXPECT_TRUE(log.lines().empty()) << "a caught failure was logged: " << log.lines()[0].text;
}

Tasks::Awaitable<int> FailAfterAJob() {
  // The empty job makes the task suspend first, so the exception is thrown after a resume and not
  // while the task is being started.
  co_await Tasks::RunOnWorker([] {});
  throw std::runtime_error("catalogue unreadable");
}

Tasks::Awaitable<std::string> CatchNestedFailure() {
  try {
    co_await FailAfterAJob();
  } catch (const std::runtime_error& e) {
    co_return e.what();
  }
  co_return "no failure arrived";
}

TEST_P(TasksFailureTest, NestedTaskFailureIsRethrownAtTheAwait) {
  Task<std::string> task = SpawnHere(CatchNestedFailure());
  ASSERT_TRUE(Finish(task));
  EXPECT_EQ(task.Get(), "catalogue unreadable");
}

TEST_P(TasksFailureTest, UncaughtFailureIsLoggedAndReachesTheHandle) {
  testing::LogCapture log;
  Task<int> task = SpawnHere(FailAfterAJob());
  ASSERT_TRUE(Finish(task));
  EXPECT_TRUE(task.Failed());
  // Logging does not use the failure up: Get still rethrows it to the holder of the handle.
  EXPECT_THROW(task.Get(), std::runtime_error);
  EXPECT_TRUE(log.ContainsError("catalogue unreadable"));
}

INSTANTIATE_TEST_SUITE_P(Origins, TasksFailureTest,
                         ::testing::Values(Origin{"Main", false}, Origin{"Workers", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- polling ----

Tasks::Awaitable<std::unique_ptr<std::string>> Fetch() {
  // The result can be moved but not copied, so this also checks that a value passes from worker to
  // coroutine to handle without a copy.
  co_return co_await Tasks::RunOnWorker([] { return std::make_unique<std::string>("catalogue"); });
}

// Starts a fetch and checks it once per frame, as game components do.
class Fetcher : public Component {
 public:
  int framesPolled = 0;
  std::string result;

  void Start() override { task_ = Tasks::Spawn(Fetch()); }
  void Update() override {
    // A non-empty result marks the fetch as done, which works because the fetched text is never
    // empty. Polling and counting stop from then on.
    if (!result.empty()) {
      return;
    }
    ++framesPolled;
    if (task_.IsReady()) {
      result = *task_.Get();
    }
  }

 private:
  Task<std::unique_ptr<std::string>> task_;
};

TEST_F(TasksTest, ComponentSeesCompletionByPollingOncePerFrame) {
  auto& fetcher = host.engine().CreateGameObject("Fetcher").AddComponent<Fetcher>();
  ASSERT_TRUE(RunFramesUntil(host, [&] { return !fetcher.result.empty(); }));
  EXPECT_EQ(fetcher.result, "catalogue");
  // Started in Start of frame 1, the task has not even begun when Update polls that frame.
  EXPECT_GE(fetcher.framesPolled, 2);
}

}  // namespace
}  // namespace engine
