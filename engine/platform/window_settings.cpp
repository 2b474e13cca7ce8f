/*
 * Stores one flag as JSON and reads it back, giving no value rather than false when there is
 * nothing usable, so a caller can tell "never saved" from "windowed".
 */
#include "engine/platform/window_settings.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>

#include "engine/core/bounded_json.h"
#include "engine/core/log.h"

namespace engine {

std::optional<bool> WindowSettings::LoadFullscreen(const std::filesystem::path& file) {
  std::error_code ec;
  if (file.empty() || !std::filesystem::exists(file, ec)) {
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string error;
  const std::optional<nlohmann::json> doc = ParseJson(text, error);
  // The iterators above read the buffer directly and leave the stream's state alone, so !in means
  // that the open failed, not that the end was reached.
  if (!in || !doc || !doc->is_object() || !doc->contains("fullscreen") ||
      !(*doc)["fullscreen"].is_boolean()) {
    LogError("window settings '{}': expected {{\"fullscreen\": true or false}}", file.string());
    return std::nullopt;
  }
  return (*doc)["fullscreen"].get<bool>();
}

bool WindowSettings::SaveFullscreen(const std::filesystem::path& file, bool fullscreen) {
  if (file.empty()) {
    return true;
  }
  std::error_code ec;
  // The error code is not looked at: if the folder is still missing, the open below fails and that
  // is what gets logged.
  if (file.has_parent_path()) {
    std::filesystem::create_directories(file.parent_path(), ec);
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << nlohmann::json{{"fullscreen", fullscreen}}.dump() << '\n';
  if (!out) {
    LogError("window settings '{}': cannot write the file", file.string());
    return false;
  }
  return true;
}

}  // namespace engine
