#include "engine/ui/text.h"

#include <SDL2/SDL_ttf.h>

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>

#include "engine/ui/enum_names.h"
#include "engine/ui/font_cache.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

constexpr std::pair<TextAnchor, const char*> kAnchors[] = {
    {TextAnchor::UpperLeft, "UpperLeft"},       {TextAnchor::UpperCenter, "UpperCenter"},
    {TextAnchor::UpperRight, "UpperRight"},     {TextAnchor::MiddleLeft, "MiddleLeft"},
    {TextAnchor::MiddleCenter, "MiddleCenter"}, {TextAnchor::MiddleRight, "MiddleRight"},
    {TextAnchor::LowerLeft, "LowerLeft"},       {TextAnchor::LowerCenter, "LowerCenter"},
    {TextAnchor::LowerRight, "LowerRight"}};

int Column(TextAnchor a) {
  return static_cast<int>(a) % 3;  // 0 left, 1 centre, 2 right
}
int Row(TextAnchor a) {
  return static_cast<int>(a) / 3;  // 0 upper, 1 middle, 2 lower
}

/// Widths of strings in one font; the last one is kept, as a line is often measured
/// once to break it and again to align it.
class Measurer {
 public:
  explicit Measurer(TTF_Font* font) : font_(font) {}
  int operator()(const std::string& s) {
    if (known_ && s == last_) {
      return width_;
    }
    int w = 0;
    int h = 0;
    if (s.empty() || TTF_SizeUTF8(font_, s.c_str(), &w, &h) != 0) {
      w = 0;
    }
    last_ = s;
    width_ = w;
    known_ = true;
    return w;
  }

 private:
  TTF_Font* font_;
  std::string last_;
  int width_ = 0;
  bool known_ = false;
};

/// Splits at newlines, then between words so that no line is wider than width (a single
/// word wider than that keeps its own line). Width 0 only splits at newlines.
std::vector<std::string> BreakLines(Measurer& measure, const std::string& text, int width) {
  std::vector<std::string> lines;
  std::stringstream paragraphs(text);
  std::string paragraph;
  while (std::getline(paragraphs, paragraph, '\n')) {
    if (width <= 0) {
      lines.push_back(paragraph);
      continue;
    }
    std::stringstream split(paragraph);
    std::vector<std::string> words;
    std::string joined;
    for (std::string word; split >> word;) {
      joined += joined.empty() ? word : " " + word;
      words.push_back(std::move(word));
    }
    // Most labels fit on one line: one measure instead of one per word.
    if (words.size() <= 1 || measure(joined) <= width) {
      lines.push_back(joined);
      continue;
    }
    std::string line;
    for (const std::string& word : words) {
      const std::string candidate = line.empty() ? word : line + " " + word;
      if (!line.empty() && measure(candidate) > width) {
        lines.push_back(line);
        line = word;
      } else {
        line = candidate;
      }
    }
    lines.push_back(line);
  }
  if (!text.empty() && text.back() == '\n') {
    lines.emplace_back();
  }
  return lines;
}

// What a number on a page is made of.
constexpr const char* kNumberGlyphs = "0123456789/+";

/// Has the font make (and keep) the glyphs of kNumberGlyphs.
void WarmGlyphs(TTF_Font* font) {
  if (font == nullptr) {
    return;
  }
  if (SDL_Surface* s = TTF_RenderUTF8_Blended(font, kNumberGlyphs, SDL_Color{255, 255, 255, 255})) {
    SDL_FreeSurface(s);
  }
}

/// A straight-alpha RGBA texel read as one word: R in the low byte, A in the high.
using Rgba = std::uint32_t;
static_assert(std::endian::native == std::endian::little, "Rgba words are read in byte order");

/// The font library's ARGB8888 texel as Rgba: red and blue change places.
Rgba FromArgb(std::uint32_t p) {
  return (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
}

/// Straight-alpha "over" of texel s onto d, in integers: the result's colour is the
/// coverage-weighted mean of the two, its coverage the union of theirs.
Rgba Over(Rgba d, Rgba s) {
  const std::uint32_t sa = s >> 24;
  const std::uint32_t da = d >> 24;
  // Over nothing, or opaque: the texel itself (what the blend below gives there).
  if (da == 0 || sa == 255) {
    return s;
  }
  // Weights in 1/65025ths: the source's sa * 255, what shows of d below it da * (255 - sa).
  const std::uint32_t ws = sa * 255;
  const std::uint32_t wd = da * (255 - sa);
  const std::uint32_t total = ws + wd;
  Rgba out = ((total + 127) / 255) << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    const std::uint32_t c =
        (((s >> shift) & 0xFFu) * ws + ((d >> shift) & 0xFFu) * wd + total / 2) / total;
    out |= std::min<std::uint32_t>(c, 255) << shift;
  }
  return out;
}

/// Texels sx0..sx1 of a glyph row as they are: "over" nothing gives the texel itself.
void CopyRow(const std::uint8_t* row, std::uint8_t* out, int sx0, int sx1, bool argb) {
  if (!argb) {
    std::memcpy(out + sx0 * 4, row + sx0 * 4, static_cast<std::size_t>(sx1 - sx0) * 4);
    return;
  }
  for (int sx = sx0; sx < sx1; ++sx) {
    std::uint32_t p;
    std::memcpy(&p, row + sx * 4, sizeof p);
    p = FromArgb(p);
    std::memcpy(out + sx * 4, &p, sizeof p);
  }
}

/// Straight-alpha "over" of a rendered glyph surface onto RGBA pixels at (x, y); onto
/// pixels still empty where it lands, a plain copy. The font library's own format is read in
/// place; any other is converted first.
void Composite(std::vector<std::uint8_t>& dst, int dw, int dh, SDL_Surface* glyphs, int x, int y,
               bool ontoEmpty) {
  const bool argb = glyphs->format->format == SDL_PIXELFORMAT_ARGB8888;
  SDL_Surface* src = argb ? glyphs : SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_RGBA32, 0);
  if (src == nullptr) {
    return;
  }
  SDL_LockSurface(src);
  // The part of each row that lands inside the destination.
  const int sx0 = std::max(0, -x);
  const int sx1 = std::min(src->w, dw - x);
  for (int sy = 0; sy < src->h; ++sy) {
    const int ty = y + sy;
    if (ty < 0 || ty >= dh || sx1 <= sx0) {
      continue;
    }
    const auto* row = static_cast<const std::uint8_t*>(src->pixels) + sy * src->pitch;
    std::uint8_t* out = dst.data() + (static_cast<std::size_t>(ty) * dw + x) * 4;
    if (ontoEmpty) {
      CopyRow(row, out, sx0, sx1, argb);
      continue;
    }
    for (int sx = sx0; sx < sx1; ++sx) {
      std::uint32_t p;
      std::memcpy(&p, row + sx * 4, sizeof p);
      // Most of a glyph surface is empty: one test passes over it.
      if ((p >> 24) == 0) {
        continue;
      }
      const Rgba s = argb ? FromArgb(p) : p;
      Rgba d;
      std::memcpy(&d, out + sx * 4, sizeof d);
      d = Over(d, s);
      std::memcpy(out + sx * 4, &d, sizeof d);
    }
  }
  SDL_UnlockSurface(src);
  if (!argb) {
    SDL_FreeSurface(src);
  }
}

/// One line of a label as the font library drew it: its glyphs, and their stroke when the
/// label is outlined. Its width is the glyphs' (the stroke reaches past them on each side).
struct LineGlyphs {
  struct FreeSurface {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
  };
  using Surface = std::unique_ptr<SDL_Surface, FreeSurface>;

  Surface fill;
  Surface stroke;
  int width() const { return fill ? fill->w : 0; }
};

/// Draws every line with the font library; the surfaces give the widths, so a line is laid
/// out by the font once, not measured and then drawn.
std::vector<LineGlyphs> DrawLines(TTF_Font* fill, TTF_Font* stroke,
                                  const std::vector<std::string>& lines, SDL_Color fg,
                                  SDL_Color bg) {
  std::vector<LineGlyphs> drawn(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty()) {
      continue;
    }
    drawn[i].fill.reset(TTF_RenderUTF8_Blended(fill, lines[i].c_str(), fg));
    if (stroke != nullptr && drawn[i].fill) {
      drawn[i].stroke.reset(TTF_RenderUTF8_Blended(stroke, lines[i].c_str(), bg));
    }
  }
  return drawn;
}

}  // namespace

std::string Text::RunKey(const Key& k) {
  return fmt::format("{}/{}/{}/{}/{}/{},{},{}/{},{},{},{}:{}", k.pixelSize, k.outlinePixels,
                     k.wrapPixels, k.bold, k.align, k.rgb.r, k.rgb.g, k.rgb.b, k.outline.r,
                     k.outline.g, k.outline.b, k.outline.a, k.text);
}

DG_REGISTER_COMPONENT(Text, "Text") {
  type.Base<Graphic>()
      .Field("text", &Text::text)
      .Field("fontSize", &Text::fontSize)
      .Field("bold", &Text::bold)
      .Field("alignment", &Text::alignment)
      .Field("wrap", &Text::wrap)
      .Field("outline", &Text::outline)
      .Field("outlineColor", &Text::outlineColor)
      .Field("outlineWidth", &Text::outlineWidth);
}

void FieldCodec<TextAnchor>::Read(const Json& v, TextAnchor& out, ReadContext&) {
  ReadEnumName(v, out, kAnchors);
}
Json FieldCodec<TextAnchor>::Write(const TextAnchor& v, WriteContext&) {
  return WriteEnumName(v, kAnchors);
}

const FieldOps& FieldOpsOf<TextAnchor>::Get() {
  return CodecFieldOps<TextAnchor>();
}

Text::Text() {
  raycastTarget = false;
}

bool Text::Prepare(const UiDrawContext& context, Rect screenRect) {
  if (text.empty() || fontSize <= 0 || context.ui == nullptr) {
    return false;
  }
  // Texels per canvas unit follow the output, so the label stays sharp at any window size.
  const float texelsPerUnit = context.canvasScale * context.letterbox->scale;
  Key key;
  key.pixelSize = std::max(1, static_cast<int>(std::lround(fontSize * texelsPerUnit)));
  key.outlinePixels =
      outline ? std::max(1, static_cast<int>(std::lround(outlineWidth * texelsPerUnit))) : 0;
  key.wrapPixels = wrap ? static_cast<int>(screenRect.width * context.letterbox->scale) : 0;
  key.bold = bold;
  key.align = Column(alignment);
  key.rgb = Color32::From({color.r, color.g, color.b, 1.0f});
  key.outline = outline ? Color32::From(outlineColor) : Color32{0, 0, 0, 0};
  // The string is compared in place and copied only when the label is drawn again.
  if (rendered_ && key.SameLook(key_) && text == key_.text) {
    return false;
  }
  key.text = text;
  return Render(
      *context.ui, key,
      static_cast<float>(key.pixelSize) / (static_cast<float>(fontSize) * context.canvasScale));
}

bool Text::PrepareAhead(const UiDrawContext& context, Rect screenRect, std::uint32_t pass) {
  if (preparedPass_ == pass) {
    // The digits are made on a later visit: one label's glyphs at a time in a frame.
    if (!digitsPending_) {
      return false;
    }
    digitsPending_ = false;
    FontCache& fonts = context.ui->fonts();
    WarmGlyphs(fonts.Get(key_.bold, key_.pixelSize, 0));
    if (key_.outlinePixels > 0) {
      WarmGlyphs(fonts.Get(key_.bold, key_.pixelSize, key_.outlinePixels));
    }
    return true;
  }
  preparedPass_ = pass;
  if (!Prepare(context, screenRect)) {
    return false;
  }
  // A number on a hidden page is often set as the page opens (a star total): its font
  // makes every digit ahead too, so that number draws from glyphs already made.
  digitsPending_ =
      std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  return true;
}

void Text::Populate(const UiDrawContext& context, Rect screenRect) {
  const Color c = drawColor();
  if (c.a <= 0.0f) {
    return;
  }
  Prepare(context, screenRect);
  // An emptied label keeps its last pixels but shows nothing.
  if (text.empty() || !texture_) {
    return;
  }
  // A label grows and shrinks with scaled objects above it (a panel popping in or out), as
  // its rectangle does; at no size it shows nothing.
  const Vector3 scale = transform().lossyScale();
  const float sx = std::fabs(scale.x) / context.canvasScale;
  const float sy = std::fabs(scale.y) / context.canvasScale;
  if (sx <= 0.0f || sy <= 0.0f) {
    return;
  }
  const Vector2 size{renderedSize_.x * sx, renderedSize_.y * sy};
  const float pad = outlinePadding_ * sy;
  const int col = Column(alignment);
  const int row = Row(alignment);
  // Outlines grow outwards: the glyphs, not their stroke, meet the rectangle's edges.
  const float x = col == 0   ? screenRect.x - pad
                  : col == 1 ? screenRect.x + (screenRect.width - size.x) * 0.5f
                             : screenRect.x + screenRect.width - size.x + pad;
  const float y = row == 2   ? screenRect.y - pad
                  : row == 1 ? screenRect.y + (screenRect.height - size.y) * 0.5f
                             : screenRect.y + screenRect.height - size.y + pad;
  Rect dest = context.ToOutput(Rect{x, y, size.x, size.y});
  if (context.visualScale == 1.0f) {
    dest.x = std::round(dest.x);
    dest.y = std::round(dest.y);
  }
  const Color t = tint();
  const Color32 modulation = Color32::From({t.r, t.g, t.b, c.a});
  const Rect source{0.0f, 0.0f, static_cast<float>(texture_->width()),
                    static_cast<float>(texture_->height())};
  context.list->AddCopy(*texture_, source, dest, modulation);
}

void Text::Show(const FontCache::Run& run, float texelsPerDesignPixel) {
  ++renders_;
  texture_ = run.texture;
  if (!texture_) {
    return;
  }
  renderedSize_ = {static_cast<float>(texture_->width()) / texelsPerDesignPixel,
                   static_cast<float>(texture_->height()) / texelsPerDesignPixel};
  outlinePadding_ = static_cast<float>(run.outlinePixels) / texelsPerDesignPixel;
}

bool Text::Render(UiSystem& ui, const Key& key, float texelsPerDesignPixel) {
  key_ = key;
  rendered_ = true;
  texture_.reset();
  renderedSize_ = {};
  FontCache& fonts = ui.fonts();
  const std::string runKey = RunKey(key);
  drewGlyphs_ = false;
  if (const FontCache::Run* kept = fonts.FindRun(runKey)) {
    Show(*kept, texelsPerDesignPixel);
    return false;
  }
  drewGlyphs_ = true;
  TTF_Font* fill = fonts.Get(key.bold, key.pixelSize, 0);
  TTF_Font* stroke =
      key.outlinePixels > 0 ? fonts.Get(key.bold, key.pixelSize, key.outlinePixels) : nullptr;
  if (fill == nullptr) {
    return false;
  }
  const int o = stroke != nullptr ? key.outlinePixels : 0;
  Measurer measure(fill);
  const std::vector<LineGlyphs> lines =
      DrawLines(fill, stroke, BreakLines(measure, key.text, key.wrapPixels),
                SDL_Color{key.rgb.r, key.rgb.g, key.rgb.b, 255},
                SDL_Color{key.outline.r, key.outline.g, key.outline.b, key.outline.a});
  int widest = 0;
  for (const LineGlyphs& line : lines) {
    widest = std::max(widest, line.width());
  }
  const int skip = TTF_FontLineSkip(fill);
  const int w = widest + 2 * o;
  const int h = skip * static_cast<int>(lines.size() - 1) + TTF_FontHeight(fill) + 2 * o;
  if (widest <= 0 || h <= 0) {
    fonts.KeepRun(runKey, {});
    Show({}, texelsPerDesignPixel);
    return true;
  }
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4, 0);
  // Strokes first, all lines, so no stroke covers the glyphs of the line above.
  bool first = true;  // nothing drawn yet
  for (int pass = stroke != nullptr ? 0 : 1; pass < 2; ++pass) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      SDL_Surface* s = pass == 0 ? lines[i].stroke.get() : lines[i].fill.get();
      if (s == nullptr) {
        continue;
      }
      const int width = lines[i].width();
      const int ax = key.align == 0 ? 0 : (key.align == 1 ? (widest - width) / 2 : widest - width);
      const int ly = static_cast<int>(i) * skip;
      Composite(pixels, w, h, s, pass == 0 ? ax : ax + o, pass == 0 ? ly : ly + o, first);
      first = false;
    }
  }
  FontCache::Run run{std::make_shared<Texture>(w, h, std::move(pixels)), o};
  fonts.KeepRun(runKey, run);
  Show(run, texelsPerDesignPixel);
  return true;
}

}  // namespace engine
