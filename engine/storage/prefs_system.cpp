#include "engine/storage/prefs_system.h"

#include "engine/storage/prefs.h"

namespace engine {

PrefsSystem::PrefsSystem(const std::filesystem::path& dataFolder)
    // No folder means no file, not a file in whatever the working directory is.
    : store_(dataFolder.empty() ? std::filesystem::path() : dataFolder / kFileName) {
  Prefs::ResetMissingStoreReport();
}

PrefsSystem::~PrefsSystem() = default;  // the store flushes as it closes

void PrefsSystem::OnRender() {
  if (store_.dirty()) {
    store_.Flush();
  }
}

void PrefsSystem::OnApplicationPause(bool paused) {
  // The process may be killed while paused without another frame.
  if (paused) {
    store_.Flush();
  }
}

void PrefsSystem::OnApplicationQuit() {
  store_.Flush();
}

}  // namespace engine
