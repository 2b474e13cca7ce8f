/*
 * Draws the icon set from vector paths and returns it as sprite specs. A plain icon is a glyph
 * function run several times on alpha masks, widened for the shadow and the edge and unwidened for
 * the white face; PaintGlyph then pushes one colour through each mask. The lock, video ad and
 * extra ink badges skip the masks and paint straight onto the target in their own colours. A table
 * built on first use ties each name to its painter, and both public functions walk it, so names
 * and sprites share one order. A glyph must honour the grow value and cut holes after the shapes
 * they pierce.
 */
#include "tools/artgen/icon_painter.h"

#include <array>
#include <cmath>
#include <functional>
#include <numbers>

#include "tools/artgen/paint.h"

namespace artgen {
namespace {

constexpr double kPi = std::numbers::pi;
// How far the dark edge of a white glyph reaches beyond the glyph.
constexpr double kEdge = 4.5;
const Rgba kEdgeColour = Hex(0x2a1a40, 0.42);
const Rgba kShadow = Hex(0x2a1a40, 0.3);

// A glyph is drawn twice: as is (grow 0) and widened by grow for its edge and shadow.
using Glyph = std::function<void(cairo_t*, double grow)>;

// Fills the current path and, for the widened copy, strokes its outline too. Half of a stroke lies
// outside the path, so a width of 2 * grow pushes the border out by exactly grow: 9 px of stroke
// for a grow of 4.5.
void GlyphFill(cairo_t* cr, double grow) {
  if (grow <= 0.0) {
    cairo_fill(cr);
    return;
  }
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 2.0 * grow);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

// Rounded corners for a filled shape: fill, then stroke the outline with round joins.
void GlyphFillRounded(cairo_t* cr, double roundness, double grow) {
  cairo_fill_preserve(cr);
  // Even at grow 0 the stroke adds half the roundness on each side, so the shape ends up larger
  // than its path. In PlayGlyph, with roundness 14, the left side at x 46 reaches x 39, and x 34.5
  // in the copy widened by 4.5.
  cairo_set_line_width(cr, roundness + 2.0 * grow);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

void GlyphStroke(cairo_t* cr, double width, double grow) {
  cairo_set_line_width(cr, width + 2.0 * grow);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
}

// Punches a hole; the widened copy keeps it filled so the hole shows the edge colour.
void GlyphHole(cairo_t* cr, double grow) {
  if (grow > 0.0) {
    // The pending path has to be dropped, or it would become part of whatever the glyph fills or
    // strokes next.
    cairo_new_path(cr);
    return;
  }
  // CLEAR erases what the mask already holds, so the pierced shape must be filled first. Going
  // back to OVER matters just as much: anything drawn later would otherwise erase too.
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_fill(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

// Runs the glyph on a fresh icon-sized alpha surface. Only coverage is recorded, so parts of a
// glyph may overlap freely: the colour is applied later, once, through the finished mask.
SurfacePtr GlyphMask(const Glyph& glyph, double grow) {
  SurfacePtr mask{cairo_image_surface_create(CAIRO_FORMAT_A8, kIconSize, kIconSize)};
  cairo_t* cr = cairo_create(mask.get());
  cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 1.0);
  glyph(cr, grow);
  cairo_destroy(cr);
  cairo_surface_flush(mask.get());
  return mask;
}

// Stacks the layers from back to front: blurred shadow 4 px down, translucent edge, white face.
// Since the edge colour is translucent, drawing the parts of a glyph with it directly would darken
// their overlaps; going through one mask keeps the tone even.
void PaintGlyph(cairo_t* cr, const Glyph& glyph, bool shadowed = true) {
  if (shadowed) {
    SurfacePtr shadow = GlyphMask(glyph, kEdge);
    BlurAlpha(shadow.get(), 6.0);
    SetColour(cr, kShadow);
    cairo_mask_surface(cr, shadow.get(), 0.0, 4.0);
  }
  SurfacePtr edge = GlyphMask(glyph, kEdge);
  SetColour(cr, kEdgeColour);
  cairo_mask_surface(cr, edge.get(), 0.0, 0.0);
  SurfacePtr face = GlyphMask(glyph, 0.0);
  SetColour(cr, Hex(0xffffff));
  cairo_mask_surface(cr, face.get(), 0.0, 0.0);
}

// Only adds a closed path; the caller picks the fill, which is usually the rounded one.
void Triangle(cairo_t* cr, double x0, double y0, double x1, double y1, double x2, double y2) {
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_line_to(cr, x2, y2);
  cairo_close_path(cr);
}

void PlayGlyph(cairo_t* cr, double g) {
  Triangle(cr, 46.0, 32.0, 46.0, 96.0, 98.0, 64.0);
  GlyphFillRounded(cr, 14.0, g);
}

void NextGlyph(cairo_t* cr, double g) {
  cairo_move_to(cr, 26.0, 64.0);
  cairo_line_to(cr, 80.0, 64.0);
  GlyphStroke(cr, 20.0, g);
  Triangle(cr, 70.0, 34.0, 104.0, 64.0, 70.0, 94.0);
  GlyphFillRounded(cr, 12.0, g);
}

// The arc covers 290 degrees, from -55 to 235, and leaves a 70 degree gap centred at the top.
// Angles grow clockwise on screen because y points down.
void RetryGlyph(cairo_t* cr, double g) {
  const double cx = 64.0;
  const double cy = 68.0;
  const double r = 32.0;
  const double start = -55.0 * kPi / 180.0;
  const double end = 235.0 * kPi / 180.0;
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, r, start, end);
  GlyphStroke(cr, 16.0, g);
  // Arrow head at the end of the arc, pointing along it.
  double px = cx + r * std::cos(end);
  double py = cy + r * std::sin(end);
  // (tx, ty) is the direction of travel at the end of the arc and (nx, ny) points outward from the
  // centre. At 235 degrees the end is near (45.6, 41.8) and the tangent is about (0.82, -0.57), so
  // the tip, 24 px ahead, lands near (65.3, 28.0). The base sits 4 px behind the end, 20 px to
  // either side.
  double tx = -std::sin(end);
  double ty = std::cos(end);
  double nx = std::cos(end);
  double ny = std::sin(end);
  Triangle(cr, px + 24.0 * tx, py + 24.0 * ty, px - 4.0 * tx + 20.0 * nx, py - 4.0 * ty + 20.0 * ny,
           px - 4.0 * tx - 20.0 * nx, py - 4.0 * ty - 20.0 * ny);
  GlyphFillRounded(cr, 8.0, g);
}

void HomeGlyph(cairo_t* cr, double g) {
  Triangle(cr, 18.0, 62.0, 64.0, 22.0, 110.0, 62.0);
  GlyphFillRounded(cr, 12.0, g);
  RoundedRectPath(cr, 32.0, 52.0, 64.0, 52.0, 8.0);
  GlyphFill(cr, g);
  // The door ends at y 104, level with the bottom of the walls, so it opens at the foot of the
  // house.
  RoundedRectPath(cr, 55.0, 72.0, 18.0, 32.0, 6.0);
  GlyphHole(cr, g);
}

void ShopGlyph(cairo_t* cr, double g) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, 64.0, 46.0, 19.0, kPi, 2.0 * kPi);
  GlyphStroke(cr, 9.0, g);
  cairo_move_to(cr, 30.0, 46.0);
  cairo_line_to(cr, 98.0, 46.0);
  cairo_line_to(cr, 104.0, 102.0);
  cairo_line_to(cr, 24.0, 102.0);
  cairo_close_path(cr);
  GlyphFillRounded(cr, 12.0, g);
  // A little smile on the bag.
  cairo_move_to(cr, 50.0, 70.0);
  cairo_curve_to(cr, 56.0, 80.0, 72.0, 80.0, 78.0, 70.0);
  // Same rule as GlyphHole, but for a stroked line: the widened copy leaves the smile out, and the
  // face mask has it erased.
  if (g > 0.0) {
    cairo_new_path(cr);
    return;
  }
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  GlyphStroke(cr, 7.0, 0.0);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

void SettingsGlyph(cairo_t* cr, double g) {
  constexpr int kTeeth = 8;
  for (int i = 0; i < kTeeth; ++i) {
    cairo_save(cr);
    cairo_translate(cr, 64.0, 64.0);
    cairo_rotate(cr, 2.0 * kPi * i / kTeeth);
    RoundedRectPath(cr, -9.0, -48.0, 18.0, 24.0, 5.0);
    // Cairo keeps path points in device space, so the tooth stays rotated after the restore. Each
    // tooth spans 24 to 48 px from the centre and the disc has a radius of 34, so they overlap by
    // 10 px and leave no gap.
    cairo_restore(cr);
    GlyphFill(cr, g);
  }
  EllipsePath(cr, 64.0, 64.0, 34.0, 34.0);
  GlyphFill(cr, g);
  EllipsePath(cr, 64.0, 64.0, 13.0, 13.0);
  GlyphHole(cr, g);
}

void NoteHeads(cairo_t* cr, double g) {
  for (auto [x, y] : {std::array{40.0, 92.0}, std::array{88.0, 84.0}}) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, -0.35);
    EllipsePath(cr, 0.0, 0.0, 15.0, 11.0);
    cairo_restore(cr);
    GlyphFill(cr, g);
  }
  cairo_move_to(cr, 52.0, 88.0);
  cairo_line_to(cr, 52.0, 34.0);
  cairo_move_to(cr, 100.0, 80.0);
  cairo_line_to(cr, 100.0, 26.0);
  GlyphStroke(cr, 8.0, g);
  // The beam joins the tops of both stems, so its ends must move together with theirs.
  cairo_move_to(cr, 52.0, 34.0);
  cairo_line_to(cr, 100.0, 26.0);
  GlyphStroke(cr, 14.0, g);
}

// Serves as the second glyph of Crossed and is never an icon by itself.
void Slash(cairo_t* cr, double g) {
  cairo_move_to(cr, 24.0, 22.0);
  cairo_line_to(cr, 106.0, 104.0);
  GlyphStroke(cr, 11.0, g);
}

// The body shared by the sound and sound_off icons, which keeps the speaker in place when one
// replaces the other.
void Speaker(cairo_t* cr, double g) {
  RoundedRectPath(cr, 18.0, 48.0, 26.0, 32.0, 5.0);
  GlyphFill(cr, g);
  cairo_move_to(cr, 38.0, 50.0);
  cairo_line_to(cr, 66.0, 28.0);
  cairo_line_to(cr, 66.0, 100.0);
  cairo_line_to(cr, 38.0, 78.0);
  cairo_close_path(cr);
  GlyphFillRounded(cr, 8.0, g);
}

void SoundGlyph(cairo_t* cr, double g) {
  Speaker(cr, g);
  for (double r : {18.0, 34.0}) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, 70.0, 64.0, r, -0.75, 0.75);
    GlyphStroke(cr, 8.0, g);
  }
}

// The cross is part of the same glyph, to the right of the speaker, so both share one edge and one
// shadow.
void SoundOffGlyph(cairo_t* cr, double g) {
  Speaker(cr, g);
  cairo_move_to(cr, 82.0, 50.0);
  cairo_line_to(cr, 108.0, 78.0);
  cairo_move_to(cr, 108.0, 50.0);
  cairo_line_to(cr, 82.0, 78.0);
  GlyphStroke(cr, 10.0, g);
}

void SkipGlyph(cairo_t* cr, double g) {
  Triangle(cr, 22.0, 36.0, 22.0, 92.0, 58.0, 64.0);
  GlyphFillRounded(cr, 10.0, g);
  Triangle(cr, 60.0, 36.0, 60.0, 92.0, 96.0, 64.0);
  GlyphFillRounded(cr, 10.0, g);
  cairo_move_to(cr, 104.0, 34.0);
  cairo_line_to(cr, 104.0, 94.0);
  GlyphStroke(cr, 11.0, g);
}

void CloseGlyph(cairo_t* cr, double g) {
  cairo_move_to(cr, 38.0, 38.0);
  cairo_line_to(cr, 90.0, 90.0);
  cairo_move_to(cr, 90.0, 38.0);
  cairo_line_to(cr, 38.0, 90.0);
  GlyphStroke(cr, 20.0, g);
}

void CheckGlyph(cairo_t* cr, double g) {
  cairo_move_to(cr, 28.0, 66.0);
  cairo_line_to(cr, 54.0, 90.0);
  cairo_line_to(cr, 100.0, 38.0);
  GlyphStroke(cr, 20.0, g);
}

// The shackle is stroked twice along one path, 17 px dark and then 8.5 px metal, which leaves a
// 4.25 px rim on each side. The body comes afterwards and hides the shackle ends at y 60, since it
// starts at y 54.
void PaintLock(cairo_t* cr) {
  const Rgba gold = Hex(0xffc233);
  const Rgba metal = Hex(0xc3cbe0);
  SoftShadow(
      cr, [](cairo_t* c) { RoundedRectPath(c, 26.0, 54.0, 76.0, 60.0, 16.0); }, 0.0, 5.0, 8.0,
      kShadow);
  cairo_move_to(cr, 42.0, 60.0);
  cairo_line_to(cr, 42.0, 46.0);
  cairo_arc(cr, 64.0, 46.0, 22.0, kPi, 2.0 * kPi);
  cairo_line_to(cr, 86.0, 60.0);
  StrokeRound(cr, Outline(metal), 17.0);
  cairo_move_to(cr, 42.0, 60.0);
  cairo_line_to(cr, 42.0, 46.0);
  cairo_arc(cr, 64.0, 46.0, 22.0, kPi, 2.0 * kPi);
  cairo_line_to(cr, 86.0, 60.0);
  StrokeRound(cr, metal, 8.5);
  RoundedRectPath(cr, 26.0, 54.0, 76.0, 60.0, 16.0);
  GradientFillAndOutline(cr, 54.0, 114.0, Lighter(gold, 0.3), Darker(gold, 0.1), Outline(gold),
                         5.0);
  EllipsePath(cr, 64.0, 78.0, 8.0, 8.0);
  SetColour(cr, Hex(0x6a4a1a));
  cairo_fill(cr);
  // The slot of the keyhole takes the brown set for the circle above; GlyphFillRounded sets no
  // colour of its own.
  Triangle(cr, 60.0, 80.0, 68.0, 80.0, 64.0, 98.0);
  GlyphFillRounded(cr, 4.0, 0.0);
  RoundedRectPath(cr, 34.0, 60.0, 60.0, 10.0, 5.0);
  SetColour(cr, Hex(0xffffff, 0.45));
  cairo_fill(cr);
}

void PaintVideoAd(cairo_t* cr) {
  const Rgba badge = Hex(0xff5c6c);
  SoftShadow(
      cr, [](cairo_t* c) { RoundedRectPath(c, 12.0, 24.0, 104.0, 80.0, 24.0); }, 0.0, 5.0, 8.0,
      kShadow);
  RoundedRectPath(cr, 12.0, 24.0, 104.0, 80.0, 24.0);
  GradientFillAndOutline(cr, 24.0, 104.0, Lighter(badge, 0.2), Darker(badge, 0.1), Outline(badge),
                         5.0);
  // A film camera.
  SetColour(cr, Hex(0xffffff));
  RoundedRectPath(cr, 30.0, 48.0, 46.0, 34.0, 8.0);
  cairo_fill(cr);
  Triangle(cr, 76.0, 65.0, 98.0, 50.0, 98.0, 80.0);
  GlyphFillRounded(cr, 6.0, 0.0);
  // The lens is painted in the plain badge colour, so it looks like a hole in the white camera.
  EllipsePath(cr, 53.0, 65.0, 8.0, 8.0);
  SetColour(cr, badge);
  cairo_fill(cr);
  RoundedRectPath(cr, 26.0, 32.0, 76.0, 10.0, 5.0);
  SetColour(cr, Hex(0xffffff, 0.35));
  cairo_fill(cr);
}

void PaintExtraInk(cairo_t* cr) {
  const Rgba ink = Hex(0x6b5cff);
  // One path serves both the shadow and the drop, so the two cannot drift apart.
  auto drop = [](cairo_t* c) {
    cairo_move_to(c, 56.0, 12.0);
    cairo_curve_to(c, 70.0, 34.0, 92.0, 56.0, 92.0, 78.0);
    cairo_curve_to(c, 92.0, 100.0, 76.0, 114.0, 56.0, 114.0);
    cairo_curve_to(c, 36.0, 114.0, 20.0, 100.0, 20.0, 78.0);
    cairo_curve_to(c, 20.0, 56.0, 42.0, 34.0, 56.0, 12.0);
    cairo_close_path(c);
  };
  SoftShadow(cr, drop, 0.0, 5.0, 8.0, kShadow);
  drop(cr);
  GradientFillAndOutline(cr, 12.0, 114.0, Lighter(ink, 0.3), Darker(ink, 0.15), Outline(ink), 5.0);
  cairo_save(cr);
  cairo_translate(cr, 40.0, 70.0);
  cairo_rotate(cr, 0.5);
  EllipsePath(cr, 0.0, 0.0, 6.0, 14.0);
  SetColour(cr, Hex(0xffffff, 0.6));
  cairo_fill(cr);
  cairo_restore(cr);
  const Rgba plus = Hex(0x4cc35a);
  EllipsePath(cr, 94.0, 94.0, 24.0, 24.0);
  FillAndOutline(cr, plus, Outline(plus), 4.5);
  cairo_move_to(cr, 94.0, 82.0);
  cairo_line_to(cr, 94.0, 106.0);
  cairo_move_to(cr, 82.0, 94.0);
  cairo_line_to(cr, 106.0, 94.0);
  StrokeRound(cr, Hex(0xffffff), 7.0);
}

struct IconEntry {
  const char* name;
  std::function<void(cairo_t*)> paint;
};

// The glyph is held by value because the returned painter is called after this function has ended.
std::function<void(cairo_t*)> GlyphIcon(Glyph glyph) {
  return [glyph](cairo_t* cr) { PaintGlyph(cr, glyph); };
}

// The second glyph goes on top with its own edge, so a slash stays visible over the first.
std::function<void(cairo_t*)> Crossed(Glyph glyph, Glyph cross) {
  // The cross goes without a shadow, which would otherwise darken the white face of the glyph
  // beneath it.
  return [glyph, cross](cairo_t* cr) {
    PaintGlyph(cr, glyph);
    PaintGlyph(cr, cross, false);
  };
}

// The single source of icon names and painters. A new icon needs one entry here to appear in both
// IconNames and IconSprites.
const std::vector<IconEntry>& Icons() {
  static const std::vector<IconEntry> icons{
      {"lock", PaintLock},
      {"play", GlyphIcon(PlayGlyph)},
      {"next", GlyphIcon(NextGlyph)},
      {"retry", GlyphIcon(RetryGlyph)},
      {"home", GlyphIcon(HomeGlyph)},
      {"shop", GlyphIcon(ShopGlyph)},
      {"settings", GlyphIcon(SettingsGlyph)},
      {"music", GlyphIcon(NoteHeads)},
      {"music_off", Crossed(NoteHeads, Slash)},
      {"sound", GlyphIcon(SoundGlyph)},
      {"sound_off", GlyphIcon(SoundOffGlyph)},
      {"skip", GlyphIcon(SkipGlyph)},
      {"video_ad", PaintVideoAd},
      {"extra_ink", PaintExtraInk},
      {"close", GlyphIcon(CloseGlyph)},
      {"check", GlyphIcon(CheckGlyph)},
  };
  return icons;
}

}  // namespace

const std::vector<std::string>& IconNames() {
  // Built once, on the first call, so the returned reference stays valid for later callers.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    for (const IconEntry& icon : Icons()) {
      list.emplace_back(icon.name);
    }
    return list;
  }();
  return names;
}

// Builds a new list on each call and paints nothing; the drawing happens when a spec's paint
// function is run.
std::vector<SpriteSpec> IconSprites() {
  std::vector<SpriteSpec> sprites;
  for (const IconEntry& icon : Icons()) {
    SpriteSpec sprite;
    sprite.name = std::string("icon/") + icon.name;
    sprite.width = kIconSize;
    sprite.height = kIconSize;
    sprite.paint = icon.paint;
    sprites.push_back(std::move(sprite));
  }
  return sprites;
}

}  // namespace artgen
