#pragma once

#include <string>
#include <vector>

#include "tools/artgen/atlas.h"

namespace artgen {

/// Side of every icon in pixels.
inline constexpr int kIconSize = 128;

/// The icon names without the "icon/" prefix.
const std::vector<std::string>& IconNames();

/// "icon/<name>" for every icon: white glyphs with a soft dark edge that read on any button
/// colour, and a few coloured badges (lock, video ad, extra ink).
std::vector<SpriteSpec> IconSprites();

}  // namespace artgen
