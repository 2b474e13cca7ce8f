/*
 * Collects the sprite specs of the dogs, actors, level and interface into atlases, and paints the
 * application icon. Building the catalogue only gathers specs; pixels appear when a sprite's paint
 * callback is called. The icon reuses the same painters, layered from the sky tile up to a white
 * rim.
 */
#include "tools/artgen/catalogue.h"

#include <cmath>

#include "tools/artgen/actor_sprites.h"
#include "tools/artgen/dog_painter.h"
#include "tools/artgen/level_sprites.h"
#include "tools/artgen/paint.h"
#include "tools/artgen/ui_sprites.h"

namespace artgen {

std::vector<AtlasSpec> BuildCatalogue() {
  std::vector<AtlasSpec> atlases;
  for (const DogSkin& skin : DogSkins()) {
    atlases.push_back({"dog_" + skin.name, DogSprites(skin)});
  }
  atlases.push_back({"dog_icons", DogIconSprites()});
  atlases.push_back({"actors", ActorSprites()});
  atlases.push_back({"level", LevelSprites()});
  atlases.push_back({"ui", UiSprites()});
  return atlases;
}

void PaintAppIcon(cairo_t* cr) {
  const double size = kAppIconSize;
  // Filling uses up the path, so the tile is laid again for the clip and for the rim.
  auto tile = [size](cairo_t* c) { RoundedRectPath(c, 8.0, 8.0, size - 16.0, size - 16.0, 56.0); };
  tile(cr);
  cairo_pattern_t* sky = cairo_pattern_create_linear(0.0, 8.0, 0.0, size - 8.0);
  cairo_pattern_add_color_stop_rgb(sky, 0.0, 0.55, 0.86, 1.0);
  cairo_pattern_add_color_stop_rgb(sky, 1.0, 0.25, 0.62, 0.96);
  cairo_set_source(cr, sky);
  cairo_fill(cr);
  cairo_pattern_destroy(sky);

  cairo_save(cr);
  tile(cr);
  cairo_clip(cr);
  // A grassy hill for the dog to sit on.
  EllipsePath(cr, size / 2.0, size + 60.0, 190.0, 110.0);
  FillAndOutline(cr, Hex(0x6fd36a), Outline(Hex(0x6fd36a)), 5.0);
  // The dog, a little larger than in play.
  cairo_save(cr);
  // The shift comes before the scaling, so it is in icon pixels: half the enlarged frame width
  // left of centre.
  cairo_translate(cr, size / 2.0 - 1.2 * kDogFrameSize / 2.0, 56.0);
  cairo_scale(cr, 1.2, 1.2);
  PaintDog(cr, DogSkins().front(), IdlePose(0));
  cairo_restore(cr);
  // The guarding stroke: a hand-drawn arch over the dog.
  cairo_move_to(cr, 40.0, 196.0);
  cairo_curve_to(cr, 30.0, 100.0, 90.0, 46.0, 136.0, 50.0);
  cairo_curve_to(cr, 186.0, 54.0, 228.0, 100.0, 218.0, 190.0);
  StrokeRound(cr, Hex(0xffffff), 20.0);
  cairo_move_to(cr, 40.0, 196.0);
  cairo_curve_to(cr, 30.0, 100.0, 90.0, 46.0, 136.0, 50.0);
  cairo_curve_to(cr, 186.0, 54.0, 228.0, 100.0, 218.0, 190.0);
  StrokeRound(cr, Hex(0x3a2850), 12.0);
  // A bee bumping into the stroke.
  cairo_save(cr);
  cairo_translate(cr, 146.0, 16.0);
  cairo_scale(cr, 0.8, 0.8);
  for (const SpriteSpec& sprite : ActorSprites()) {
    if (sprite.name == "bee/fly_0") {
      // Moving right by the width before flipping keeps the mirrored bee in its box: x = 0 lands
      // on width.
      cairo_translate(cr, sprite.width, 0.0);
      cairo_scale(cr, -1.0, 1.0);
      sprite.paint(cr);
      break;
    }
  }
  cairo_restore(cr);
  cairo_restore(cr);
  // The clip is gone by now; inside it the rim would lose its outer 3 px.
  tile(cr);
  StrokeRound(cr, Hex(0xffffff, 0.9), 6.0);
}

}  // namespace artgen
