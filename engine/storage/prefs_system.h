#pragma once

#include <filesystem>

#include "engine/core/engine_system.h"
#include "engine/storage/prefs_store.h"

namespace engine {

/// Owns the running engine's settings store ("prefs.sqlite" in the data folder) and decides
/// when it reaches the disk: at the end of every frame in which something changed, on
/// application pause and quit, on Prefs::Save, and when the engine goes away.
class PrefsSystem : public EngineSystem {
 public:
  /// The store's file name inside the data folder.
  static constexpr const char* kFileName = "prefs.sqlite";

  /// Opens the store in dataFolder (usually DataFolder::Path()); with an empty folder the
  /// settings live in memory only.
  explicit PrefsSystem(const std::filesystem::path& dataFolder);
  /// Writes what is still pending.
  ~PrefsSystem() override;

  /// The store the static Prefs calls reach.
  PrefsStore& store() { return store_; }

  /// Render is the frame's last hook: every component, routine and scene change that could
  /// write has run, so one transaction carries the whole frame's changes.
  void OnRender() override;
  /// Writes on pause: a paused app may be killed without another frame.
  void OnApplicationPause(bool paused) override;
  /// Writes on quit.
  void OnApplicationQuit() override;

 private:
  PrefsStore store_;
};

}  // namespace engine
