/*
 * Describes the level art as sprite specs: glass panes, lava, water, spikes, blocks and platforms,
 * then the scenery added by AddScenery. Each spec pairs a name and a size with a painter that runs
 * later, so LevelSprites itself draws nothing. Sprites that repeat must match at opposite edges,
 * which the painters achieve with waves of whole periods, shapes copied one tile over, or outlines
 * that run past the canvas. Stretchable sprites carry a border wide enough for their rounded
 * corners. Painters work from back to front, with highlights last.
 */
#include "tools/artgen/level_sprites.h"

#include <array>
#include <cmath>
#include <numbers>
#include <tuple>
#include <utility>

#include "tools/artgen/paint.h"

namespace artgen {
namespace {

constexpr double kPi = std::numbers::pi;
// Strips repeat every kStripWidth pixels; every wave and pattern fits a whole number of
// times into it.
constexpr int kStripWidth = 256;
// Two fill tiles span one strip exactly: 2 * 128 = 256.
constexpr int kFillTile = 128;

// The base of every spec in this part of the art; Strip, FillTile and Tiling add only the repeat
// flags on top of it.
SpriteSpec Sprite(std::string name, int w, int h, std::function<void(cairo_t*)> paint) {
  SpriteSpec sprite;
  sprite.name = std::move(name);
  sprite.width = w;
  sprite.height = h;
  sprite.paint = std::move(paint);
  return sprite;
}

SpriteSpec Strip(std::string name, int h, std::function<void(cairo_t*)> paint) {
  SpriteSpec sprite = Sprite(std::move(name), kStripWidth, h, std::move(paint));
  sprite.tilesHorizontally = true;
  return sprite;
}

SpriteSpec FillTile(std::string name, std::function<void(cairo_t*)> paint) {
  SpriteSpec sprite = Sprite(std::move(name), kFillTile, kFillTile, std::move(paint));
  sprite.tilesHorizontally = true;
  sprite.tilesVertically = true;
  return sprite;
}

// Height of a liquid surface at x. The two sines make 2 and 5 full turns per strip, so x 0 and x
// 256 give the same y; with base 22, big 5 and small 2 both are about 23.7. Changing 2 or 5 to a
// fraction would open a step at the seam. The result stays within big + small of the base, here 15
// to 29.
double Wave(double x, double base, double big, double small) {
  double u = 2.0 * kPi * x / kStripWidth;
  return base + big * std::sin(2.0 * u) + small * std::sin(5.0 * u + 1.0);
}

// Encloses the area from the wave down to bottom. The step of 2 divides the strip width, so the
// last sample lands exactly on the right edge.
void WavePath(cairo_t* cr, double base, double big, double small, double bottom) {
  cairo_move_to(cr, 0.0, bottom);
  for (int x = 0; x <= kStripWidth; x += 2) {
    cairo_line_to(cr, x, Wave(x, base, big, small));
  }
  cairo_line_to(cr, kStripWidth, bottom);
  cairo_close_path(cr);
}

// Traces the same curve as WavePath but open, for stroking, and from x -4 to 260. Since the wave
// is periodic, the overhang follows the curve of the neighbouring strip and the stroke crosses the
// seam at full width.
void WaveLine(cairo_t* cr, double base, double big, double small) {
  // One pixel beyond each edge so round caps never leave a gap at the seam.
  for (int x = -4; x <= kStripWidth + 4; x += 2) {
    if (x == -4) {
      cairo_move_to(cr, x, Wave(x, base, big, small));
    } else {
      cairo_line_to(cr, x, Wave(x, base, big, small));
    }
  }
}

// Fills the current path and uses it up, so the path must be ready before the call. Stop offsets
// are fractions of the way from y0 to y1.
void VerticalGradient(cairo_t* cr, double y0, double y1,
                      std::initializer_list<std::pair<double, Rgba>> stops) {
  cairo_pattern_t* gradient = cairo_pattern_create_linear(0.0, y0, 0.0, y1);
  for (const auto& [offset, c] : stops) {
    cairo_pattern_add_color_stop_rgba(gradient, offset, c.r, c.g, c.b, c.a);
  }
  cairo_set_source(cr, gradient);
  cairo_fill(cr);
  // The context holds its own reference to the pattern, so this one can be released here.
  cairo_pattern_destroy(gradient);
}

const Rgba kLavaDeep = Hex(0xd8402e);
const Rgba kWaterDeep = Hex(0x2f86dc);

void PaintLava(cairo_t* cr) {
  WavePath(cr, 22.0, 5.0, 2.0, 128.0);
  VerticalGradient(
      cr, 14.0, 128.0,
      {{0.0, Hex(0xffd23f)}, {0.25, Hex(0xff8a2e)}, {0.75, kLavaDeep}, {1.0, kLavaDeep}});
  // The bright crest follows the same base and amplitudes as the body above; different numbers
  // would lift it off the surface.
  WaveLine(cr, 22.0, 5.0, 2.0);
  StrokeRound(cr, Hex(0xfff1a0), 6.0);
  Wrapped(cr, kStripWidth, [](cairo_t* c) {
    for (auto [x, y, r] :
         {std::array{40.0, 52.0, 7.0}, std::array{120.0, 70.0, 5.0}, std::array{196.0, 48.0, 8.0},
          std::array{232.0, 84.0, 4.0}, std::array{84.0, 92.0, 4.5}}) {
      EllipsePath(c, x, y, r, r);
      SetColour(c, Hex(0xffb13d, 0.9));
      // The path is kept so that the same circle can be stroked as the bubble's rim.
      cairo_fill_preserve(c);
      cairo_set_line_width(c, 2.0);
      SetColour(c, Hex(0xfff1a0, 0.9));
      cairo_stroke(c);
      // The glint scales with the bubble: for radius 8 it sits 2.8 px up and to the left, with a
      // radius of 2.4.
      EllipsePath(c, x - r * 0.35, y - r * 0.35, r * 0.3, r * 0.3);
      SetColour(c, Hex(0xffffff, 0.8));
      cairo_fill(c);
    }
  });
}

void PaintLavaFill(cairo_t* cr) {
  SetColour(cr, kLavaDeep);
  cairo_paint(cr);
  // Draws the blobs in a 3 by 3 block of tile offsets, of which the middle one is the visible
  // tile. A blob that crosses an edge thus comes back at the opposite one: centred at x 120 with a
  // half width of 16, it would reach 136, and its copy at x -8 would cover 0 to 8.
  for (int dy = -1; dy <= 1; ++dy) {
    cairo_save(cr);
    cairo_translate(cr, 0.0, dy * kFillTile);
    for (int dx = -1; dx <= 1; ++dx) {
      for (auto [x, y, r] : {std::array{30.0, 36.0, 10.0}, std::array{94.0, 90.0, 12.0},
                             std::array{100.0, 24.0, 6.0}}) {
        EllipsePath(cr, x + dx * kFillTile, y, r * 1.6, r);
        SetColour(cr, Hex(0xb8301f, 0.7));
        cairo_fill(cr);
      }
    }
    cairo_restore(cr);
  }
}

// Built like the lava: body, crest line, then details. The crest line needs the same wave numbers
// as the body.
void PaintWater(cairo_t* cr) {
  WavePath(cr, 20.0, 4.0, 2.0, 128.0);
  VerticalGradient(
      cr, 14.0, 128.0,
      {{0.0, Hex(0x8fe3ff)}, {0.3, Hex(0x52b6f2)}, {0.8, kWaterDeep}, {1.0, kWaterDeep}});
  WaveLine(cr, 20.0, 4.0, 2.0);
  StrokeRound(cr, Hex(0xffffff), 6.0);
  Wrapped(cr, kStripWidth, [](cairo_t* c) {
    for (auto [x, y, w] : {std::array{36.0, 48.0, 30.0}, std::array{150.0, 60.0, 40.0},
                           std::array{210.0, 88.0, 26.0}, std::array{90.0, 98.0, 22.0}}) {
      cairo_move_to(c, x, y);
      // Both ends lie on y and the control points 4 px higher, so the ripple rises 3 px in the
      // middle.
      cairo_curve_to(c, x + w * 0.3, y - 4.0, x + w * 0.7, y - 4.0, x + w, y);
      StrokeRound(c, Hex(0xffffff, 0.45), 3.0);
    }
    for (auto [x, y, r] : {std::array{64.0, 32.0, 3.0}, std::array{180.0, 36.0, 2.5},
                           std::array{120.0, 78.0, 3.5}}) {
      EllipsePath(c, x, y, r, r);
      SetColour(c, Hex(0xffffff, 0.6));
      cairo_fill(c);
    }
  });
}

void PaintWaterFill(cairo_t* cr) {
  SetColour(cr, kWaterDeep);
  cairo_paint(cr);
  // The same 3 by 3 copies as in the lava tile, so ripples may be moved across an edge without
  // breaking the repeat.
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      cairo_save(cr);
      cairo_translate(cr, dx * kFillTile, dy * kFillTile);
      for (auto [x, y, w] : {std::array{20.0, 30.0, 36.0}, std::array{76.0, 88.0, 30.0}}) {
        cairo_move_to(cr, x, y);
        cairo_curve_to(cr, x + w * 0.3, y - 4.0, x + w * 0.7, y - 4.0, x + w, y);
        StrokeRound(cr, Hex(0xffffff, 0.2), 3.0);
      }
      cairo_restore(cr);
    }
  }
}

// Eight spikes, 32 px apart, stand at x 16, 48 and so on up to 240. The half step left at either
// end makes the distance across the seam 32 px as well. Their feet at y 70 are drawn before the
// bar, which starts at y 66 and hides them.
void PaintSpikes(cairo_t* cr) {
  const Rgba metal = Hex(0xb8c2dc);
  const Rgba line = Outline(Hex(0x8f9ab8));
  constexpr int kSpikes = 8;
  constexpr double kSpacing = static_cast<double>(kStripWidth) / kSpikes;
  for (int i = 0; i < kSpikes; ++i) {
    double cx = kSpacing * (i + 0.5);
    cairo_move_to(cr, cx - kSpacing * 0.5 + 1.0, 70.0);
    cairo_curve_to(cr, cx - 8.0, 44.0, cx - 3.0, 18.0, cx, 12.0);
    cairo_curve_to(cr, cx + 3.0, 18.0, cx + 8.0, 44.0, cx + kSpacing * 0.5 - 1.0, 70.0);
    cairo_close_path(cr);
    GradientFillAndOutline(cr, 12.0, 70.0, Lighter(metal, 0.5), Darker(metal, 0.15), line, 3.4);
    cairo_move_to(cr, cx - 2.0, 24.0);
    cairo_curve_to(cr, cx - 5.0, 40.0, cx - 8.0, 54.0, cx - 10.0, 64.0);
    StrokeRound(cr, Hex(0xffffff, 0.75), 2.6);
  }
  // Base bar: it runs off both edges so neighbouring strips join into one bar.
  cairo_rectangle(cr, -4.0, 66.0, kStripWidth + 8.0, 26.0);
  GradientFillAndOutline(cr, 66.0, 92.0, Hex(0x7e8aae), Hex(0x5d678c), Outline(Hex(0x5d678c)), 3.4);
  cairo_rectangle(cr, 0.0, 70.0, kStripWidth, 4.0);
  SetColour(cr, Hex(0xffffff, 0.3));
  cairo_fill(cr);
  for (int i = 0; i < kSpikes; ++i) {
    // Rivets use the same centres as the spikes, so each one sits right below a tip.
    EllipsePath(cr, kSpacing * (i + 0.5), 80.0, 3.0, 3.0);
    SetColour(cr, Hex(0x454e70));
    cairo_fill(cr);
  }
}

// Paints the intact pane, and for the cracked one adds the damage on top. Both share rim and
// streaks, so swapping one sprite for the other changes neither outline nor size; the cracked
// glass is just a little more transparent.
void PaintPane(cairo_t* cr, bool cracked) {
  RoundedRectPath(cr, 6.0, 6.0, 188.0, 188.0, 16.0);
  cairo_pattern_t* gradient = cairo_pattern_create_linear(0.0, 0.0, 200.0, 200.0);
  cairo_pattern_add_color_stop_rgba(gradient, 0.0, 0.78, 0.95, 1.0, cracked ? 0.5 : 0.6);
  cairo_pattern_add_color_stop_rgba(gradient, 1.0, 0.55, 0.85, 0.98, cracked ? 0.42 : 0.5);
  cairo_set_source(cr, gradient);
  cairo_fill(cr);
  cairo_pattern_destroy(gradient);
  // The save limits the clip to the streaks. They run from y -10 to 210, beyond the pane at both
  // ends, and the clip trims them to its rounded shape.
  cairo_save(cr);
  RoundedRectPath(cr, 6.0, 6.0, 188.0, 188.0, 16.0);
  cairo_clip(cr);
  for (auto [x, w] : {std::array{40.0, 26.0}, std::array{84.0, 10.0}, std::array{130.0, 18.0}}) {
    cairo_move_to(cr, x, -10.0);
    cairo_line_to(cr, x + w, -10.0);
    cairo_line_to(cr, x + w - 140.0, 210.0);
    cairo_line_to(cr, x - 140.0, 210.0);
    cairo_close_path(cr);
    SetColour(cr, Hex(0xffffff, 0.35));
    cairo_fill(cr);
  }
  cairo_restore(cr);
  RoundedRectPath(cr, 6.0, 6.0, 188.0, 188.0, 16.0);
  StrokeRound(cr, Hex(0x5aa9d6), 8.0);
  // The pale line is narrower and 2.5 px further in, so the blue rim stays visible around it.
  RoundedRectPath(cr, 8.5, 8.5, 183.0, 183.0, 14.0);
  StrokeRound(cr, Hex(0xe8fbff), 3.0);
  if (!cracked) {
    return;
  }
  // Cracks run out from the impact point and a broken ring circles it.
  const double ix = 118.0;
  const double iy = 82.0;
  // The first three numbers of a row are the direction in degrees, the length in pixels and the
  // bend at half length in degrees. Negative directions point up, as y grows downward.
  constexpr std::array<std::array<double, 4>, 8> kCracks{{{-160.0, 70.0, 14.0, 1.0},
                                                          {-110.0, 80.0, -12.0, 1.0},
                                                          {-60.0, 64.0, 10.0, 1.0},
                                                          {-10.0, 70.0, -10.0, 1.0},
                                                          {40.0, 90.0, 12.0, 1.0},
                                                          {95.0, 100.0, -14.0, 1.0},
                                                          {140.0, 100.0, 10.0, 1.0},
                                                          {200.0, 110.0, -8.0, 1.0}}};
  cairo_save(cr);
  RoundedRectPath(cr, 10.0, 10.0, 180.0, 180.0, 14.0);
  cairo_clip(cr);
  for (const auto& c : kCracks) {
    double a = c[0] * kPi / 180.0;
    double length = c[1];
    double kink = c[2] * kPi / 180.0;
    // A crack has two halves of equal length, the second turned by the bend. For the first row, 35
    // px at -160 degrees lead from (118, 82) to about (85.1, 70.0), then 35 px at -146 degrees
    // lead to about (56.1, 50.5).
    double mx = ix + 0.5 * length * std::cos(a);
    double my = iy + 0.5 * length * std::sin(a);
    double ex = mx + 0.5 * length * std::cos(a + kink);
    double ey = my + 0.5 * length * std::sin(a + kink);
    // The wide blue pass must come first; the 2 px white line on top then leaves 1.25 px of blue
    // on each side.
    for (int pass = 0; pass < 2; ++pass) {
      cairo_move_to(cr, ix, iy);
      cairo_line_to(cr, mx, my);
      cairo_line_to(cr, ex, ey);
      StrokeRound(cr, pass == 0 ? Hex(0x3f86b8, 0.8) : Hex(0xffffff), pass == 0 ? 4.5 : 2.0);
    }
  }
  for (int i = 0; i < 8; ++i) {
    // Each arc spans 30 of its 45 degrees, leaving gaps of 15, and the radius alternates between
    // 22 and 26, which makes the ring look broken.
    double a0 = (i * 45.0 + 8.0) * kPi / 180.0;
    double a1 = a0 + 30.0 * kPi / 180.0;
    double r = 22.0 + (i % 2) * 4.0;
    cairo_new_sub_path(cr);
    cairo_arc(cr, ix, iy, r, a0, a1);
    StrokeRound(cr, Hex(0xffffff, 0.95), 2.2);
  }
  cairo_restore(cr);
  EllipsePath(cr, ix, iy, 5.0, 5.0);
  SetColour(cr, Hex(0xffffff));
  cairo_fill(cr);
}

// Body shared by blocks and platforms. The shape is inset by 3 px to keep its outline on the
// canvas, so w and h have to be the full sprite size.
void PaintBlock(cairo_t* cr, Rgba colour, double w, double h, double radius) {
  Rgba line = Outline(colour);
  RoundedRectPath(cr, 3.0, 3.0, w - 6.0, h - 6.0, radius);
  GradientFillAndOutline(cr, 3.0, h - 3.0, Lighter(colour, 0.12), Darker(colour, 0.12), line, 4.5);
  // A lighter lip along the top edge gives the block a soft bevel.
  cairo_save(cr);
  RoundedRectPath(cr, 5.0, 5.0, w - 10.0, h - 10.0, radius - 2.0);
  cairo_clip(cr);
  // The lip is at most 18 px high, or 30 percent of a low block. At heights 128 and 72 the share
  // would be 38.4 and 21.6, so both get 18.
  RoundedRectPath(cr, 10.0, 9.0, w - 20.0, std::min(18.0, h * 0.3), 9.0);
  SetColour(cr, Hex(0xffffff, 0.35));
  cairo_fill(cr);
  cairo_restore(cr);
}

// A faint inner rim keeps big stretched blocks from looking flat.
void PaintBlockInset(cairo_t* cr, Rgba colour, double w, double h) {
  // Used for blocks but not for platforms, which are too low for a second rim.
  RoundedRectPath(cr, 14.0, 14.0, w - 28.0, h - 28.0, 16.0);
  StrokeRound(cr, WithAlpha(Darker(colour, 0.25), 0.35), 3.0);
}

// Lays a lighter band with a scalloped lower edge over a finished block. The clip starts 5 px in
// and slightly overlaps the block's outline, which is why Platform strokes the outline again
// afterwards.
void PaintGrassTop(cairo_t* cr, double w) {
  const Rgba grass = Hex(0x8ee86a);
  cairo_save(cr);
  RoundedRectPath(cr, 5.0, 5.0, w - 10.0, 62.0, 28.0);
  cairo_clip(cr);
  cairo_move_to(cr, 0.0, 0.0);
  cairo_line_to(cr, w, 0.0);
  cairo_line_to(cr, w, 22.0);
  // Works from right to left in 24 px scallops, 16 of them across a width of 384. Each hangs from
  // y 22 to about y 31. The pass at x 0 adds one more beyond the left edge, where the clip removes
  // it.
  for (double x = w; x >= 0.0; x -= 24.0) {
    cairo_curve_to(cr, x - 6.0, 34.0, x - 18.0, 34.0, x - 24.0, 22.0);
  }
  cairo_close_path(cr);
  SetColour(cr, grass);
  cairo_fill(cr);
  cairo_restore(cr);
}

SpriteSpec Block(std::string name, Rgba colour) {
  SpriteSpec sprite = Sprite(std::move(name), 128, 128, [colour](cairo_t* cr) {
    PaintBlock(cr, colour, 128.0, 128.0, 28.0);
    PaintBlockInset(cr, colour, 128.0, 128.0);
  });
  // The corner of the body ends at 3 + 28 = 31 px and that of the inner rim at 14 + 16 = 30 px.
  // Both fit within 34, so stretching the middle does not distort them. A larger radius needs a
  // larger border.
  sprite.border = Border{34, 34, 34, 34};
  return sprite;
}

SpriteSpec Platform(std::string name, Rgba colour, bool grass) {
  SpriteSpec sprite = Sprite(std::move(name), 384, 72, [colour, grass](cairo_t* cr) {
    PaintBlock(cr, colour, 384.0, 72.0, 30.0);
    if (grass) {
      PaintGrassTop(cr, 384.0);
      RoundedRectPath(cr, 3.0, 3.0, 378.0, 66.0, 30.0);
      StrokeRound(cr, Outline(colour), 4.5);
    }
  });
  // The corners end at 3 + 30 = 33 px, inside the larger border value of 36.
  sprite.border = Border{36, 30, 36, 30};
  return sprite;
}

// ---- Scenery: the sky, clouds and hills behind every level, fills, edges, decorations.

constexpr int kSkyWidth = 32;
constexpr int kSkyHeight = 512;
// Also the period of HillHeight, so both hill layers repeat at this width.
constexpr int kHillWidth = 512;
// Fills repeat every kFillTile pixels; edge strips every kStripWidth.
constexpr int kEdgeHeight = 56;

// Deterministic scatter: the same art on every build.
double Scatter(int i, double salt) {
  // The fractional part of a large sine, always in [0, 1): subtracting the floor turns -2.3 into
  // 0.7. The index picks the item, and the salt gives the same item unrelated values for x, y and
  // size.
  const double v = std::sin(i * 12.9898 + salt * 78.233) * 43758.5453;
  return v - std::floor(v);
}

// The colour changes only with y, so a narrow strip is enough to cover any width by repeating.
void PaintSky(cairo_t* cr) {
  cairo_rectangle(cr, 0.0, 0.0, kSkyWidth, kSkyHeight);
  VerticalGradient(cr, 0.0, kSkyHeight,
                   {{0.0, Hex(0x58b8f5)}, {0.55, Hex(0x9fdcfb)}, {1.0, Hex(0xe4f7ff)}});
}

void CloudPath(cairo_t* cr, double w, double h) {
  // Puffs (centre in fractions of the box, radius in fractions of its height) over a flat
  // rounded base; every puff stays inside the box with a margin for the shadow.
  const std::array<std::array<double, 3>, 4> puffs{
      {{0.25, 0.62, 0.26}, {0.42, 0.45, 0.36}, {0.62, 0.42, 0.32}, {0.78, 0.60, 0.24}}};
  // Each circle starts a new subpath; without that, cairo would draw a line from the end of one to
  // the start of the next. In a 320 by 160 box the first puff is centred at (80, 99.2) with a
  // radius of 41.6.
  cairo_new_path(cr);
  for (const auto& p : puffs) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, p[0] * w, p[1] * h, p[2] * h, 0.0, 2.0 * kPi);
  }
  cairo_new_sub_path(cr);
  RoundedRectPath(cr, w * 0.14, h * 0.55, w * 0.72, h * 0.31, h * 0.15);
}

void PaintCloud(cairo_t* cr, double w, double h) {
  SoftShadow(
      cr, [w, h](cairo_t* c) { CloudPath(c, w, h); }, 0.0, 6.0, 8.0, Hex(0x3d7fb8, 0.25));
  CloudPath(cr, w, h);
  // With the winding rule, overlapping puffs merge into one shape; even-odd would leave holes
  // where two circles cross.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_pattern_t* g = cairo_pattern_create_linear(0.0, h * 0.2, 0.0, h * 0.8);
  cairo_pattern_add_color_stop_rgba(g, 0.0, 1.0, 1.0, 1.0, 1.0);
  cairo_pattern_add_color_stop_rgba(g, 1.0, 0.86, 0.93, 0.99, 1.0);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

// Crest height of a hill layer, smaller values being higher on screen. The sines make 1 and 3 full
// turns over the sprite's width, so both edges meet at the same y. The result stays within a + b
// of the base: 60 to 180 for the far hills, 38 to 130 for the near ones, which fits their heights
// of 256 and 192.
double HillHeight(double x, double base, double a, double b, double phase) {
  const double u = 2.0 * kPi * x / kHillWidth;
  return base + a * std::sin(u + phase) + b * std::sin(3.0 * u + 2.0 * phase);
}

void PaintHills(cairo_t* cr, int h, double base, double a, double b, double phase, Rgba colour) {
  cairo_move_to(cr, 0.0, h);
  for (int x = 0; x <= kHillWidth; x += 4) {
    cairo_line_to(cr, x, HillHeight(x, base, a, b, phase));
  }
  cairo_line_to(cr, kHillWidth, h);
  cairo_close_path(cr);
  // The gradient starts at the highest point the crest can reach, base - a - b, so even the
  // tallest hill gets the full range of shades.
  VerticalGradient(cr, base - a - b, h, {{0.0, Lighter(colour, 0.15)}, {1.0, Darker(colour, 0.1)}});
  // A soft light rim along the crest.
  for (int x = 0; x <= kHillWidth; x += 4) {
    // Shifted 3 px down so that the 4 px rim lies on the hill and not half in the sky.
    const double y = HillHeight(x, base, a, b, phase) + 3.0;
    if (x == 0) {
      cairo_move_to(cr, x, y);
    } else {
      cairo_line_to(cr, x, y);
    }
  }
  StrokeRound(cr, WithAlpha(Lighter(colour, 0.45), 0.8), 4.0);
}

void PaintFarHills(cairo_t* cr) {
  PaintHills(cr, 256, 120.0, 46.0, 14.0, 0.4, Hex(0x9ad88a));
}

void PaintNearHills(cairo_t* cr) {
  PaintHills(cr, 192, 84.0, 30.0, 16.0, 2.1, Hex(0x6cc466));
  // Round bushes sit on the crest here and there.
  Wrapped(cr, kHillWidth, [](cairo_t* c) {
    for (const double x : {90.0, 300.0, 430.0}) {
      // Repeats the wave numbers of the PaintHills call above. If only one of them changes, the
      // bushes float over the crest or sink into it.
      const double y = HillHeight(x, 84.0, 30.0, 16.0, 2.1) + 6.0;
      for (const auto& [dx, r] :
           {std::pair{-14.0, 14.0}, std::pair{0.0, 19.0}, std::pair{15.0, 13.0}}) {
        // Lifting each circle by 0.6 of its radius lines up their lower parts. The middle one,
        // radius 19, has its centre 5.4 px above the crest and reaches 13.6 px below it, so no gap
        // shows.
        EllipsePath(c, x + dx, y - r * 0.6, r, r);
        SetColour(c, Hex(0x4faa52));
        cairo_fill(c);
      }
    }
  });
}

void PaintEarth(cairo_t* cr) {
  SetColour(cr, Hex(0xb9824f));
  cairo_paint(cr);
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      cairo_save(cr);
      cairo_translate(cr, dx * kFillTile, dy * kFillTile);
      // Scatter depends only on the index, so all nine tile copies hold the same stones and those
      // cut by an edge continue on the other side. Radii run from 4 to 11; stones 0, 3 and 6 are
      // light and get a highlight.
      for (int i = 0; i < 9; ++i) {
        const double x = Scatter(i, 1.0) * kFillTile;
        const double y = Scatter(i, 2.0) * kFillTile;
        const double r = 4.0 + Scatter(i, 3.0) * 7.0;
        EllipsePath(cr, x, y, r * 1.3, r);
        SetColour(cr, i % 3 == 0 ? Hex(0xd6a274) : Hex(0x9a6a3e, 0.8));
        cairo_fill(cr);
        if (i % 3 == 0) {
          EllipsePath(cr, x - r * 0.3, y - r * 0.3, r * 0.4, r * 0.3);
          SetColour(cr, Hex(0xffffff, 0.35));
          cairo_fill(cr);
        }
      }
      cairo_restore(cr);
    }
  }
}

/// Staggered rounded bricks, two rows per tile so the tile repeats seamlessly.
void PaintBricks(cairo_t* cr, Rgba mortar, Rgba top, Rgba bottom, Rgba line) {
  SetColour(cr, mortar);
  cairo_paint(cr);
  constexpr double kBrickW = 64.0;
  constexpr double kBrickH = 64.0;
  for (int row = 0; row < 3; ++row) {
    // Odd rows move by half a brick. Their columns start at x -32, 32, 96 and 160, so the brick at
    // 96 leaves the tile at 128 and the one at -32 shows its other half. This works because two
    // bricks make up exactly one tile width.
    const double shift = (row % 2) * kBrickW * 0.5;
    for (int col = -1; col <= 2; ++col) {
      const double x = col * kBrickW + shift;
      const double y = row * kBrickH;
      RoundedRectPath(cr, x + 3.0, y + 3.0, kBrickW - 6.0, kBrickH - 6.0, 12.0);
      GradientFillAndOutline(cr, y, y + kBrickH, top, bottom, line, 3.0);
      RoundedRectPath(cr, x + 10.0, y + 9.0, kBrickW - 26.0, 8.0, 4.0);
      SetColour(cr, Hex(0xffffff, 0.35));
      cairo_fill(cr);
    }
  }
}

void PaintStone(cairo_t* cr) {
  PaintBricks(cr, Hex(0x7d8296), Hex(0xc9cdd9), Hex(0xa3a8ba), Hex(0x6d7287));
}

void PaintWood(cairo_t* cr) {
  // Horizontal planks with grain and two nails each; four planks a tile.
  SetColour(cr, Hex(0x9a5a2a));
  cairo_paint(cr);
  constexpr double kPlank = 32.0;
  for (int i = 0; i < 4; ++i) {
    const double y = i * kPlank;
    // The joint alternates between x 40 and 104, so neighbouring rows do not line up. Both planks
    // of a row are 128 px long, one full tile: with the joint at 40 they cover -88 to 40 and 40 to
    // 168, and the part cut off on the right continues on the left.
    const double joint = (i % 2 == 0) ? 40.0 : 104.0;
    for (const auto& [x0, x1] :
         {std::pair{joint - 128.0, joint}, std::pair{joint, joint + 128.0}}) {
      RoundedRectPath(cr, x0 + 2.0, y + 2.0, x1 - x0 - 4.0, kPlank - 4.0, 6.0);
      GradientFillAndOutline(cr, y, y + kPlank, Hex(0xf0b060), Hex(0xd38c3e), Hex(0xa8642c), 2.5);
      for (const double nx : {x0 + 10.0, x1 - 10.0}) {
        EllipsePath(cr, nx, y + kPlank * 0.5, 2.5, 2.5);
        SetColour(cr, Hex(0x7a4620));
        cairo_fill(cr);
      }
    }
    // The grain line begins and ends at the same height, so it runs on into the next tile.
    cairo_move_to(cr, 0.0, y + 12.0);
    cairo_curve_to(cr, 40.0, y + 9.0, 80.0, y + 15.0, 128.0, y + 12.0);
    StrokeRound(cr, Hex(0xb87336, 0.6), 2.0);
  }
}

void PaintIce(cairo_t* cr) {
  SetColour(cr, Hex(0xa9e4fb));
  cairo_paint(cr);
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      cairo_save(cr);
      cairo_translate(cr, dx * kFillTile, dy * kFillTile);
      // Diagonal glints and a few soft facets.
      for (const auto& [x, y, w] : {std::array{20.0, 30.0, 26.0}, std::array{78.0, 70.0, 34.0},
                                    std::array{40.0, 104.0, 18.0}}) {
        // A glint rises to the right at 45 degrees and covers half of w in each direction.
        cairo_move_to(cr, x, y + w * 0.5);
        cairo_line_to(cr, x + w * 0.5, y);
        StrokeRound(cr, Hex(0xffffff, 0.7), 4.0);
      }
      for (const auto& [x, y, r] : {std::array{96.0, 24.0, 14.0}, std::array{24.0, 80.0, 12.0}}) {
        EllipsePath(cr, x, y, r, r * 0.7);
        SetColour(cr, Hex(0x7fcdf0, 0.5));
        cairo_fill(cr);
      }
      cairo_restore(cr);
    }
  }
}

// One closed outline makes the whole turf: blades from left to right along the top, then scallops
// back along the bottom. Periods of 16 and 32 px both divide the strip width of 256, and the
// outline starts and ends outside the canvas, so its closing side is never seen.
void PaintGrassEdge(cairo_t* cr) {
  // The edge line sits 12 px below the top: blades rise above it, the turf hangs below.
  const Rgba grass = Hex(0x74d64e);
  // Blades repeat every 16 px from one period before the left edge, so both edges match.
  cairo_move_to(cr, -16.0, 14.0);
  for (int x = -16; x <= kStripWidth; x += 16) {
    cairo_curve_to(cr, x + 4.0, 2.0, x + 8.0, 2.0, x + 10.0, 12.0);
    // Ends at the point where the next blade begins, x + 16 and y 14, which keeps the top line
    // unbroken.
    cairo_line_to(cr, x + 16.0, 14.0);
  }
  cairo_line_to(cr, kStripWidth + 32.0, 34.0);
  // Scallops hang from y 34 to about y 47.5, which stays inside the 56 px height. They start and
  // end one period beyond the edges.
  for (double x = kStripWidth + 32.0; x >= 0.0; x -= 32.0) {
    cairo_curve_to(cr, x - 8.0, 52.0, x - 24.0, 52.0, x - 32.0, 34.0);
  }
  cairo_close_path(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(0.0, 2.0, 0.0, 52.0);
  cairo_pattern_add_color_stop_rgba(g, 0.0, 0.62, 0.93, 0.42, 1.0);
  cairo_pattern_add_color_stop_rgba(g, 1.0, grass.r * 0.8, grass.g * 0.8, grass.b * 0.8, 1.0);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  cairo_rectangle(cr, 0.0, 16.0, kStripWidth, 4.0);
  SetColour(cr, Hex(0xffffff, 0.3));
  cairo_fill(cr);
}

void PaintSnowEdge(cairo_t* cr) {
  // A snowy lip with drips, edge line 12 px below the top like the grass.
  cairo_move_to(cr, -4.0, 8.0);
  cairo_line_to(cr, kStripWidth + 4.0, 8.0);
  cairo_line_to(cr, kStripWidth + 4.0, 28.0);
  // One drip per 64 px, four across the strip, with the lowest points at x 230, 166, 102 and 38
  // and y 50. The flat 12 px at the end of each step separates it from the next.
  for (double x = kStripWidth; x >= 0.0; x -= 64.0) {
    cairo_curve_to(cr, x - 12.0, 30.0, x - 16.0, 50.0, x - 26.0, 50.0);
    cairo_curve_to(cr, x - 36.0, 50.0, x - 40.0, 30.0, x - 52.0, 28.0);
    cairo_line_to(cr, x - 64.0, 28.0);
  }
  cairo_close_path(cr);
  VerticalGradient(cr, 8.0, 50.0, {{0.0, Hex(0xffffff)}, {1.0, Hex(0xd9f2ff)}});
  cairo_rectangle(cr, 0.0, 10.0, kStripWidth, 4.0);
  SetColour(cr, Hex(0xffffff, 0.6));
  cairo_fill(cr);
}

// Stem and leaf come first, then the petals, then the centre, which hides both the top of the stem
// at y 42 and the inner ends of the petals. Only the petal colour varies between flowers.
void PaintFlower(cairo_t* cr, Rgba petal) {
  cairo_move_to(cr, 48.0, 92.0);
  cairo_curve_to(cr, 46.0, 74.0, 50.0, 60.0, 48.0, 42.0);
  StrokeRound(cr, Hex(0x3f9a3a), 5.0);
  EllipsePath(cr, 36.0, 74.0, 10.0, 5.0);
  SetColour(cr, Hex(0x5cc24e));
  cairo_fill(cr);
  for (int i = 0; i < 5; ++i) {
    // Petals are 72 degrees apart, and the quarter turn back puts the first one straight up,
    // centred at (48, 25).
    const double a = i * 2.0 * kPi / 5.0 - kPi / 2.0;
    EllipsePath(cr, 48.0 + 13.0 * std::cos(a), 38.0 + 13.0 * std::sin(a), 10.0, 10.0);
    FillAndOutline(cr, petal, Outline(petal), 2.5);
  }
  EllipsePath(cr, 48.0, 38.0, 8.0, 8.0);
  FillAndOutline(cr, Hex(0xffd43f), Outline(Hex(0xffd43f)), 2.5);
}

// Each row holds the x of the foot, the sideways lean of the tip and the height. The first blade
// stands on y 70 around x 30 with its tip at (20, 30). The two shortest come last and so stand in
// front.
void PaintTuft(cairo_t* cr) {
  for (const auto& [x, lean, h] :
       {std::array{30.0, -10.0, 40.0}, std::array{48.0, 2.0, 54.0}, std::array{66.0, 12.0, 42.0},
        std::array{40.0, -4.0, 30.0}, std::array{58.0, 6.0, 34.0}}) {
    cairo_move_to(cr, x - 7.0, 70.0);
    cairo_curve_to(cr, x - 4.0, 70.0 - h * 0.5, x + lean * 0.5, 70.0 - h * 0.8, x + lean, 70.0 - h);
    cairo_curve_to(cr, x + lean * 0.4, 70.0 - h * 0.7, x + 4.0, 70.0 - h * 0.4, x + 7.0, 70.0);
    cairo_close_path(cr);
    GradientFillAndOutline(cr, 70.0 - h, 70.0, Hex(0x9ef07a), Hex(0x4fb545), Hex(0x3f9a3a), 2.0);
  }
}

void PaintRock(cairo_t* cr) {
  cairo_move_to(cr, 12.0, 62.0);
  cairo_curve_to(cr, 8.0, 40.0, 24.0, 18.0, 50.0, 16.0);
  // Ends at the height where the outline began, so closing the path gives the rock a flat base.
  cairo_curve_to(cr, 76.0, 16.0, 90.0, 38.0, 84.0, 62.0);
  cairo_close_path(cr);
  GradientFillAndOutline(cr, 16.0, 62.0, Hex(0xc4c9d8), Hex(0x8d93a8), Outline(Hex(0x8d93a8)), 3.0);
  Gloss(cr, 40.0, 28.0, 16.0, 7.0, 0.6);
}

// The stalk starts at y 44 and the cap is drawn over it down to y 50, which hides the joint.
void PaintMushroom(cairo_t* cr) {
  RoundedRectPath(cr, 38.0, 44.0, 20.0, 32.0, 8.0);
  FillAndOutline(cr, Hex(0xfff1dc), Hex(0xd9b99a), 2.5);
  cairo_move_to(cr, 14.0, 50.0);
  cairo_curve_to(cr, 14.0, 18.0, 82.0, 18.0, 82.0, 50.0);
  cairo_close_path(cr);
  GradientFillAndOutline(cr, 20.0, 50.0, Hex(0xff6b5a), Hex(0xe0453a), Outline(Hex(0xe0453a)), 3.0);
  for (const auto& [x, y, r] :
       {std::array{34.0, 36.0, 5.0}, std::array{54.0, 30.0, 6.0}, std::array{68.0, 42.0, 4.0}}) {
    EllipsePath(cr, x, y, r, r);
    SetColour(cr, Hex(0xffffff));
    cairo_fill(cr);
  }
}

// Repeats sideways in every case; both adds the vertical repeat that fill tiles need. Unlike Strip
// and FillTile, it takes a free size.
SpriteSpec Tiling(std::string name, int w, int h, bool both, std::function<void(cairo_t*)> paint) {
  SpriteSpec sprite = Sprite(std::move(name), w, h, std::move(paint));
  sprite.tilesHorizontally = true;
  sprite.tilesVertically = both;
  return sprite;
}

// Appends to the list and leaves the sprites already there alone. Clouds and decorations stand
// alone and get no repeat flags.
void AddScenery(std::vector<SpriteSpec>& sprites) {
  sprites.push_back(Tiling("scenery/sky", kSkyWidth, kSkyHeight, false, PaintSky));
  sprites.push_back(Tiling("scenery/hills_far", kHillWidth, 256, false, PaintFarHills));
  sprites.push_back(Tiling("scenery/hills_near", kHillWidth, 192, false, PaintNearHills));
  for (const auto& [name, w, h] :
       {std::tuple{"scenery/cloud_small", 320, 160}, std::tuple{"scenery/cloud_little", 240, 128},
        std::tuple{"scenery/cloud_big", 400, 176}}) {
    // The size is copied into the painter, which runs after this loop is over, and has to equal
    // the sprite's own size for the cloud to fit.
    const double cw = w;
    const double ch = h;
    sprites.push_back(Sprite(name, w, h, [cw, ch](cairo_t* cr) { PaintCloud(cr, cw, ch); }));
  }
  sprites.push_back(Tiling("fill/earth", kFillTile, kFillTile, true, PaintEarth));
  sprites.push_back(Tiling("fill/stone", kFillTile, kFillTile, true, PaintStone));
  sprites.push_back(Tiling("fill/wood", kFillTile, kFillTile, true, PaintWood));
  sprites.push_back(Tiling("fill/ice", kFillTile, kFillTile, true, PaintIce));
  sprites.push_back(Tiling("edge/grass", kStripWidth, kEdgeHeight, false, PaintGrassEdge));
  sprites.push_back(Tiling("edge/snow", kStripWidth, kEdgeHeight, false, PaintSnowEdge));
  sprites.push_back(
      Sprite("deco/flower_red", 96, 96, [](cairo_t* cr) { PaintFlower(cr, Hex(0xff6f7d)); }));
  sprites.push_back(
      Sprite("deco/flower_blue", 96, 96, [](cairo_t* cr) { PaintFlower(cr, Hex(0x7aa8ff)); }));
  sprites.push_back(Sprite("deco/tuft", 96, 80, PaintTuft));
  sprites.push_back(Sprite("deco/rock", 96, 72, PaintRock));
  sprites.push_back(Sprite("deco/mushroom", 96, 88, PaintMushroom));
}

}  // namespace

// Returns a new list on each call, with the scenery after the glass, surfaces, blocks and
// platforms.
std::vector<SpriteSpec> LevelSprites() {
  std::vector<SpriteSpec> sprites;
  SpriteSpec intact = Sprite("glass/intact", 200, 200, [](cairo_t* cr) { PaintPane(cr, false); });
  // The pane's corners end at 6 + 16 = 22 px, within the border of 28. The cracked pane has the
  // same border, so both stretch alike.
  intact.border = Border{28, 28, 28, 28};
  sprites.push_back(std::move(intact));
  SpriteSpec cracked = Sprite("glass/cracked", 200, 200, [](cairo_t* cr) { PaintPane(cr, true); });
  cracked.border = Border{28, 28, 28, 28};
  sprites.push_back(std::move(cracked));
  sprites.push_back(Strip("surface/lava", 128, PaintLava));
  sprites.push_back(FillTile("surface/lava_fill", PaintLavaFill));
  sprites.push_back(Strip("surface/water", 128, PaintWater));
  sprites.push_back(FillTile("surface/water_fill", PaintWaterFill));
  sprites.push_back(Strip("surface/spikes", 96, PaintSpikes));
  // Block and platform of one colour share the same value, so they match when placed side by side.
  const Rgba green = Hex(0x5cc95f);
  const Rgba yellow = Hex(0xffcf3f);
  sprites.push_back(Block("block/green", green));
  sprites.push_back(Block("block/yellow", yellow));
  sprites.push_back(Platform("platform/green", green, true));
  sprites.push_back(Platform("platform/yellow", yellow, false));
  AddScenery(sprites);
  return sprites;
}

}  // namespace artgen
