/*
 * Paints the pictures of the promotion clips and the matching icons with cairo, using sprites cut
 * out of atlas images. A SpriteSheet must be loaded first, and CheckSprites should pass before
 * painting, because Draw skips an unknown name without reporting it. PaintClipPicture layers a
 * background gradient, one scene and the title band, while PaintIcon makes a still from the same
 * colours and sprites. Positions come from the time in seconds and fixed constants, with no state
 * kept between pictures, so a picture can be painted alone or out of order and still come out the
 * same.
 */
#include "tools/videogen/promo_painter.h"

#include <fontconfig/fontconfig.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace videogen {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kBandHeight = kTitleBandHeight;
constexpr double kTitleSize = 58.0;
constexpr const char* kTitleFont = "Comfortaa";

struct Rgb {
  double r, g, b;
};

// Each 8-bit channel is mapped to 0..1 as cairo expects: in 0x5cbf5a red is 0x5c = 92, giving 92 /
// 255 = 0.36.
Rgb FromHex(std::uint32_t hex) {
  return {((hex >> 16) & 0xff) / 255.0, ((hex >> 8) & 0xff) / 255.0, (hex & 0xff) / 255.0};
}

void SetColour(cairo_t* cr, std::uint32_t hex, double alpha = 1.0) {
  const Rgb c = FromHex(hex);
  cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void FillGradient(cairo_t* cr, double width, double height, std::uint32_t top,
                  std::uint32_t bottom) {
  cairo_pattern_t* pattern = cairo_pattern_create_linear(0.0, 0.0, 0.0, height);
  const Rgb a = FromHex(top);
  const Rgb b = FromHex(bottom);
  cairo_pattern_add_color_stop_rgb(pattern, 0.0, a.r, a.g, a.b);
  cairo_pattern_add_color_stop_rgb(pattern, 1.0, b.r, b.g, b.b);
  cairo_set_source(cr, pattern);
  cairo_rectangle(cr, 0.0, 0.0, width, height);
  cairo_fill(cr);
  // The context holds its own reference to the pattern once it is the source, so this only drops
  // the local one.
  cairo_pattern_destroy(pattern);
}

// A fixed sequence in 0..1 for scenery that must look scattered but never change.
double Scatter(int i, int salt) {
  // The arithmetic is unsigned so that overflow wraps in a defined way; signed overflow would be
  // undefined.
  std::uint32_t x = static_cast<std::uint32_t>(i) * 747796405u +
                    static_cast<std::uint32_t>(salt) * 2891336453u + 12345u;
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  x ^= x >> 16;
  // Keeps the low 24 bits and divides by 2^24, so the result can be 0 but stays below 1.
  return (x & 0xffffff) / static_cast<double>(0x1000000);
}

// Names the animation frame for a moment, looping over frames 0 to frames - 1. With 7 frames at 10
// a second, 1.25 s gives floor(12.5) = 12, and 12 % 7 = 5. Seconds must not be negative, or the
// remainder could be negative too.
std::string Frame(const std::string& prefix, int frames, double seconds, double rate) {
  const int i = static_cast<int>(std::floor(seconds * rate)) % frames;
  return prefix + std::to_string(i);
}

void PaintTitleBand(cairo_t* cr, const PromoGame& game) {
  SetColour(cr, game.band);
  cairo_new_path(cr);
  cairo_move_to(cr, 0.0, 0.0);
  cairo_line_to(cr, kClipWidth, 0.0);
  cairo_line_to(cr, kClipWidth, kBandHeight - 24.0);
  // The control points lie at 156 but the curve only approaches them: its middle is at 0.25 * 126
  // + 0.75 * 156 = 148.5, inside the 150-line band.
  cairo_curve_to(cr, kClipWidth * 0.66, kBandHeight + 6.0, kClipWidth * 0.33, kBandHeight + 6.0,
                 0.0, kBandHeight - 24.0);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_select_font_face(cr, kTitleFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, kTitleSize);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, game.title.c_str(), &extents);
  // Centres the inked box rather than the text origin, hence the bearings. With a height of 40 and
  // a y_bearing of -40, the baseline is 65 - 20 + 40 = 85 and the ink spans 45 to 85, centred on
  // 65.
  const double x = (kClipWidth - extents.width) / 2.0 - extents.x_bearing;
  const double y = (kBandHeight - 20.0) / 2.0 - extents.height / 2.0 - extents.y_bearing;
  SetColour(cr, game.titleColour);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, game.title.c_str());
}

// ---- Puddle Jumper: dogs hop from puddle to puddle ----

constexpr double kGroundY = 780.0;
constexpr double kPuddleXs[] = {90.0, 270.0, 450.0};

void PaintPuddles(cairo_t* cr, const SpriteSheet& sheet, double t) {
  // Clouds drifting.
  for (int i = 0; i < 4; ++i) {
    // Wraps every 700 pixels, so x runs from -80 up to 620; the four clouds drift at 18, 28, 38
    // and 48 pixels a second.
    const double x =
        std::fmod(Scatter(i, 1) * kClipWidth + t * (18.0 + 10.0 * i), kClipWidth + 160.0) - 80.0;
    const double y = 220.0 + Scatter(i, 2) * 260.0;
    cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 0.85);
    for (int k = 0; k < 3; ++k) {
      cairo_arc(cr, x + k * 34.0, y - (k == 1 ? 14.0 : 0.0), 30.0, 0.0, 2.0 * kPi);
      cairo_fill(cr);
    }
  }
  SetColour(cr, 0x5cbf5a);
  cairo_rectangle(cr, 0.0, kGroundY, kClipWidth, kClipHeight - kGroundY);
  cairo_fill(cr);
  for (double x : kPuddleXs) {
    cairo_save(cr);
    cairo_translate(cr, x, kGroundY + 40.0);
    // Flattens the circle of radius 70 into an ellipse 21 high on each side of its centre; the
    // restore keeps the squash from reaching later drawing.
    cairo_scale(cr, 1.0, 0.3);
    SetColour(cr, 0x3d9cf5);
    cairo_arc(cr, 0.0, 0.0, 70.0, 0.0, 2.0 * kPi);
    cairo_fill(cr);
    cairo_restore(cr);
  }
  // Two dogs hop between the puddles, half a hop apart; a ripple spreads where one lands.
  const char* dogs[] = {"dog/corgi/idle_", "dog/pug/idle_"};
  const double hop = 0.7;
  for (int d = 0; d < 2; ++d) {
    // The whole part counts finished hops and the fraction is the progress of the current one. For
    // the first dog at 1.05 s the phase is 1.5: halfway from puddle 1 to puddle 2, so x is 360 and
    // y is 790 - 260 = 530.
    const double phase = t / hop + d * 0.5;
    const int jump = static_cast<int>(std::floor(phase));
    const double f = phase - jump;
    // Adding d starts the second dog one puddle further on. Its hop count equals the first dog's
    // or is one more, so the two do not share a take-off puddle.
    const int from = (jump + d) % 3;
    const int to = (from + 1) % 3;
    const double x = kPuddleXs[from] + (kPuddleXs[to] - kPuddleXs[from]) * f;
    const double y = kGroundY + 10.0 - std::sin(f * kPi) * 260.0;
    // The ripple belongs to the puddle just landed on, which is also where this hop starts. At f =
    // 0.225 it is half spread: radius 50, alpha 0.4. From f = 0.45 on its alpha is 0, so nothing
    // shows.
    const double ripple = f < 0.45 ? f / 0.45 : 1.0;
    cairo_save(cr);
    cairo_translate(cr, kPuddleXs[from], kGroundY + 40.0);
    cairo_scale(cr, 1.0, 0.3);
    cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 0.8 * (1.0 - ripple));
    cairo_set_line_width(cr, 8.0);
    cairo_arc(cr, 0.0, 0.0, 20.0 + 60.0 * ripple, 0.0, 2.0 * kPi);
    cairo_stroke(cr);
    cairo_restore(cr);
    // Swings between -0.25 and 0.25 radians so the leading side rises at take-off and dips at
    // landing; the sign flips for the long hop back to the left.
    const double tilt = (f - 0.5) * 0.5 * (kPuddleXs[to] > kPuddleXs[from] ? 1.0 : -1.0);
    sheet.Draw(cr, Frame(dogs[d], 7, t, 10.0), x, y - 70.0, 170.0, tilt);
  }
}

// ---- Moth Lantern: moths circle a glowing lantern ----

void PaintLantern(cairo_t* cr, const SpriteSheet& sheet, double t) {
  for (int i = 0; i < 40; ++i) {
    const double twinkle = 0.5 + 0.5 * std::sin(t * (2.0 + Scatter(i, 3) * 3.0) + i);
    cairo_set_source_rgba(cr, 1.0, 1.0, 0.9, 0.3 + 0.6 * twinkle);
    cairo_arc(cr, Scatter(i, 4) * kClipWidth, kBandHeight + Scatter(i, 5) * 780.0,
              1.5 + 2.0 * Scatter(i, 6), 0.0, 2.0 * kPi);
    cairo_fill(cr);
  }
  const double cx = kClipWidth / 2.0;
  const double cy = 540.0;
  const double pulse = 1.0 + 0.06 * std::sin(t * 5.0);
  // The gradient and the filled circle share the pulsing radius, so alpha reaches 0 exactly at the
  // rim and no edge is visible.
  cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, 10.0, cx, cy, 260.0 * pulse);
  cairo_pattern_add_color_stop_rgba(glow, 0.0, 1.0, 0.85, 0.45, 0.9);
  cairo_pattern_add_color_stop_rgba(glow, 1.0, 1.0, 0.6, 0.2, 0.0);
  cairo_set_source(cr, glow);
  cairo_arc(cr, cx, cy, 260.0 * pulse, 0.0, 2.0 * kPi);
  cairo_fill(cr);
  cairo_pattern_destroy(glow);
  // The lantern: a hook, a cap, a glass body and a base.
  SetColour(cr, 0x2a1a05);
  cairo_set_line_width(cr, 6.0);
  // With y pointing down, the angles from pi to 2 pi trace the upper half of the circle.
  cairo_arc(cr, cx, cy - 120.0, 18.0, kPi, 2.0 * kPi);
  cairo_stroke(cr);
  cairo_rectangle(cr, cx - 55.0, cy - 110.0, 110.0, 24.0);
  cairo_rectangle(cr, cx - 60.0, cy + 80.0, 120.0, 26.0);
  cairo_fill(cr);
  SetColour(cr, 0xffe39a, 0.95);
  // The glass spans cy - 86 to cy + 80, meeting the cap's lower edge and the base's upper edge
  // exactly.
  cairo_rectangle(cr, cx - 45.0, cy - 86.0, 90.0, 166.0);
  cairo_fill(cr);
  SetColour(cr, 0xfff6d8);
  cairo_arc(cr, cx, cy, 22.0 + 3.0 * std::sin(t * 9.0), 0.0, 2.0 * kPi);
  cairo_fill(cr);
  for (int m = 0; m < 5; ++m) {
    const double speed = 1.1 + 0.25 * m;
    // Even and odd moths circle in opposite directions, and m * 1.3 spreads their starting angles.
    const double angle = t * speed * (m % 2 == 0 ? 1.0 : -1.0) + m * 1.3;
    const double rx = 150.0 + 25.0 * m;
    const double ry = 90.0 + 40.0 * m;
    const double x = cx + std::cos(angle) * rx;
    const double y = cy + std::sin(angle) * ry + 10.0 * std::sin(t * 7.0 + m);
    // At 20 frames a second, 0.05 s is one frame, so each moth's wings run about one frame ahead
    // of the previous moth's.
    sheet.Draw(cr, Frame("bee/fly_", 4, t + 0.05 * m, 20.0), x, y, 80.0 + 8.0 * (m % 3),
               std::cos(angle) * 0.35);
  }
}

// ---- Rivet Rally: balloons race up past a riveted girder ----

void PaintRally(cairo_t* cr, const SpriteSheet& sheet, double t) {
  cairo_save(cr);
  cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 0.12);
  // The stripes repeat every 120 pixels, so wrapping the shift at 120 makes the movement look
  // continuous.
  const double shift = std::fmod(t * 120.0, 120.0);
  // Each stripe leans right by a full clip height on its way up, so the loop has to begin that far
  // left of the picture.
  for (double x = -kClipHeight; x < kClipWidth + kClipHeight; x += 120.0) {
    cairo_move_to(cr, x + shift, kClipHeight);
    cairo_line_to(cr, x + shift + 60.0, kClipHeight);
    cairo_line_to(cr, x + shift + 60.0 + kClipHeight, 0.0);
    cairo_line_to(cr, x + shift + kClipHeight, 0.0);
    cairo_close_path(cr);
  }
  cairo_fill(cr);
  cairo_restore(cr);
  // Girders with rivets.
  for (int g = 0; g < 2; ++g) {
    const double y = 330.0 + g * 330.0;
    SetColour(cr, 0x39424e);
    cairo_rectangle(cr, 0.0, y, kClipWidth, 44.0);
    cairo_fill(cr);
    SetColour(cr, 0xc9d1d9);
    for (double x = 20.0; x < kClipWidth; x += 56.0) {
      cairo_arc(cr, x, y + 22.0, 8.0, 0.0, 2.0 * kPi);
      cairo_fill(cr);
    }
  }
  const char* colours[] = {"red", "blue", "green", "yellow", "purple", "pink"};
  for (int b = 0; b < 6; ++b) {
    const double speed = 170.0 + 45.0 * Scatter(b, 7) + 10.0 * b;
    const double travel = kClipHeight + 300.0;
    // Moves the centre from 1110 up towards -150 and wraps there. Both ends are 150 pixels beyond
    // the picture, twice the balloon's half height, so the jump back is out of sight.
    const double y = kClipHeight + 150.0 - std::fmod(t * speed + Scatter(b, 8) * travel, travel);
    const double x = 60.0 + b * 84.0 + 22.0 * std::sin(t * 2.0 + b);
    sheet.Draw(cr, std::string("balloon/") + colours[b], x, y, 150.0, 0.12 * std::sin(t * 3.0 + b));
  }
  const double roll = std::fmod(t * 160.0, kClipWidth + 200.0) - 100.0;
  // Dividing the distance by the radius, 55, gives the angle of a ball rolling without slipping:
  // 55 pixels turn it by one radian.
  sheet.Draw(cr, "thorn_ball", roll, 880.0, 110.0, roll / 55.0);
  for (int c = 0; c < 3; ++c) {
    const double x = 120.0 + c * 150.0;
    const double spin = std::cos(t * 4.0 + c);
    cairo_save(cr);
    cairo_translate(cr, x, 780.0);
    // The width follows the cosine to suggest a turning coin. The floor of 0.08 matters because a
    // zero scale cannot be inverted and would put the cairo context into a lasting error state.
    cairo_scale(cr, std::max(0.08, std::fabs(spin)), 1.0);
    sheet.Draw(cr, "coin", 0.0, 0.0, 70.0);
    cairo_restore(cr);
  }
}

// Animations are listed by their first and last frames, matching the counts of 7 and 4 passed to
// Frame; a change to either count, or to a sprite name in a scene, belongs here as well.
std::vector<std::string> SpritesOf(PromoScene scene) {
  switch (scene) {
    case PromoScene::Puddles:
      return {"dog/corgi/idle_0", "dog/corgi/idle_6", "dog/pug/idle_0", "dog/pug/idle_6"};
    case PromoScene::Lantern:
      return {"bee/fly_0", "bee/fly_3"};
    case PromoScene::Rally:
      return {"balloon/red",    "balloon/blue", "balloon/green", "balloon/yellow",
              "balloon/purple", "balloon/pink", "thorn_ball",    "coin"};
  }
  return {};
}

}  // namespace

bool SpriteSheet::Load(const std::filesystem::path& artDir, const std::vector<std::string>& atlases,
                       std::string& error) {
  for (const std::string& name : atlases) {
    const std::filesystem::path png = artDir / (name + ".png");
    Surface surface(cairo_image_surface_create_from_png(png.string().c_str()));
    // Cairo reports a failed load through the surface's status, not through a null pointer.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
      error = "cannot read " + png.string();
      return false;
    }
    std::ifstream in(artDir / (name + ".json"));
    // Passing false turns parse exceptions off; a missing or malformed file gives a discarded
    // value, tested next.
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.contains("sprites") || !doc["sprites"].is_object()) {
      error = "cannot read the sprite list of " + name;
      return false;
    }
    for (const auto& [sprite, rect] : doc["sprites"].items()) {
      // The raw pointer stays valid after the move into atlases_, since moving a unique_ptr leaves
      // the surface where it is. A name found in a later atlas replaces the earlier entry, and a
      // missing height becomes 0, which Draw skips.
      sprites_[sprite] = Placed{surface.get(), rect.value("x", 0), rect.value("y", 0),
                                rect.value("w", 0), rect.value("h", 0)};
    }
    atlases_.push_back(std::move(surface));
  }
  return true;
}

std::vector<std::string> SpriteSheet::Named(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const auto& [name, placed] : sprites_) {
    // Searching from position 0 only makes this a starts-with test; an empty prefix matches every
    // sprite.
    if (name.rfind(prefix, 0) == 0) {
      out.push_back(name);
    }
  }
  return out;
}

void SpriteSheet::Draw(cairo_t* cr, const std::string& name, double x, double y, double height,
                       double radians, double alpha) const {
  const auto it = sprites_.find(name);
  if (it == sprites_.end() || it->second.h <= 0) {
    return;  // CheckSprites refused the game before any drawing
  }
  const Placed& p = it->second;
  const double scale = height / p.h;
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, radians);
  cairo_scale(cr, scale, scale);
  // Puts the sprite's centre on the origin, so the rotation and scaling above act about that
  // centre.
  cairo_translate(cr, -p.w / 2.0, -p.h / 2.0);
  cairo_rectangle(cr, 0.0, 0.0, p.w, p.h);
  // Without the clip, neighbouring sprites of the atlas would be painted too.
  cairo_clip(cr);
  // Shifts the atlas so the sprite's top left corner falls on the origin: for a sprite at (100,
  // 40), atlas pixel (100, 40) lands on (0, 0).
  cairo_set_source_surface(cr, p.atlas, -p.x, -p.y);
  // The filter belongs to the source pattern, so it has to be set after the source is.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
}

bool CheckSprites(const SpriteSheet& sheet, const PromoGame& game, std::string& error) {
  for (const std::string& name : SpritesOf(game.scene)) {
    if (!sheet.Has(name)) {
      error = game.title + " needs the sprite '" + name + "', which the art has not";
      return false;
    }
  }
  return true;
}

void PaintClipPicture(cairo_t* cr, const SpriteSheet& sheet, const PromoGame& game,
                      double seconds) {
  FillGradient(cr, kClipWidth, kClipHeight, game.skyTop, game.skyBottom);
  switch (game.scene) {
    case PromoScene::Puddles:
      PaintPuddles(cr, sheet, seconds);
      break;
    case PromoScene::Lantern:
      PaintLantern(cr, sheet, seconds);
      break;
    case PromoScene::Rally:
      PaintRally(cr, sheet, seconds);
      break;
  }
  // Painted last so that clouds, stars or balloons passing the top go behind the title.
  PaintTitleBand(cr, game);
}

void PaintIcon(cairo_t* cr, const SpriteSheet& sheet, const PromoGame& game) {
  const double side = kIconSide;
  const double radius = 36.0;
  cairo_new_path(cr);
  // Cairo joins each arc to the end of the previous one with a straight line, which forms the
  // sides. The clip then leaves the corners untouched, and it stays on the context after return.
  cairo_arc(cr, side - radius, radius, radius, -kPi / 2.0, 0.0);
  cairo_arc(cr, side - radius, side - radius, radius, 0.0, kPi / 2.0);
  cairo_arc(cr, radius, side - radius, radius, kPi / 2.0, kPi);
  cairo_arc(cr, radius, radius, radius, kPi, 1.5 * kPi);
  cairo_close_path(cr);
  cairo_clip(cr);
  FillGradient(cr, side, side, game.skyTop, game.skyBottom);
  SetColour(cr, game.band);
  cairo_rectangle(cr, 0.0, side - 34.0, side, 34.0);
  cairo_fill(cr);
  switch (game.scene) {
    case PromoScene::Puddles:
      sheet.Draw(cr, "dog/corgi/idle_0", side / 2.0, side / 2.0 - 6.0, 150.0);
      break;
    case PromoScene::Lantern:
      sheet.Draw(cr, "bee/fly_0", side / 2.0, side / 2.0 - 8.0, 130.0, -0.2);
      break;
    case PromoScene::Rally:
      sheet.Draw(cr, "balloon/red", side / 2.0 - 30.0, side / 2.0 - 10.0, 130.0, -0.15);
      sheet.Draw(cr, "balloon/blue", side / 2.0 + 30.0, side / 2.0 - 4.0, 120.0, 0.15);
      break;
  }
}

void ReleaseFontCaches() {
  // Cairo's font caches can hold fontconfig objects, so they must be dropped before FcFini.
  cairo_debug_reset_static_data();
  FcFini();
}

}  // namespace videogen
