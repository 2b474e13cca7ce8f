#pragma once

#include <string_view>

#include "game/piece_shape.h"

namespace engine {
class GameObject;
}  // namespace engine

/// Gives a piece of level scenery its look: the one place where blocks, walls, platforms and
/// target bands get their renderers. The level layout calls it once per piece, on an object
/// that already sits at the piece's position and rotation, before the piece wakes; it adds
/// only renderers (never colliders: those are the layout's).
///
/// material is one of the layout's material names ("grass", "stone", "wood", "ice"); it is
/// empty for a target band. shape.points is the outline the collider has, so a look that
/// follows the outline matches what the dogs stand on.
void AddPieceLook(engine::GameObject& object, const PieceShape& shape, std::string_view material);
