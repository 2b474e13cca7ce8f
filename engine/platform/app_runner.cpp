#include "engine/platform/app_runner.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <thread>

#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/window.h"
#include "engine/render/render_device.h"
#include "engine/render/render_system.h"

namespace engine {
namespace {

constexpr int kDefaultFrameRate = 60;
constexpr double kOffscreenFrameTime = 1.0 / 60.0;
// How long an away window sleeps between looks at its events.
constexpr int kAwayWaitMs = 50;

/// Quits the normal way: pause, then quit, so whatever saves on quit saves.
void QuitNormally(Engine& engine) {
  engine.NotifyApplicationPause(true);
  engine.NotifyApplicationQuit();
  engine.Quit();
}

bool Screenshot(RenderSystem& render, const std::string& path) {
  if (path.empty()) {
    return true;
  }
  if (!render.SaveScreenshot(path)) {
    return false;
  }
  Log("screenshot saved to '{}'", path);
  return true;
}

/// Waits out the rest of the frame's share of a second.
void CapFrameRate(Uint64 frameStart) {
  const int fps = Time::targetFrameRate() > 0 ? Time::targetFrameRate() : kDefaultFrameRate;
  const double budget = 1.0 / fps;
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  const double spent = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / frequency;
  if (spent < budget) {
    SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0));
  }
}

/// The window loop; the window and its device exist for its duration. While the window is
/// away no frame runs, as a phone game stops in the background, and the time away never
/// reaches the game.
int Loop(Engine& engine, Window& window, RenderSystem& render, int maxFrames,
         const std::string& screenshotPath) {
  for (int frame = 0; maxFrames <= 0 || frame < maxFrames; ++frame) {
    const Uint64 start = SDL_GetPerformanceCounter();
    window.PumpEvents(engine);
    if (engine.quitRequested()) {
      return 0;
    }
    if (window.away()) {
      window.WaitEvents(engine, kAwayWaitMs);
      engine.SkipElapsedTime();
      continue;
    }
    engine.RunFrame();
    if (engine.quitRequested()) {
      return 0;
    }
    CapFrameRate(start);
  }
  const bool saved = Screenshot(render, screenshotPath);
  QuitNormally(engine);
  return saved ? 0 : 1;
}

}  // namespace

int RunWindowed(Engine& engine, const WindowOptions& options, int maxFrames,
                const std::string& screenshotPath) {
  RenderSystem* render = engine.GetSystem<RenderSystem>();
  if (render == nullptr) {
    LogError("RunWindowed: the engine has no RenderSystem");
    return 1;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    LogError("RunWindowed: no video: {}", SDL_GetError());
    return 1;
  }
  int code = 1;
  {
    std::unique_ptr<Window> window = Window::Create(options);
    std::unique_ptr<RenderDevice> device =
        window ? RenderDevice::CreateForWindow(window->handle(), options.vsync, options.software)
               : nullptr;
    if (device) {
      Log("window renderer: {}", device->name());
      render->AttachDevice(std::move(device));
      code = Loop(engine, *window, *render, maxFrames, screenshotPath);
      render->DetachDevice();  // before its window goes
    }
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  return code;
}

int RunOffscreen(Engine& engine, ManualClock& clock, int frames, const std::string& screenshotPath,
                 bool paced) {
  const auto start = std::chrono::steady_clock::now();
  clock.SetKeepsToRealTime(paced);
  RenderSystem* render = screenshotPath.empty() ? nullptr : engine.GetSystem<RenderSystem>();
  bool attached = false;
  const auto attach = [&] {
    if (auto device =
            RenderDevice::CreateOffscreen(engine.screen().width, engine.screen().height)) {
      render->AttachDevice(std::move(device));
      attached = true;
    }
  };
  for (int i = 0; i < frames && !engine.quitRequested(); ++i) {
    // The pictured frame runs on the device, so what it draws into render textures (video
    // frames) is there for the picture.
    if (render != nullptr && i == frames - 1) {
      attach();
    }
    clock.Advance(kOffscreenFrameTime);
    engine.RunFrame();
    if (paced) {
      std::this_thread::sleep_until(start +
                                    std::chrono::duration<double>((i + 1) * kOffscreenFrameTime));
    }
  }
  bool saved = true;
  if (!screenshotPath.empty()) {
    if (render == nullptr) {
      LogError("RunOffscreen: a screenshot needs a RenderSystem in the engine");
      saved = false;
    } else {
      if (!attached) {
        attach();
      }
      saved = attached && Screenshot(*render, screenshotPath);
      render->DetachDevice();
    }
  }
  QuitNormally(engine);
  return saved ? 0 : 1;
}

}  // namespace engine
