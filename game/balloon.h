#pragma once

#include "game/prop.h"

/// The balloons of a level: let go when play starts, and burst by sharp things from then on.
class Balloon final : public Prop {
 public:
  /// Tag of the objects of this kind.
  static constexpr const char* kTag = "Balloon";
  Balloon();

  /// Makes every balloon's body dynamic and gives it a TemporaryBallon.
  void SetWhenGamePlaying() override;
};
