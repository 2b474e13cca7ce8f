#pragma once

#include "common/game_event.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/ui/text.h"

namespace RirozoveSDK {

/// A label that counts whole seconds of game time down from Max, then runs its end actions
/// and goes blank. The house interstitial binds it to its video's length.
class CountDown final : public engine::Component {
 public:
  /// Seconds a fresh countdown shows.
  static constexpr double kDefaultMax = 30.0;

  /// The label; the Text beside this component when unset.
  engine::Ref<engine::Text> text;
  /// Seconds left; set through SetMax to keep it whole.
  double max = kDefaultMax;
  /// Run, in order, when the count reaches 0 (or starts below it).
  GameEvent endCallBack;
  GameEvent temEndCallBack;

  double Max() const { return max; }
  /// Stores value rounded up to a whole number; a value that is not a number (an unreadable
  /// length) stores 0.
  void SetMax(double value);

  /// Switches the label on and counts from Max, one step a second of game time; at 0 or
  /// below runs endCallBack, then temEndCallBack, and clears the label. A running count is
  /// dropped.
  void StartTiming();
  /// Switches the label off, shows Max and drops the running count.
  void CancelTiming();

  void Awake() override;

 private:
  engine::Routine Timer();
  void ShowMax();
};

}  // namespace RirozoveSDK
