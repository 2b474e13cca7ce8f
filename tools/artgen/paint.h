#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>

namespace artgen {

/// A colour with straight (not premultiplied) alpha, channels in [0, 1].
struct Rgba {
  double r = 0.0;
  double g = 0.0;
  double b = 0.0;
  double a = 1.0;
};

/// A colour from 0xRRGGBB.
Rgba Hex(std::uint32_t rgb, double alpha = 1.0);
/// Linear mix: t = 0 gives a, t = 1 gives b.
Rgba Mix(Rgba a, Rgba b, double t);
/// The soft outline shade of a fill: darker and a little more saturated, never black.
Rgba Outline(Rgba fill);
/// Towards white by t in [0, 1].
Rgba Lighter(Rgba c, double t);
/// Towards a deep shade of itself by t in [0, 1].
Rgba Darker(Rgba c, double t);
/// The same colour with another alpha.
Rgba WithAlpha(Rgba c, double alpha);

/// Makes the colour the current source.
void SetColour(cairo_t* cr, Rgba c);

/// Adds a rounded rectangle to the current path.
void RoundedRectPath(cairo_t* cr, double x, double y, double w, double h, double radius);
/// Adds a closed ellipse to the current path.
void EllipsePath(cairo_t* cr, double cx, double cy, double rx, double ry);
/// Adds a star with rounded points to the current path; the first point looks up.
void StarPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points,
              double roundness);

/// Fills the current path, then strokes it with a soft outline of width lineWidth
/// (round joins and caps). Clears the path.
void FillAndOutline(cairo_t* cr, Rgba fill, Rgba line, double lineWidth);
/// Fills the current path with a vertical gradient from top (y0) to bottom (y1), then
/// outlines it. Clears the path.
void GradientFillAndOutline(cairo_t* cr, double y0, double y1, Rgba top, Rgba bottom, Rgba line,
                            double lineWidth);
/// Strokes the current path with width and round caps and joins. Clears the path.
void StrokeRound(cairo_t* cr, Rgba colour, double width);

/// Draws a blurred shadow of the shape that addPath adds, offset by (dx, dy) in device
/// pixels. The shape is added under the context's current transformation.
void SoftShadow(cairo_t* cr, const std::function<void(cairo_t*)>& addPath, double dx, double dy,
                double blur, Rgba colour);

/// Blurs an A8 surface in place (three box passes, about blur pixels wide).
void BlurAlpha(cairo_surface_t* a8, double blur);

/// A glossy highlight: a white ellipse fading out downwards, clipped to nothing else.
void Gloss(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha);

/// Repeats a paint call at x - period, x and x + period, so shapes that cross the left or
/// right edge of a horizontally tiling strip reappear on the other side.
void Wrapped(cairo_t* cr, double period, const std::function<void(cairo_t*)>& paint);

}  // namespace artgen
