/*
 * Draws the cartoon dogs with cairo from two inputs: a skin with colours and part styles, and a
 * pose with the numbers that change from frame to frame. PaintDog sets up the transforms and then
 * works from back to front, tail, body, neckwear and head, so each part may hide the rough edges
 * of the one before. The part painters share coordinates centred on the dog with y pointing down,
 * though the face, the tears and the bow move the origin first. The sprite functions wrap a skin
 * and a pose in a callback, so the drawing itself happens later.
 */
#include "tools/artgen/dog_painter.h"

#include <array>
#include <cmath>
#include <numbers>

namespace artgen {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kLine = 4.5;  // outline width of the big shapes
// The dog is drawn around this point of the frame; paws rest 75 px below it.
constexpr double kOriginX = kDogFrameSize / 2.0;
constexpr double kOriginY = 108.0;
// The head spans y = -63 to 23 and the body starts at y = 10, so they overlap by 13 and no gap
// opens at the neck while they move separately.
constexpr double kHeadY = -20.0;
constexpr double kHeadRx = 52.0;
constexpr double kHeadRy = 43.0;

const Rgba kInk = Hex(0x2a1f33);
const Rgba kBlush = Hex(0xff7d9c, 0.45);
const Rgba kTear = Hex(0x9ee0ff);
const Rgba kTearLine = Hex(0x3c8fd8);
const Rgba kSwelling = Hex(0xff5f7a);
const Rgba kTongue = Hex(0xff7f98);

// Pose angles are in degrees, cairo wants radians. With y pointing down a positive angle turns
// clockwise.
double Radians(double degrees) {
  return degrees * kPi / 180.0;
}

// Draws paint as is, then mirrored about x = 0: dogs face the viewer.
template <typename Paint>
void BothSides(cairo_t* cr, Paint paint) {
  // The first call runs without a save of its own, so paint must undo any transform or clip it
  // sets, or the mirrored copy would start from it. Rotations are mirrored too: an angle that
  // swings the left ear outwards does the same for the right one.
  paint(cr);
  cairo_save(cr);
  cairo_scale(cr, -1.0, 1.0);
  paint(cr);
  cairo_restore(cr);
}

// Only lays the path. Fill, clip and final outline all take it from here, so they cannot drift
// apart.
void HeadPath(cairo_t* cr) {
  EllipsePath(cr, 0.0, kHeadY, kHeadRx, kHeadRy);
}

void BodyPath(cairo_t* cr) {
  EllipsePath(cr, 0.0, 40.0, 38.0, 30.0);
}

// The tip is 1.7 sizes above (x, y) and the round end 1.3 below, so size 5 gives a drop 15 tall
// and 10 wide. A positive angle leans the tip to the right. The path outlives the restore, because
// cairo stores points already transformed.
void TearDropPath(cairo_t* cr, double x, double y, double size, double angle) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, angle);
  cairo_new_sub_path(cr);
  cairo_move_to(cr, 0.0, -1.7 * size);
  cairo_curve_to(cr, 0.4 * size, -0.9 * size, size, -0.3 * size, size, 0.3 * size);
  // With y pointing down, going from 0 to pi passes through the bottom, which gives the drop its
  // round end.
  cairo_arc(cr, 0.0, 0.3 * size, size, 0.0, kPi);
  cairo_curve_to(cr, -size, -0.3 * size, -0.4 * size, -0.9 * size, 0.0, -1.7 * size);
  cairo_close_path(cr);
  cairo_restore(cr);
}

void TearDrop(cairo_t* cr, double x, double y, double size, double angle) {
  TearDropPath(cr, x, y, size, angle);
  FillAndOutline(cr, kTear, kTearLine, 1.6);
  SetColour(cr, Hex(0xffffff, 0.85));
  // The highlight is placed without the angle, so it stays up and to the left of the centre
  // however the drop leans.
  EllipsePath(cr, x - size * 0.3, y, size * 0.25, size * 0.4);
  cairo_fill(cr);
}

// A cloud of circles with one outline round the whole cloud.
void Cloud(cairo_t* cr, const std::vector<std::array<double, 3>>& circles, Rgba fill,
           double lineWidth) {
  for (const auto& c : circles) {
    EllipsePath(cr, c[0], c[1], c[2], c[2]);
  }
  // The stroke is twice the wanted width because the fill that follows covers its inner half,
  // along with the lines where circles overlap. A lineWidth of 3.6 is stroked at 7.2 and leaves
  // 3.6 showing round the cloud.
  StrokeRound(cr, Outline(fill), lineWidth * 2.0);
  for (const auto& c : circles) {
    EllipsePath(cr, c[0], c[1], c[2], c[2]);
  }
  SetColour(cr, fill);
  cairo_fill(cr);
  for (const auto& c : circles) {
    SetColour(cr, Hex(0xffffff, 0.35));
    EllipsePath(cr, c[0] - c[2] * 0.3, c[1] - c[2] * 0.35, c[2] * 0.4, c[2] * 0.28);
    cairo_fill(cr);
  }
}

// The origin moves to the root of the tail at (28, 46), so the wag turns about that point. The
// root lies inside the body ellipse, which is painted afterwards and hides where the tail begins.
void PaintTail(cairo_t* cr, const DogSkin& skin, const DogPose& pose) {
  cairo_save(cr);
  cairo_translate(cr, 28.0, 46.0);
  cairo_rotate(cr, Radians(pose.tailAngle));
  Rgba fill = skin.body;
  switch (skin.tail) {
    case TailStyle::Curled:
      cairo_move_to(cr, 0.0, 0.0);
      cairo_curve_to(cr, 22.0, -2.0, 34.0, -22.0, 26.0, -36.0);
      cairo_curve_to(cr, 20.0, -46.0, 8.0, -40.0, 12.0, -30.0);
      // An outlined tube is the same curve stroked twice: 26 wide in the outline colour, then 17
      // in the fill, leaving 4.5 of outline on each side. Both copies of the curve must stay
      // identical or the outline becomes uneven.
      StrokeRound(cr, Outline(fill), 17.0 + 2.0 * kLine);
      cairo_move_to(cr, 0.0, 0.0);
      cairo_curve_to(cr, 22.0, -2.0, 34.0, -22.0, 26.0, -36.0);
      cairo_curve_to(cr, 20.0, -46.0, 8.0, -40.0, 12.0, -30.0);
      StrokeRound(cr, fill, 17.0);
      SetColour(cr, WithAlpha(skin.light, 0.9));
      EllipsePath(cr, 24.0, -30.0, 5.0, 7.0);
      cairo_fill(cr);
      break;
    case TailStyle::Straight:
      cairo_move_to(cr, 0.0, 0.0);
      cairo_curve_to(cr, 18.0, -4.0, 30.0, -16.0, 34.0, -36.0);
      StrokeRound(cr, Outline(fill), 11.0 + 2.0 * kLine);
      cairo_move_to(cr, 0.0, 0.0);
      cairo_curve_to(cr, 18.0, -4.0, 30.0, -16.0, 34.0, -36.0);
      StrokeRound(cr, fill, 11.0);
      // Among the straight tails only the beagle's gets a light tip.
      if (skin.markings == Markings::Beagle) {
        SetColour(cr, skin.light);
        EllipsePath(cr, 33.5, -34.0, 5.0, 6.0);
        cairo_fill(cr);
      }
      break;
    case TailStyle::Pom:
      cairo_move_to(cr, 0.0, 0.0);
      cairo_line_to(cr, 22.0, -20.0);
      StrokeRound(cr, Outline(fill), 7.0 + 2.0 * kLine);
      cairo_move_to(cr, 0.0, 0.0);
      cairo_line_to(cr, 22.0, -20.0);
      StrokeRound(cr, fill, 7.0);
      // The cloud comes after the stem so that it covers the stem's round end.
      Cloud(cr, {{{24.0, -26.0, 11.0}, {32.0, -20.0, 8.0}, {18.0, -32.0, 8.0}}}, skin.light,
            kLine * 0.8);
      break;
    case TailStyle::Stub:
      // Without rotation the centre falls at (38, 40), right on the edge of the body, so about
      // half of the stub sticks out.
      EllipsePath(cr, 10.0, -6.0, 12.0, 9.0);
      FillAndOutline(cr, fill, Outline(fill), kLine);
      break;
  }
  cairo_restore(cr);
}

// Moving to the pivot, turning and moving back lets the ear outline be written in plain head
// coordinates. PaintHead calls this before it fills the head, which then covers the base of the
// ears.
void PaintPointyEar(cairo_t* cr, const DogSkin& skin, const DogPose& pose) {
  BothSides(cr, [&](cairo_t* c) {
    cairo_save(c);
    cairo_translate(c, -30.0, -50.0);
    // The angle is negated because this ear stands above its pivot: a counter-clockwise turn tips
    // the left one outwards. The hanging ears need the opposite sign for the same effect.
    cairo_rotate(c, Radians(-pose.earLift - 2.0 * pose.breath));
    cairo_translate(c, 30.0, 50.0);
    cairo_move_to(c, -50.0, -30.0);
    cairo_curve_to(c, -55.0, -50.0, -52.0, -70.0, -45.0, -78.0);
    cairo_curve_to(c, -40.0, -83.0, -32.0, -80.0, -26.0, -73.0);
    cairo_curve_to(c, -19.0, -66.0, -14.0, -62.0, -10.0, -58.0);
    cairo_close_path(c);
    FillAndOutline(c, skin.ear, Outline(skin.ear), kLine);
    cairo_move_to(c, -44.0, -38.0);
    cairo_curve_to(c, -47.0, -52.0, -45.0, -64.0, -42.0, -69.0);
    cairo_curve_to(c, -36.0, -66.0, -30.0, -60.0, -24.0, -54.0);
    cairo_close_path(c);
    SetColour(c, skin.innerEar);
    cairo_fill(c);
    cairo_restore(c);
  });
}

void PaintFloppyEar(cairo_t* cr, const DogSkin& skin, const DogPose& pose) {
  BothSides(cr, [&](cairo_t* c) {
    cairo_save(c);
    cairo_translate(c, -34.0, -52.0);
    // The ear hangs below its pivot, so a positive angle swings it out from the cheek. An earLift
    // of 20 gives 32 degrees, and -6 presses it inwards by 9.6.
    cairo_rotate(c, Radians(pose.earLift * 1.6 + 3.0 * pose.breath));
    cairo_translate(c, 34.0, 52.0);
    cairo_move_to(c, -28.0, -58.0);
    cairo_curve_to(c, -50.0, -66.0, -68.0, -44.0, -67.0, -16.0);
    cairo_curve_to(c, -67.0, 2.0, -59.0, 12.0, -50.0, 11.0);
    cairo_curve_to(c, -41.0, 10.0, -39.0, -4.0, -39.0, -18.0);
    cairo_curve_to(c, -39.0, -36.0, -33.0, -46.0, -28.0, -58.0);
    cairo_close_path(c);
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0.0, -60.0, 0.0, 12.0);
    cairo_pattern_add_color_stop_rgba(gradient, 0.0, skin.ear.r, skin.ear.g, skin.ear.b, 1.0);
    Rgba low = Darker(skin.ear, 0.15);
    cairo_pattern_add_color_stop_rgba(gradient, 1.0, low.r, low.g, low.b, 1.0);
    cairo_set_source(c, gradient);
    // The fill keeps the path so that the outline below can follow the same edge.
    cairo_fill_preserve(c);
    // The context holds its own reference to the source pattern, so ours can be released here.
    cairo_pattern_destroy(gradient);
    StrokeRound(c, Outline(skin.ear), kLine);
    cairo_restore(c);
  });
}

void PaintFoldedEar(cairo_t* cr, const DogSkin& skin, const DogPose& pose) {
  BothSides(cr, [&](cairo_t* c) {
    cairo_save(c);
    cairo_translate(c, -38.0, -52.0);
    // This flap also hangs from its pivot, hence the positive sign, but it swings a little less
    // than a floppy ear: an earLift of 20 gives 28 degrees.
    cairo_rotate(c, Radians(pose.earLift * 1.4 + 2.0 * pose.breath));
    cairo_translate(c, 38.0, 52.0);
    cairo_move_to(c, -50.0, -40.0);
    cairo_curve_to(c, -52.0, -56.0, -40.0, -66.0, -22.0, -62.0);
    cairo_curve_to(c, -26.0, -50.0, -34.0, -36.0, -46.0, -26.0);
    cairo_curve_to(c, -50.0, -28.0, -51.0, -34.0, -50.0, -40.0);
    cairo_close_path(c);
    FillAndOutline(c, skin.ear, Outline(skin.ear), kLine);
    cairo_restore(c);
  });
}

void PaintFluffyEars(cairo_t* cr, const DogSkin& skin, const DogPose& pose) {
  BothSides(cr, [&](cairo_t* c) {
    cairo_save(c);
    cairo_translate(c, -40.0, -40.0);
    // Only the side clouds turn with the pose. The top-knot is drawn after the restore and outside
    // the mirroring, so it stays put on the head.
    cairo_rotate(c, Radians(pose.earLift + 2.0 * pose.breath));
    cairo_translate(c, 40.0, 40.0);
    Cloud(c, {{{-52.0, -32.0, 14.0}, {-58.0, -12.0, 13.0}, {-54.0, 6.0, 12.0}}}, skin.ear,
          kLine * 0.8);
    cairo_restore(c);
  });
  // The top-knot.
  Cloud(cr, {{{-15.0, -59.0, 14.0}, {15.0, -59.0, 14.0}, {0.0, -64.0, 16.0}}}, skin.ear,
        kLine * 0.8);
}

void PaintBody(cairo_t* cr, const DogSkin& skin) {
  Rgba fill = skin.body;
  Rgba line = Outline(fill);
  BothSides(cr, [&](cairo_t* c) {
    // The haunches go first, so the body covers their inner part and only the outer curve shows.
    EllipsePath(c, -30.0, 58.0, 17.0, 13.0);
    GradientFillAndOutline(c, 45.0, 71.0, fill, Darker(fill, 0.12), line, kLine);
  });
  BodyPath(cr);
  GradientFillAndOutline(cr, 10.0, 70.0, Lighter(fill, 0.08), Darker(fill, 0.1), line, kLine);

  // A clip can only be narrowed, never widened, so it is wrapped in a save and restore. Without
  // the restore the legs and paws below would be cut off at the body's edge.
  cairo_save(cr);
  BodyPath(cr);
  cairo_clip(cr);
  switch (skin.markings) {
    case Markings::Spots:
      for (auto [x, y, r] : {std::array{-20.0, 30.0, 5.0}, std::array{22.0, 26.0, 6.0},
                             std::array{-30.0, 48.0, 4.0}, std::array{30.0, 48.0, 4.5}}) {
        SetColour(cr, skin.patch);
        EllipsePath(cr, x, y, r, r * 0.9);
        cairo_fill(cr);
      }
      break;
    case Markings::Beagle:
      SetColour(cr, skin.patch);
      // The ellipse reaches from y = -4 to 28, but the clip lets it start only at the top of the
      // body, y = 10. That leaves a saddle across the shoulders.
      EllipsePath(cr, 0.0, 12.0, 40.0, 16.0);
      cairo_fill(cr);
      break;
    default:
      break;
  }
  // The belly comes after the markings, so it stays light where a spot or the saddle would reach
  // into it.
  SetColour(cr, skin.light);
  EllipsePath(cr, 0.0, 50.0, 22.0, 22.0);
  cairo_fill(cr);
  cairo_restore(cr);

  // Front legs and paws.
  BothSides(cr, [&](cairo_t* c) {
    RoundedRectPath(c, -22.0, 36.0, 17.0, 34.0, 8.5);
    FillAndOutline(c, fill, line, kLine);
  });
  // Paws get a pass of their own after both legs. Their lower edge is at y = 75.5, which matches
  // the ground level PaintDog stretches about; moving them means changing that number as well.
  BothSides(cr, [&](cairo_t* c) {
    // There is no separate setting for fluffy paws: a pom tail brings them along, so a new skin
    // with that tail gets both.
    Rgba paw = skin.tail == TailStyle::Pom ? skin.light : Lighter(skin.light, 0.2);
    if (skin.tail == TailStyle::Pom) {
      Cloud(c, {{{-13.5, 68.0, 9.0}, {-20.0, 67.0, 6.0}, {-7.0, 67.0, 6.0}}}, paw, kLine * 0.7);
      // Leaves only the lambda, for one side; BothSides still goes on to the mirrored paw.
      return;
    }
    EllipsePath(c, -13.5, 68.0, 11.5, 7.5);
    FillAndOutline(c, paw, line, kLine * 0.85);
    cairo_move_to(c, -13.5, 63.5);
    cairo_line_to(c, -13.5, 68.0);
    StrokeRound(c, line, 2.0);
  });
}

// Runs after the body and before the head, so the chin overlaps the upper edge of a collar or
// bandana.
void PaintNeckwear(cairo_t* cr, const DogSkin& skin) {
  Rgba colour = skin.accessoryColour;
  if (skin.accessory == Accessory::Bow) {
    return;  // the bow sits on the head
  }
  if (skin.accessory == Accessory::Bandana) {
    cairo_move_to(cr, -32.0, 18.0);
    cairo_curve_to(cr, -10.0, 26.0, 10.0, 26.0, 32.0, 18.0);
    cairo_curve_to(cr, 20.0, 36.0, 8.0, 46.0, 0.0, 50.0);
    cairo_curve_to(cr, -8.0, 46.0, -20.0, 36.0, -32.0, 18.0);
    cairo_close_path(cr);
    FillAndOutline(cr, colour, Outline(colour), kLine * 0.8);
    for (auto [x, y] : {std::array{-12.0, 30.0}, std::array{10.0, 30.0}, std::array{0.0, 40.0}}) {
      SetColour(cr, Hex(0xffffff, 0.9));
      EllipsePath(cr, x, y, 2.6, 2.6);
      cairo_fill(cr);
    }
    return;
  }
  // Reached by every accessory that is neither a bow nor a bandana, so a new kind without its own
  // branch would be drawn as a collar with a tag.
  cairo_move_to(cr, -30.0, 19.0);
  cairo_curve_to(cr, -10.0, 28.0, 10.0, 28.0, 30.0, 19.0);
  // 14 under 9 leaves an outline of 2.5 on each side.
  StrokeRound(cr, Outline(colour), 9.0 + 2.0 * 2.5);
  cairo_move_to(cr, -30.0, 19.0);
  cairo_curve_to(cr, -10.0, 28.0, 10.0, 28.0, 30.0, 19.0);
  StrokeRound(cr, colour, 9.0);
  Rgba gold = Hex(0xffd23f);
  EllipsePath(cr, 0.0, 32.0, 6.5, 6.5);
  FillAndOutline(cr, gold, Outline(gold), 2.5);
  SetColour(cr, Hex(0xffffff, 0.8));
  EllipsePath(cr, -2.0, 30.0, 2.0, 1.5);
  cairo_fill(cr);
}

// Coordinates here are still those of the whole dog, since PaintHead moves the origin to the head
// centre only afterwards. A y of 8 is therefore 28 below the middle of the head, unlike the same
// number in PaintMuzzle.
void PaintHeadMarkings(cairo_t* cr, const DogSkin& skin) {
  cairo_save(cr);
  HeadPath(cr);
  cairo_clip(cr);
  switch (skin.markings) {
    // The colour set here also serves the two brow dots, because BothSides leaves the source
    // alone.
    case Markings::Urajiro:
      SetColour(cr, skin.light);
      EllipsePath(cr, 0.0, 8.0, 44.0, 22.0);
      cairo_fill(cr);
      BothSides(cr, [&](cairo_t* c) {
        EllipsePath(c, -20.0, -40.0, 5.0, 3.5);
        cairo_fill(c);
      });
      break;
    case Markings::HuskyMask:
      SetColour(cr, skin.light);
      // The mask starts at x = -60 and y = 30, beyond the head's 52 and 23, and leaves it to the
      // clip to trim the sides and the chin exactly to the head.
      cairo_move_to(cr, -60.0, 30.0);
      cairo_line_to(cr, -60.0, -4.0);
      cairo_curve_to(cr, -44.0, -2.0, -36.0, -22.0, -20.0, -18.0);
      cairo_curve_to(cr, -10.0, -16.0, -6.0, -40.0, 0.0, -50.0);
      cairo_curve_to(cr, 6.0, -40.0, 10.0, -16.0, 20.0, -18.0);
      cairo_curve_to(cr, 36.0, -22.0, 44.0, -2.0, 60.0, -4.0);
      cairo_line_to(cr, 60.0, 30.0);
      cairo_close_path(cr);
      cairo_fill(cr);
      BothSides(cr, [&](cairo_t* c) {
        EllipsePath(c, -20.0, -41.0, 5.5, 4.0);
        cairo_fill(c);
      });
      break;
    case Markings::Spots:
      SetColour(cr, skin.patch);
      for (auto [x, y, r] : {std::array{-30.0, -40.0, 6.0}, std::array{34.0, -38.0, 4.5},
                             std::array{-42.0, 0.0, 4.5}, std::array{44.0, 4.0, 3.5},
                             std::array{-8.0, -54.0, 4.0}}) {
        EllipsePath(cr, x, y, r, r * 0.9);
        cairo_fill(cr);
      }
      // This patch is centred on the right eye, which PaintHead puts at x = 20 and y = -20 - 5 =
      // -25. Move one and the other must follow.
      EllipsePath(cr, 20.0, -25.0, 13.0, 14.0);
      cairo_fill(cr);
      break;
    case Markings::Beagle:
    // Both share a stripe that widens from 14 at the top to 48 at y = 0, where it runs into the
    // ellipse round the muzzle.
    case Markings::Blaze:
      SetColour(cr, skin.light);
      cairo_move_to(cr, -7.0, -62.0);
      cairo_curve_to(cr, -6.0, -40.0, -10.0, -20.0, -24.0, 0.0);
      cairo_line_to(cr, 24.0, 0.0);
      cairo_curve_to(cr, 10.0, -20.0, 6.0, -40.0, 7.0, -62.0);
      cairo_close_path(cr);
      cairo_fill(cr);
      EllipsePath(cr, 0.0, 8.0, 30.0, 20.0);
      cairo_fill(cr);
      break;
    case Markings::Mask:
      // Only the light face is painted here. The dark muzzle that goes with it comes from
      // PaintMuzzle, which checks for the same marking.
      SetColour(cr, skin.light);
      EllipsePath(cr, 0.0, -6.0, 50.0, 36.0);
      cairo_fill(cr);
      break;
    case Markings::None:
      break;
  }
  cairo_restore(cr);
}

void PaintMuzzle(cairo_t* cr, const DogSkin& skin) {
  // The masked face takes the patch colour; the others take a lighter shade of their light colour,
  // so the muzzle still stands out on light markings.
  Rgba muzzle = skin.markings == Markings::Mask ? skin.patch : Lighter(skin.light, 0.15);
  EllipsePath(cr, 0.0, 8.0, 24.0, 16.5);
  SetColour(cr, muzzle);
  cairo_fill(cr);
  if (skin.markings == Markings::Mask) {
    // Forehead wrinkles.
    for (double y : {-44.0, -38.0}) {
      cairo_move_to(cr, -9.0, y);
      cairo_curve_to(cr, -4.0, y - 3.0, 4.0, y - 3.0, 9.0, y);
      StrokeRound(cr, WithAlpha(Outline(skin.head), 0.7), 2.2);
    }
  }
}

// The caller puts the origin at the eye's centre; left means the viewer's left. The eyes are not
// drawn through BothSides, because mirroring would also flip the highlights, and both eyes should
// catch the light from the same side.
void PaintEye(cairo_t* cr, const DogSkin& skin, DogEyes eyes, bool left) {
  switch (eyes) {
    case DogEyes::Open: {
      EllipsePath(cr, 0.0, 0.0, 7.5, 9.5);
      SetColour(cr, kInk);
      cairo_fill(cr);
      // A fully transparent iris means the skin has none and the eye stays plain ink. Otherwise
      // the iris is laid over the ink and a smaller pupil over the iris, leaving a dark rim.
      if (skin.iris.a > 0.0) {
        EllipsePath(cr, 0.0, 1.0, 5.5, 7.0);
        SetColour(cr, skin.iris);
        cairo_fill(cr);
        EllipsePath(cr, 0.0, 1.5, 3.0, 4.0);
        SetColour(cr, kInk);
        cairo_fill(cr);
      }
      SetColour(cr, Hex(0xffffff));
      EllipsePath(cr, -2.5, -3.5, 3.2, 3.2);
      cairo_fill(cr);
      SetColour(cr, Hex(0xffffff, 0.8));
      EllipsePath(cr, 2.6, 3.4, 1.5, 1.5);
      cairo_fill(cr);
      return;
    }
    case DogEyes::Closed:
      cairo_move_to(cr, -8.0, 0.5);
      cairo_curve_to(cr, -4.0, 5.5, 4.0, 5.5, 8.0, 0.5);
      StrokeRound(cr, kInk, 3.6);
      return;
    case DogEyes::Squeeze: {
      // Multiplying each x by side flips the shape for the right eye, so the points of both eyes
      // face the nose.
      double side = left ? 1.0 : -1.0;  // ">" on the left, "<" on the right
      cairo_move_to(cr, -7.0 * side, -7.0);
      cairo_line_to(cr, 5.0 * side, 0.0);
      cairo_line_to(cr, -7.0 * side, 7.0);
      StrokeRound(cr, kInk, 4.0);
      return;
    }
    case DogEyes::Teary: {
      // Shut tight with tears welling out, under a sad brow raised towards the middle.
      double side = left ? 1.0 : -1.0;
      cairo_move_to(cr, -8.5, 3.0);
      cairo_curve_to(cr, -5.0, -3.5, 5.0, -3.5, 8.5, 3.0);
      StrokeRound(cr, kInk, 3.8);
      cairo_move_to(cr, -9.0 * side, -11.0);
      cairo_curve_to(cr, -4.0 * side, -11.5, 2.0 * side, -14.0, 6.0 * side, -18.0);
      StrokeRound(cr, kInk, 3.0);
      return;
    }
  }
}

void PaintMouth(cairo_t* cr, DogMouth mouth, double breath) {
  switch (mouth) {
    case DogMouth::Smile: {
      // Breath runs from -1 to 1, so this depth moves between 4.5 and 7.5. It places the control
      // points; the curve itself reaches only three quarters of it. The tongue goes first so the
      // lip line can run across its top.
      double tongue = 6.0 + 1.5 * breath;
      cairo_move_to(cr, -2.8, 15.0);
      cairo_curve_to(cr, -3.5, 15.0 + tongue, 3.5, 15.0 + tongue, 2.8, 15.0);
      cairo_close_path(cr);
      FillAndOutline(cr, kTongue, Outline(kTongue), 1.6);
      // Starts at y = 10, exactly where the nose ends. The second move_to opens a separate piece
      // of the same path, so one stroke draws both.
      cairo_move_to(cr, 0.0, 10.0);
      cairo_line_to(cr, 0.0, 13.5);
      cairo_move_to(cr, -9.0, 12.5);
      cairo_curve_to(cr, -7.0, 17.5, -1.5, 17.5, 0.0, 13.5);
      cairo_curve_to(cr, 1.5, 17.5, 7.0, 17.5, 9.0, 12.5);
      StrokeRound(cr, kInk, 2.6);
      return;
    }
    case DogMouth::Yelp:
      EllipsePath(cr, 0.0, 20.0, 8.5, 9.5);
      FillAndOutline(cr, Hex(0x7a2638), kInk, 2.4);
      cairo_save(cr);
      // The outline reaches 1.2 into the mouth, half of 2.4, so the clip is smaller by that much:
      // 8.5 becomes 7.3 and 9.5 becomes 8.3. The tongue then cannot paint over the outline.
      EllipsePath(cr, 0.0, 20.0, 7.3, 8.3);
      cairo_clip(cr);
      EllipsePath(cr, 0.0, 28.0, 7.0, 5.0);
      SetColour(cr, kTongue);
      cairo_fill(cr);
      cairo_restore(cr);
      return;
    case DogMouth::Wobble:
      cairo_move_to(cr, 0.0, 10.0);
      cairo_line_to(cr, 0.0, 14.0);
      cairo_move_to(cr, -10.0, 20.0);
      cairo_curve_to(cr, -7.0, 14.0, -4.0, 14.0, -2.5, 17.0);
      cairo_curve_to(cr, -1.5, 19.0, 1.5, 19.0, 2.5, 17.0);
      cairo_curve_to(cr, 4.0, 14.0, 7.0, 14.0, 10.0, 20.0);
      StrokeRound(cr, kInk, 2.6);
      return;
  }
}

void PaintNose(cairo_t* cr) {
  cairo_move_to(cr, -8.5, 2.0);
  cairo_curve_to(cr, -8.5, -3.5, 8.5, -3.5, 8.5, 2.0);
  cairo_curve_to(cr, 8.5, 6.0, 3.0, 10.0, 0.0, 10.0);
  cairo_curve_to(cr, -3.0, 10.0, -8.5, 6.0, -8.5, 2.0);
  cairo_close_path(cr);
  SetColour(cr, kInk);
  cairo_fill(cr);
  SetColour(cr, Hex(0xffffff, 0.75));
  EllipsePath(cr, -2.5, 0.0, 3.0, 1.7);
  cairo_fill(cr);
}

// The number selects a stage, not a count of drops: 1 is a small drop per side, 2 is three flying
// drops per side, 3 is a stream ending in a drop. Anything else, 0 included, draws nothing.
void PaintTears(cairo_t* cr, int tears) {
  switch (tears) {
    case 1:
      BothSides(cr, [](cairo_t* c) { TearDrop(c, -29.0, -10.0, 3.6, Radians(30.0)); });
      return;
    case 2:
      BothSides(cr, [](cairo_t* c) {
        TearDrop(c, -42.0, -26.0, 5.0, Radians(60.0));
        TearDrop(c, -58.0, -12.0, 4.0, Radians(75.0));
        TearDrop(c, -36.0, -40.0, 3.2, Radians(45.0));
      });
      return;
    case 3:
      BothSides(cr, [](cairo_t* c) {
        cairo_move_to(c, -24.0, -12.0);
        cairo_curve_to(c, -28.0, -2.0, -27.0, 8.0, -29.0, 16.0);
        // Outline first and tear colour on top: 7.5 under 4.5 leaves a rim of 1.5 on each side.
        StrokeRound(c, kTearLine, 7.5);
        cairo_move_to(c, -24.0, -12.0);
        cairo_curve_to(c, -28.0, -2.0, -27.0, 8.0, -29.0, 16.0);
        StrokeRound(c, kTear, 4.5);
        TearDrop(c, -30.0, 24.0, 4.0, 0.0);
      });
      return;
    default:
      return;
  }
}

void PaintSwelling(cairo_t* cr, double radius, bool shock) {
  if (radius <= 0.0) {
    return;
  }
  double cx = 16.0;
  // Works out to -59, just inside the top edge of the head at x = 16, so the bump seems to grow
  // out of the skull at any radius.
  double cy = kHeadY - kHeadRy + 4.0;
  EllipsePath(cr, cx, cy, radius, radius * 0.9);
  GradientFillAndOutline(cr, cy - radius, cy + radius, Lighter(kSwelling, 0.2),
                         Darker(kSwelling, 0.1), Outline(kSwelling), 3.0);
  SetColour(cr, Hex(0xffffff, 0.75));
  EllipsePath(cr, cx - radius * 0.35, cy - radius * 0.35, radius * 0.3, radius * 0.2);
  cairo_fill(cr);
  if (!shock) {
    return;
  }
  // White under the marks keeps them readable on orange and red coats.
  for (int pass = 0; pass < 2; ++pass) {
    // Negative angles point upwards here, with -90 straight up, so the marks fan out over the
    // bump. For a radius of 9 each runs from 13 to 20 from its centre. All four are gathered in
    // one path before the stroke.
    for (double angle : {-150.0, -100.0, -45.0, 10.0}) {
      double a = Radians(angle);
      double r0 = radius + 4.0;
      double r1 = radius + 11.0;
      cairo_move_to(cr, cx + r0 * std::cos(a), cy + r0 * std::sin(a));
      cairo_line_to(cr, cx + r1 * std::cos(a), cy + r1 * std::sin(a));
    }
    // The first pass lays white 6.5 wide and the second red 3.4 wide, which leaves about 1.5 of
    // white round each mark.
    StrokeRound(cr, pass == 0 ? Hex(0xffffff) : Hex(0xff3d5a), pass == 0 ? 6.5 : 3.4);
  }
}

void PaintBow(cairo_t* cr, const DogSkin& skin) {
  Rgba colour = skin.accessoryColour;
  cairo_save(cr);
  cairo_translate(cr, -26.0, -58.0);
  cairo_rotate(cr, Radians(-18.0));
  // The mirroring happens inside the moved and tilted frame, so the loops are symmetrical about
  // the knot and not about the dog's middle.
  BothSides(cr, [&](cairo_t* c) {
    cairo_move_to(c, 0.0, 0.0);
    cairo_curve_to(c, -8.0, -12.0, -20.0, -10.0, -18.0, 0.0);
    cairo_curve_to(c, -20.0, 10.0, -8.0, 12.0, 0.0, 0.0);
    cairo_close_path(c);
    FillAndOutline(c, colour, Outline(colour), 2.6);
  });
  EllipsePath(cr, 0.0, 0.0, 5.0, 5.0);
  FillAndOutline(cr, Lighter(colour, 0.2), Outline(colour), 2.6);
  cairo_restore(cr);
}

void PaintHead(cairo_t* cr, const DogSkin& skin, const DogPose& pose) {
  // Pointy ears go behind the head, while the other styles are painted after it because they hang
  // over its edge. That is why the ear style is tested twice and Pointy does nothing in the
  // switch.
  if (skin.ears == EarStyle::Pointy) {
    PaintPointyEar(cr, skin, pose);
  }
  HeadPath(cr);
  GradientFillAndOutline(cr, kHeadY - kHeadRy, kHeadY + kHeadRy, Lighter(skin.head, 0.1),
                         Darker(skin.head, 0.08), Outline(skin.head), kLine);
  PaintHeadMarkings(cr, skin);
  // Redraw the outline: markings are clipped inside it and must not cover it.
  HeadPath(cr);
  StrokeRound(cr, Outline(skin.head), kLine);
  Gloss(cr, -18.0, kHeadY - 26.0, 20.0, 9.0, 0.35);
  switch (skin.ears) {
    case EarStyle::Floppy:
      PaintFloppyEar(cr, skin, pose);
      break;
    case EarStyle::Folded:
      PaintFoldedEar(cr, skin, pose);
      break;
    case EarStyle::Fluffy:
      PaintFluffyEars(cr, skin, pose);
      break;
    case EarStyle::Pointy:
      break;
  }

  cairo_save(cr);
  // From here to the matching restore, y = 0 is the centre of the head. The muzzle, eyes, nose and
  // mouth all count on it.
  cairo_translate(cr, 0.0, kHeadY);
  PaintMuzzle(cr, skin);
  // The last stage of tears comes with a stronger and more opaque blush.
  Rgba blush = pose.tears == 3 ? Hex(0xff5f7a, 0.6) : kBlush;
  BothSides(cr, [&](cairo_t* c) {
    EllipsePath(c, -35.0, 10.0, 8.5, 5.0);
    SetColour(c, blush);
    cairo_fill(c);
  });
  cairo_save(cr);
  cairo_translate(cr, -20.0, -5.0);
  PaintEye(cr, skin, pose.eyes, true);
  cairo_restore(cr);
  cairo_save(cr);
  cairo_translate(cr, 20.0, -5.0);
  PaintEye(cr, skin, pose.eyes, false);
  cairo_restore(cr);
  PaintNose(cr);
  PaintMouth(cr, pose.mouth, pose.breath);
  cairo_restore(cr);

  cairo_save(cr);
  // Tears have an origin of their own, 18 below the head centre, and come after the face so they
  // run over the cheeks.
  cairo_translate(cr, 0.0, kHeadY + 18.0);
  PaintTears(cr, pose.tears);
  cairo_restore(cr);
  PaintSwelling(cr, pose.swelling, pose.shock);
  if (skin.accessory == Accessory::Bow) {
    PaintBow(cr, skin);
  }
}

// The name joins skin and frame, as in "dog/shiba/idle_0", so frames of different skins can share
// an atlas without a clash, provided skin names are unique.
SpriteSpec DogFrame(const DogSkin& skin, const std::string& name, const DogPose& pose) {
  SpriteSpec sprite;
  sprite.name = "dog/" + skin.name + "/" + name;
  sprite.width = kDogFrameSize;
  sprite.height = kDogFrameSize;
  // Skin and pose are captured by value because the callback runs later, when a temporary such as
  // the pose passed in by DogSprites no longer exists.
  sprite.paint = [skin, pose](cairo_t* cr) { PaintDog(cr, skin, pose); };
  return sprite;
}

}  // namespace

const std::vector<DogSkin>& DogSkins() {
  // Built once, on the first call, and kept until the program ends, so returned references stay
  // valid. The order matters: the first skin is the dog on the application icon.
  static const std::vector<DogSkin> skins = [] {
    // Alpha 0 marks a colour the skin does not use; PaintEye tests for it in the iris.
    const Rgba none = Hex(0x000000, 0.0);
    std::vector<DogSkin> list;
    // The values are matched by position, so two swapped colours would still compile and only show
    // up in the picture.
    list.push_back({"shiba", Hex(0xf2a03d), Hex(0xf2a03d), Hex(0xfff3dc), Hex(0xf2a03d), none,
                    Hex(0xffc4b0), none, Hex(0xef4f6a), EarStyle::Pointy, TailStyle::Curled,
                    Markings::Urajiro, Accessory::Collar});
    list.push_back({"pug", Hex(0xefd09b), Hex(0xefd09b), Hex(0xf8e5c3), Hex(0x5a4548),
                    Hex(0x5a4548), none, none, Hex(0x41b4ff), EarStyle::Folded, TailStyle::Curled,
                    Markings::Mask, Accessory::Collar});
    list.push_back({"husky", Hex(0x8e9bb5), Hex(0x8e9bb5), Hex(0xffffff), Hex(0x8e9bb5), none,
                    Hex(0xffc9d6), Hex(0x57b5ff), Hex(0xff8a3d), EarStyle::Pointy,
                    TailStyle::Curled, Markings::HuskyMask, Accessory::Bandana});
    list.push_back({"dalmatian", Hex(0xffffff), Hex(0xffffff), Hex(0xffffff), Hex(0x4a4150),
                    Hex(0x4a4150), none, none, Hex(0xff4d6d), EarStyle::Floppy, TailStyle::Straight,
                    Markings::Spots, Accessory::Collar});
    list.push_back({"beagle", Hex(0xc97b3e), Hex(0xffffff), Hex(0xffffff), Hex(0xa35f2c),
                    Hex(0x5a4548), none, none, Hex(0x3ec27a), EarStyle::Floppy, TailStyle::Straight,
                    Markings::Beagle, Accessory::Collar});
    list.push_back({"poodle", Hex(0xffb6d3), Hex(0xffb6d3), Hex(0xffd9e8), Hex(0xffa3c8), none,
                    none, none, Hex(0x8a5cf6), EarStyle::Fluffy, TailStyle::Pom, Markings::None,
                    Accessory::Bow});
    list.push_back({"golden", Hex(0xf7c35f), Hex(0xf7c35f), Hex(0xffe7ad), Hex(0xe3a341), none,
                    none, none, Hex(0x3d9cf5), EarStyle::Floppy, TailStyle::Straight,
                    Markings::None, Accessory::Bandana});
    list.push_back({"choco", Hex(0x946443), Hex(0x946443), Hex(0xc59673), Hex(0x7b5035), none, none,
                    none, Hex(0xffd23d), EarStyle::Floppy, TailStyle::Straight, Markings::None,
                    Accessory::Collar});
    list.push_back({"corgi", Hex(0xf79a4c), Hex(0xf79a4c), Hex(0xffffff), Hex(0xf79a4c), none,
                    Hex(0xffc4b0), none, Hex(0x4f7df5), EarStyle::Pointy, TailStyle::Stub,
                    Markings::Blaze, Accessory::Collar});
    return list;
  }();
  return skins;
}

DogPose IdlePose(int frame) {
  // One full turn over the loop: the step after the last frame would equal frame 0, so the
  // animation repeats without a jump.
  double phase = 2.0 * kPi * frame / kDogIdleFrames;
  DogPose pose;
  pose.breath = std::sin(phase);
  // The tail runs a sixth of a loop ahead of the breath, so the two never pause together. In frame
  // 0 breath is 0 while the tail is already at about 8.7 degrees.
  pose.tailAngle = 10.0 * std::sin(phase + kPi / 3.0);
  // One blink per loop, a single frame long.
  pose.eyes = frame == 5 ? DogEyes::Closed : DogEyes::Open;
  return pose;
}

DogPose HurtPose(int frame) {
  DogPose pose;
  // These hold for the two frames of the jolt; the default branch below replaces them for the
  // crying that follows.
  pose.mouth = DogMouth::Yelp;
  pose.eyes = DogEyes::Squeeze;
  pose.shock = true;
  switch (frame) {
    case 0:
      pose.jump = 8.0;
      pose.stretch = 1.03;
      pose.swelling = 6.0;
      pose.tears = 1;
      pose.earLift = 12.0;
      pose.tailAngle = -25.0;
      break;
    case 1:
      pose.jump = 10.0;
      pose.stretch = 1.05;
      pose.swelling = 9.0;
      pose.tears = 2;
      pose.earLift = 20.0;
      pose.tailAngle = -35.0;
      break;
    // Every other frame number lands here, so additional hurt frames would repeat this pose. The
    // dog is back on the ground and slightly squashed, and the bump has grown from 6 through 9 to
    // 11.
    default:
      pose.jump = 0.0;
      pose.stretch = 0.96;
      pose.swelling = 11.0;
      pose.tears = 3;
      pose.eyes = DogEyes::Teary;
      pose.mouth = DogMouth::Wobble;
      pose.shock = false;
      pose.earLift = -6.0;
      pose.tailAngle = 25.0;
      break;
  }
  return pose;
}

void PaintDog(cairo_t* cr, const DogSkin& skin, const DogPose& pose) {
  cairo_save(cr);
  // Subtracting the jump raises the dog, since y points down.
  cairo_translate(cr, kOriginX, kOriginY - pose.jump);
  // Stretch about the paws so the dog stays on its feet.
  cairo_translate(cr, 0.0, 75.0);
  // Width changes by the inverse root of the height, so the dog seems to keep its bulk: 1.05 tall
  // makes it about 0.976 wide. Stretch must be above zero, as it is divided by.
  cairo_scale(cr, 1.0 / std::sqrt(pose.stretch), pose.stretch);
  cairo_translate(cr, 0.0, -75.0);

  cairo_save(cr);
  cairo_translate(cr, 0.0, 72.0);
  // Breathing swells the body about a point near the paws, so the feet hardly move. At full breath
  // the top of the body, 62 above that point, rises by about 2.2.
  cairo_scale(cr, 1.0 + 0.015 * pose.breath, 1.0 + 0.035 * pose.breath);
  cairo_translate(cr, 0.0, -72.0);
  PaintTail(cr, skin, pose);
  PaintBody(cr, skin);
  PaintNeckwear(cr, skin);
  cairo_restore(cr);

  cairo_save(cr);
  // The head is lifted by 1.8 instead of being scaled, which nearly matches the rise of the body
  // below it and keeps the face undistorted.
  cairo_translate(cr, 0.0, -1.8 * pose.breath);
  PaintHead(cr, skin, pose);
  cairo_restore(cr);
  cairo_restore(cr);
}

// Idle frames come first, then hurt frames, each numbered from 0 in its name.
std::vector<SpriteSpec> DogSprites(const DogSkin& skin) {
  std::vector<SpriteSpec> sprites;
  for (int i = 0; i < kDogIdleFrames; ++i) {
    sprites.push_back(DogFrame(skin, "idle_" + std::to_string(i), IdlePose(i)));
  }
  for (int i = 0; i < kDogHurtFrames; ++i) {
    sprites.push_back(DogFrame(skin, "hurt_" + std::to_string(i), HurtPose(i)));
  }
  return sprites;
}

std::vector<SpriteSpec> DogIconSprites() {
  std::vector<SpriteSpec> sprites;
  for (const DogSkin& skin : DogSkins()) {
    // All icons show the first idle frame, eyes open and breath at rest. The skin's name in the
    // sprite name keeps them apart within their shared atlas.
    sprites.push_back(DogFrame(skin, "icon", IdlePose(0)));
  }
  return sprites;
}

}  // namespace artgen
