/*
 * Finds and opens the UI fonts and keeps both fonts and drawn labels for reuse. The constructor
 * starts SDL_ttf and picks the files, and Get opens a font on first request. Drawn runs go in
 * through KeepRun and come back through FindRun, which share a use counter that decides what is
 * forgotten first.
 */
#include "engine/ui/font_cache.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "engine/core/log.h"
#include "engine/render/texture.h"

namespace engine {
namespace {

// Relative to a font folder, best first.
constexpr const char* kRegularFaces[] = {"truetype/comfortaa/Comfortaa-Regular.ttf",
                                         "truetype/dejavu/DejaVuSans.ttf"};
constexpr const char* kBoldFaces[] = {"truetype/comfortaa/Comfortaa-Bold.ttf",
                                      "truetype/dejavu/DejaVuSans-Bold.ttf"};
// Beyond this the glyph atlas of one string would exceed any texture limit.
constexpr int kMaxPixelSize = 512;

std::vector<std::filesystem::path> SplitPaths(const char* text) {
  std::vector<std::filesystem::path> out;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ':')) {
    if (!item.empty()) {
      out.emplace_back(item);
    }
  }
  return out;
}

// Tries each face in all folders before moving to the next face, so a preferred face in the last
// folder beats a fallback in the first. The result is empty when none exists.
template <std::size_t N>
std::filesystem::path FindFace(const char* const (&faces)[N]) {
  const std::vector<std::filesystem::path> folders = FontCache::FontFolders();
  for (const char* face : faces) {
    for (const std::filesystem::path& folder : folders) {
      std::error_code ec;
      const std::filesystem::path candidate = folder / face;
      // The error_code overload makes an unreadable folder count as a miss instead of throwing.
      if (std::filesystem::is_regular_file(candidate, ec)) {
        return candidate;
      }
    }
  }
  return {};
}

}  // namespace

// The user's folder comes before the shared ones, so it wins for the same face. A variable set to
// an empty string is treated as unset.
std::vector<std::filesystem::path> FontCache::FontFolders() {
  std::vector<std::filesystem::path> roots;
  if (const char* home = std::getenv("XDG_DATA_HOME"); home != nullptr && *home != '\0') {
    roots.emplace_back(home);
  } else if (const char* user = std::getenv("HOME"); user != nullptr && *user != '\0') {
    roots.push_back(std::filesystem::path(user) / ".local/share");
  }
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  // The XDG base directory standard's default when the variable is unset.
  for (const auto& d :
       SplitPaths(dirs != nullptr && *dirs != '\0' ? dirs : "/usr/local/share:/usr/share")) {
    roots.push_back(d);
  }
  std::vector<std::filesystem::path> out;
  for (const auto& r : roots) {
    out.push_back(r / "fonts");
  }
  return out;
}

FontCache::FontCache() {
  if (TTF_Init() != 0) {
    LogError("FontCache: the font library did not start: {}", TTF_GetError());
    return;
  }
  ready_ = true;
  regular_ = FindFace(kRegularFaces);
  bold_ = FindFace(kBoldFaces);
  if (bold_.empty()) {
    bold_ = regular_;
  }
}

FontCache::~FontCache() {
  // Fonts must be closed before TTF_Quit shuts the library down. Failed opens are stored as
  // nullptr and skipped.
  for (auto& [key, font] : fonts_) {
    if (font != nullptr) {
      TTF_CloseFont(font);
    }
  }
  if (ready_) {
    TTF_Quit();
  }
}

TTF_Font* FontCache::Get(bool bold, int pixelSize, int outline) {
  if (!ready_) {
    return nullptr;
  }
  // Clamping before the key is built lets sizes 600 and 512 share one entry.
  pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
  outline = std::max(outline, 0);
  const auto key = std::make_tuple(bold, pixelSize, outline);
  if (const auto it = fonts_.find(key); it != fonts_.end()) {
    return it->second;
  }
  const std::filesystem::path& file = bold ? bold_ : regular_;
  TTF_Font* font = file.empty() ? nullptr : TTF_OpenFont(file.string().c_str(), pixelSize);
  if (font == nullptr && !reported_) {
    reported_ = true;
    if (file.empty()) {
      LogError("FontCache: no UI font found (install fonts-comfortaa); texts stay blank");
    } else {
      LogError("FontCache: cannot open '{}': {}", file.string(), TTF_GetError());
    }
  }
  if (font != nullptr) {
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    // The outline is state of the font object, so each width needs a font of its own and is part
    // of the key.
    TTF_SetFontOutline(font, outline);
  }
  // A failed open is stored too, so the file is not tried again for every label.
  fonts_.emplace(key, font);
  return font;
}

const FontCache::Run* FontCache::FindRun(const std::string& key) {
  const auto it = runs_.find(key);
  if (it == runs_.end()) {
    return nullptr;
  }
  it->second.lastUse = ++runUses_;
  // The pointer holds until the entry is replaced or erased, and a later KeepRun can do either.
  return &it->second.run;
}

void FontCache::KeepRun(const std::string& key, Run run) {
  runs_[key] = {std::move(run), ++runUses_};
  // Idle: only this cache holds the pixels.
  const auto idleBytes = [](const KeptRun& kept) -> std::size_t {
    const auto& texture = kept.run.texture;
    if (!texture) {
      return 1;  // an empty run still takes an entry
    }
    // Something outside the cache still holds this texture, so dropping the entry would free no
    // pixels.
    if (texture.use_count() > 1) {
      return 0;
    }
    // Counts four bytes per texel: a 1024 x 1024 texture is 4194304 bytes, exactly the limit, and
    // is still kept.
    return static_cast<std::size_t>(texture->width()) * texture->height() * 4;
  };
  std::size_t idle = 0;
  for (const auto& [k, kept] : runs_) {
    idle += idleBytes(kept);
  }
  while (idle > kIdleRunBytes) {
    auto oldest = runs_.end();
    // Picks the idle run with the lowest use count. The run just stored has the highest, so it
    // goes last.
    for (auto it = runs_.begin(); it != runs_.end(); ++it) {
      if (idleBytes(it->second) > 0 &&
          (oldest == runs_.end() || it->second.lastUse < oldest->second.lastUse)) {
        oldest = it;
      }
    }
    if (oldest == runs_.end()) {
      return;
    }
    idle -= idleBytes(oldest->second);
    runs_.erase(oldest);
  }
}

}  // namespace engine
