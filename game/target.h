#pragma once

#include <string>

#include "engine/core/component.h"

namespace engine {
class GameObject;
}

/// Marks an object the stroke may be drawn through (a target marker of a level).
class Target final : public engine::Component {
 public:
  /// Tag of the objects the marker is meant for; "Character" when left empty.
  std::string targetTagName;

  /// Whether other carries the tag the marker is meant for.
  bool IsMeantFor(const engine::GameObject& other) const;

  void Awake() override;
};
