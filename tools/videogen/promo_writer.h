#pragma once

#include <filesystem>
#include <string>

#include "tools/videogen/promo_games.h"
#include "tools/videogen/promo_painter.h"

namespace videogen {

/// Writes a game's clip into dir (stem.mp4); the file appears only once complete.
bool WriteClip(const SpriteSheet& sheet, const PromoGame& game, const std::filesystem::path& dir,
               std::string& error);
/// Writes a game's icon into dir (stem_icon.png).
bool WriteIcon(const SpriteSheet& sheet, const PromoGame& game, const std::filesystem::path& dir,
               std::string& error);

}  // namespace videogen
