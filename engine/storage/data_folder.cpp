#include "engine/storage/data_folder.h"

#include <SDL.h>

#include <mutex>
#include <string>
#include <system_error>
#include <utility>

#include "engine/core/log.h"

namespace engine {
namespace {

// Set once from the command line, read from any thread afterwards.
struct OverrideState {
  std::mutex mutex;
  std::filesystem::path dir;
  bool failureReported = false;  // for this dir: every caller asks, the log hears it once
};

OverrideState& Override() {
  static OverrideState state;
  return state;
}

std::filesystem::path DefaultFolder() {
  char* raw = SDL_GetPrefPath(DataFolder::kOrganisation, DataFolder::kApplication);
  if (raw == nullptr) {
    LogError("no persistent data folder: {}", SDL_GetError());
    return {};
  }
  std::filesystem::path dir(raw);
  SDL_free(raw);
  // SDL ends the path with a separator; drop it so the path names the folder itself.
  return dir.parent_path();
}

}  // namespace

void DataFolder::SetOverride(std::filesystem::path dir) {
  OverrideState& state = Override();
  std::lock_guard lock(state.mutex);
  state.dir = std::move(dir);
  state.failureReported = false;
}

std::filesystem::path DataFolder::Path() {
  OverrideState& state = Override();
  std::filesystem::path dir;
  {
    std::lock_guard lock(state.mutex);
    dir = state.dir;
  }
  if (dir.empty()) {
    return DefaultFolder();
  }
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (!error && !std::filesystem::is_directory(dir, error)) {
    error = std::make_error_code(std::errc::not_a_directory);
  }
  if (error) {
    bool report = false;
    {
      std::lock_guard lock(state.mutex);
      report = !state.failureReported && state.dir == dir;
      state.failureReported = state.failureReported || report;
    }
    if (report) {
      LogError("cannot create the data folder {}: {}; nothing is saved", dir.string(),
               error.message());
    }
    return {};
  }
  return dir;
}

}  // namespace engine
