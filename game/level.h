#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

/// The root of every level template: finds the level's dogs on its first frame.
class Level final : public engine::Component {
 public:
  /// The dogs of the level, filled on the first frame.
  std::vector<engine::Ref<engine::Transform>> dogList;
  /// Tag searched for dogs.
  std::string dogTag = "Dog";

  /// Every active object tagged dogTag whose name contains "Dog", in lookup order.
  void CollectDogs();
  void Start() override;
};
