/*
 * Connects coroutines to the running engine's TaskSystem. RunJobOnWorker wraps the awaiting task
 * in a completion handler, runs the job on the pool and catches what it throws there, then posts
 * the handler back to the task's own executor. The system is looked up at each call, so an engine
 * that has one must be current.
 */
#include "engine/tasks/tasks.h"

#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>

#include <cassert>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/tasks/task_system.h"

namespace engine {
namespace {

TaskSystem& System() {
  TaskSystem* system = Engine::Current().GetSystem<TaskSystem>();
  assert(system != nullptr && "no TaskSystem: add one to the engine before using Tasks");
  return *system;
}

std::string Describe(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "an exception of unknown type";
  }
}

}  // namespace

Tasks::Executor Tasks::Main() {
  return System().mainExecutor();
}

Tasks::Executor Tasks::Workers() {
  return System().workerExecutor();
}

std::shared_ptr<const std::atomic<bool>> Tasks::Stopping() {
  return System().stopping();
}

Tasks::Awaitable<void> Tasks::RunJobOnWorker(std::function<void()> job) {
  // A reference to job is enough: it lives in this coroutine's frame, which stays suspended until
  // the handler is called.
  auto start = [&job, workers = Workers()](auto handler) {
    asio::post(workers, [&job, handler = std::move(handler)]() mutable {
      std::exception_ptr error;
      try {
        job();
      } catch (...) {
        error = std::current_exception();  // rethrown at the awaiting co_await
      }
      // The handler belongs to the awaiting task: posting to its executor resumes the task
      // where it was started.
      const auto origin = asio::get_associated_executor(handler);
      // Once this is posted, the task may resume on another thread and destroy its frame, so
      // nothing after it may use job.
      asio::post(origin,
                 [handler = std::move(handler), error]() mutable { std::move(handler)(error); });
    });
  };
  // A null exception_ptr lets co_await return normally; a set one is thrown there.
  co_await asio::async_initiate<const asio::use_awaitable_t<>&, void(std::exception_ptr)>(
      std::move(start), asio::use_awaitable);
}

void Tasks::ReportFailure(const std::exception_ptr& error) {
  LogError("a task failed: {}", Describe(error));
}

}  // namespace engine
