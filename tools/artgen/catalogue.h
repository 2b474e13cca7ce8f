#pragma once

#include <vector>

#include "tools/artgen/atlas.h"

namespace artgen {

/// Every atlas the game loads, with all its sprites.
std::vector<AtlasSpec> BuildCatalogue();

/// Side of the application icon in pixels.
inline constexpr int kAppIconSize = 256;
/// Draws the application icon into a kAppIconSize square.
void PaintAppIcon(cairo_t* cr);

}  // namespace artgen
