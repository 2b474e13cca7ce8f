#pragma once

#include <string>
#include <vector>

#include "tools/artgen/atlas.h"

namespace artgen {

/// Wing-flap frames of the bee: "bee/fly_<i>".
inline constexpr int kBeeFlyFrames = 4;
/// Frames of the puff a dying bee or dog leaves: "fx/puff_<i>".
inline constexpr int kPuffFrames = 4;

/// The colours balloons come in: "balloon/<colour>".
const std::vector<std::string>& BalloonColours();

/// Bees, hive, spider and thread, thorn ball, balloons and effects.
std::vector<SpriteSpec> ActorSprites();

}  // namespace artgen
