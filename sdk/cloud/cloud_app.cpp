/*
 * Answers the dependency check at once and hands out one app object per process, noting that it
 * was requested.
 */
#include "sdk/cloud/cloud_app.h"

#include <atomic>

namespace sdk {
namespace {

// Kept apart from the app so that asking whether it exists does not create it.
std::atomic<bool>& Made() {
  static std::atomic<bool> made{false};
  return made;
}

}  // namespace

void CloudApp::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
  // The callback has already run when this function returns; an empty one is skipped.
  if (done) {
    done(DependencyStatus::Available);
  }
}

CloudApp& CloudApp::DefaultInstance() {
  static CloudApp app;
  Made() = true;
  return app;
}

bool CloudApp::HasDefaultInstance() {
  return Made();
}

const char* CloudApp::ToText(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available:
      return "Available";
    case DependencyStatus::UnavailableDisabled:
      return "UnavailableDisabled";
    case DependencyStatus::UnavailableMissing:
      return "UnavailableMissing";
    case DependencyStatus::UnavailableOther:
      return "UnavailableOther";
  }
  return "UnavailableOther";
}

}  // namespace sdk
