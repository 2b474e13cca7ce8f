/*
 * Checks the geometry an image emits by drawing the overlay into a draw list and reading the
 * commands back, with no pixels involved. The fixture owns one image and one list; a test sets the
 * image's fields, draws, and then inspects rectangles, source regions or triangles. Linear fills
 * are compared as exact rectangles, while radial fills are judged by total area and by sample
 * points. Positions are set with y up and read back with y down, so expected values are flipped
 * within the 1920 high screen.
 */
#include "engine/ui/image.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/texture.h"
#include "engine/ui/ui_test_world.h"

namespace engine {
namespace {

using test::UiTestWorld;

/// An image of 400 x 400 design pixels at the design screen's lower-left corner area
/// (x 100..500, y 100..500), drawn without a device (output = design, y down).
class ImageFill : public ::testing::Test {
 protected:
  // Filled is only the starting type; the aspect and sliced tests at the end set their own.
  ImageFill()
      : image_(world_.Box(world_.canvas(), "Fill", {300, 300}, {400, 400}).GetComponent<Image>()) {
    image_->type = ImageType::Filled;
  }

  // The list is cleared first, so it holds one draw and not the sum of several. The result refers
  // to the shared list_, so a later call replaces what an earlier reference shows.
  const DrawList& Draw() {
    list_.Clear();
    world_.ui().DrawOverlay(world_.render().CurrentLetterbox(), list_);
    return list_;
  }
  /// The area the list covers, triangles and rectangles.
  float Area() {
    // Overlapping pieces would be counted twice, so a matching total also means that the fill does
    // not draw over itself.
    const DrawList& list = Draw();
    float area = 0.0f;
    for (const DrawList::Command& c : list.commands()) {
      if (c.kind == DrawList::Command::Kind::FillRect || c.kind == DrawList::Command::Kind::Copy) {
        area += c.dest.width * c.dest.height;
      }
      for (int i = 0; c.kind == DrawList::Command::Kind::Triangles && i < c.indexCount; i += 3) {
        const auto& v = list.vertices();
        // Indices count from the command's own first vertex, so firstVertex has to be added to
        // reach the shared vertex array.
        const DrawVertex& a = v[c.firstVertex + list.indices()[c.firstIndex + i]];
        const DrawVertex& b = v[c.firstVertex + list.indices()[c.firstIndex + i + 1]];
        const DrawVertex& d = v[c.firstVertex + list.indices()[c.firstIndex + i + 2]];
        // Half the cross product of two edges is the triangle's area; the absolute value makes the
        // winding irrelevant.
        area += std::fabs((b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y)) * 0.5f;
      }
    }
    return area;
  }
  Rect OnlyRect() {
    const DrawList& list = Draw();
    // This check does not stop the test, because a function that returns a value cannot use
    // ASSERT; the empty rectangle below avoids reading the front of an empty list.
    EXPECT_EQ(list.commands().size(), 1u);
    return list.commands().empty() ? Rect{} : list.commands().front().dest;
  }

  UiTestWorld world_;
  Image* image_;
  DrawList list_;
};

struct LinearCase {
  const char* name;
  FillMethod method;
  int origin;
  float amount;
  Rect output;  // top-left origin; the image spans x 100..500 and y 1420..1820 there
};

// The image's top edge, 500 in design, is 1920 - 500 = 1420 here. A quarter of 400 is 100, so
// filling from the right starts at 500 - 100 = 400. The bottom half starts in the middle, at 1420
// + 200 = 1620, and the top half at 1420.
const LinearCase kLinear[] = {
    {"leftQuarter", FillMethod::Horizontal, 0, 0.25f, {100, 1420, 100, 400}},
    {"rightQuarter", FillMethod::Horizontal, 1, 0.25f, {400, 1420, 100, 400}},
    {"bottomHalf", FillMethod::Vertical, 0, 0.5f, {100, 1620, 400, 200}},
    {"topHalf", FillMethod::Vertical, 1, 0.5f, {100, 1420, 400, 200}},
    {"fullIsWhole", FillMethod::Horizontal, 0, 1.0f, {100, 1420, 400, 400}},
    {"overFullIsClamped", FillMethod::Vertical, 0, 1.7f, {100, 1420, 400, 400}},
};

class LinearFill : public ImageFill, public ::testing::WithParamInterface<LinearCase> {};

TEST_P(LinearFill, ShowsThePartFromItsOrigin) {
  const LinearCase& c = GetParam();
  image_->fillMethod = c.method;
  image_->fillOrigin = c.origin;
  image_->fillAmount = c.amount;
  EXPECT_EQ(OnlyRect(), c.output);
}

INSTANTIATE_TEST_SUITE_P(Cases, LinearFill, ::testing::ValuesIn(kLinear),
                         [](const auto& info) { return std::string(info.param.name); });

// An empty or negative amount must add no command at all, not even one of zero size, for linear
// and radial fills alike.
TEST_F(ImageFill, NothingOrLessDrawsNothing) {
  for (const FillMethod m : {FillMethod::Horizontal, FillMethod::Vertical, FillMethod::Radial360}) {
    image_->fillMethod = m;
    image_->fillAmount = 0.0f;
    EXPECT_TRUE(Draw().commands().empty());
    image_->fillAmount = -0.5f;
    EXPECT_TRUE(Draw().commands().empty());
  }
}

TEST_F(ImageFill, LinearFillCutsTheSpriteRegionWithTheRectangle) {
  image_->sprite = Sprite::FromTexture(
      std::make_shared<Texture>(64, 32, std::vector<std::uint8_t>(64 * 32 * 4, 255)));
  image_->fillMethod = FillMethod::Horizontal;
  image_->fillOrigin = 1;
  // A quarter of the 64 texel width is 16, and origin 1 takes it from the right, so the source
  // starts at 48. The vertical case below keeps this amount: 8 of the 32 rows, starting at 24.
  image_->fillAmount = 0.25f;
  const DrawList& list = Draw();
  ASSERT_EQ(list.commands().size(), 1u);
  EXPECT_EQ(list.commands()[0].source, (Rect{48, 0, 16, 32}));
  image_->fillMethod = FillMethod::Vertical;
  image_->fillOrigin = 0;  // the bottom rows, which come last in the texture
  EXPECT_EQ(Draw().commands()[0].source, (Rect{0, 24, 64, 8}));
}

// Origins 0 to 3 are the middles of the bottom, right, top and left edges. From the top, a
// clockwise quarter sweeps to the right edge and covers the upper right quadrant: (400, 400) is in
// it and (200, 400) is not. From the left, three eighths pass the top and end at the upper right
// corner.
struct RadialCase {
  const char* name;
  int origin;
  bool clockwise;
  float amount;
  Vector2 inside;   // a design point that must be covered
  Vector2 outside;  // and one that must not
};

// Eighths of a square are exact areas: the sweep reaches a corner or an edge's middle.
const RadialCase kRadial[] = {
    {"topClockwiseQuarter", 2, true, 0.25f, {400, 400}, {200, 400}},
    {"topAnticlockwiseQuarter", 2, false, 0.25f, {200, 400}, {400, 400}},
    {"bottomClockwiseEighth", 0, true, 0.125f, {250, 120}, {350, 120}},
    {"rightClockwiseHalf", 1, true, 0.5f, {300, 150}, {300, 450}},
    {"leftClockwiseThreeEighths", 3, true, 0.375f, {420, 480}, {450, 150}},
};

class RadialFill : public ImageFill, public ::testing::WithParamInterface<RadialCase> {};

// A point is covered when it lies on the same side of all three edges of some triangle. Both signs
// are accepted, so the winding does not matter, and a point on an edge counts as covered.
bool Covers(const DrawList& list, Vector2 output) {
  const auto& v = list.vertices();
  for (const DrawList::Command& c : list.commands()) {
    for (int i = 0; c.kind == DrawList::Command::Kind::Triangles && i < c.indexCount; i += 3) {
      const DrawVertex& a = v[c.firstVertex + list.indices()[c.firstIndex + i]];
      const DrawVertex& b = v[c.firstVertex + list.indices()[c.firstIndex + i + 1]];
      const DrawVertex& d = v[c.firstVertex + list.indices()[c.firstIndex + i + 2]];
      // The sign of this cross product tells on which side of the line from p to q the point r
      // lies; zero means on the line.
      auto side = [](const DrawVertex& p, const DrawVertex& q, Vector2 r) {
        return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
      };
      const float s1 = side(a, b, output);
      const float s2 = side(b, d, output);
      const float s3 = side(d, a, output);
      if ((s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0)) {
        return true;
      }
    }
  }
  return false;
}

TEST_P(RadialFill, SweepsFromItsOriginByTheAmount) {
  const RadialCase& c = GetParam();
  image_->fillMethod = FillMethod::Radial360;
  image_->fillOrigin = c.origin;
  image_->fillClockwise = c.clockwise;
  image_->fillAmount = c.amount;
  // Area has to come first, because it draws with the fields just set and so fills the list_ that
  // Covers reads below. For an eighth the expected area is 160000 / 8 = 20000.
  EXPECT_NEAR(Area(), 400.0f * 400.0f * c.amount, 1.0f);
  const Letterbox box = world_.render().CurrentLetterbox();
  EXPECT_TRUE(Covers(list_, box.DesignToOutput(c.inside)));
  EXPECT_FALSE(Covers(list_, box.DesignToOutput(c.outside)));
}

INSTANTIATE_TEST_SUITE_P(Cases, RadialFill, ::testing::ValuesIn(kRadial),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImageFill, PreserveAspectFitsTheSpriteInTheMiddle) {
  image_->type = ImageType::Simple;
  image_->preserveAspect = true;
  image_->sprite = Sprite::FromTexture(
      std::make_shared<Texture>(200, 100, std::vector<std::uint8_t>(200 * 100 * 4, 255)));
  // The 2:1 sprite is limited by the width: 400 wide makes it 200 high, and the 200 left over is
  // split evenly, which puts its top at 1420 + 100.
  EXPECT_EQ(OnlyRect(), (Rect{100, 1520, 400, 200}));
}

TEST_F(ImageFill, SlicedKeepsTheBordersAndStretchesTheMiddle) {
  image_->type = ImageType::Sliced;
  auto texture = std::make_shared<Texture>(60, 60, std::vector<std::uint8_t>(60 * 60 * 4, 255));
  image_->sprite = std::make_shared<Sprite>(texture, Rect{0, 0, 60, 60}, Vector2{0.5f, 0.5f},
                                            100.0f, SpriteBorder{20, 20, 20, 20});
  const DrawList& list = Draw();
  // Three columns by three rows, listed from the top left, put the middle piece at index 4. It
  // takes what the borders leave: 400 - 40 = 360 on screen and 60 - 40 = 20 in the texture.
  ASSERT_EQ(list.commands().size(), 9u);
  EXPECT_EQ(list.commands()[0].dest, (Rect{100, 1420, 20, 20}));    // top-left corner
  EXPECT_EQ(list.commands()[4].dest, (Rect{120, 1440, 360, 360}));  // stretched middle
  EXPECT_EQ(list.commands()[4].source, (Rect{20, 20, 20, 20}));
}

}  // namespace
}  // namespace engine
