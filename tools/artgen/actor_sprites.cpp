/*
 * Describes the game's actor and effect sprites as names, canvas sizes and paint callbacks that
 * draw them with cairo vector paths. ActorSprites builds the list without drawing anything; the
 * painters run later, when an atlas is rendered, each on a context of its own. Shapes are layered
 * back to front, so the order of calls inside a painter decides what hides what. Coordinates are
 * fixed numbers for the canvas size given in ActorSprites, with y growing downwards, so changing a
 * size there crops or pads the picture instead of scaling it.
 */
#include "tools/artgen/actor_sprites.h"

#include <array>
#include <cmath>
#include <numbers>

#include "tools/artgen/paint.h"

namespace artgen {
namespace {

constexpr double kPi = std::numbers::pi;
const Rgba kInk = Hex(0x2a1f33);

struct BalloonColour {
  const char* name;
  std::uint32_t rgb;
};
// The one table behind both BalloonColours and the balloon sprites, so a new row adds the name and
// its picture together and the two cannot drift apart.
constexpr std::array kBalloonColours{
    BalloonColour{"red", 0xff4d5e},   BalloonColour{"blue", 0x3d9cf5},
    BalloonColour{"green", 0x3ec27a}, BalloonColour{"yellow", 0xffcc33},
    BalloonColour{"pink", 0xff7fbf},  BalloonColour{"purple", 0x9b6cf5},
    BalloonColour{"orange", 0xff8a3d}};

double Radians(double degrees) {
  return degrees * kPi / 180.0;
}

// Only builds the path; the caller fills or strokes it.
void Triangle(cairo_t* cr, double x0, double y0, double x1, double y1, double x2, double y2) {
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_line_to(cr, x2, y2);
  cairo_close_path(cr);
}

// Fields not passed here keep their defaults, so a caller that needs more, such as vertical
// tiling, sets it on the result.
SpriteSpec Sprite(std::string name, int w, int h, std::function<void(cairo_t*)> paint) {
  SpriteSpec sprite;
  sprite.name = std::move(name);
  sprite.width = w;
  sprite.height = h;
  sprite.paint = std::move(paint);
  return sprite;
}

// Draws the wing pointing up from its hinge at (x, y). The ellipse spans y from -38 to 2 around
// that origin, so the rotation swings the wing about its lower end. The save and restore pair
// keeps the move, turn and scale from reaching whatever is drawn next.
void PaintWing(cairo_t* cr, double x, double y, double angle, double scale, double alpha) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, Radians(angle));
  cairo_scale(cr, scale, scale);
  EllipsePath(cr, 0.0, -18.0, 12.0, 20.0);
  FillAndOutline(cr, Hex(0xe6f7ff, alpha), Hex(0x7cc4e8), 2.6);
  cairo_move_to(cr, 0.0, -4.0);
  cairo_line_to(cr, 0.0, -28.0);
  StrokeRound(cr, Hex(0xffffff, 0.8), 2.0);
  cairo_restore(cr);
}

// Wing angles through one flap: up, half, down, half.
constexpr std::array<double, kBeeFlyFrames> kWingAngles{-38.0, -10.0, 22.0, -10.0};

void PaintBee(cairo_t* cr, int frame) {
  // The body rises 1.5 with the wings up and sinks 1.5 with them down, as negative y is higher.
  double bob = frame == 0 ? -1.5 : (frame == 2 ? 1.5 : 0.0);
  double angle = kWingAngles[static_cast<size_t>(frame)];
  // Headroom above the body for the wings at the top of their stroke.
  cairo_translate(cr, 0.0, 12.0 + bob);
  const Rgba body = Hex(0xffcf33);
  const Rgba stripe = Hex(0x4a3426);
  // The far wing goes first so the body covers its root; it is turned 18 degrees further, smaller
  // and fainter than the near wing, which is painted last.
  PaintWing(cr, 52.0, 34.0, angle - 18.0, 0.9, 0.65);
  // Stinger.
  cairo_move_to(cr, 26.0, 54.0);
  cairo_line_to(cr, 12.0, 60.0);
  cairo_line_to(cr, 27.0, 66.0);
  cairo_close_path(cr);
  FillAndOutline(cr, Hex(0x5a4a48), kInk, 2.4);
  EllipsePath(cr, 56.0, 60.0, 31.0, 24.0);
  GradientFillAndOutline(cr, 36.0, 84.0, Lighter(body, 0.2), Darker(body, 0.1), Outline(body), 3.6);
  // The stripes run from y 30 to 90, beyond the body's 36 to 84, and the clip cuts them to an
  // ellipse 2 units inside the outline. Cairo can only narrow a clip, so the restore is what lets
  // the face and wings be drawn outside it.
  cairo_save(cr);
  EllipsePath(cr, 56.0, 60.0, 29.0, 22.0);
  cairo_clip(cr);
  SetColour(cr, stripe);
  for (double x : {36.0, 54.0}) {
    cairo_move_to(cr, x, 30.0);
    cairo_curve_to(cr, x + 6.0, 50.0, x + 6.0, 70.0, x, 90.0);
    cairo_line_to(cr, x + 9.0, 90.0);
    cairo_curve_to(cr, x + 15.0, 70.0, x + 15.0, 50.0, x + 9.0, 30.0);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
  cairo_restore(cr);
  // Strokes the body's edge a second time, over the ends of the stripes.
  EllipsePath(cr, 56.0, 60.0, 31.0, 24.0);
  StrokeRound(cr, Outline(body), 3.6);
  Gloss(cr, 52.0, 45.0, 16.0, 6.0, 0.5);
  // Face on the right: the bee flies to the right unless flipped.
  EllipsePath(cr, 76.0, 56.0, 5.0, 6.5);
  SetColour(cr, kInk);
  cairo_fill(cr);
  SetColour(cr, Hex(0xffffff));
  EllipsePath(cr, 74.5, 53.5, 2.0, 2.0);
  cairo_fill(cr);
  SetColour(cr, Hex(0xff7d9c, 0.55));
  EllipsePath(cr, 80.0, 67.0, 4.5, 3.0);
  cairo_fill(cr);
  cairo_move_to(cr, 70.0, 68.0);
  cairo_curve_to(cr, 73.0, 72.0, 77.0, 72.0, 80.0, 69.0);
  StrokeRound(cr, kInk, 2.2);
  // Antennae.
  for (auto [x0, x1, y1] : {std::array{68.0, 76.0, 24.0}, std::array{74.0, 86.0, 28.0}}) {
    cairo_move_to(cr, x0, 40.0);
    cairo_curve_to(cr, x0 + 2.0, 32.0, x1 - 4.0, y1 + 4.0, x1, y1);
    StrokeRound(cr, kInk, 2.4);
    EllipsePath(cr, x1, y1, 3.4, 3.4);
    SetColour(cr, kInk);
    cairo_fill(cr);
  }
  PaintWing(cr, 60.0, 36.0, angle, 1.0, 0.8);
}

// Paints back to front: twig and leaf, rings, entrance, drips. The lowest point is the longer
// drip, 157 + 14 + 4 = 175, or 181 after the shift of 6, which just fits the 184 high canvas.
void PaintHive(cairo_t* cr) {
  const Rgba honey = Hex(0xf7b538);
  const Rgba line = Outline(honey);
  cairo_translate(cr, 0.0, 6.0);
  // Twig it hangs from.
  cairo_move_to(cr, 30.0, 12.0);
  cairo_line_to(cr, 130.0, 14.0);
  // A wide dark stroke under a narrower brown one leaves a rim of 2.5 on each side, since a single
  // stroke has no outline of its own.
  StrokeRound(cr, Outline(Hex(0x8a5a3c)), 11.0);
  cairo_move_to(cr, 30.0, 12.0);
  cairo_line_to(cr, 130.0, 14.0);
  StrokeRound(cr, Hex(0x8a5a3c), 6.0);
  cairo_move_to(cr, 108.0, 13.0);
  cairo_curve_to(cr, 114.0, 0.0, 132.0, 2.0, 140.0, 6.0);
  cairo_curve_to(cr, 130.0, 16.0, 114.0, 18.0, 108.0, 13.0);
  cairo_close_path(cr);
  FillAndOutline(cr, Hex(0x6fd36a), Outline(Hex(0x6fd36a)), 2.6);

  // Coiled rings, drawn bottom up so each one overlaps the one below it.
  constexpr std::array<std::array<double, 2>, 6> kRings{
      {{130.0, 112.0}, {104.0, 132.0}, {78.0, 126.0}, {54.0, 104.0}, {32.0, 76.0}, {16.0, 40.0}}};
  // Each ring is 30 high and centred on x = 80. The second starts at 104 and ends at 134, covering
  // the top 4 units of the first, which starts at 130. A corner radius of 15, half the height,
  // makes the ends round.
  for (size_t i = 0; i < kRings.size(); ++i) {
    auto [y, width] = kRings[i];
    RoundedRectPath(cr, 80.0 - width / 2.0, y, width, 30.0, 15.0);
    Rgba fill = i % 2 == 0 ? honey : Lighter(honey, 0.1);
    GradientFillAndOutline(cr, y, y + 30.0, Lighter(fill, 0.18), Darker(fill, 0.1), line, 3.6);
  }
  // Bottom ring carries the entrance and a few drips of honey.
  EllipsePath(cr, 80.0, 140.0, 14.0, 11.0);
  FillAndOutline(cr, Hex(0x5a3a1a), line, 3.0);
  SetColour(cr, Hex(0x2e1d0e, 0.6));
  EllipsePath(cr, 80.0, 143.0, 9.0, 6.0);
  cairo_fill(cr);
  for (auto [x, len] : {std::array{50.0, 10.0}, std::array{108.0, 14.0}}) {
    cairo_move_to(cr, x - 6.0, 157.0);
    cairo_line_to(cr, x - 4.0, 157.0 + len);
    // The negative direction goes from pi to 0 through pi / 2, which is downwards here, and so
    // rounds the tip of the drip. cairo_arc would take the upper half and cut a notch.
    cairo_arc_negative(cr, x, 157.0 + len, 4.0, kPi, 0.0);
    cairo_line_to(cr, x + 6.0, 157.0);
    cairo_close_path(cr);
    FillAndOutline(cr, Hex(0xffd257), line, 2.4);
    SetColour(cr, Hex(0xffffff, 0.7));
    EllipsePath(cr, x - 1.5, 157.0 + len - 1.0, 1.4, 2.0);
    cairo_fill(cr);
  }
}

// The legs are painted before the body, which hides their inner ends: the hips lie on a 22 by 18
// ellipse, inside the body's 30 by 28.
void PaintSpider(cairo_t* cr) {
  const Rgba body = Hex(0x6a58a0);
  const Rgba line = Outline(body);
  constexpr double cx = 80.0;
  constexpr double cy = 78.0;
  // Thread stub from the top edge to the body; the level draws the rest of it.
  cairo_move_to(cr, cx, 4.0);
  cairo_line_to(cr, cx, cy - 30.0);
  StrokeRound(cr, Hex(0xffffff), 3.0);
  EllipsePath(cr, cx, cy - 32.0, 4.0, 4.0);
  FillAndOutline(cr, Hex(0xffffff), Hex(0x8f86a8), 1.6);
  // Four legs a side fanning out, each bent up at the knee and down to the foot.
  for (int side : {-1, 1}) {
    for (double degrees : {-42.0, -14.0, 14.0, 42.0}) {
      // The angle only spreads the legs vertically, while side mirrors them. For 42 degrees up on
      // the right, the hip is near (96, 66), the knee near (114, 35) and the foot near (126, 60):
      // raising the knee by 16 and lowering the foot by 14 gives the bend.
      double a = Radians(degrees);
      double hipX = cx + side * 22.0 * std::cos(a);
      double hipY = cy + 18.0 * std::sin(a);
      double kneeX = cx + side * 46.0 * std::cos(a);
      double kneeY = cy + 40.0 * std::sin(a) - 16.0;
      double footX = cx + side * 62.0 * std::cos(a);
      double footY = cy + 48.0 * std::sin(a) + 14.0;
      // The first pass lays the dark outline and the second the colour, leaving a rim of 2.2 on
      // either side.
      for (int pass = 0; pass < 2; ++pass) {
        cairo_move_to(cr, hipX, hipY);
        cairo_line_to(cr, kneeX, kneeY);
        cairo_line_to(cr, footX, footY);
        StrokeRound(cr, pass == 0 ? line : body, pass == 0 ? 9.0 : 4.6);
      }
    }
  }
  EllipsePath(cr, cx, cy, 30.0, 28.0);
  GradientFillAndOutline(cr, cy - 28.0, cy + 28.0, Lighter(body, 0.18), Darker(body, 0.1), line,
                         3.8);
  Gloss(cr, cx - 8.0, cy - 17.0, 13.0, 6.0, 0.45);
  for (int side : {-1, 1}) {
    double x = cx + side * 11.0;
    EllipsePath(cr, x, cy - 2.0, 8.5, 9.5);
    FillAndOutline(cr, Hex(0xffffff), line, 2.0);
    // The pupils move outwards with side, but the highlight's extra -1.5 is not mirrored, so both
    // eyes seem lit from the left.
    EllipsePath(cr, x + side * 1.5, cy, 4.5, 5.5);
    SetColour(cr, kInk);
    cairo_fill(cr);
    SetColour(cr, Hex(0xffffff));
    EllipsePath(cr, x + side * 1.5 - 1.5, cy - 2.0, 1.6, 1.6);
    cairo_fill(cr);
  }
  // A grin with two little fangs.
  cairo_move_to(cr, cx - 8.0, cy + 14.0);
  cairo_curve_to(cr, cx - 4.0, cy + 18.0, cx + 4.0, cy + 18.0, cx + 8.0, cy + 14.0);
  StrokeRound(cr, kInk, 2.4);
  for (double x : {cx - 5.0, cx + 5.0}) {
    Triangle(cr, x - 2.5, cy + 16.0, x, cy + 22.0, x + 2.5, cy + 16.0);
    FillAndOutline(cr, Hex(0xffffff), kInk, 1.4);
  }
}

void PaintThreadEnd(cairo_t* cr) {
  // The knot where the thread is tied to the ceiling: a tuft of web.
  for (double angle : {-150.0, -120.0, -90.0, -60.0, -30.0}) {
    double a = Radians(angle);
    cairo_move_to(cr, 32.0, 24.0);
    cairo_line_to(cr, 32.0 + 26.0 * std::cos(a), 24.0 + 20.0 * std::sin(a));
  }
  StrokeRound(cr, Hex(0xffffff, 0.9), 2.2);
  cairo_move_to(cr, 12.0, 14.0);
  cairo_curve_to(cr, 22.0, 18.0, 42.0, 18.0, 52.0, 14.0);
  StrokeRound(cr, Hex(0xffffff, 0.8), 1.8);
  cairo_move_to(cr, 32.0, 24.0);
  cairo_line_to(cr, 32.0, 44.0);
  StrokeRound(cr, Hex(0xffffff), 3.0);
  EllipsePath(cr, 32.0, 24.0, 5.0, 5.0);
  FillAndOutline(cr, Hex(0xffffff), Hex(0x8f86a8), 1.8);
}

// Plain rectangles over the full height, with nothing marking the top or bottom, so copies stacked
// by vertical tiling join without a visible seam. A stroke with round ends would show at every
// joint.
void PaintThread(cairo_t* cr) {
  cairo_rectangle(cr, 6.5, 0.0, 3.0, 64.0);
  SetColour(cr, Hex(0xffffff));
  cairo_fill(cr);
  cairo_rectangle(cr, 5.5, 0.0, 1.0, 64.0);
  cairo_rectangle(cr, 9.5, 0.0, 1.0, 64.0);
  SetColour(cr, Hex(0x8f86a8, 0.6));
  cairo_fill(cr);
}

void PaintThornBall(cairo_t* cr) {
  const Rgba core = Hex(0x7a3fa8);
  const Rgba thorn = Hex(0xe9e2ff);
  constexpr int kThorns = 12;
  for (int i = 0; i < kThorns; ++i) {
    double a = 2.0 * kPi * i / kThorns;
    double tipX = 64.0 + 58.0 * std::cos(a);
    double tipY = 64.0 + 58.0 * std::sin(a);
    // Half the width of a thorn's base in radians, about 13.75 degrees. A base covers 27.5 of the
    // 30 degrees each thorn has, so neighbours stay apart. Bases sit at radius 36, under the ball
    // of radius 40 painted next, and tips reach 58 of the 64 available.
    double spread = 0.24;
    cairo_move_to(cr, 64.0 + 36.0 * std::cos(a - spread), 64.0 + 36.0 * std::sin(a - spread));
    cairo_line_to(cr, tipX, tipY);
    cairo_line_to(cr, 64.0 + 36.0 * std::cos(a + spread), 64.0 + 36.0 * std::sin(a + spread));
    cairo_close_path(cr);
    FillAndOutline(cr, thorn, Outline(core), 3.4);
  }
  EllipsePath(cr, 64.0, 64.0, 40.0, 40.0);
  GradientFillAndOutline(cr, 24.0, 104.0, Lighter(core, 0.2), Darker(core, 0.2), Outline(core),
                         4.0);
  // Small thorns studding the surface.
  for (int i = 0; i < 6; ++i) {
    // The half radian offset and the alternating radii 20 and 24 keep the studs from lining up
    // with the outer thorns. Each is placed around the centre but always points up.
    double a = 2.0 * kPi * i / 6.0 + 0.5;
    double r = i % 2 == 0 ? 20.0 : 24.0;
    double x = 64.0 + r * std::cos(a);
    double y = 66.0 + r * std::sin(a);
    cairo_move_to(cr, x - 4.0, y + 3.0);
    cairo_line_to(cr, x, y - 6.0);
    cairo_line_to(cr, x + 4.0, y + 3.0);
    cairo_close_path(cr);
    FillAndOutline(cr, Lighter(thorn, 0.3), Outline(core), 1.8);
  }
  Gloss(cr, 52.0, 42.0, 17.0, 8.0, 0.5);
}

// String, knot and body overlap in that order: the string starts at y 128 inside the knot, and the
// knot starts at 118, above the body's lowest point at 120, so no gap shows between them.
void PaintBalloon(cairo_t* cr, Rgba colour) {
  Rgba line = Outline(colour);
  cairo_move_to(cr, 56.0, 128.0);
  cairo_curve_to(cr, 46.0, 140.0, 66.0, 150.0, 54.0, 162.0);
  cairo_curve_to(cr, 48.0, 168.0, 56.0, 172.0, 58.0, 172.0);
  StrokeRound(cr, Hex(0x8f86a8), 2.4);
  cairo_move_to(cr, 56.0, 118.0);
  cairo_line_to(cr, 48.0, 130.0);
  cairo_line_to(cr, 64.0, 130.0);
  cairo_close_path(cr);
  FillAndOutline(cr, colour, line, 3.0);
  cairo_move_to(cr, 56.0, 120.0);
  cairo_curve_to(cr, 20.0, 116.0, 8.0, 82.0, 10.0, 62.0);
  cairo_curve_to(cr, 12.0, 30.0, 32.0, 12.0, 56.0, 12.0);
  cairo_curve_to(cr, 80.0, 12.0, 100.0, 30.0, 102.0, 62.0);
  cairo_curve_to(cr, 104.0, 82.0, 92.0, 116.0, 56.0, 120.0);
  cairo_close_path(cr);
  GradientFillAndOutline(cr, 12.0, 120.0, Lighter(colour, 0.15), Darker(colour, 0.12), line, 4.0);
  cairo_save(cr);
  cairo_translate(cr, 36.0, 40.0);
  cairo_rotate(cr, Radians(-30.0));
  EllipsePath(cr, 0.0, 0.0, 9.0, 15.0);
  SetColour(cr, Hex(0xffffff, 0.6));
  cairo_fill(cr);
  cairo_restore(cr);
  EllipsePath(cr, 33.0, 66.0, 3.5, 3.5);
  SetColour(cr, Hex(0xffffff, 0.5));
  cairo_fill(cr);
}

void PaintPuff(cairo_t* cr, int frame) {
  // Runs from 0 on the first frame to 1 on the last, which needs kPuffFrames to be above 1. With
  // four frames, frame 1 has t = 1/3, a scale of about 0.68 and an opacity of about 0.78.
  double t = static_cast<double>(frame) / (kPuffFrames - 1);
  double grow = 0.55 + 0.4 * t;
  double alpha = 1.0 - 0.65 * t;
  const Rgba smoke = Hex(0xf4f0ff);
  constexpr std::array<std::array<double, 3>, 6> kClouds{{{-26.0, 8.0, 22.0},
                                                          {0.0, -20.0, 26.0},
                                                          {26.0, 6.0, 22.0},
                                                          {-10.0, 22.0, 20.0},
                                                          {14.0, 24.0, 18.0},
                                                          {0.0, 2.0, 28.0}}};
  // Drawn opaque and faded as one layer, so overlapping puffs do not show through each other.
  cairo_push_group(cr);
  cairo_translate(cr, 64.0, 64.0);
  cairo_scale(cr, grow, grow);
  for (const auto& c : kClouds) {
    EllipsePath(cr, c[0], c[1], c[2], c[2]);
  }
  // All the circles are outlined first and then filled as one shape. The fill covers the inner
  // lines, leaving only the outer half of the stroke as an edge around the whole cloud.
  StrokeRound(cr, Outline(smoke), 7.0);
  for (const auto& c : kClouds) {
    EllipsePath(cr, c[0], c[1], c[2], c[2]);
  }
  SetColour(cr, smoke);
  cairo_fill(cr);
  Gloss(cr, -12.0, -26.0, 14.0, 7.0, 0.8);
  // Sparkles fly outwards as the puff grows.
  for (int i = 0; i < 5; ++i) {
    double a = 2.0 * kPi * i / 5.0 - kPi / 2.0;
    // This distance is scaled by grow as well, so the sparkles travel from 44 * 0.55, about 24, to
    // 56 * 0.95, about 53 pixels from the centre, still within the 64 to the canvas edge.
    double r = 44.0 + 12.0 * t;
    StarPath(cr, r * std::cos(a), r * std::sin(a), 9.0, 4.0, 4, 0.2);
    FillAndOutline(cr, Hex(0xffe066), Hex(0xf5a524), 2.0);
  }
  cairo_pop_group_to_source(cr);
  cairo_identity_matrix(cr);
  cairo_paint_with_alpha(cr, alpha);
}

void PaintHitBurst(cairo_t* cr) {
  StarPath(cr, 48.0, 48.0, 42.0, 22.0, 8, 0.15);
  FillAndOutline(cr, Hex(0xfff3a0), Hex(0xff8a3d), 4.0);
  StarPath(cr, 48.0, 48.0, 24.0, 12.0, 8, 0.15);
  SetColour(cr, Hex(0xffffff));
  cairo_fill(cr);
}

}  // namespace

const std::vector<std::string>& BalloonColours() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    for (const BalloonColour& c : kBalloonColours) {
      list.emplace_back(c.name);
    }
    return list;
  }();
  return names;
}

// Names have to differ from one another, because RenderAtlas refuses an atlas with a repeated
// name. The order also matters a little: the packer keeps sprites of equal height in the order
// listed.
std::vector<SpriteSpec> ActorSprites() {
  std::vector<SpriteSpec> sprites;
  for (int i = 0; i < kBeeFlyFrames; ++i) {
    sprites.push_back(
        Sprite("bee/fly_" + std::to_string(i), 112, 112, [i](cairo_t* cr) { PaintBee(cr, i); }));
  }
  sprites.push_back(Sprite("hive", 160, 184, PaintHive));
  sprites.push_back(Sprite("spider/body", 160, 144, PaintSpider));
  sprites.push_back(Sprite("spider/thread_end", 64, 48, PaintThreadEnd));
  SpriteSpec thread = Sprite("spider/thread", 16, 64, PaintThread);
  thread.tilesVertically = true;
  sprites.push_back(std::move(thread));
  sprites.push_back(Sprite("thorn_ball", 128, 128, PaintThornBall));
  for (const BalloonColour& c : kBalloonColours) {
    Rgba colour = Hex(c.rgb);
    sprites.push_back(Sprite(std::string("balloon/") + c.name, 112, 180,
                             [colour](cairo_t* cr) { PaintBalloon(cr, colour); }));
  }
  for (int i = 0; i < kPuffFrames; ++i) {
    sprites.push_back(
        Sprite("fx/puff_" + std::to_string(i), 128, 128, [i](cairo_t* cr) { PaintPuff(cr, i); }));
  }
  sprites.push_back(Sprite("fx/hit", 96, 96, PaintHitBurst));
  return sprites;
}

}  // namespace artgen
