#pragma once

#include <filesystem>
#include <optional>

namespace engine {

/// The window state kept between runs: a small JSON file {"fullscreen": true}.
class WindowSettings {
 public:
  /// The remembered fullscreen flag; nothing when the file is absent or unreadable (the
  /// latter logged).
  static std::optional<bool> LoadFullscreen(const std::filesystem::path& file);
  /// Remembers the flag; false with an error log when the file cannot be written.
  static bool SaveFullscreen(const std::filesystem::path& file, bool fullscreen);
};

}  // namespace engine
