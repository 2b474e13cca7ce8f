#include "tools/artgen/level_sprites.h"

#include <array>
#include <cmath>
#include <numbers>

#include "tools/artgen/paint.h"

namespace artgen {
namespace {

constexpr double kPi = std::numbers::pi;
// Strips repeat every kStripWidth pixels; every wave and pattern fits a whole number of
// times into it.
constexpr int kStripWidth = 256;
constexpr int kFillTile = 128;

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

double Wave(double x, double base, double big, double small) {
  double u = 2.0 * kPi * x / kStripWidth;
  return base + big * std::sin(2.0 * u) + small * std::sin(5.0 * u + 1.0);
}

void WavePath(cairo_t* cr, double base, double big, double small, double bottom) {
  cairo_move_to(cr, 0.0, bottom);
  for (int x = 0; x <= kStripWidth; x += 2) {
    cairo_line_to(cr, x, Wave(x, base, big, small));
  }
  cairo_line_to(cr, kStripWidth, bottom);
  cairo_close_path(cr);
}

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

void VerticalGradient(cairo_t* cr, double y0, double y1,
                      std::initializer_list<std::pair<double, Rgba>> stops) {
  cairo_pattern_t* gradient = cairo_pattern_create_linear(0.0, y0, 0.0, y1);
  for (const auto& [offset, c] : stops) {
    cairo_pattern_add_color_stop_rgba(gradient, offset, c.r, c.g, c.b, c.a);
  }
  cairo_set_source(cr, gradient);
  cairo_fill(cr);
  cairo_pattern_destroy(gradient);
}

const Rgba kLavaDeep = Hex(0xd8402e);
const Rgba kWaterDeep = Hex(0x2f86dc);

void PaintLava(cairo_t* cr) {
  WavePath(cr, 22.0, 5.0, 2.0, 128.0);
  VerticalGradient(
      cr, 14.0, 128.0,
      {{0.0, Hex(0xffd23f)}, {0.25, Hex(0xff8a2e)}, {0.75, kLavaDeep}, {1.0, kLavaDeep}});
  WaveLine(cr, 22.0, 5.0, 2.0);
  StrokeRound(cr, Hex(0xfff1a0), 6.0);
  Wrapped(cr, kStripWidth, [](cairo_t* c) {
    for (auto [x, y, r] :
         {std::array{40.0, 52.0, 7.0}, std::array{120.0, 70.0, 5.0}, std::array{196.0, 48.0, 8.0},
          std::array{232.0, 84.0, 4.0}, std::array{84.0, 92.0, 4.5}}) {
      EllipsePath(c, x, y, r, r);
      SetColour(c, Hex(0xffb13d, 0.9));
      cairo_fill_preserve(c);
      cairo_set_line_width(c, 2.0);
      SetColour(c, Hex(0xfff1a0, 0.9));
      cairo_stroke(c);
      EllipsePath(c, x - r * 0.35, y - r * 0.35, r * 0.3, r * 0.3);
      SetColour(c, Hex(0xffffff, 0.8));
      cairo_fill(c);
    }
  });
}

void PaintLavaFill(cairo_t* cr) {
  SetColour(cr, kLavaDeep);
  cairo_paint(cr);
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
    EllipsePath(cr, kSpacing * (i + 0.5), 80.0, 3.0, 3.0);
    SetColour(cr, Hex(0x454e70));
    cairo_fill(cr);
  }
}

void PaintPane(cairo_t* cr, bool cracked) {
  RoundedRectPath(cr, 6.0, 6.0, 188.0, 188.0, 16.0);
  cairo_pattern_t* gradient = cairo_pattern_create_linear(0.0, 0.0, 200.0, 200.0);
  cairo_pattern_add_color_stop_rgba(gradient, 0.0, 0.78, 0.95, 1.0, cracked ? 0.5 : 0.6);
  cairo_pattern_add_color_stop_rgba(gradient, 1.0, 0.55, 0.85, 0.98, cracked ? 0.42 : 0.5);
  cairo_set_source(cr, gradient);
  cairo_fill(cr);
  cairo_pattern_destroy(gradient);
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
  RoundedRectPath(cr, 8.5, 8.5, 183.0, 183.0, 14.0);
  StrokeRound(cr, Hex(0xe8fbff), 3.0);
  if (!cracked) {
    return;
  }
  // Cracks run out from the impact point and a broken ring circles it.
  const double ix = 118.0;
  const double iy = 82.0;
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
    double mx = ix + 0.5 * length * std::cos(a);
    double my = iy + 0.5 * length * std::sin(a);
    double ex = mx + 0.5 * length * std::cos(a + kink);
    double ey = my + 0.5 * length * std::sin(a + kink);
    for (int pass = 0; pass < 2; ++pass) {
      cairo_move_to(cr, ix, iy);
      cairo_line_to(cr, mx, my);
      cairo_line_to(cr, ex, ey);
      StrokeRound(cr, pass == 0 ? Hex(0x3f86b8, 0.8) : Hex(0xffffff), pass == 0 ? 4.5 : 2.0);
    }
  }
  for (int i = 0; i < 8; ++i) {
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

void PaintBlock(cairo_t* cr, Rgba colour, double w, double h, double radius) {
  Rgba line = Outline(colour);
  RoundedRectPath(cr, 3.0, 3.0, w - 6.0, h - 6.0, radius);
  GradientFillAndOutline(cr, 3.0, h - 3.0, Lighter(colour, 0.12), Darker(colour, 0.12), line, 4.5);
  // A lighter lip along the top edge gives the block a soft bevel.
  cairo_save(cr);
  RoundedRectPath(cr, 5.0, 5.0, w - 10.0, h - 10.0, radius - 2.0);
  cairo_clip(cr);
  RoundedRectPath(cr, 10.0, 9.0, w - 20.0, std::min(18.0, h * 0.3), 9.0);
  SetColour(cr, Hex(0xffffff, 0.35));
  cairo_fill(cr);
  cairo_restore(cr);
}

// A faint inner rim keeps big stretched blocks from looking flat.
void PaintBlockInset(cairo_t* cr, Rgba colour, double w, double h) {
  RoundedRectPath(cr, 14.0, 14.0, w - 28.0, h - 28.0, 16.0);
  StrokeRound(cr, WithAlpha(Darker(colour, 0.25), 0.35), 3.0);
}

void PaintGrassTop(cairo_t* cr, double w) {
  const Rgba grass = Hex(0x8ee86a);
  cairo_save(cr);
  RoundedRectPath(cr, 5.0, 5.0, w - 10.0, 62.0, 28.0);
  cairo_clip(cr);
  cairo_move_to(cr, 0.0, 0.0);
  cairo_line_to(cr, w, 0.0);
  cairo_line_to(cr, w, 22.0);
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
  sprite.border = Border{36, 30, 36, 30};
  return sprite;
}

}  // namespace

std::vector<SpriteSpec> LevelSprites() {
  std::vector<SpriteSpec> sprites;
  SpriteSpec intact = Sprite("glass/intact", 200, 200, [](cairo_t* cr) { PaintPane(cr, false); });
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
  const Rgba green = Hex(0x5cc95f);
  const Rgba yellow = Hex(0xffcf3f);
  sprites.push_back(Block("block/green", green));
  sprites.push_back(Block("block/yellow", yellow));
  sprites.push_back(Platform("platform/green", green, true));
  sprites.push_back(Platform("platform/yellow", yellow, false));
  return sprites;
}

}  // namespace artgen
