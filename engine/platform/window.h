#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/math.h"
#include "engine/platform/window_options.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

class Engine;
class InputSystem;

/// The desktop window and its events. It letterboxes the portrait design screen, turns
/// mouse and touch into the one pointer of the InputSystem (in design pixels), passes keys
/// on, toggles fullscreen with F11 (remembered in the settings file), reports going away
/// (focus lost or minimised) and coming back as application pause and resume (and holds
/// the audio through the options' hook), and reports a close as application quit. Each
/// return says, in the engine's AppAbsence, whether the window was minimised or hidden
/// meanwhile and for how long it was away. SDL's video subsystem must be running.
class Window {
 public:
  /// The window, or nullptr with an error log.
  static std::unique_ptr<Window> Create(const WindowOptions& options);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// The SDL window, for the render device.
  SDL_Window* handle() const { return window_; }
  /// Whether it covers the display.
  bool fullscreen() const { return fullscreen_; }
  /// Switches fullscreen (desktop resolution) on or off and remembers it.
  void SetFullscreen(bool on);
  /// What F11 does.
  void ToggleFullscreen() { SetFullscreen(!fullscreen_); }
  /// False between a focus loss and its regain.
  bool focused() const { return focused_; }
  /// True while the window is unfocused, minimised or hidden: the game should not advance.
  bool away() const { return away_; }

  /// A point of the window (screen points, origin top left) in design pixels.
  Vector2 WindowToDesign(Vector2 point, Vector2 designSize) const;

  /// Handles every queued event.
  void PumpEvents(Engine& engine);
  /// Sleeps until an event arrives or timeoutMs passes, then handles every queued event.
  void WaitEvents(Engine& engine, int timeoutMs);
  /// Handles one event.
  void HandleEvent(const SDL_Event& event, Engine& engine);

 private:
  Window(SDL_Window* window, const WindowOptions& options, bool fullscreen);

  void PointerDown(Engine& engine, Vector2 point);
  void PointerMove(Engine& engine, Vector2 point);
  void PointerUp(Engine& engine, Vector2 point);
  void SetFocus(Engine& engine, bool focused);
  void SetMinimized(Engine& engine, bool minimized);
  void SetHidden(Engine& engine, bool hidden);
  void UpdateAway(Engine& engine);
  void ReportAbsence(Engine& engine);
  Vector2 DesignSize(Engine& engine) const;

  SDL_Window* window_;
  WindowOptions options_;
  bool fullscreen_;
  bool focused_ = true;
  bool minimized_ = false;
  bool hidden_ = false;
  bool away_ = false;
  double awaySince_ = 0.0;
  bool unseenWhileAway_ = false;
  bool pointerDown_ = false;
  bool fingerDown_ = false;
  std::int64_t finger_ = 0;
};

}  // namespace engine
