#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace samples {

/// Engine sample: moves its object back and forth between two marker objects at a steady
/// speed, logging each arrival. Shows components, references, Update and routines.
class MarkerShuttle final : public engine::Component {
 public:
  engine::Ref<engine::Transform> from;
  engine::Ref<engine::Transform> to;
  /// World units per second.
  float speed = 2.0f;
  /// Seconds to rest at each marker.
  float pause = 0.25f;
  /// Arrivals so far.
  int arrivals = 0;

  void Start() override;

 private:
  engine::Routine Shuttle();
};

}  // namespace samples
