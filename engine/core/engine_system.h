#pragma once

namespace engine {

class GameObject;

/// A host service driven by the frame loop (physics, input, rendering, audio, tasks).
/// Systems are owned by the Engine and called in the order they were added.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  /// First thing in a frame: gather input.
  virtual void OnFrameStart() {}
  /// Once per fixed step, after every FixedUpdate.
  virtual void OnFixedStep(float /*step*/) {}
  /// After Update, before routines: per-frame services such as tweens and task completions.
  virtual void OnUpdate() {}
  /// Last thing in a frame: draw.
  virtual void OnRender() {}
  /// After the objects of the previous scene were destroyed, before the next one loads.
  virtual void OnSceneUnloaded() {}
  /// After every component heard of the pause or resume.
  virtual void OnApplicationPause(bool /*paused*/) {}
  /// After every component heard of the quit.
  virtual void OnApplicationQuit() {}
};

}  // namespace engine
