#pragma once

#include <atomic>
#include <string_view>

#include "common/singleton.h"

/// A process-wide logger that can be switched off: messages reach the engine log while open.
class LoggerW final : public Assets::Scripts::Common::Singleton<LoggerW> {
 public:
  /// The logger, made on first use under a lock.
  static LoggerW& INSTANCE() { return Instance(); }

  std::atomic<bool> open{true};

  void Log(std::string_view message) const;
  void Open() { open = true; }
  void Close() { open = false; }

 private:
  friend class Assets::Scripts::Common::Singleton<LoggerW>;
  LoggerW() = default;
};
