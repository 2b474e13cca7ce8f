#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace Assets::Scripts::Common {

/// Hosts delayed calls. The shared holder is a root object "_DelayProcessor" of the active
/// scene, so calls still waiting when the scene goes never run.
class DelayProcessor : public engine::Component {
 public:
  /// Runs action after time seconds of game time (paused with the game) on the scene's
  /// shared holder, made on first use.
  static void DelayProcess(float time, std::function<void()> action);
  /// The same on this holder.
  void DelayProcessFunc(float time, std::function<void()> action);

 private:
  engine::Routine DelayRoutine(float time, std::function<void()> action);
};

}  // namespace Assets::Scripts::Common
