/*
 * Holds the fixed table of promoted games and converts a clip's length into a picture count.
 */
#include "tools/videogen/promo_games.h"

#include <cmath>

namespace videogen {

// 4.3 s at 30 a second gives 129 pictures. Rounding matters because a product just under a whole
// number would lose a picture if truncated.
int PromoGame::frameCount() const {
  return static_cast<int>(std::lround(seconds * kClipFramesPerSecond));
}

std::vector<PromoGame> PromoGames() {
  // Different lengths, so a player that mixes clips up shows it.
  return {
      {"Puddle Jumper", "com.larkmoor.puddle_jumper", "puddle_jumper", 3.5, PromoScene::Puddles,
       0x7fd0ff, 0x2f7fd9, 0xffd23d, 0x1d3557},
      {"Moth Lantern", "com.larkmoor.moth_lantern", "moth_lantern", 4.3, PromoScene::Lantern,
       0x1b1640, 0x3b2a6b, 0xffb347, 0x2a1a05},
      {"Rivet Rally", "com.larkmoor.rivet_rally", "rivet_rally", 5.2, PromoScene::Rally, 0xffb070,
       0xd9572f, 0x39424e, 0xffffff},
  };
}

}  // namespace videogen
