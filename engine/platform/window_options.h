#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace engine {

/// How the window starts: as last time, or as the command line says.
enum class WindowMode { Remembered, Windowed, Fullscreen };

/// What the desktop window is asked to be.
struct WindowOptions {
  /// The window title.
  std::string title = "Doodle Guard";
  /// Windowed size in screen points; the design screen is letterboxed into any size.
  int width = 540;
  int height = 960;
  /// Fullscreen or not at start.
  WindowMode mode = WindowMode::Remembered;
  /// The file that remembers fullscreen between runs (in the data folder); empty forgets.
  std::filesystem::path settingsFile;
  /// Called with true when the window loses focus and false when it has it again: the
  /// audio module mutes there. May be empty.
  std::function<void(bool muted)> onMute;
  /// Wait for the display's refresh when presenting.
  bool vsync = true;
  /// Draw with SDL's software renderer without trying OpenGL (its driver draws on the CPU;
  /// see GlDriverProbe).
  bool software = false;
};

}  // namespace engine
