#pragma once

namespace engine {

class GameObject;

/// A host service owned by the Engine (physics, input, rendering, audio, tasks, scenes,
/// assets); the frame loop calls the systems in the order they were added.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  /// First thing in a frame: gather input.
  virtual void OnFrameStart() {}
  /// Once per fixed step, after every FixedUpdate.
  virtual void OnFixedStep(float /*step*/) {}
  /// After Update, before routines: per-frame services such as tweens and task completions.
  virtual void OnUpdate() {}
  /// After the frame's end-of-frame destroys, before its render: the scene manager
  /// activates a requested scene here.
  virtual void OnSceneActivation() {}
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
