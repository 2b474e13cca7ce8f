/*
 * Draws the whole sprite catalogue once and checks that it is complete, well packed and looks as
 * intended. Everything() holds the rendered atlases and sprite specs in a static that the
 * catalogue and dog tests share and do not change. Cut copies a sprite out of its atlas as
 * straight RGBA, and Difference or LineDifference turns two pictures or two lines into one number,
 * so visual rules such as a smooth loop or a hidden seam become thresholds. The app icon is
 * painted directly, apart from the catalogue.
 */
#include "tools/artgen/catalogue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/artgen/actor_sprites.h"
#include "tools/artgen/dog_painter.h"
#include "tools/artgen/icon_painter.h"
#include "tools/artgen/ui_sprites.h"

namespace artgen {
namespace {

// Straight RGBA pixels of one sprite cut out of its atlas.
struct Image {
  int w = 0;
  int h = 0;
  // Row by row from the top, w * h entries of red, green, blue and alpha, each from 0 to 255.
  std::vector<std::array<int, 4>> pixels;

  // Does no range check; x must be below w and y below h.
  const std::array<int, 4>& At(int x, int y) const {
    return pixels[static_cast<size_t>(y * w + x)];
  }
};

struct Drawn {
  std::vector<RenderedAtlas> atlases;
  // Points at the sprites inside catalogue below. Moving a Drawn keeps those addresses valid, but
  // copying one, or changing the catalogue's vectors after the map is filled, would leave the
  // pointers aimed at the wrong place.
  std::map<std::string, const SpriteSpec*> specs;
  std::vector<AtlasSpec> catalogue;
};

// Drawing everything takes a moment, so the suite does it once.
const Drawn& Everything() {
  static const Drawn drawn = [] {
    Drawn d;
    d.catalogue = BuildCatalogue();
    for (const AtlasSpec& spec : d.catalogue) {
      std::string error;
      std::optional<RenderedAtlas> atlas = RenderAtlas(spec, error);
      // Records a failure and goes on, since an ASSERT cannot be used in a function that returns a
      // value. A failed atlas is left out of atlases while its sprites stay in specs, so Cut later
      // reports them as missing.
      EXPECT_TRUE(atlas.has_value()) << error;
      if (atlas) {
        d.atlases.push_back(std::move(*atlas));
      }
      for (const SpriteSpec& sprite : spec.sprites) {
        // The loop variable must be a reference into d.catalogue; a copy of the spec would die at
        // the end of the iteration and leave this pointer dangling.
        d.specs[sprite.name] = &sprite;
      }
    }
    return d;
  }();
  return drawn;
}

// Returns the first atlas that holds the name, or null. The pointer leads into the static in
// Everything(), so it stays valid for the rest of the run.
const RenderedAtlas* AtlasOf(const std::string& name) {
  for (const RenderedAtlas& atlas : Everything().atlases) {
    if (atlas.rects.count(name) != 0) {
      return &atlas;
    }
  }
  return nullptr;
}

// An unknown name fails the test and gives an empty 0 by 0 image, so the caller can finish and
// report its other sprites.
Image Cut(const std::string& name) {
  const RenderedAtlas* atlas = AtlasOf(name);
  Image image;
  if (atlas == nullptr) {
    ADD_FAILURE() << "no sprite " << name;
    return image;
  }
  const PixelRect& r = atlas->rects.at(name);
  cairo_surface_t* surface = atlas->image.get();
  const unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  image.w = r.w;
  image.h = r.h;
  for (int y = r.y; y < r.y + r.h; ++y) {
    for (int x = r.x; x < r.x + r.w; ++x) {
      std::uint32_t p = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
      int a = static_cast<int>(p >> 24);
      auto channel = [&](int shift) {
        int premultiplied = static_cast<int>((p >> shift) & 0xff);
        // Undoes cairo's premultiplying: a stored 64 at alpha 128 becomes 64 * 255 / 128 = 127. A
        // fully transparent pixel has no colour to recover and would divide by zero, so it becomes
        // 0.
        return a == 0 ? 0 : premultiplied * 255 / a;
      };
      image.pixels.push_back({channel(16), channel(8), channel(0), a});
    }
  }
  return image;
}

// Mean absolute difference per channel, alpha-weighted colour plus alpha, in 0-255 units.
double Difference(const Image& a, const Image& b) {
  // Sizes that differ fail the test, but the loop still runs over the pixels both images have. For
  // scale, solid red against solid blue gives (255 + 0 + 255 + 0) / 4 = 127.5.
  EXPECT_EQ(a.w, b.w);
  EXPECT_EQ(a.h, b.h);
  double sum = 0.0;
  for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
    for (int c = 0; c < 4; ++c) {
      // Weighting by alpha keeps the colour of faint pixels from counting in full: white at alpha
      // 128 enters as 128, and at alpha 0 as nothing.
      double va = c == 3 ? a.pixels[i][c] : a.pixels[i][c] * a.pixels[i][3] / 255.0;
      double vb = c == 3 ? b.pixels[i][c] : b.pixels[i][c] * b.pixels[i][3] / 255.0;
      sum += std::abs(va - vb);
    }
  }
  return sum / (4.0 * static_cast<double>(a.pixels.size()));
}

std::string Frame(const std::string& skin, const char* kind, int i) {
  return "dog/" + skin + "/" + kind + "_" + std::to_string(i);
}

// Lists the names that must exist, written out by hand for fixed sprites and built from DogSkins()
// and BalloonColours() for the rest.
std::vector<std::string> RequiredNames() {
  std::vector<std::string> names = {"hive",
                                    "spider/body",
                                    "spider/thread_end",
                                    "glass/intact",
                                    "glass/cracked",
                                    "thorn_ball",
                                    "surface/lava",
                                    "surface/water",
                                    "surface/spikes",
                                    "block/green",
                                    "block/yellow",
                                    "platform/green",
                                    "platform/yellow",
                                    "coin",
                                    "star/on",
                                    "star/off",
                                    "ui/inkbar_frame",
                                    "ui/inkbar_fill",
                                    "ui/clock",
                                    "ui/panel",
                                    "ui/button_green",
                                    "ui/button_yellow",
                                    "ui/button_blue",
                                    "ui/button_red",
                                    "icon/lock",
                                    "icon/play",
                                    "icon/next",
                                    "icon/retry",
                                    "icon/home",
                                    "icon/shop",
                                    "icon/settings",
                                    "icon/music",
                                    "icon/sound",
                                    "icon/skip",
                                    "icon/video_ad",
                                    "icon/extra_ink",
                                    "bee/fly_0",
                                    "bee/fly_1"};
  for (const DogSkin& skin : DogSkins()) {
    // The counts 7 and 3 are literals here, not kDogIdleFrames and kDogHurtFrames, so the list
    // does not shrink along with those constants.
    for (int i = 0; i < 7; ++i) {
      names.push_back(Frame(skin.name, "idle", i));
    }
    for (int i = 0; i < 3; ++i) {
      names.push_back(Frame(skin.name, "hurt", i));
    }
  }
  for (const std::string& colour : BalloonColours()) {
    names.push_back("balloon/" + colour);
  }
  return names;
}

TEST(Catalogue, HasEverySpriteTheGameDraws) {
  // RequiredNames loops over these same two lists, so a list that lost entries would simply ask
  // for fewer sprites. The lower bounds catch that.
  EXPECT_GE(DogSkins().size(), 6u);
  EXPECT_GE(BalloonColours().size(), 3u);
  for (const std::string& name : RequiredNames()) {
    EXPECT_NE(AtlasOf(name), nullptr) << name;
  }
}

TEST(Catalogue, NamesAreUniqueAcrossAtlases) {
  std::set<std::string> seen;
  for (const RenderedAtlas& atlas : Everything().atlases) {
    for (const auto& [name, rect] : atlas.rects) {
      // insert reports false when the name was already there. AtlasOf stops at the first match, so
      // a second sprite of that name would never be looked at by the other tests.
      EXPECT_TRUE(seen.insert(name).second) << name << " is in two atlases";
    }
  }
}

TEST(Catalogue, AtlasesFitOnAPhoneAndSpritesStayInsideThem) {
  // An atlas that failed to render is absent from the list, and the loop below would pass without
  // it.
  ASSERT_EQ(Everything().atlases.size(), Everything().catalogue.size());
  for (const RenderedAtlas& atlas : Everything().atlases) {
    int w = cairo_image_surface_get_width(atlas.image.get());
    int h = cairo_image_surface_get_height(atlas.image.get());
    EXPECT_LE(w, kMaxAtlasSide) << atlas.name;
    EXPECT_LE(h, kMaxAtlasSide) << atlas.name;
    for (const auto& [name, r] : atlas.rects) {
      EXPECT_GT(r.w, 0) << name;
      EXPECT_GT(r.h, 0) << name;
      EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= w && r.y + r.h <= h) << name;
    }
    for (auto a = atlas.rects.begin(); a != atlas.rects.end(); ++a) {
      for (auto b = std::next(a); b != atlas.rects.end(); ++b) {
        const PixelRect& p = a->second;
        const PixelRect& q = b->second;
        // The strict comparison asks for at least one free pixel between two rects: one ending at
        // 10 and another starting at 10 touch and fail, while a start at 11 passes.
        bool apart = p.x + p.w < q.x || q.x + q.w < p.x || p.y + p.h < q.y || q.y + q.h < p.y;
        EXPECT_TRUE(apart) << a->first << " touches " << b->first;
      }
    }
  }
}

TEST(Catalogue, EverySpriteHasVisiblePixels) {
  for (const auto& [name, spec] : Everything().specs) {
    Image image = Cut(name);
    size_t opaque = 0;
    for (const auto& p : image.pixels) {
      // Counts pixels above about a quarter opacity. More than a fiftieth of the box must reach
      // that, so a 100 by 100 sprite needs over 200 of them.
      opaque += p[3] > 64 ? 1 : 0;
    }
    EXPECT_GT(opaque, image.pixels.size() / 50) << name << " is (nearly) empty";
  }
}

TEST(Catalogue, FreeStandingSpritesAreNotCutOffAtTheirEdges) {
  // Sprites that neither tile nor stretch must fit their box with room to spare; paint that
  // reaches the edge was clipped.
  for (const auto& [name, spec] : Everything().specs) {
    // Sprites that tile on either axis or have a stretch border are meant to paint up to their
    // edges, so they are skipped as a whole.
    if (spec->tilesHorizontally || spec->tilesVertically || spec->border) {
      continue;
    }
    Image image = Cut(name);
    int worst = 0;
    for (int x = 0; x < image.w; ++x) {
      worst = std::max({worst, image.At(x, 0)[3], image.At(x, image.h - 1)[3]});
    }
    for (int y = 0; y < image.h; ++y) {
      worst = std::max({worst, image.At(0, y)[3], image.At(image.w - 1, y)[3]});
    }
    // Alpha up to 6 of 255 is allowed, which leaves room for a trace of soft edge but not for a
    // clipped shape.
    EXPECT_LE(worst, 6) << name << " touches the edge of its box";
  }
}

// How unlike two columns (or rows) of an image are, per channel.
double LineDifference(const Image& image, bool columns, int a, int b) {
  // The indices a and b are x positions when columns is true and y positions otherwise, and i
  // walks along the line. Colours are compared unweighted here, unlike in Difference.
  int length = columns ? image.h : image.w;
  double sum = 0.0;
  for (int i = 0; i < length; ++i) {
    const auto& p = columns ? image.At(a, i) : image.At(i, a);
    const auto& q = columns ? image.At(b, i) : image.At(i, b);
    for (int c = 0; c < 4; ++c) {
      sum += std::abs(p[c] - q[c]);
    }
  }
  return sum / (4.0 * length);
}

TEST(Catalogue, TilingSpritesMeetThemselvesWithoutASeam) {
  int checked = 0;
  for (const auto& [name, spec] : Everything().specs) {
    Image image = Cut(name);
    for (bool columns : {true, false}) {
      // Each axis is judged by its own flag, so a sprite that tiles both ways is checked twice and
      // one that tiles neither way not at all.
      if (columns ? !spec->tilesHorizontally : !spec->tilesVertically) {
        continue;
      }
      int size = columns ? image.w : image.h;
      // The wrap (last line to first) must look like any step between neighbouring lines.
      double typical = 0.0;
      for (int i = 1; i + 1 < size; ++i) {
        typical = std::max(typical, LineDifference(image, columns, i, i + 1));
      }
      double seam = LineDifference(image, columns, size - 1, 0);
      // The extra 1.0 matters for flat sprites, whose typical step is close to zero and would
      // otherwise leave no room for rounding.
      EXPECT_LE(seam, typical + 1.0) << name << (columns ? " left/right" : " top/bottom");
      ++checked;
    }
  }
  // Keeps the test from passing with nothing to check if the tiling flags were lost.
  EXPECT_GE(checked, 3);
}

TEST(Catalogue, AnimationFramesShareTheirSize) {
  std::map<std::string, std::set<std::pair<int, int>>> sizes;
  for (const RenderedAtlas& atlas : Everything().atlases) {
    for (const auto& [name, r] : atlas.rects) {
      // A frame is a name with nothing but digits after its last underscore: bee/fly_0 belongs to
      // bee/fly, while spider/thread_end is passed over.
      size_t underscore = name.rfind('_');
      if (underscore == std::string::npos ||
          name.find_first_not_of("0123456789", underscore + 1) != std::string::npos) {
        continue;
      }
      std::string animation = name.substr(0, underscore);
      if (animation.ends_with("/idle") || animation.ends_with("/hurt")) {
        animation = animation.substr(0, animation.rfind('/'));  // idle and hurt swap in place
      }
      sizes[animation].insert({r.w, r.h});
    }
  }
  // Expects one group for each skin and at least two more, so frames that were renamed out of the
  // pattern do not go unnoticed.
  EXPECT_GE(sizes.size(), DogSkins().size() + 2);
  for (const auto& [animation, set] : sizes) {
    EXPECT_EQ(set.size(), 1u) << animation << " frames differ in size";
  }
}

// Runs each test below once per dog skin; the parameter is the skin's name as used in sprite
// names.
class DogFrames : public testing::TestWithParam<std::string> {};

TEST_P(DogFrames, IdleIsAGentleSeamlessLoop) {
  const std::string& skin = GetParam();
  std::vector<Image> idle;
  for (int i = 0; i < kDogIdleFrames; ++i) {
    idle.push_back(Cut(Frame(skin, "idle", i)));
  }
  double largestStep = 0.0;
  for (int i = 0; i + 1 < kDogIdleFrames; ++i) {
    double step = Difference(idle[i], idle[i + 1]);
    EXPECT_GT(step, 0.05) << "idle " << i << " and " << i + 1 << " are the same picture";
    // The largest step is the yardstick for the wrap: if it is 2.0, the last and first frames may
    // differ by up to 3.0.
    largestStep = std::max(largestStep, step);
  }
  // The wrap from the last frame to the first is a step like the others, not a jump back.
  EXPECT_LE(Difference(idle.back(), idle.front()), 1.5 * largestStep);
  // Gentle: the dog moves, it does not change.
  EXPECT_LT(largestStep, 8.0);
}

TEST_P(DogFrames, HurtIsClearlyDifferentFromIdle) {
  const std::string& skin = GetParam();
  double idleSpread = 0.0;
  for (int i = 1; i < kDogIdleFrames; ++i) {
    // Measures how far idle strays from its first frame. A hurt frame must lie more than one and a
    // half times as far from that same frame, so a spread of 4 asks for over 6.
    idleSpread =
        std::max(idleSpread, Difference(Cut(Frame(skin, "idle", 0)), Cut(Frame(skin, "idle", i))));
  }
  std::vector<Image> hurt;
  for (int i = 0; i < kDogHurtFrames; ++i) {
    hurt.push_back(Cut(Frame(skin, "hurt", i)));
    EXPECT_GT(Difference(hurt.back(), Cut(Frame(skin, "idle", 0))), 1.5 * idleSpread)
        << "hurt " << i << " reads like an idle frame";
  }
  for (int i = 0; i + 1 < kDogHurtFrames; ++i) {
    EXPECT_GT(Difference(hurt[i], hurt[i + 1]), 0.5) << "hurt " << i << " and " << i + 1;
  }
}

// A shop that shows icons and a level that shows one skin must not decode the other skins.
TEST_P(DogFrames, SitInAnAtlasOfTheirOwnAndHaveAnIconLikeTheirFirstIdleFrame) {
  const std::string& skin = GetParam();
  const RenderedAtlas* atlas = AtlasOf(Frame(skin, "idle", 0));
  ASSERT_NE(atlas, nullptr);
  EXPECT_EQ(atlas->name, "dog_" + skin);
  for (const auto& [name, rect] : atlas->rects) {
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    // The skin's icon has the same prefix and would pass here; the check on the name dog_icons
    // below is what keeps it out.
    EXPECT_EQ(name.rfind("dog/" + skin + "/", 0), 0u) << name << " shares the skin's atlas";
  }
  const std::string icon = "dog/" + skin + "/icon";
  const RenderedAtlas* icons = AtlasOf(icon);
  ASSERT_NE(icons, nullptr);
  EXPECT_EQ(icons->name, "dog_icons");
  // Exactly zero is a fair demand because equal pixels subtract to exactly zero. Difference also
  // checks that the two sizes match.
  EXPECT_EQ(Difference(Cut(icon), Cut(Frame(skin, "idle", 0))), 0.0);
}

std::vector<std::string> SkinNames() {
  std::vector<std::string> names;
  for (const DogSkin& skin : DogSkins()) {
    names.push_back(skin.name);
  }
  return names;
}

// No name function is given, so gtest numbers the tests, and the number in a failure is the skin's
// position in DogSkins().
INSTANTIATE_TEST_SUITE_P(Skins, DogFrames, testing::ValuesIn(SkinNames()));

TEST(Catalogue, SkinsLookDistinct) {
  std::vector<std::string> skins = SkinNames();
  for (size_t a = 0; a < skins.size(); ++a) {
    // Starts after a so each pair is compared once: six skins make 15 pairs.
    for (size_t b = a + 1; b < skins.size(); ++b) {
      double d = Difference(Cut(Frame(skins[a], "idle", 0)), Cut(Frame(skins[b], "idle", 0)));
      EXPECT_GT(d, 6.0) << skins[a] << " and " << skins[b] << " look alike";
    }
  }
}

TEST(Catalogue, BeeWingsFlap) {
  for (int i = 0; i + 1 < kBeeFlyFrames; ++i) {
    std::string a = "bee/fly_" + std::to_string(i);
    std::string b = "bee/fly_" + std::to_string(i + 1);
    EXPECT_GT(Difference(Cut(a), Cut(b)), 0.5) << a << " and " << b;
  }
}

TEST(Catalogue, CrackedGlassShowsItsCracks) {
  // The mean runs over the whole sprite, so thin cracks must be strong: a change of 60 in every
  // channel has to cover over a twentieth of the pixels to exceed 3.0.
  EXPECT_GT(Difference(Cut("glass/intact"), Cut("glass/cracked")), 3.0);
}

TEST(Catalogue, StarsOnAndOffDiffer) {
  EXPECT_GT(Difference(Cut("star/on"), Cut("star/off")), 20.0);
}

TEST(AppIcon, FillsItsSquareWithRoundedCorners) {
  SpriteSpec icon;
  icon.name = "app_icon";
  icon.width = kAppIconSize;
  icon.height = kAppIconSize;
  icon.paint = PaintAppIcon;
  SurfacePtr image = PaintSprite(icon);
  const unsigned char* data = cairo_image_surface_get_data(image.get());
  int stride = cairo_image_surface_get_stride(image.get());
  // Reads the fourth byte of the pixel, which is the alpha of a 0xAARRGGBB value on a
  // little-endian machine.
  auto alpha = [&](int x, int y) { return data[y * stride + x * 4 + 3]; };
  EXPECT_EQ(alpha(kAppIconSize / 2, kAppIconSize / 2), 255);
  // Twelve pixels down at mid-width must already be solid, while the pixel near the corner must be
  // fully clear; together they rule out both a wide margin and a plain square.
  EXPECT_EQ(alpha(kAppIconSize / 2, 12), 255) << "top edge";
  EXPECT_EQ(alpha(1, 1), 0) << "corner is rounded off";
}

}  // namespace
}  // namespace artgen
