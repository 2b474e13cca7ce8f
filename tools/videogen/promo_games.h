#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace videogen {

/// Promotion clips are portrait, small enough to stream and decode on any phone.
inline constexpr int kClipWidth = 540;
inline constexpr int kClipHeight = 960;
inline constexpr int kClipFramesPerSecond = 30;
/// The band across a clip's top that holds the game's title, in clip lines.
inline constexpr int kTitleBandHeight = 150;
/// Store icons are requested at this size.
inline constexpr int kIconSide = 184;

/// The scene a clip shows.
enum class PromoScene { Puddles, Lantern, Rally };

/// One of the maker's other games, as its promotion clip shows it.
struct PromoGame {
  std::string title;
  std::string packageId;
  /// File names: stem + ".mp4" and stem + "_icon.png".
  std::string stem;
  double seconds = 0.0;
  PromoScene scene = PromoScene::Puddles;
  /// Background top and bottom, title band and title text colours (0xRRGGBB).
  std::uint32_t skyTop = 0;
  std::uint32_t skyBottom = 0;
  std::uint32_t band = 0;
  std::uint32_t titleColour = 0;

  /// Pictures in the clip (seconds at the clip rate, rounded).
  int frameCount() const;
  std::string clipFile() const { return stem + ".mp4"; }
  std::string iconFile() const { return stem + "_icon.png"; }
};

/// The three games with clips, in a fixed order.
std::vector<PromoGame> PromoGames();

}  // namespace videogen
