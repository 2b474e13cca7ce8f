#pragma once

#include <vector>

#include "tools/artgen/atlas.h"

namespace artgen {

/// Glass panes, lava, water and spike surfaces, obstacle blocks and platforms.
std::vector<SpriteSpec> LevelSprites();

}  // namespace artgen
