#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/soundgen/sound.h"

namespace soundgen {

/// One generated sound file.
struct SoundEntry {
  /// File name in the output folder, with extension.
  std::string file;
  std::function<Sound()> render;
  /// Played as a loop: its last sample runs into its first.
  bool loops = false;
};

/// Every sound the game plays.
const std::vector<SoundEntry>& SoundCatalogue();

}  // namespace soundgen
