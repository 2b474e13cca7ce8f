#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace levelpics {

/// Size of one level picture in pixels: the portrait design screen scaled down by 4.
constexpr int kPictureWidth = 270;
constexpr int kPictureHeight = 480;
/// Each picture is drawn this many times larger and averaged down, for smooth edges.
constexpr int kSupersample = 2;

/// RGBA pixels, rows from the top.
struct Picture {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

/// The picture averaged over factor x factor blocks (width and height divide by factor).
Picture Downscale(const Picture& picture, int factor);

/// Draws every level listed in the level data file (relative to the assets folder) with the
/// game's renderer through the game scene's camera: one picture a level, named after the
/// level file. False with error set when the list, a level or the drawing fails.
bool RenderLevels(const std::filesystem::path& assetDir, const std::filesystem::path& generatedDir,
                  const std::string& levelDataPath, std::vector<Picture>& pictures,
                  std::string& error);

/// Packs pictures into one sprite atlas, "<base>.png" and "<base>.json" (the sprite atlas
/// format of the engine), sprites named after the pictures. False with error set.
bool WriteAtlas(const std::vector<Picture>& pictures, const std::filesystem::path& base,
                std::string& error);

}  // namespace levelpics
