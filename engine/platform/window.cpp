/*
 * Opens the SDL window and turns its events into engine input and pause reports. PumpEvents and
 * WaitEvents feed HandleEvent, which sends mouse and finger events through one shared pointer,
 * mapped from window to design coordinates. Focus, minimise and hide events each set a flag and
 * meet in UpdateAway, which reports only changes of the combined away state. pointerDown_ says
 * that a press was passed to the input system, and fingerDown_ that a finger made it.
 */
#include "engine/platform/window.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input_system.h"
#include "engine/platform/app_absence.h"
#include "engine/platform/key_map.h"
#include "engine/platform/window_settings.h"
#include "engine/render/letterbox.h"

namespace engine {
namespace {

constexpr int kMinimumWidth = 180;
constexpr int kMinimumHeight = 320;
constexpr int kIconSize = 64;

bool StartFullscreen(const WindowOptions& options) {
  switch (options.mode) {
    case WindowMode::Windowed:
      return false;
    case WindowMode::Fullscreen:
      return true;
    case WindowMode::Remembered:
      // With no stored choice the game starts in a window.
      return WindowSettings::LoadFullscreen(options.settingsFile).value_or(false);
  }
  return false;
}

/// The window icon, drawn here: a stroke guarding a dot under a sky-blue disc.
std::vector<std::uint8_t> IconPixels() {
  std::vector<std::uint8_t> px(kIconSize * kIconSize * 4, 0);
  // The centre lies between pixels: for 64 pixels, indices 0 to 63, it is 31.5.
  const float c = (kIconSize - 1) * 0.5f;
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kIconSize; ++x) {
      const float dx = static_cast<float>(x) - c;
      const float dy = static_cast<float>(y) - c;
      const float d = std::sqrt(dx * dx + dy * dy);
      // Coverage doubles as alpha and softens the rim over one pixel: 1 up to 30 pixels from the
      // centre, 0.5 at 30.5, 0 from 31 on. Pixels outside keep the zeros they were filled with,
      // fully transparent.
      const float disc = Clamp01(c - 0.5f - d);
      if (disc <= 0.0f) {
        continue;
      }
      // An arc over the top half, and a warm dot below it.
      const float arc = Clamp01(3.5f - std::fabs(std::sqrt(dx * dx + (dy - 6) * (dy - 6)) - 20.0f));
      // Rows count downwards, so this keeps only the part of the ring above and just below the
      // middle. The ring has radius 20 about a point 6 pixels below the centre.
      const float onArc = dy < 2.0f ? arc : 0.0f;
      const float dot = Clamp01(9.0f - std::sqrt(dx * dx + (dy - 12) * (dy - 12)));
      float r = 0.45f, g = 0.78f, b = 0.95f;
      // Layers are blended in order, dot over disc, then arc over both, so the arc would win where
      // they overlap.
      r = Lerp(r, 1.0f, dot);
      g = Lerp(g, 0.78f, dot);
      b = Lerp(b, 0.25f, dot);
      r = Lerp(r, 0.12f, onArc);
      g = Lerp(g, 0.12f, onArc);
      b = Lerp(b, 0.16f, onArc);
      std::uint8_t* p = &px[(static_cast<std::size_t>(y) * kIconSize + x) * 4];
      p[0] = static_cast<std::uint8_t>(r * 255);
      p[1] = static_cast<std::uint8_t>(g * 255);
      p[2] = static_cast<std::uint8_t>(b * 255);
      p[3] = static_cast<std::uint8_t>(disc * 255);
    }
  }
  return px;
}

void SetIcon(SDL_Window* window) {
  std::vector<std::uint8_t> pixels = IconPixels();
  // The surface borrows the pixel buffer instead of copying it, so pixels must outlive it. SDL
  // keeps its own copy of the icon, which is why the surface can be freed straight after.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kIconSize, kIconSize, 32,
                                                         kIconSize * 4, SDL_PIXELFORMAT_RGBA32);
  if (icon != nullptr) {
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
  }
}

}  // namespace

std::unique_ptr<Window> Window::Create(const WindowOptions& options) {
  // One pointer layer: fingers feed the pointer directly, the mouse copies SDL makes of
  // them are dropped below, and the mouse makes no touches.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // Android's back button then arrives as a key event, which KeyFromSdl maps, instead of closing
  // the activity.
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  // Keeps SDL from asking X11 window managers to switch compositing off for this window; it is
  // read when the window is made, so it has to be set before that.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // SDL reads this as each texture is created, so it is set before any renderer for this window
  // exists.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  const bool fullscreen = StartFullscreen(options);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (fullscreen) {
    // Desktop fullscreen keeps the display's current mode and stretches the window over it, so no
    // resolution switch happens.
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  }
  SDL_Window* window =
      SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       options.width, options.height, flags);
  if (window == nullptr) {
    LogError("Window: cannot open a {}x{} window: {}", options.width, options.height,
             SDL_GetError());
    // The caller gets null and must check it; RunWindowed then makes no device and returns 1.
    return nullptr;
  }
  SDL_SetWindowMinimumSize(window, kMinimumWidth, kMinimumHeight);
  SetIcon(window);
  return std::unique_ptr<Window>(new Window(window, options, fullscreen));
}

// Takes ownership of the SDL window, which the destructor destroys. A renderer made for it has to
// go first, as RunWindowed does by detaching the device before the window leaves scope.
Window::Window(SDL_Window* window, const WindowOptions& options, bool fullscreen)
    : window_(window), options_(options), fullscreen_(fullscreen) {}

Window::~Window() {
  SDL_DestroyWindow(window_);
}

void Window::SetFullscreen(bool on) {
  // The flag and the saved setting change only after SDL succeeds, so a failed switch leaves both
  // at the mode still in use.
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    LogError("Window: cannot switch fullscreen {}: {}", on ? "on" : "off", SDL_GetError());
    return;
  }
  fullscreen_ = on;
  WindowSettings::SaveFullscreen(options_.settingsFile, on);
}

Vector2 Window::WindowToDesign(Vector2 point, Vector2 designSize) const {
  int w = 0;
  int h = 0;
  // Takes the size in window units, not pixels, because mouse events use those units; on a
  // high-DPI display the two differ. Reading it for each point keeps the mapping right after a
  // resize.
  SDL_GetWindowSize(window_, &w, &h);
  const Letterbox box =
      Letterbox::Fit(designSize.x, designSize.y, static_cast<float>(w), static_cast<float>(h));
  return box.OutputToDesign(point);
}

Vector2 Window::DesignSize(Engine& engine) const {
  return {static_cast<float>(engine.screen().width), static_cast<float>(engine.screen().height)};
}

void Window::PumpEvents(Engine& engine) {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    HandleEvent(event, engine);
  }
}

// Sleeps until an event arrives or the timeout passes, then drains the rest. The event that ended
// the wait is already off the queue, so it must be handled here or it would be lost.
void Window::WaitEvents(Engine& engine, int timeoutMs) {
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, timeoutMs) != 0) {
    HandleEvent(event, engine);
  }
  PumpEvents(engine);
}

void Window::HandleEvent(const SDL_Event& event, Engine& engine) {
  switch (event.type) {
    case SDL_QUIT:
      // Reported here because the window loop returns as soon as quitRequested is true, without
      // going through its own normal quit.
      engine.NotifyApplicationQuit();
      engine.Quit();
      return;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
          SetFocus(engine, false);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          SetFocus(engine, true);
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          SetMinimized(engine, true);
          break;
        case SDL_WINDOWEVENT_RESTORED:
        // Maximising also brings a minimised window back, so it clears the flag as a restore does.
        case SDL_WINDOWEVENT_MAXIMIZED:
          SetMinimized(engine, false);
          break;
        case SDL_WINDOWEVENT_HIDDEN:
          SetHidden(engine, true);
          break;
        case SDL_WINDOWEVENT_SHOWN:
          SetHidden(engine, false);
          break;
        default:
          break;
      }
      return;
    // Mobile systems report the background through these app events; they share the hidden flag
    // with the window's own hide and show.
    case SDL_APP_WILLENTERBACKGROUND:
      SetHidden(engine, true);
      return;
    case SDL_APP_DIDENTERFOREGROUND:
      SetHidden(engine, false);
      return;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Auto-repeat is dropped, so holding a key gives one down and one up.
      if (event.key.repeat != 0) {
        return;
      }
      // F11 belongs to the window: it toggles on the press, and neither press nor release reaches
      // the game.
      if (event.key.keysym.sym == SDLK_F11) {
        if (event.type == SDL_KEYDOWN) {
          ToggleFullscreen();
        }
        return;
      }
      const Key key = KeyFromSdl(event.key.keysym.sym);
      auto* input = engine.GetSystem<InputSystem>();
      if (input == nullptr || key == Key::Unknown) {
        return;
      }
      if (event.type == SDL_KEYDOWN) {
        input->PushKeyDown(key);
      } else {
        input->PushKeyUp(key);
      }
      return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT ||
          fingerDown_) {
        return;
      }
      if (event.type == SDL_MOUSEBUTTONDOWN) {
        PointerDown(engine,
                    {static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
      } else {
        PointerUp(engine, {static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
      }
      return;
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID || fingerDown_) {
        return;
      }
      PointerMove(engine, {static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)});
      return;
    case SDL_MOUSEWHEEL: {
      auto* input = engine.GetSystem<InputSystem>();
      if (input == nullptr || event.wheel.which == SDL_TOUCH_MOUSEID) {
        return;
      }
      // As the system reports it, so a player's natural-scrolling setting holds here too.
      input->PushScroll({event.wheel.preciseX, event.wheel.preciseY});
      return;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      int w = 0;
      int h = 0;
      SDL_GetWindowSize(window_, &w, &h);
      // SDL gives finger positions as fractions of the window, so 0.5 across a 400-unit window
      // becomes 200, the same units the mouse uses.
      const Vector2 point{event.tfinger.x * static_cast<float>(w),
                          event.tfinger.y * static_cast<float>(h)};
      if (event.type == SDL_FINGERDOWN) {
        if (fingerDown_ || pointerDown_) {
          return;  // one pointer: later fingers are ignored
        }
        PointerDown(engine, point);
        // PointerDown may refuse the press, for example on the bars. The finger is claimed only if
        // it was accepted, so a refused one does not block the mouse or the next finger.
        if (pointerDown_) {
          fingerDown_ = true;
          finger_ = event.tfinger.fingerId;
        }
        return;
      }
      if (!fingerDown_ || event.tfinger.fingerId != finger_) {
        return;
      }
      if (event.type == SDL_FINGERMOTION) {
        PointerMove(engine, point);
      } else {
        fingerDown_ = false;
        PointerUp(engine, point);
      }
      return;
    }
    default:
      return;
  }
}

void Window::PointerDown(Engine& engine, Vector2 point) {
  auto* input = engine.GetSystem<InputSystem>();
  const Vector2 size = DesignSize(engine);
  const Vector2 design = WindowToDesign(point, size);
  // A press on the bars beside the design screen is not on the game.
  if (input == nullptr || pointerDown_ || design.x < 0.0f || design.y < 0.0f || design.x > size.x ||
      design.y > size.y) {
    return;
  }
  pointerDown_ = true;
  input->PushPointerDown(design);
}

void Window::PointerMove(Engine& engine, Vector2 point) {
  auto* input = engine.GetSystem<InputSystem>();
  if (input == nullptr) {
    return;
  }
  const Vector2 size = DesignSize(engine);
  const Vector2 design = WindowToDesign(point, size);
  // Moves are passed on without a press too. Unlike presses, they are clamped, so a drag onto the
  // bars stays at the edge: x = -12 becomes 0.
  input->PushPointerMove({Clamp(design.x, 0.0f, size.x), Clamp(design.y, 0.0f, size.y)});
}

void Window::PointerUp(Engine& engine, Vector2 point) {
  auto* input = engine.GetSystem<InputSystem>();
  // Drops releases whose press was refused or already cancelled by going away. An accepted press
  // is released even over the bars, at the nearest design point, so the game does not see it stuck
  // down.
  if (input == nullptr || !pointerDown_) {
    return;
  }
  pointerDown_ = false;
  const Vector2 size = DesignSize(engine);
  const Vector2 design = WindowToDesign(point, size);
  input->PushPointerUp({Clamp(design.x, 0.0f, size.x), Clamp(design.y, 0.0f, size.y)});
}

void Window::SetFocus(Engine& engine, bool focused) {
  focused_ = focused;
  UpdateAway(engine);
}

void Window::SetMinimized(Engine& engine, bool minimized) {
  minimized_ = minimized;
  UpdateAway(engine);
}

void Window::SetHidden(Engine& engine, bool hidden) {
  hidden_ = hidden;
  UpdateAway(engine);
}

// Works out the away state from the three flags and acts only when it changes. Losing focus at 10
// s, being minimised at 11 s and regaining both by 15 s gives one pause, one return, and an
// absence of 5 s marked hidden.
void Window::UpdateAway(Engine& engine) {
  const bool unseen = minimized_ || hidden_;
  const bool away = !focused_ || unseen;
  if (away && !away_) {
    // Set only on the first step away, so a later minimise neither restarts the time nor clears
    // what was seen.
    awaySince_ = engine.clock().Now();
    unseenWhileAway_ = false;
  }
  // A focus loss that ends minimised counts as hidden, whichever came first.
  unseenWhileAway_ = unseenWhileAway_ || unseen;
  if (away == away_) {
    return;
  }
  away_ = away;
  if (!away) {
    // Comes before the pause notification below, because components read AppAbsence inside
    // OnApplicationPause(false).
    ReportAbsence(engine);
  }
  if (away && pointerDown_) {
    // The press will not come back up to us.
    pointerDown_ = false;
    fingerDown_ = false;
    if (auto* input = engine.GetSystem<InputSystem>()) {
      // Cancels at the last known position, since no release event supplies one.
      input->PushPointerCancel(input->pointerPosition());
    }
  }
  engine.NotifyApplicationPause(away);
  if (options_.onMute) {
    options_.onMute(away);
  }
}

void Window::ReportAbsence(Engine& engine) {
  auto* absence = engine.GetSystem<AppAbsence>();
  if (absence == nullptr) {
    // Added on the first return and reused after that, so later absences overwrite the same
    // record.
    absence = &engine.AddSystem<AppAbsence>();
  }
  absence->hidden = unseenWhileAway_;
  // Uses the engine's clock at both ends, matching awaySince_; mixing in another clock would make
  // the difference meaningless.
  absence->seconds = engine.clock().Now() - awaySince_;
}

}  // namespace engine
