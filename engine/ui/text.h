#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/texture.h"
#include "engine/ui/font_cache.h"
#include "engine/ui/graphic.h"

namespace engine {

/// Where a text block sits in its rectangle.
enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

/// A label in the UI's rounded font. The string is drawn into a texture at the output's
/// resolution, and drawn again only when something that changes its pixels changes: the
/// string, the size, the colour (not its alpha, which fades the texture), the outline,
/// bold, the wrap width or the output scale. Not a raycast target unless asked: labels
/// over the play area do not block it.
class Text final : public Graphic {
 public:
  /// A label that does not catch the pointer.
  Text();

  /// UTF-8; "\n" breaks lines.
  std::string text;
  /// Height of a line in canvas units.
  int fontSize = 48;
  /// The bold face of the font.
  bool bold = false;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  /// Breaks lines at the rectangle's width (between words).
  bool wrap = true;
  /// A stroke of outlineWidth canvas units around every glyph.
  bool outline = false;
  Color outlineColor{0.0f, 0.0f, 0.0f, 0.6f};
  float outlineWidth = 3.0f;

  /// Times the label took new pixels: its string drawn into a texture, or the texture of
  /// the same string drawn the same way before (the UI keeps recent ones).
  int renderCount() const { return renders_; }
  /// Whether the last of those drew glyphs (false: a kept drawing served).
  bool drewGlyphs() const { return drewGlyphs_; }
  /// Size of the last drawn block in design pixels (zero before the first draw).
  Vector2 renderedSize() const { return renderedSize_; }
  /// The string the label's pixels show (empty before the first draw).
  const std::string& drawnText() const { return key_.text; }

  /// Draws the label's pixels for a screen rectangle (design pixels) without showing them,
  /// when its string or look changed since it last drew: a hidden page prepares its labels
  /// before it opens, whatever its alpha. True when glyphs were drawn, false when nothing
  /// changed or a kept drawing of the same string served.
  bool Prepare(const UiDrawContext& context, Rect screenRect);
  /// Prepare, once per pass of the UI over the hidden labels: a hidden label whose string
  /// changes every frame (a timer on a closed panel) is not drawn again and again.
  bool PrepareAhead(const UiDrawContext& context, Rect screenRect, std::uint32_t pass);

  void Populate(const UiDrawContext& context, Rect screenRect) override;

 private:
  struct Key {
    std::string text;
    int pixelSize = 0;
    int outlinePixels = 0;
    int wrapPixels = 0;
    bool bold = false;
    int align = 0;
    Color32 rgb;
    Color32 outline;
    /// Everything but the string is the same.
    bool SameLook(const Key& o) const {
      return pixelSize == o.pixelSize && outlinePixels == o.outlinePixels &&
             wrapPixels == o.wrapPixels && bold == o.bold && align == o.align && rgb == o.rgb &&
             outline == o.outline;
    }
  };
  /// True when glyphs were drawn (no kept drawing served).
  bool Render(UiSystem& ui, const Key& key, float texelsPerDesignPixel);
  void Show(const FontCache::Run& run, float texelsPerDesignPixel);
  static std::string RunKey(const Key& key);

  Key key_;
  bool rendered_ = false;
  std::shared_ptr<Texture> texture_;
  float outlinePadding_ = 0.0f;  // design pixels around the glyphs
  Vector2 renderedSize_;
  int renders_ = 0;
  std::uint32_t preparedPass_ = 0;
  bool drewGlyphs_ = false;
  bool digitsPending_ = false;  // drawn ahead, its font's digits not made yet
};

template <>
struct FieldCodec<TextAnchor> {
  static void Read(const Json& v, TextAnchor& out, ReadContext& ctx);
  static Json Write(const TextAnchor& v, WriteContext& ctx);
};
template <>
struct FieldOpsOf<TextAnchor> {
  static const FieldOps& Get();
};

}  // namespace engine
