/*
 * Describes the interface artwork as sprite specs, each with a name, a pixel size, a paint
 * callback and sometimes a border. UiSprites assembles the list without drawing; a painter runs
 * only when its callback is given a context, so colours are captured by value. Painters use fixed
 * coordinates inside their sprite's size and work from back to front, typically shadow, outlined
 * body, then highlights. The colour tables feed both the sprite names and the name lists handed to
 * other code, which keeps the two in step.
 */
#include "tools/artgen/ui_sprites.h"

#include <array>
#include <cmath>
#include <numbers>

#include "tools/artgen/icon_painter.h"
#include "tools/artgen/paint.h"

namespace artgen {
namespace {

constexpr double kPi = std::numbers::pi;
// These globals are initialised through Hex, which reads no other global, so the order of
// initialisation between source files does not matter.
const Rgba kShadow = Hex(0x2a1a40, 0.32);
const Rgba kCream = Hex(0xfffaf0);
const Rgba kWarmLine = Hex(0xc0895a);

// The name is appended to a sprite name prefix, so renaming an entry renames its sprites as well.
struct NamedColour {
  const char* name;
  std::uint32_t rgb;
};
constexpr std::array kButtonColours{
    NamedColour{"green", 0x5ccf62},  NamedColour{"yellow", 0xffc83a},
    NamedColour{"blue", 0x3fa7f5},   NamedColour{"red", 0xff5c6c},
    NamedColour{"orange", 0xff9a3d}, NamedColour{"purple", 0x9b6cf5},
    NamedColour{"pink", 0xff7fbf},   NamedColour{"grey", 0xb3adc4}};
constexpr std::array kRibbonColours{NamedColour{"gold", 0xffbe2e}, NamedColour{"blue", 0x3fa7f5},
                                    NamedColour{"red", 0xff5c6c}};

// Leaves the border at its default; callers whose sprite needs one set it on the returned spec.
SpriteSpec Sprite(std::string name, int w, int h, std::function<void(cairo_t*)> paint) {
  SpriteSpec sprite;
  sprite.name = std::move(name);
  sprite.width = w;
  sprite.height = h;
  sprite.paint = std::move(paint);
  return sprite;
}

// A raised, pressable shape: soft shadow, a darker lip below and a glossy face.
void PaintRaised(cairo_t* cr, Rgba colour, double x, double y, double w, double h, double radius,
                 double lip) {
  // The shadow follows the lip rather than the face, because the lip is the lowest part of the
  // shape.
  SoftShadow(
      cr, [&](cairo_t* c) { RoundedRectPath(c, x, y + lip, w, h, radius); }, 0.0, 6.0, 10.0,
      kShadow);
  Rgba line = Outline(colour);
  RoundedRectPath(cr, x, y + lip, w, h, radius);
  FillAndOutline(cr, Darker(colour, 0.35), line, 5.0);
  // The face covers all of the lip except a strip as high as the offset. For a button, the face
  // ends at y = 116 and the lip at 126.
  RoundedRectPath(cr, x, y, w, h, radius);
  GradientFillAndOutline(cr, y, y + h, Lighter(colour, 0.18), colour, line, 5.0);
  cairo_save(cr);
  RoundedRectPath(cr, x, y, w, h, radius);
  cairo_clip(cr);
  // The highlight is limited by both the corner radius and the height. A button gets min(32.2,
  // 29.68) = 29.68, a level tile min(25.2, 39.2) = 25.2.
  double gloss = std::min(radius * 0.7, h * 0.28);
  RoundedRectPath(cr, x + radius * 0.45, y + 7.0, w - radius * 0.9, gloss, gloss / 2.0);
  SetColour(cr, Hex(0xffffff, 0.38));
  cairo_fill(cr);
  cairo_restore(cr);
}

SpriteSpec Button(const NamedColour& c) {
  Rgba colour = Hex(c.rgb);
  // The colour is copied into the callback, which outlives this call and its local variables.
  SpriteSpec sprite = Sprite(std::string("ui/button_") + c.name, 360, 150, [colour](cairo_t* cr) {
    PaintRaised(cr, colour, 14.0, 10.0, 332.0, 106.0, 46.0, 10.0);
  });
  // The 60 is the 14 pixel margin plus the 46 corner radius, so the rounded ends lie entirely
  // within the border.
  sprite.border = Border{60, 44, 60, 52};
  return sprite;
}

SpriteSpec RoundButton(const NamedColour& c) {
  Rgba colour = Hex(c.rgb);
  return Sprite(std::string("ui/button_round_") + c.name, 176, 176, [colour](cairo_t* cr) {
    // A radius of 68 is half of 136, which makes the rounded rectangle a circle.
    PaintRaised(cr, colour, 20.0, 14.0, 136.0, 136.0, 68.0, 9.0);
  });
}

void PaintCoin(cairo_t* cr) {
  const Rgba gold = Hex(0xffc933);
  const Rgba line = Hex(0xbf6a12);
  EllipsePath(cr, 48.0, 48.0, 42.0, 42.0);
  GradientFillAndOutline(cr, 6.0, 90.0, Hex(0xffe473), Hex(0xf5a524), line, 4.5);
  // This groove is 3.5 wide around radius 31, so its inner edge is at 29.25 and the disc of radius
  // 29 painted next stays just inside it.
  EllipsePath(cr, 48.0, 48.0, 31.0, 31.0);
  StrokeRound(cr, Hex(0xe8951e), 3.5);
  EllipsePath(cr, 48.0, 48.0, 29.0, 29.0);
  SetColour(cr, WithAlpha(gold, 0.6));
  cairo_fill(cr);
  // An embossed paw print: a light copy under a darker one.
  for (int pass = 0; pass < 2; ++pass) {
    // The light copy goes down first, shifted by 1.5 to the lower right. The darker print then
    // covers all but a thin bright rim on that side, which gives the embossed look.
    double d = pass == 0 ? 1.5 : 0.0;
    SetColour(cr, pass == 0 ? Hex(0xfff0b0) : Hex(0xe08a1a));
    EllipsePath(cr, 48.0 + d, 56.0 + d, 11.0, 9.0);
    cairo_fill(cr);
    for (auto [x, y] : {std::array{34.0, 44.0}, std::array{42.0, 36.0}, std::array{54.0, 36.0},
                        std::array{62.0, 44.0}}) {
      EllipsePath(cr, x + d, y + d, 4.6, 5.6);
      cairo_fill(cr);
    }
  }
  Gloss(cr, 38.0, 24.0, 16.0, 7.0, 0.6);
}

// Both states use the same two star outlines, so swapping the sprites does not shift the shape.
// Only the lit star has a shadow and a highlight.
void PaintStar(cairo_t* cr, bool on) {
  if (on) {
    SoftShadow(
        cr, [](cairo_t* c) { StarPath(c, 80.0, 84.0, 68.0, 34.0, 5, 0.22); }, 0.0, 5.0, 8.0,
        kShadow);
    StarPath(cr, 80.0, 84.0, 68.0, 34.0, 5, 0.22);
    GradientFillAndOutline(cr, 16.0, 150.0, Hex(0xffe95c), Hex(0xffa51f), Hex(0xc2650f), 6.0);
    StarPath(cr, 80.0, 88.0, 42.0, 21.0, 5, 0.25);
    SetColour(cr, Hex(0xfff6b0, 0.45));
    cairo_fill(cr);
    cairo_save(cr);
    cairo_translate(cr, 58.0, 58.0);
    // A negative angle turns counterclockwise on screen, so the highlight's right end tilts
    // upwards.
    cairo_rotate(cr, -0.6);
    EllipsePath(cr, 0.0, 0.0, 12.0, 6.5);
    SetColour(cr, Hex(0xffffff, 0.8));
    cairo_fill(cr);
    cairo_restore(cr);
    return;
  }
  StarPath(cr, 80.0, 84.0, 68.0, 34.0, 5, 0.22);
  GradientFillAndOutline(cr, 16.0, 150.0, Hex(0x8c83a6), Hex(0xa69fbd), Hex(0x675e82), 6.0);
  StarPath(cr, 80.0, 88.0, 42.0, 21.0, 5, 0.25);
  SetColour(cr, Hex(0x675e82, 0.25));
  cairo_fill(cr);
}

const Rgba kInkColour = Hex(0x6b5cff);

void PaintInkFrame(cairo_t* cr) {
  SoftShadow(
      cr, [](cairo_t* c) { RoundedRectPath(c, 6.0, 8.0, 628.0, 70.0, 35.0); }, 0.0, 4.0, 6.0,
      kShadow);
  RoundedRectPath(cr, 6.0, 6.0, 628.0, 70.0, 35.0);
  FillAndOutline(cr, Hex(0xffffff), Outline(kInkColour), 5.0);
  // This trough has the same rectangle as the body in PaintInkFill, and both sprites are the same
  // size, so the fill lines up when laid over the frame. Change the two together.
  RoundedRectPath(cr, 17.0, 17.0, 606.0, 48.0, 24.0);
  SetColour(cr, Hex(0xe6e1f4));
  cairo_fill(cr);
  cairo_save(cr);
  // The clip trims the next band to the trough. The band spans y = 2 to 26, so only the part from
  // 17 down shows, as a shade under the upper rim.
  RoundedRectPath(cr, 17.0, 17.0, 606.0, 48.0, 24.0);
  cairo_clip(cr);
  RoundedRectPath(cr, 17.0, 2.0, 606.0, 24.0, 12.0);
  SetColour(cr, Hex(0xd3cce9));
  cairo_fill(cr);
  cairo_restore(cr);
}

void PaintInkFill(cairo_t* cr) {
  RoundedRectPath(cr, 17.0, 17.0, 606.0, 48.0, 24.0);
  // A line width of zero makes StrokeRound only clear the path, so the transparent line colour is
  // never drawn.
  GradientFillAndOutline(cr, 17.0, 65.0, Lighter(kInkColour, 0.25), Darker(kInkColour, 0.15),
                         Hex(0, 0.0), 0.0);
  RoundedRectPath(cr, 32.0, 23.0, 576.0, 12.0, 6.0);
  SetColour(cr, Hex(0xffffff, 0.4));
  cairo_fill(cr);
}

void PaintClock(cairo_t* cr) {
  const Rgba body = Hex(0xff7a59);
  const Rgba line = Outline(body);
  SoftShadow(
      cr, [](cairo_t* c) { EllipsePath(c, 88.0, 96.0, 64.0, 64.0); }, 0.0, 5.0, 8.0, kShadow);
  // Legs and bells are painted before the body, which then covers whatever reaches into its
  // circle. The side factor mirrors positions and tilt around x = 88.
  for (int side : {-1, 1}) {
    cairo_move_to(cr, 88.0 + side * 44.0, 150.0);
    cairo_line_to(cr, 88.0 + side * 56.0, 166.0);
    StrokeRound(cr, line, 12.0);
    // The stroke above cleared the path, so the leg is built again. A 6 wide line over a 12 wide
    // one leaves a 3 pixel outline on either side.
    cairo_move_to(cr, 88.0 + side * 44.0, 150.0);
    cairo_line_to(cr, 88.0 + side * 56.0, 166.0);
    StrokeRound(cr, Darker(body, 0.2), 6.0);
    cairo_save(cr);
    cairo_translate(cr, 88.0 + side * 46.0, 40.0);
    cairo_rotate(cr, side * 0.6);
    EllipsePath(cr, 0.0, 0.0, 22.0, 16.0);
    GradientFillAndOutline(cr, -16.0, 16.0, Hex(0xffd84a), Hex(0xffb020), Outline(Hex(0xffb020)),
                           4.5);
    cairo_restore(cr);
  }
  RoundedRectPath(cr, 80.0, 18.0, 16.0, 18.0, 5.0);
  FillAndOutline(cr, Hex(0xffd84a), Outline(Hex(0xffb020)), 4.0);
  EllipsePath(cr, 88.0, 96.0, 64.0, 64.0);
  GradientFillAndOutline(cr, 32.0, 160.0, Lighter(body, 0.15), Darker(body, 0.1), line, 5.0);
  EllipsePath(cr, 88.0, 96.0, 50.0, 50.0);
  FillAndOutline(cr, Hex(0xffffff), Darker(body, 0.3), 3.5);
  // Tick dots on the rim only: the seconds are written in the middle.
  for (int i = 0; i < 12; ++i) {
    double a = 2.0 * kPi * i / 12.0;
    // Angle 0 points right, so multiples of three fall at 3, 6, 9 and 12 o'clock and get the
    // larger dots.
    double r = i % 3 == 0 ? 4.0 : 2.5;
    EllipsePath(cr, 88.0 + 41.0 * std::cos(a), 96.0 + 41.0 * std::sin(a), r, r);
    SetColour(cr, Hex(0xc8bfe0));
    cairo_fill(cr);
  }
  Gloss(cr, 70.0, 58.0, 22.0, 8.0, 0.5);
}

void PaintPanel(cairo_t* cr) {
  SoftShadow(
      cr, [](cairo_t* c) { RoundedRectPath(c, 18.0, 12.0, 220.0, 220.0, 48.0); }, 0.0, 6.0, 14.0,
      kShadow);
  RoundedRectPath(cr, 18.0, 12.0, 220.0, 220.0, 48.0);
  FillAndOutline(cr, kCream, kWarmLine, 5.0);
  // The inner line is inset by 11 on each side, and its radius shrinks from 48 to 38 so that the
  // two curves run nearly parallel.
  RoundedRectPath(cr, 29.0, 23.0, 198.0, 198.0, 38.0);
  StrokeRound(cr, Hex(0xffe7c4), 6.0);
}

void PaintInnerPanel(cairo_t* cr) {
  RoundedRectPath(cr, 4.0, 4.0, 120.0, 120.0, 28.0);
  SetColour(cr, Hex(0xf3e6d3));
  cairo_fill(cr);
  // An inset look: a darker band along the top edge, inside the rounded shape.
  cairo_save(cr);
  RoundedRectPath(cr, 4.0, 4.0, 120.0, 120.0, 28.0);
  cairo_clip(cr);
  // The band starts above the sprite and ends at y = 14. The clip leaves only its lowest 10 pixels
  // visible, and its own rounded top never shows.
  RoundedRectPath(cr, 4.0, -20.0, 120.0, 34.0, 28.0);
  SetColour(cr, Hex(0xe6d5bd));
  cairo_fill(cr);
  cairo_restore(cr);
  // The edge is stroked after the clip is gone; inside the clip the outer half of the line would
  // be cut off.
  RoundedRectPath(cr, 4.0, 4.0, 120.0, 120.0, 28.0);
  StrokeRound(cr, Hex(0xdcc5a6), 3.0);
}

void PaintRibbon(cairo_t* cr, Rgba colour) {
  Rgba line = Outline(colour);
  Rgba dark = Darker(colour, 0.3);
  SoftShadow(
      cr, [](cairo_t* c) { RoundedRectPath(c, 60.0, 22.0, 392.0, 84.0, 18.0); }, 0.0, 6.0, 10.0,
      kShadow);
  // Each pass draws one tail and its fold. Multiplying by -side moves the notch inwards on both
  // ends: from 14 to 32 on the left and from 498 to 480 on the right.
  for (int side : {-1, 1}) {
    double edge = side < 0 ? 14.0 : 498.0;
    double inner = side < 0 ? 92.0 : 420.0;
    cairo_move_to(cr, inner, 44.0);
    cairo_line_to(cr, edge, 44.0);
    cairo_line_to(cr, edge + side * -18.0, 80.0);
    cairo_line_to(cr, edge, 116.0);
    cairo_line_to(cr, inner, 116.0);
    cairo_close_path(cr);
    FillAndOutline(cr, dark, line, 5.0);
    // The fold starts at the outer end of the main band. The band ends at y = 106 and is painted
    // later, so only the part of the triangle below it stays visible, as the shaded underside.
    double fold = side < 0 ? 60.0 : 452.0;
    cairo_move_to(cr, fold, 106.0);
    cairo_line_to(cr, inner, 116.0);
    cairo_line_to(cr, inner, 96.0);
    cairo_close_path(cr);
    FillAndOutline(cr, Darker(colour, 0.5), line, 4.0);
  }
  // Painted last so that it hides the inner ends of the tails, which reach 32 pixels under the
  // band on each side.
  RoundedRectPath(cr, 60.0, 20.0, 392.0, 86.0, 18.0);
  GradientFillAndOutline(cr, 20.0, 106.0, Lighter(colour, 0.2), colour, line, 5.0);
  RoundedRectPath(cr, 76.0, 28.0, 360.0, 18.0, 9.0);
  SetColour(cr, Hex(0xffffff, 0.35));
  cairo_fill(cr);
}

// The used state changes only colours and outline width, 7 instead of 5, so both sprites share one
// layout.
void PaintSlot(cairo_t* cr, bool used) {
  Rgba edge = used ? Hex(0x4cc35a) : Hex(0xd9cbb8);
  SoftShadow(
      cr, [](cairo_t* c) { RoundedRectPath(c, 10.0, 8.0, 220.0, 276.0, 36.0); }, 0.0, 5.0, 8.0,
      kShadow);
  RoundedRectPath(cr, 10.0, 8.0, 220.0, 276.0, 36.0);
  FillAndOutline(cr, used ? Hex(0xeefbe9) : Hex(0xffffff), Darker(edge, 0.2), used ? 7.0 : 5.0);
  // The tinted field ends at y = 198, leaving the lowest 86 pixels of the card plain.
  RoundedRectPath(cr, 24.0, 22.0, 192.0, 176.0, 26.0);
  SetColour(cr, used ? Hex(0xcff3c6) : Hex(0xe9f5ff));
  cairo_fill(cr);
}

void PaintBubble(cairo_t* cr) {
  auto shape = [](cairo_t* c) {
    RoundedRectPath(c, 12.0, 10.0, 232.0, 150.0, 44.0);
    // Wound the same way as the rounded rectangle, so the overlap fills instead of cancelling.
    cairo_move_to(c, 108.0, 140.0);
    cairo_line_to(c, 40.0, 194.0);
    cairo_line_to(c, 44.0, 140.0);
    cairo_close_path(c);
  };
  SoftShadow(cr, shape, 0.0, 5.0, 8.0, kShadow);
  shape(cr);
  // The outline is stroked before the fill. The white then covers the inner half of the line and
  // the seam where the tail crosses the body, leaving a single edge about 5 wide around the joined
  // shape.
  StrokeRound(cr, Outline(Hex(0xa98bf0)), 10.0);
  shape(cr);
  SetColour(cr, Hex(0xffffff));
  cairo_fill(cr);
}

void PaintLevelTile(cairo_t* cr, Rgba colour) {
  PaintRaised(cr, colour, 14.0, 10.0, 148.0, 140.0, 36.0, 10.0);
}

// The inactive dot has a smaller radius, 11 instead of 14, and is partly transparent, but it keeps
// the same centre, so toggling does not move it.
void PaintDot(cairo_t* cr, bool on) {
  EllipsePath(cr, 20.0, 20.0, on ? 14.0 : 11.0, on ? 14.0 : 11.0);
  if (on) {
    FillAndOutline(cr, Hex(0xffc83a), Outline(Hex(0xffc83a)), 4.0);
    return;
  }
  FillAndOutline(cr, Hex(0xffffff, 0.7), Hex(0x8f86a8, 0.7), 3.0);
}

// The hint hand: a pointing hand seen from the back, the fingertip at the top left of its
// box (the sprite's pivot is the centre, so the hint offsets it to the tip).
void PaintHintHand(cairo_t* cr) {
  const Rgba skin = Hex(0xffe0c2);
  const Rgba line = Hex(0xb07a5a);
  // One callable serves both the shadow mask and the visible hand, so the two outlines cannot
  // drift apart.
  auto hand = [](cairo_t* c) {
    // Index finger up, the fist below it.
    RoundedRectPath(c, 40.0, 10.0, 30.0, 92.0, 15.0);
    cairo_new_sub_path(c);
    RoundedRectPath(c, 44.0, 70.0, 86.0, 78.0, 30.0);
    cairo_new_sub_path(c);
    RoundedRectPath(c, 22.0, 92.0, 40.0, 28.0, 14.0);
  };
  SoftShadow(cr, hand, 4.0, 6.0, 6.0, Hex(0x2e1f4a, 0.35));
  hand(cr);
  // The three rectangles overlap and turn the same way, so the winding rule fills them as one
  // hand; the even-odd rule would leave holes where two of them cross.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  FillAndOutline(cr, skin, line, 4.0);
  // Knuckle creases and a fingernail.
  for (const double x : {72.0, 94.0, 114.0}) {
    cairo_move_to(cr, x, 78.0);
    cairo_line_to(cr, x, 96.0);
    StrokeRound(cr, WithAlpha(line, 0.7), 3.0);
  }
  RoundedRectPath(cr, 47.0, 16.0, 16.0, 16.0, 7.0);
  SetColour(cr, Hex(0xfff6ee));
  cairo_fill(cr);
  // A white cuff reads on sky and ground alike.
  RoundedRectPath(cr, 60.0, 140.0, 66.0, 26.0, 10.0);
  // Comes last so that it covers the bottom edge of the fist, which reaches down to y = 148.
  FillAndOutline(cr, Hex(0xffffff), Hex(0x8f86a8), 4.0);
}

void PaintHintDot(cairo_t* cr) {
  EllipsePath(cr, 16.0, 16.0, 10.0, 10.0);
  FillAndOutline(cr, Hex(0xffffff, 0.95), Hex(0x6a5fa0, 0.9), 4.0);
}

// The refusal mark: a red cross in a white ring, shown where a stroke was turned down.
void PaintRefused(cairo_t* cr) {
  EllipsePath(cr, 64.0, 64.0, 48.0, 48.0);
  FillAndOutline(cr, Hex(0xffffff, 0.9), Hex(0xd83a3a), 8.0);
  // The sign flips the line vertically: 1 goes from (40, 40) to (88, 88), -1 from (40, 88) to (88,
  // 40). With round caps the cross reaches about 41 from the centre, inside the ring's inner edge
  // at 44.
  for (const double s : {1.0, -1.0}) {
    cairo_move_to(cr, 64.0 - 24.0, 64.0 - 24.0 * s);
    cairo_line_to(cr, 64.0 + 24.0, 64.0 + 24.0 * s);
    StrokeRound(cr, Hex(0xe83f3f), 14.0);
  }
}

}  // namespace

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. Its order is that of the colour table.
const std::vector<std::string>& ButtonColours() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    for (const NamedColour& c : kButtonColours) {
      list.emplace_back(c.name);
    }
    return list;
  }();
  return names;
}

// Built once in the same way as ButtonColours, from the ribbon table.
const std::vector<std::string>& RibbonColours() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    for (const NamedColour& c : kRibbonColours) {
      list.emplace_back(c.name);
    }
    return list;
  }();
  return names;
}

std::vector<SpriteSpec> UiSprites() {
  std::vector<SpriteSpec> sprites;
  sprites.push_back(Sprite("coin", 96, 96, PaintCoin));
  sprites.push_back(Sprite("star/on", 160, 160, [](cairo_t* cr) { PaintStar(cr, true); }));
  sprites.push_back(Sprite("star/off", 160, 160, [](cairo_t* cr) { PaintStar(cr, false); }));
  SpriteSpec frame = Sprite("ui/inkbar_frame", 640, 88, PaintInkFrame);
  // The frame's curve ends at 6 + 35 = 41 and the trough's at 17 + 24 = 41, so 44 takes in both
  // rounded ends. The fill uses the same border and so divides at the same places.
  frame.border = Border{44, 0, 44, 0};
  sprites.push_back(std::move(frame));
  SpriteSpec fill = Sprite("ui/inkbar_fill", 640, 88, PaintInkFill);
  fill.border = Border{44, 0, 44, 0};
  sprites.push_back(std::move(fill));
  sprites.push_back(Sprite("ui/clock", 176, 176, PaintClock));
  SpriteSpec panel = Sprite("ui/panel", 256, 256, PaintPanel);
  // The outer corner ends at 18 + 48 = 66 and the inner line's at 29 + 38 = 67, so both curves fit
  // within 80.
  panel.border = Border{80, 80, 80, 80};
  sprites.push_back(std::move(panel));
  SpriteSpec inner = Sprite("ui/panel_inner", 128, 128, PaintInnerPanel);
  // The corner takes 4 + 28 = 32 pixels, which leaves a little room for the edge line.
  inner.border = Border{36, 36, 36, 36};
  sprites.push_back(std::move(inner));
  for (const NamedColour& c : kRibbonColours) {
    Rgba colour = Hex(c.rgb);
    SpriteSpec ribbon = Sprite(std::string("ui/ribbon_") + c.name, 512, 136,
                               [colour](cairo_t* cr) { PaintRibbon(cr, colour); });
    // Tails and folds end at x = 92 and the gloss strip's curve at 85, so 130 keeps them all out
    // of the middle 252 pixels.
    ribbon.border = Border{130, 0, 130, 0};
    sprites.push_back(std::move(ribbon));
  }
  SpriteSpec slot = Sprite("ui/slot", 240, 300, [](cairo_t* cr) { PaintSlot(cr, false); });
  slot.border = Border{48, 48, 48, 48};
  sprites.push_back(std::move(slot));
  SpriteSpec used = Sprite("ui/slot_used", 240, 300, [](cairo_t* cr) { PaintSlot(cr, true); });
  used.border = Border{48, 48, 48, 48};
  sprites.push_back(std::move(used));
  sprites.push_back(Sprite("ui/bubble", 256, 208, PaintBubble));
  // Three states of one tile that differ only in colour. The values repeat the blue, yellow and
  // grey of the button table as separate literals, so a change there does not carry over.
  for (auto [name, rgb] :
       {std::pair{"ui/level_tile", 0x3fa7f5u}, std::pair{"ui/level_tile_current", 0xffc83au},
        std::pair{"ui/level_tile_locked", 0xb3adc4u}}) {
    Rgba colour = Hex(rgb);
    sprites.push_back(
        Sprite(name, 176, 176, [colour](cairo_t* cr) { PaintLevelTile(cr, colour); }));
  }
  sprites.push_back(Sprite("ui/dot_on", 40, 40, [](cairo_t* cr) { PaintDot(cr, true); }));
  sprites.push_back(Sprite("ui/dot_off", 40, 40, [](cairo_t* cr) { PaintDot(cr, false); }));
  sprites.push_back(Sprite("ui/hint_hand", 152, 176, PaintHintHand));
  sprites.push_back(Sprite("ui/hint_dot", 32, 32, PaintHintDot));
  sprites.push_back(Sprite("ui/refused", 128, 128, PaintRefused));
  // Each colour yields a wide and a round button, so a new table entry adds two sprites and one
  // name in ButtonColours.
  for (const NamedColour& c : kButtonColours) {
    SpriteSpec button = Button(c);
    sprites.push_back(std::move(button));
    sprites.push_back(RoundButton(c));
  }
  // Moving hands over names and callbacks without copying them; the specs in the source list are
  // spent afterwards.
  for (SpriteSpec& icon : IconSprites()) {
    sprites.push_back(std::move(icon));
  }
  return sprites;
}

}  // namespace artgen
