/*
 * Wraps cairo in the vocabulary the sprite painters use: colour arithmetic, path builders,
 * outlined fills, blurred shadows and highlights. The path builders only append to the current
 * path, while the fill and stroke helpers consume it, so a shape that is painted twice must be
 * built twice. Outlined fills end in StrokeRound, which clears the path even when it draws no
 * line. SoftShadow renders its shape into a separate mask, softens that with BlurAlpha and stamps
 * it in device space.
 */
#include "tools/artgen/paint.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace artgen {
namespace {

// One horizontal and one vertical box pass over an A8 image; three rounds approximate a
// Gaussian closely enough for shadows.
void BoxBlurPass(std::vector<float>& pixels, int width, int height, int radius, bool vertical) {
  // Results go to a second buffer because the running sum still has to subtract original values
  // that lie behind the current position.
  std::vector<float> out(pixels.size(), 0.0f);
  int length = vertical ? height : width;
  int lines = vertical ? width : height;
  float scale = 1.0f / static_cast<float>(2 * radius + 1);
  for (int line = 0; line < lines; ++line) {
    auto at = [&](int i) -> float& {
      return vertical ? pixels[static_cast<size_t>(i * width + line)]
                      : pixels[static_cast<size_t>(line * width + i)];
    };
    float sum = 0.0f;
    // Primes the window for position 0. Samples outside the line count as zero while the divisor
    // stays the same, so shapes fade out towards the image edge.
    for (int i = -radius; i <= radius; ++i) {
      if (i >= 0 && i < length) {
        sum += at(i);
      }
    }
    for (int i = 0; i < length; ++i) {
      size_t index =
          vertical ? static_cast<size_t>(i * width + line) : static_cast<size_t>(line * width + i);
      out[index] = sum * scale;
      // Slides the window instead of summing it again, so the cost does not grow with the radius.
      // With radius 3 at i = 5, sample 2 leaves and sample 9 enters.
      int leaving = i - radius;
      int entering = i + radius + 1;
      if (leaving >= 0) {
        sum -= at(leaving);
      }
      if (entering < length) {
        sum += at(entering);
      }
    }
  }
  pixels.swap(out);
}

}  // namespace

void BlurAlpha(cairo_surface_t* surface, double blur) {
  // Pending drawing must reach the pixels before they are read directly; the mark_dirty call at
  // the end is the counterpart for the bytes written here.
  cairo_surface_flush(surface);
  int width = cairo_image_surface_get_width(surface);
  int height = cairo_image_surface_get_height(surface);
  // Cairo may pad rows, so surface bytes are addressed by stride, while the float copy is packed
  // by width.
  int stride = cairo_image_surface_get_stride(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  std::vector<float> pixels(static_cast<size_t>(width * height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      pixels[static_cast<size_t>(y * width + x)] = data[y * stride + x];
    }
  }
  // A blur of 10 gives radius 3, so three rounds spread a pixel by up to 9 in each direction. The
  // minimum of 1 keeps a tiny blur from doing nothing.
  int radius = std::max(1, static_cast<int>(std::lround(blur / 3.0)));
  for (int round = 0; round < 3; ++round) {
    BoxBlurPass(pixels, width, height, radius, false);
    BoxBlurPass(pixels, width, height, radius, true);
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      float v = std::clamp(pixels[static_cast<size_t>(y * width + x)], 0.0f, 255.0f);
      data[y * stride + x] = static_cast<unsigned char>(std::lround(v));
    }
  }
  cairo_surface_mark_dirty(surface);
}

Rgba Hex(std::uint32_t rgb, double alpha) {
  return {static_cast<double>((rgb >> 16) & 0xff) / 255.0,
          static_cast<double>((rgb >> 8) & 0xff) / 255.0, static_cast<double>(rgb & 0xff) / 255.0,
          alpha};
}

Rgba Mix(Rgba a, Rgba b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

Rgba Darker(Rgba c, double t) {
  // Multiplying keeps the hue; squaring deepens saturation the way shadowed paint does.
  Rgba deep{c.r * c.r * 0.55, c.g * c.g * 0.55, c.b * c.b * 0.55, c.a};
  // The deep shade has the same alpha, so only the colour moves. A channel of 0.8 has the deep
  // value 0.352, and t = 0.35 brings it to about 0.64.
  return Mix(c, deep, t);
}

Rgba Outline(Rgba fill) {
  Rgba line = Darker(fill, 0.72);
  // A touch of violet keeps outlines from going grey and dirty; light fills get more of it
  // so that white shapes still have a clear edge.
  double luminance = 0.3 * fill.r + 0.59 * fill.g + 0.11 * fill.b;
  // The share of violet is 0.25 up to a luminance of 0.6 and then rises, reaching 0.45 at 0.8 and
  // 0.65 for white.
  double violet = 0.25 + 0.4 * std::clamp((luminance - 0.6) / 0.4, 0.0, 1.0);
  return Mix(line, Hex(0x3a2850, fill.a), violet);
}

Rgba Lighter(Rgba c, double t) {
  return Mix(c, Rgba{1.0, 1.0, 1.0, c.a}, t);
}

Rgba WithAlpha(Rgba c, double alpha) {
  c.a = alpha;
  return c;
}

void SetColour(cairo_t* cr, Rgba c) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

void RoundedRectPath(cairo_t* cr, double x, double y, double w, double h, double radius) {
  // An oversized radius is cut to half the shorter side, which turns the shape into a pill, or a
  // square into a circle.
  double r = std::min({radius, w / 2.0, h / 2.0});
  constexpr double kPi = std::numbers::pi;
  // Without a new sub-path, cairo_arc would draw a line from the previous current point to the
  // first corner. The straight edges come from the same joining behaviour between the four arcs.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2.0, 0.0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0.0, kPi / 2.0);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2.0, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 3.0 * kPi / 2.0);
  cairo_close_path(cr);
}

void EllipsePath(cairo_t* cr, double cx, double cy, double rx, double ry) {
  // The scale applies only while the path is built. The path survives the restore, so a later
  // stroke has an even width. Both radii must be non-zero, or cairo rejects the matrix.
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0.0, 0.0, 1.0, 0.0, 2.0 * std::numbers::pi);
  cairo_close_path(cr);
  cairo_restore(cr);
}

void StarPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points,
              double roundness) {
  int corners = points * 2;
  auto corner = [&](int i, double& x, double& y) {
    double angle = -std::numbers::pi / 2.0 + std::numbers::pi * i / points;
    double radius = (i % 2 == 0) ? outer : inner;
    x = cx + radius * std::cos(angle);
    y = cy + radius * std::sin(angle);
  };
  // Each corner is cut short by `roundness` of its edges and bridged with a curve.
  cairo_new_sub_path(cr);
  for (int i = 0; i < corners; ++i) {
    double px, py, x, y, nx, ny;
    // Adding corners before the modulo keeps the index from going negative at i = 0.
    corner((i + corners - 1) % corners, px, py);
    corner(i, x, y);
    corner((i + 1) % corners, nx, ny);
    double ax = x + (px - x) * roundness;
    double ay = y + (py - y) * roundness;
    double bx = x + (nx - x) * roundness;
    double by = y + (ny - y) * roundness;
    if (i == 0) {
      cairo_move_to(cr, ax, ay);
    } else {
      cairo_line_to(cr, ax, ay);
    }
    // Both control points sit on the sharp corner, which pulls the curve towards it. A roundness
    // of 0.22 leaves the middle 56% of each edge straight; above 0.5 the cuts would overlap.
    cairo_curve_to(cr, x, y, x, y, bx, by);
  }
  cairo_close_path(cr);
}

void FillAndOutline(cairo_t* cr, Rgba fill, Rgba line, double lineWidth) {
  SetColour(cr, fill);
  cairo_fill_preserve(cr);
  StrokeRound(cr, line, lineWidth);
}

void GradientFillAndOutline(cairo_t* cr, double y0, double y1, Rgba top, Rgba bottom, Rgba line,
                            double lineWidth) {
  cairo_pattern_t* gradient = cairo_pattern_create_linear(0.0, y0, 0.0, y1);
  cairo_pattern_add_color_stop_rgba(gradient, 0.0, top.r, top.g, top.b, top.a);
  cairo_pattern_add_color_stop_rgba(gradient, 1.0, bottom.r, bottom.g, bottom.b, bottom.a);
  cairo_set_source(cr, gradient);
  cairo_fill_preserve(cr);
  // The context holds its own reference to the gradient, so this one can be dropped before the
  // stroke.
  cairo_pattern_destroy(gradient);
  StrokeRound(cr, line, lineWidth);
}

void StrokeRound(cairo_t* cr, Rgba colour, double width) {
  // Clears the path as cairo_stroke would, so that a shape without an outline does not leak into
  // the next one.
  if (width <= 0.0) {
    cairo_new_path(cr);
    return;
  }
  SetColour(cr, colour);
  cairo_set_line_width(cr, width);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
}

void SoftShadow(cairo_t* cr, const std::function<void(cairo_t*)>& addPath, double dx, double dy,
                double blur, Rgba colour) {
  cairo_surface_t* target = cairo_get_target(cr);
  int width = cairo_image_surface_get_width(target);
  int height = cairo_image_surface_get_height(target);
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
  cairo_t* mcr = cairo_create(mask);
  cairo_matrix_t matrix;
  cairo_get_matrix(cr, &matrix);
  // The mask has the target's size and transformation, so the shape lands on the same pixels; the
  // blur is measured in pixels whatever the scale.
  cairo_set_matrix(mcr, &matrix);
  addPath(mcr);
  cairo_set_source_rgba(mcr, 0.0, 0.0, 0.0, 1.0);
  cairo_fill(mcr);
  cairo_destroy(mcr);
  BlurAlpha(mask, blur);

  cairo_save(cr);
  // With the identity matrix the mask maps pixel to pixel and the offset is not scaled or rotated.
  cairo_identity_matrix(cr);
  SetColour(cr, colour);
  cairo_mask_surface(cr, mask, dx, dy);
  cairo_restore(cr);
  cairo_surface_destroy(mask);
}

void Gloss(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha) {
  cairo_pattern_t* gradient = cairo_pattern_create_linear(0.0, cy - ry, 0.0, cy + ry);
  cairo_pattern_add_color_stop_rgba(gradient, 0.0, 1.0, 1.0, 1.0, alpha);
  cairo_pattern_add_color_stop_rgba(gradient, 1.0, 1.0, 1.0, 1.0, 0.0);
  // A path still pending in the context would be filled along with the ellipse, so callers start
  // with an empty one.
  EllipsePath(cr, cx, cy, rx, ry);
  cairo_set_source(cr, gradient);
  cairo_fill(cr);
  cairo_pattern_destroy(gradient);
}

void Wrapped(cairo_t* cr, double period, const std::function<void(cairo_t*)>& paint) {
  for (int copy = -1; copy <= 1; ++copy) {
    // Saving for each copy keeps the shifts from adding up. With a period of 512, a shape at x =
    // 500 is also painted at -12 and 1012.
    cairo_save(cr);
    cairo_translate(cr, copy * period, 0.0);
    paint(cr);
    cairo_restore(cr);
  }
}

}  // namespace artgen
