#pragma once

#include <string_view>

namespace RirozoveSDK {

/// The in-house SDK's log facade. Its logging is off: every message is accepted and dropped.
class AdLog {
 public:
  static constexpr const char* TAG = "RirozoveSDk:";

  static void Log(std::string_view /*content*/) {}
  static void LogWarning(std::string_view /*content*/) {}
  static void LogError(std::string_view /*content*/) {}
};

}  // namespace RirozoveSDK
