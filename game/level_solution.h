#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

/// A level's own proof that it can be won and lost: the reference stroke with the stars it
/// earns, and a tap that loses. Sits on the level root beside Level; gameplay ignores it,
/// the replay test, autoplay and the benchmark read it.
class LevelSolution final : public engine::Component {
 public:
  /// The reference stroke as world points in drawing order.
  std::vector<engine::Vector2> solution;
  /// Stars the reference stroke earns.
  int solutionStars = 3;
  /// Where the losing baseline taps (world units).
  engine::Vector2 baselineTap;
  /// The baseline loses to a hazard the level is about (a dog falls into lava, water or
  /// spikes, or a thorn ball hits it) rather than to a sting.
  bool baselineHazard = false;

  /// Length of the reference stroke.
  float SolutionLength() const;
};
