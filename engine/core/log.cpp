/*
 * Sends each log line to the console, if printing is on, and then to the listeners. One
 * process-wide LogState serves both sides: the mutex guards the listener map and the id counter,
 * while the printing flag is atomic and is read without the lock.
 */
#include "engine/core/log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;
  std::map<int, Logger::Listener> listeners;
  int nextId = 1;
  std::atomic<bool> printing{false};
  std::shared_ptr<spdlog::logger> console = spdlog::stderr_color_mt("doodle-guard");
};

LogState& State() {
  // Built on the first call, which C++ makes thread-safe.
  static LogState state;
  return state;
}

}  // namespace

void Logger::SetPrinting(bool on) {
  State().printing = on;
}
bool Logger::Printing() {
  return State().printing;
}

int Logger::AddListener(Listener listener) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  const int id = s.nextId++;
  s.listeners.emplace(id, std::move(listener));
  return id;
}

void Logger::RemoveListener(int id) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.listeners.erase(id);
}

void Logger::Write(LogLevel level, std::string_view message) {
  LogState& s = State();
  if (s.printing) {
    switch (level) {
      case LogLevel::Info:
        // The message goes in as an argument, so braces in it are not read as a format.
        s.console->info("{}", message);
        break;
      case LogLevel::Warning:
        s.console->warn("{}", message);
        break;
      case LogLevel::Error:
        s.console->error("{}", message);
        break;
    }
  }
  std::vector<Listener> listeners;
  {
    std::lock_guard lock(s.mutex);
    for (const auto& [id, listener] : s.listeners) {
      // A copy already taken can still be called after RemoveListener returns on another thread.
      listeners.push_back(listener);
    }
  }
  // Called outside the lock so a listener may log or unsubscribe.
  for (const Listener& listener : listeners) {
    listener(level, message);
  }
}

}  // namespace engine
