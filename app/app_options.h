#pragma once

#include <string>

namespace app {

/// What the command line asked for.
struct AppOptions {
  bool headless = false;
  /// Frames to run before quitting; 0 runs until the player quits (or autoplay ends).
  int frames = 0;
  std::string dataDir;
  bool dev = false;
  bool autoplay = false;
  /// Autoplay only this level (one-based); 0 plays them all.
  int level = 0;
  /// Autoplay the losing baseline tap instead of the reference stroke.
  bool baseline = false;
  /// Frames autoplay keeps running, in real time, after its last attempt: the result page
  /// shows (and its cross-promotion panel fetches) before the quit.
  int resultFrames = 0;
  std::string scene;
  std::string screenshot;
  /// Ad network shortcut ("fill", "nofill", "flaky"); empty: ad_network.json or defaults.
  std::string ads;
  /// Base URL ("http://127.0.0.1:8000") that the catalogue and house-ad addresses of the
  /// build settings are pointed at for this run; empty keeps them.
  std::string promoBase;
  bool windowed = false;
  bool fullscreen = false;
};

}  // namespace app
