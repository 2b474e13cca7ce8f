#pragma once

#include <functional>

namespace sdk {

/// Stand-in for the cloud app SDK: its dependency check and its default app. The desktop
/// has every dependency, so the check answers Available on the calling thread.
class CloudApp {
 public:
  enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableMissing,
    UnavailableOther
  };

  /// Checks (and on a device would fix) the SDK's dependencies, then calls back.
  static void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done);
  /// The default app instance; made by the first call.
  static CloudApp& DefaultInstance();
  /// Whether DefaultInstance was asked for in this process.
  static bool HasDefaultInstance();
  static const char* ToText(DependencyStatus status);

 private:
  CloudApp() = default;
};

}  // namespace sdk
