#pragma once

#include <filesystem>

namespace engine {

/// The persistent data folder: saved progress, settings and caches live here. By default the
/// platform's per-user folder for the game (SDL's preference path); `--data-dir` replaces it.
class DataFolder {
 public:
  /// The organisation and application names the default folder is made from.
  static constexpr const char* kOrganisation = "DoodleGuard";
  static constexpr const char* kApplication = "doodle-guard";

  /// Uses dir instead of the default from now on; an empty path restores the default.
  static void SetOverride(std::filesystem::path dir);
  /// The folder, created when missing; empty (with an error log) when it cannot be made.
  static std::filesystem::path Path();
};

}  // namespace engine
