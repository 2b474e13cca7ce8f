#pragma once

#include <string>

#include "engine/platform/window_options.h"

namespace engine {

class Engine;
class ManualClock;

/// Runs the game in a desktop window: events, a frame, drawing, then a wait that caps the
/// rate at Time::targetFrameRate() (60 when it is unset; vsync may slow it further). Stops
/// when the window closes (quit reported to the components) or after maxFrames frames
/// (0 or less: no limit), then quits the normal way (pause and quit reported) after saving the
/// last frame as PNG when screenshotPath is set. The engine needs a RenderSystem; it
/// should run on a real-time clock. Starts and stops SDL's video. Returns the exit code.
int RunWindowed(Engine& engine, const WindowOptions& options, int maxFrames,
                const std::string& screenshotPath);

/// Runs frames of exactly 1/60 s on the manual clock without a window or drawing, then,
/// when screenshotPath is set, draws the last frame with the software renderer at the design
/// resolution and saves it as PNG (the engine needs a RenderSystem for that; the last frame
/// then runs with the software renderer attached, so its render textures are filled). Quits the
/// normal way at the end. With paced, each frame waits until its 1/60 s of real time has
/// passed, so network and file work of the run keeps step with game time (developer scenes
/// that talk to a server). Returns the exit code.
int RunOffscreen(Engine& engine, ManualClock& clock, int frames, const std::string& screenshotPath,
                 bool paced = false);

}  // namespace engine
