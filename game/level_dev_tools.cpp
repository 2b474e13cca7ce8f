/*
 * Gives a designer two keys for the level being played, active in development builds. Both actions
 * find the level file through LevelPath, which needs the live game data and controller instances.
 * ReloadLevel puts a freshly read template into the shared level list and loads the level scene
 * again. SaveSolution passes the last stroke through Thinned and WithSolution, then swaps the new
 * file in by rename. The level file is edited as plain text rather than parsed and rewritten, so
 * its formatting and key order survive.
 */
#include "game/level_dev_tools.h"

#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/scene/prefab.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/type_registry.h"
#include "game/drawing_manager.h"
#include "game/game_controller.h"
#include "game/game_data_manager.h"

namespace {

constexpr const char* kLevelScene = "Level";
constexpr const char* kSolutionKey = "\"solution\"";
constexpr const char* kStarsKey = "\"solutionStars\"";
constexpr float kHundredths = 100.0f;

/// Hundredths without trailing zeros: 2, -0.5, 1.25.
std::string Number(float v) {
  // A value such as -0.004 rounds to -0, which would print as "-0.00"; it compares equal to zero,
  // so a plain 0 takes its place.
  const float rounded = std::round(v * kHundredths) / kHundredths;
  std::string text = fmt::format("{:.2f}", rounded == 0.0f ? 0.0f : rounded);
  // Two decimals are printed, so the '.' stops the loop before it can eat zeros of the whole part:
  // "100.00" becomes "100." and then "100".
  while (text.back() == '0') {
    text.pop_back();
  }
  if (text.back() == '.') {
    text.pop_back();
  }
  return text;
}

/// Where the value after a key starts, or npos.
std::size_t ValueStart(const std::string& text, const char* key, std::size_t from = 0) {
  // A plain text search, where the first match counts. The quotes in the key keep "solution" from
  // matching inside "solutionStars".
  const std::size_t at = text.find(key, from);
  if (at == std::string::npos) {
    return at;
  }
  const std::size_t colon = text.find(':', at);
  return colon == std::string::npos ? colon : text.find_first_not_of(" \t\r\n", colon + 1);
}

/// One past the bracket that closes the array opening at start, or npos.
std::size_t ArrayEnd(const std::string& text, std::size_t start) {
  // text[start] must be '['. The depth count steps over the inner point arrays: for [[1, 2], [3,
  // 4]] it goes 1, 2, 1, 2, 1, 0 and stops at the last bracket.
  int depth = 0;
  for (std::size_t i = start; i < text.size(); ++i) {
    if (text[i] == '[') {
      ++depth;
    } else if (text[i] == ']' && --depth == 0) {
      return i + 1;
    }
  }
  return std::string::npos;
}

/// The column of position at in its line.
std::size_t Column(const std::string& text, std::size_t at) {
  const std::size_t lineStart = text.rfind('\n', at);
  return lineStart == std::string::npos ? at : at - lineStart - 1;
}

/// The points as a JSON array, wrapped under the opening bracket when a line would grow
/// past the line width.
std::string PointArray(const std::vector<engine::Vector2>& points, std::size_t column) {
  std::string out = "[";
  std::size_t lineLength = column + 1;
  const std::string indent(column + 1, ' ');
  for (std::size_t i = 0; i < points.size(); ++i) {
    const std::string point = fmt::format("[{}, {}]", Number(points[i].x), Number(points[i].y));
    if (i > 0) {
      // The 2 is the ", " separator, the 1 the comma or bracket after the point. With 83 columns
      // used, a 12-character point gives 98, above 96, and starts a new line; with 81 used it just
      // fits.
      const bool wrap =
          lineLength + 2 + point.size() + 1 > static_cast<std::size_t>(LevelDevTools::kLineWidth);
      out += wrap ? ",\n" + indent : ", ";
      lineLength = wrap ? indent.size() : lineLength + 2;
    }
    out += point;
    lineLength += point.size();
  }
  return out + "]";
}

}  // namespace

DG_REGISTER_COMPONENT(LevelDevTools, "LevelDevTools") {}

void LevelDevTools::Update() {
  if (!engine().developmentBuild()) {
    return;
  }
  if (engine::Input::GetKeyDown(engine::Key::F5)) {
    ReloadLevel();
  } else if (engine::Input::GetKeyDown(engine::Key::F6)) {
    SaveSolution();
  }
}

// Empty when the data or controller instance, the level asset or the list entry is missing, or the
// index is out of range. ReloadLevel relies on this and dereferences the same objects unchecked.
std::string LevelDevTools::LevelPath() const {
  const GameDataManager* data = GameDataManager::instance.Get();
  const GameController* controller = GameController::instance.Get();
  if (data == nullptr || !data->levelData || controller == nullptr) {
    return {};
  }
  const auto& levels = data->levelData->level;
  const int index = controller->levelIndex;
  if (index < 0 || index >= static_cast<int>(levels.size()) || !levels[index]) {
    return {};
  }
  return levels[index]->assetPath();
}

bool LevelDevTools::ReloadLevel() {
  const std::string path = LevelPath();
  if (path.empty()) {
    engine::LogError("LevelDevTools: no level file to reload");
    return false;
  }
  auto fresh = engine::Assets(engine()).Reload<engine::Prefab>(path);
  if (!fresh) {
    engine::LogError("LevelDevTools: '{}' could not be read again; the level stays", path);
    return false;
  }
  GameDataManager& data = *GameDataManager::instance;
  const int index = GameController::instance->levelIndex;
  // Replaced before the scene load is requested, so the list already holds the new template when
  // the scene starts.
  data.levelData->level[static_cast<std::size_t>(index)] = std::move(fresh);
  data.currentLevel = index;
  engine::Log("LevelDevTools: reloaded '{}'", path);
  engine::Scenes(engine()).LoadScene(kLevelScene);
  return true;
}

bool LevelDevTools::SaveSolution() {
  const DrawingManager* drawing = DrawingManager::Instance.Get();
  const GameController* controller = GameController::instance.Get();
  if (drawing == nullptr || controller == nullptr || drawing->lastStroke.size() < 2) {
    engine::LogError("LevelDevTools: no stroke drawn yet to save");
    return false;
  }
  const std::string path = LevelPath();
  if (path.empty()) {
    engine::LogError("LevelDevTools: no level file to save the stroke into");
    return false;
  }
  const std::filesystem::path file = engine::Assets(engine()).Resolve(path);
  std::ifstream in(file, std::ios::binary);
  std::stringstream read;
  read << in.rdbuf();
  if (!in) {
    engine::LogError("LevelDevTools: cannot read '{}'", file.string());
    return false;
  }
  std::string error;
  const std::vector<engine::Vector2> stroke = Thinned(drawing->lastStroke);
  const std::string text = WithSolution(read.str(), stroke, controller->Star(), error);
  if (text.empty()) {
    engine::LogError("LevelDevTools: '{}': {}", path, error);
    return false;
  }
  // The text goes to a file beside the original first, so a failed write leaves the level file as
  // it was. The inner scope closes the stream before the rename, which some platforms refuse for
  // an open file.
  const std::filesystem::path temporary = file.string() + ".saving";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) {
      engine::LogError("LevelDevTools: cannot write '{}'", temporary.string());
      return false;
    }
  }
  std::error_code renamed;
  std::filesystem::rename(temporary, file, renamed);
  if (renamed) {
    engine::LogError("LevelDevTools: cannot replace '{}': {}", file.string(), renamed.message());
    return false;
  }
  engine::Log("LevelDevTools: saved a {}-star solution of {} points into '{}'", controller->Star(),
              stroke.size(), path);
  return true;
}

std::vector<engine::Vector2> LevelDevTools::Thinned(const std::vector<engine::Vector2>& stroke) {
  std::vector<engine::Vector2> kept;
  for (std::size_t i = 0; i < stroke.size(); ++i) {
    const bool last = i + 1 == stroke.size();
    // Distance is measured from the last kept, already rounded point, not from the previous input
    // point. For x values 0, 0.1, 0.2 and 0.25 at one height, 0.1 is dropped, 0.2 is kept, and
    // 0.25 is kept because it is last.
    if (kept.empty() || last ||
        engine::Vector2::Distance(kept.back(), stroke[i]) >= kSavedPointSpacing) {
      kept.push_back({std::round(stroke[i].x * kHundredths) / kHundredths,
                      std::round(stroke[i].y * kHundredths) / kHundredths});
    }
  }
  return kept;
}

std::string LevelDevTools::WithSolution(const std::string& text,
                                        const std::vector<engine::Vector2>& stroke, int stars,
                                        std::string& error) {
  const std::size_t start = ValueStart(text, kSolutionKey);
  const std::size_t end =
      start == std::string::npos || text[start] != '[' ? std::string::npos : ArrayEnd(text, start);
  if (end == std::string::npos) {
    error = "no \"solution\" array to replace (add a LevelSolution component)";
    return {};
  }
  std::string out =
      text.substr(0, start) + PointArray(stroke, Column(text, start)) + text.substr(end);
  // Searched in out, not text: the new array may differ in length, so positions after it have
  // moved.
  const std::size_t starsAt = ValueStart(out, kStarsKey);
  if (starsAt == std::string::npos) {
    error = "no \"solutionStars\" entry to replace";
    return {};
  }
  const std::size_t starsEnd = out.find_first_not_of("0123456789", starsAt);
  // No digit where the value starts, as with a quoted "3" or -1, so there is no digit run to
  // replace.
  if (starsEnd == starsAt) {
    error = "\"solutionStars\" is not a number";
    return {};
  }
  return out.substr(0, starsAt) + std::to_string(stars) + out.substr(starsEnd);
}
