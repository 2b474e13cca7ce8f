#pragma once

#include <string>
#include <vector>

#include "tools/artgen/atlas.h"

namespace artgen {

/// The colours buttons come in: "ui/button_<colour>" and "ui/button_round_<colour>".
const std::vector<std::string>& ButtonColours();
/// The colours title ribbons come in: "ui/ribbon_<colour>".
const std::vector<std::string>& RibbonColours();

/// Coin, stars, ink bar, clock, panels, buttons, tiles and the icons.
std::vector<SpriteSpec> UiSprites();

}  // namespace artgen
