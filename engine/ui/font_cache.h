#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace engine {

class Texture;

/// The UI's fonts: a rounded system font (Comfortaa from the fonts-comfortaa package,
/// DejaVu Sans when it is missing), found at run time in the system font folders and opened
/// once per pixel size and outline width. Owned by the UiSystem; the font library lives
/// as long as it does.
class FontCache {
 public:
  /// Starts the font library and finds the font files.
  FontCache();
  ~FontCache();
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  /// The font at a pixel size, stroked by outline pixels (0 for none); nullptr when no font
  /// file opens (logged once).
  TTF_Font* Get(bool bold, int pixelSize, int outline);
  /// The font files in use; empty when none was found.
  const std::filesystem::path& regularFile() const { return regular_; }
  const std::filesystem::path& boldFile() const { return bold_; }

  /// Folders searched for system fonts: $XDG_DATA_HOME and $XDG_DATA_DIRS (with their
  /// standard defaults), each with "fonts" appended.
  static std::vector<std::filesystem::path> FontFolders();

  /// A label drawn into pixels: its texture (nullptr when nothing showed) and the stroke
  /// width around its glyphs, in texels.
  struct Run {
    std::shared_ptr<Texture> texture;
    int outlinePixels = 0;
  };
  /// Runs are kept, so a countdown, a page opened again or two labels with the same words
  /// reuse their pixels instead of drawing the glyphs again. Runs no label shows are
  /// forgotten, longest unused first, beyond this many bytes of pixels.
  static constexpr std::size_t kIdleRunBytes = 4u << 20;
  /// The run kept under key (what the label draws and how), or nullptr.
  const Run* FindRun(const std::string& key);
  /// Keeps a run, then forgets idle ones beyond kIdleRunBytes.
  void KeepRun(const std::string& key, Run run);
  /// Runs kept now.
  std::size_t runsKept() const { return runs_.size(); }

 private:
  struct KeptRun {
    Run run;
    std::uint64_t lastUse = 0;
  };
  bool ready_ = false;
  bool reported_ = false;
  std::filesystem::path regular_;
  std::filesystem::path bold_;
  std::map<std::tuple<bool, int, int>, TTF_Font*> fonts_;
  std::unordered_map<std::string, KeptRun> runs_;
  std::uint64_t runUses_ = 0;
};

}  // namespace engine
