#pragma once

#include <vector>

#include "engine/core/math.h"

/// What a solid or marked part of a level's scenery is for. The physics is the same for
/// block, wall and platform; the look may differ (a platform is a thin ledge, a wall stands
/// upright, a block is a mass of ground).
enum class PieceKind {
  kBlock,
  kWall,
  kPlatform,
  /// A band the stroke may be drawn through (a trigger with a Target marker).
  kTarget,
};

/// The outline of one piece of scenery in its object's local space (before the object's
/// rotation), as the collider has it.
struct PieceShape {
  PieceKind kind = PieceKind::kBlock;
  /// Width and height of a rectangle centred on the object; zero for a polygon.
  engine::Vector2 size;
  /// The outline: a rectangle's four corners counter-clockwise from the bottom left, or a
  /// polygon's points as the level file lists them.
  std::vector<engine::Vector2> points;

  bool IsRectangle() const { return size.x > 0.0f && size.y > 0.0f; }
  /// A rectangle of the given size centred on the object.
  static PieceShape Rectangle(PieceKind kind, engine::Vector2 size) {
    const float hx = size.x * 0.5f;
    const float hy = size.y * 0.5f;
    return PieceShape{kind, size, {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}}};
  }
};
