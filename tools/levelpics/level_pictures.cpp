/*
 * Turns each level listed in a JSON data file into a small picture and packs the pictures into one
 * PNG with a JSON index of sprite rectangles. RenderLevels sets up an engine with a manual clock
 * and an offscreen device, builds the game scene's camera and background once, then builds, steps,
 * draws and destroys the levels one after another. Draw reads back an enlarged image, which
 * Downscale averages to its final size. WriteAtlas works on the finished pixels alone, so it needs
 * no engine. Failures travel up as false plus a text in error.
 */
#include "tools/levelpics/level_pictures.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>

#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/render_device.h"
#include "engine/render/render_system.h"
#include "engine/render/render_texture.h"
#include "engine/scene/asset_database.h"
#include "engine/scene/prefab.h"
#include "engine/scene/serialization.h"
#include "game/level_data.h"

namespace levelpics {
namespace {

constexpr const char* kLevelScene = "scenes/level.json";
constexpr const char* kCameraTag = "MainCamera";
// The scenery behind every level, drawn into the pictures as the game scene draws it.
constexpr const char* kBackgroundName = "Background";
constexpr const char* kTagsFile = "project/tags.json";
// Transparent texels between pictures, so filtering never mixes two levels.
constexpr int kPadding = 4;
constexpr double kFrameTime = 1.0 / 60.0;

/// The game scene's camera and background entries, so pictures frame a level as the player
/// sees it, in front of the same scenery.
bool ReadSceneEntries(const engine::AssetDatabase& assets, engine::Json& camera,
                      engine::Json& background, std::string& error) {
  // ReadJsonFile reports failure through a discarded value and leaves its reason in error, which
  // is then prefixed with the file so the user knows which document is meant.
  const engine::Json scene = engine::ReadJsonFile(assets.Resolve(kLevelScene), error);
  if (scene.is_discarded()) {
    error = std::string(kLevelScene) + ": " + error;
    return false;
  }
  // The loop does not stop at a match, so if several objects qualify the last one wins. A scene
  // without "objects" yields an empty array and ends in the missing-camera error below.
  for (const engine::Json& object : scene.value("objects", engine::Json::array())) {
    if (object.value("tag", std::string()) == kCameraTag) {
      camera = object;
    } else if (object.value("name", std::string()) == kBackgroundName) {
      background = object;
    }
  }
  // Null means "not found" here, so the caller must pass in Json values that are still null, as
  // freshly constructed ones are.
  if (camera.is_null()) {
    error = std::string(kLevelScene) + " has no object tagged " + kCameraTag;
    return false;
  }
  if (background.is_null()) {
    error = std::string(kLevelScene) + " has no object named " + kBackgroundName;
    return false;
  }
  return true;
}

bool ReadLevelList(const engine::AssetDatabase& assets, const std::string& levelDataPath,
                   std::vector<std::string>& levels, std::string& error) {
  const engine::Json data = engine::ReadJsonFile(assets.Resolve(levelDataPath), error);
  if (data.is_discarded()) {
    error = levelDataPath + ": " + error;
    return false;
  }
  // A missing "level" key counts as an empty list, not an error: RenderLevels then succeeds with
  // no pictures, and WriteAtlas is the one to refuse.
  const engine::Json list = data.value("level", engine::Json::array());
  for (const engine::Json& entry : list) {
    if (!entry.is_string()) {
      error = levelDataPath + ": a level entry is not a path";
      return false;
    }
    levels.push_back(entry.get<std::string>());
  }
  return true;
}

/// Draws the world as the camera sees it and reads it back.
bool Draw(engine::RenderSystem& render, const engine::Camera& camera, Picture& picture) {
  // The texture takes its size from the picture, so the caller sets width and height beforehand
  // and leaves rgba to be filled by the read-back.
  engine::RenderTexture target(picture.width, picture.height);
  if (!render.RenderCamera(camera, target)) {
    return false;
  }
  engine::RenderDevice& device = *render.device();
  const bool read = device.SetTarget(target) && device.ReadPixels(picture.rgba);
  // Runs whether or not the read succeeded, and before target is destroyed on return, so the
  // device is not left aimed at a texture that is gone.
  device.ResetTarget();
  return read;
}

/// Copies the picture's border rows and columns into the padding around it.
void PutWithEdges(const Picture& picture, int left, int top, Picture& atlas) {
  for (int y = -kPadding; y < picture.height + kPadding; ++y) {
    // Clamping maps positions outside the picture to its nearest edge pixel: for a height of 480,
    // rows -4 to -1 copy row 0 and rows 480 to 483 copy row 479. Filtering at a sprite's border
    // therefore blends with its own colour.
    const int sy = std::clamp(y, 0, picture.height - 1);
    for (int x = -kPadding; x < picture.width + kPadding; ++x) {
      const int sx = std::clamp(x, 0, picture.width - 1);
      const auto from = (static_cast<std::size_t>(sy) * picture.width + sx) * 4;
      // left and top must be at least kPadding, or the sums turn negative before the cast to an
      // unsigned index. WriteAtlas guarantees this by adding kPadding to each cell's origin.
      const auto to =
          (static_cast<std::size_t>(top + y) * atlas.width + static_cast<std::size_t>(left + x)) *
          4;
      std::copy_n(picture.rgba.begin() + static_cast<std::ptrdiff_t>(from), 4,
                  atlas.rgba.begin() + static_cast<std::ptrdiff_t>(to));
    }
  }
}

}  // namespace

Picture Downscale(const Picture& picture, int factor) {
  Picture out;
  out.name = picture.name;
  // Integer division: a remainder would drop the last columns or rows. RenderLevels passes sizes
  // that are multiples of kSupersample, so nothing is lost there.
  out.width = picture.width / factor;
  out.height = picture.height / factor;
  out.rgba.assign(static_cast<std::size_t>(out.width) * out.height * 4, 0);
  const int area = factor * factor;
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      for (int c = 0; c < 4; ++c) {
        int sum = 0;
        for (int dy = 0; dy < factor; ++dy) {
          for (int dx = 0; dx < factor; ++dx) {
            const auto at = (static_cast<std::size_t>(y * factor + dy) * picture.width +
                             static_cast<std::size_t>(x * factor + dx)) *
                                4 +
                            c;
            sum += picture.rgba[at];
          }
        }
        // Adding half the area rounds to nearest instead of down: with factor 2, a channel sum of
        // 11 gives (11 + 2) / 4 = 3, where plain division would give 2.
        out.rgba[(static_cast<std::size_t>(y) * out.width + x) * 4 + c] =
            static_cast<std::uint8_t>((sum + area / 2) / area);
      }
    }
  }
  return out;
}

bool RenderLevels(const std::filesystem::path& assetDir, const std::filesystem::path& generatedDir,
                  const std::string& levelDataPath, std::vector<Picture>& pictures,
                  std::string& error) {
  auto owned = std::make_unique<engine::ManualClock>();
  // The reference is taken before the move because owned is empty afterwards; it stays usable as
  // long as the engine keeps the clock.
  engine::ManualClock& clock = *owned;
  engine::Engine engine(std::move(owned));
  engine::Assets(engine).SetRoot(assetDir);
  engine::Assets(engine).AddSearchRoot(generatedDir);
  if (!engine.tags().LoadFile(engine::Assets(engine).Resolve(kTagsFile).string())) {
    error = std::string("cannot read ") + kTagsFile;
    return false;
  }
  engine.AddSystem<engine::PhysicsWorld>();
  auto& render = engine.AddSystem<engine::RenderSystem>(engine);
  auto device = engine::RenderDevice::CreateOffscreen(kPictureWidth, kPictureHeight);
  if (!device) {
    error = "no offscreen renderer";
    return false;
  }
  render.AttachDevice(std::move(device));

  engine::Json cameraEntry;
  engine::Json backgroundEntry;
  std::vector<std::string> levels;
  if (!ReadSceneEntries(engine::Assets(engine), cameraEntry, backgroundEntry, error) ||
      !ReadLevelList(engine::Assets(engine), levelDataPath, levels, error)) {
    return false;
  }
  const auto cameraPrefab = engine::Prefab::FromJson(cameraEntry, kLevelScene);
  engine::GameObject* cameraObject = engine::Instantiate(*cameraPrefab);
  const engine::Camera* camera =
      cameraObject != nullptr ? cameraObject->GetComponent<engine::Camera>() : nullptr;
  if (camera == nullptr) {
    error = std::string("the camera of ") + kLevelScene + " could not be built";
    return false;
  }
  const auto backgroundPrefab = engine::Prefab::FromJson(backgroundEntry, kLevelScene);
  if (engine::Instantiate(*backgroundPrefab) == nullptr) {
    error = std::string("the background of ") + kLevelScene + " could not be built";
    return false;
  }

  // Pictures are appended as levels succeed, so after a failure the vector still holds the earlier
  // ones and is not a complete set.
  for (const std::string& path : levels) {
    const auto prefab = engine::Assets(engine).Load<engine::Prefab>(path);
    engine::GameObject* level = prefab ? engine::Instantiate(*prefab) : nullptr;
    if (level == nullptr) {
      error = "level '" + path + "' could not be built";
      return false;
    }
    // One frame, so every piece has started and shows its first look.
    clock.Advance(kFrameTime);
    // The manual clock moves only when told to, so the time step does not depend on how long
    // loading or drawing takes.
    engine.RunFrame();
    Picture large{LevelData::PictureName(path),
                  kPictureWidth * kSupersample,
                  kPictureHeight * kSupersample,
                  {}};
    if (!Draw(render, *camera, large)) {
      error = "level '" + path + "' could not be drawn";
      return false;
    }
    pictures.push_back(Downscale(large, kSupersample));
    // The level has to go before the next one is built, or both would appear in the next picture.
    // The camera and background stay for the whole run.
    engine.DestroyImmediate(*level);
  }
  render.DetachDevice();
  return true;
}

bool WriteAtlas(const std::vector<Picture>& pictures, const std::filesystem::path& base,
                std::string& error) {
  if (pictures.empty()) {
    error = "no pictures to write";
    return false;
  }
  const int cellWidth = pictures.front().width + 2 * kPadding;
  const int cellHeight = pictures.front().height + 2 * kPadding;
  const int count = static_cast<int>(pictures.size());
  // The smallest near-square grid that fits: 10 pictures give 4 columns and (10 + 3) / 4 = 3 rows.
  // The two cells left over stay transparent from the zero fill.
  const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
  const int rows = (count + columns - 1) / columns;
  Picture atlas{"atlas", columns * cellWidth, rows * cellHeight, {}};
  atlas.rgba.assign(static_cast<std::size_t>(atlas.width) * atlas.height * 4, 0);
  nlohmann::json sprites = nlohmann::json::object();
  for (int i = 0; i < count; ++i) {
    const Picture& picture = pictures[i];
    // The grid has a single cell size, taken from the first picture, so another size would spill
    // into neighbouring cells or leave a gap.
    if (picture.width + 2 * kPadding != cellWidth || picture.height + 2 * kPadding != cellHeight) {
      error = "picture '" + picture.name + "' differs in size from the first";
      return false;
    }
    // The rectangle starts inside the padding. With 270 x 480 pictures a cell is 278 x 488, so in
    // a 4-column grid picture 5 sits in column 1, row 1, at x = 282, y = 492.
    const int left = (i % columns) * cellWidth + kPadding;
    const int top = (i / columns) * cellHeight + kPadding;
    PutWithEdges(picture, left, top, atlas);
    // Keyed by name, so names must be unique: a repeated one would replace the earlier rectangle
    // while both images still take up a cell.
    sprites[picture.name] = {{"x", left}, {"y", top}, {"w", picture.width}, {"h", picture.height}};
  }
  // replace_extension changes the path it is called on, hence the copy of base. It also swaps out
  // any extension base already has.
  const std::filesystem::path png = std::filesystem::path(base).replace_extension(".png");
  const std::filesystem::path json = std::filesystem::path(base).replace_extension(".json");
  if (!engine::WritePng(png.string(), atlas.width, atlas.height, atlas.rgba)) {
    error = "cannot write " + png.string();
    return false;
  }
  std::ofstream out(json);
  out << nlohmann::json{{"pixelsPerUnit", 100}, {"sprites", sprites}}.dump(1) << '\n';
  if (!out) {
    error = "cannot write " + json.string();
    return false;
  }
  return true;
}

}  // namespace levelpics
