#pragma once

#include "game/prop.h"

/// The thorn balls of a level: they drop hard when play starts.
class ThornBall final : public Prop {
 public:
  /// Tag of the objects of this kind.
  static constexpr const char* kTag = "ThornBall";
  /// Gravity scale of a released thorn ball, whatever its template said.
  static constexpr float kGravityScale = 3.0f;

  ThornBall();

  /// Makes every thorn ball's body dynamic with kGravityScale.
  void SetWhenGamePlaying() override;
};
