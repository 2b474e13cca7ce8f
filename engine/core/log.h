#pragma once

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

/// The engine log. Quiet by default: lines reach the console only once printing is switched
/// on (development builds, `--dev`, or a test that asks). Listeners always see every line.
class Logger {
 public:
  using Listener = std::function<void(LogLevel, std::string_view)>;

  /// Switches console printing on or off.
  static void SetPrinting(bool on);
  static bool Printing();
  /// Adds a listener that receives every line; returns an id for RemoveListener.
  static int AddListener(Listener listener);
  static void RemoveListener(int id);
  static void Write(LogLevel level, std::string_view message);
};

inline void Log(std::string_view message) {
  Logger::Write(LogLevel::Info, message);
}
inline void LogWarning(std::string_view message) {
  Logger::Write(LogLevel::Warning, message);
}
inline void LogError(std::string_view message) {
  Logger::Write(LogLevel::Error, message);
}

template <typename... Args>
void Log(fmt::format_string<Args...> f, Args&&... args) {
  Log(std::string_view(fmt::format(f, std::forward<Args>(args)...)));
}
template <typename... Args>
void LogWarning(fmt::format_string<Args...> f, Args&&... args) {
  LogWarning(std::string_view(fmt::format(f, std::forward<Args>(args)...)));
}
template <typename... Args>
void LogError(fmt::format_string<Args...> f, Args&&... args) {
  LogError(std::string_view(fmt::format(f, std::forward<Args>(args)...)));
}

}  // namespace engine
