/*
 * Draws small scenes through the whole engine and reads single pixels back to see what the render
 * system made of them. A typical test builds a world, adds a camera with a blue background, sets
 * up objects, runs frames and compares the colour at chosen world points. Nothing shows until a
 * frame has run, so each change is followed by at least one before the next look. Some tests also
 * read build counters to prove that unchanged shapes are not worked out again, and others render
 * to a texture, a file or no device at all.
 */
#include "engine/render/render_system.h"

#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "engine/render/line_renderer.h"
#include "engine/render/polygon_renderer.h"
#include "engine/render/render_test_world.h"
#include "engine/render/render_texture.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/streaming_texture.h"
#include "engine/testing/temp_data_folder.h"

namespace engine {
namespace {

using test::Near;
using test::RenderTestWorld;

using test::kBlue;
using test::kGreen;
using test::kRed;
using test::Square;

// The sprite is a square one unit wide at scale 1, centred on the given point. The returned
// renderer belongs to an object in the world, which lets a test disable it or reach its object
// later.
SpriteRenderer& AddSprite(RenderTestWorld& world, Vector3 at, Color32 c, int order = 0,
                          float scale = 1.0f) {
  GameObject& o = world.engine().CreateGameObject("Sprite");
  o.transform().SetPosition(at);
  o.transform().SetLocalScale({scale, scale, 1.0f});
  auto& r = o.AddComponent<SpriteRenderer>();
  r.sprite = Square(c);
  r.sortingOrder = order;
  return r;
}

// World unit 1 is 100 design pixels; the design centre is the world origin.
Vector2 Design(float worldX, float worldY) {
  // For example, world (2, 3) becomes design pixel (740, 1260); y grows upwards in both.
  return {540.0f + worldX * 100.0f, 960.0f + worldY * 100.0f};
}

TEST(RenderSystem, FillsTheDesignAreaWithTheCameraBackgroundAndTheBarsWithTheLetterbox) {
  // The scale is 200 / 1920, so the design area is 112.5 pixels wide with bars of about 143 on
  // each side. Pixels 10 and 390 fall in the bars and 200 in the area.
  RenderTestWorld world(400, 200);  // landscape: bars left and right
  world.AddCamera({0.0f, 0.0f, 1.0f, 1.0f});
  world.render().letterboxColor = {0.0f, 0.0f, 0.0f, 1.0f};
  world.RunFrames(1);
  EXPECT_PRED2(Near, world.Pixel(200, 100), kBlue);
  EXPECT_PRED2(Near, world.Pixel(10, 100), (Color32{0, 0, 0, 255}));
  EXPECT_PRED2(Near, world.Pixel(390, 100), (Color32{0, 0, 0, 255}));
}

TEST(RenderSystem, DrawsSpritesWhereTheCameraSeesThem) {
  RenderTestWorld world;
  world.AddCamera();
  AddSprite(world, {2.0f, 3.0f, 0.0f}, kRed);
  world.RunFrames(1);
  EXPECT_PRED2(Near, world.DesignPixel(Design(2.0f, 3.0f)), kRed);
  EXPECT_PRED2(Near, world.DesignPixel(Design(2.0f, 4.0f)), kBlue);  // half a unit above its top
  EXPECT_PRED2(Near, world.DesignPixel(Design(0.0f, 0.0f)), kBlue);
}

// A is red and created first, B is green and created second, both at the same x and y. A smaller z
// is nearer the camera, and when order and z are equal the later one, B, covers A.
struct OrderCase {
  const char* name;
  int orderA;
  float zA;
  int orderB;
  float zB;
  bool aOnTop;
};

const OrderCase kOrders[] = {
    {"higherOrderOnTop", 2, 0.0f, 1, 0.0f, true},
    {"orderBeatsDepth", 1, 5.0f, 0, -5.0f, true},
    {"nearerOnTopInOneOrder", 0, -1.0f, 0, 1.0f, true},
    {"fartherBelowInOneOrder", 0, 3.0f, 0, 0.0f, false},
    {"laterOnTopWhenEqual", 0, 0.0f, 0, 0.0f, false},
};

class RenderOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(RenderOrder, SortsBySortingOrderThenDepthThenCreation) {
  const OrderCase& c = GetParam();
  RenderTestWorld world;
  world.AddCamera();
  AddSprite(world, {0.0f, 0.0f, c.zA}, kRed, c.orderA);
  AddSprite(world, {0.0f, 0.0f, c.zB}, kGreen, c.orderB);
  world.RunFrames(1);
  EXPECT_PRED2(Near, world.DesignPixel(Design(0.0f, 0.0f)), c.aOnTop ? kRed : kGreen);
}

INSTANTIATE_TEST_SUITE_P(Cases, RenderOrder, ::testing::ValuesIn(kOrders),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RenderSystem, DisabledRenderersAndInactiveObjectsDrawNothing) {
  RenderTestWorld world;
  world.AddCamera();
  SpriteRenderer& hidden = AddSprite(world, {0.0f, 0.0f, 0.0f}, kRed);
  SpriteRenderer& gone = AddSprite(world, {2.0f, 0.0f, 0.0f}, kRed);
  // Two ways to hide: this one switches off only the renderer, the next the whole object.
  // Switching the renderer back on later must bring the sprite back.
  hidden.SetEnabled(false);
  gone.gameObject().SetActive(false);
  world.RunFrames(1);
  EXPECT_PRED2(Near, world.DesignPixel(Design(0.0f, 0.0f)), kBlue);
  EXPECT_PRED2(Near, world.DesignPixel(Design(2.0f, 0.0f)), kBlue);
  hidden.SetEnabled(true);
  world.RunFrames(1);
  EXPECT_PRED2(Near, world.DesignPixel(Design(0.0f, 0.0f)), kRed);
}

TEST(RenderSystem, FlipMirrorsASpriteAroundItsPivot) {
  RenderTestWorld world;
  world.AddCamera();
  // A sprite whose pivot is its left edge: it covers x 0..1, flipped x -1..0.
  std::shared_ptr<Sprite> square = Square(kRed);
  // The pivot is a fraction of the sprite's size, so (0, 0.5) is the middle of its left edge.
  auto leftPivot = std::make_shared<Sprite>(square->texture(), square->rect(), Vector2{0.0f, 0.5f});
  GameObject& o = world.engine().CreateGameObject("Flipped");
  auto& r = o.AddComponent<SpriteRenderer>();
  r.sprite = leftPivot;
  world.RunFrames(1);
  // Both sides of the pivot are checked before and after the flip, so a sprite drawn on both sides
  // or on neither would fail too.
  EXPECT_PRED2(Near, world.DesignPixel(Design(0.5f, 0.0f)), kRed);
  EXPECT_PRED2(Near, world.DesignPixel(Design(-0.5f, 0.0f)), kBlue);
  r.flipX = true;
  world.RunFrames(1);
  EXPECT_PRED2(Near, world.DesignPixel(Design(0.5f, 0.0f)), kBlue);
  EXPECT_PRED2(Near, world.DesignPixel(Design(-0.5f, 0.0f)), kRed);
}

TEST(RenderSystem, RotatesSpritesCounterClockwise) {
  RenderTestWorld world;
  world.AddCamera();
  // A 1 x 0.2 bar pointing right from its pivot at the left end, turned by 90 degrees.
  std::shared_ptr<Sprite> square = Square(kRed);
  // The rectangle is in texels at 100 to a unit, so 100 x 20 gives the 1 x 0.2 bar.
  auto bar = std::make_shared<Sprite>(square->texture(), Rect{0, 0, 100, 20}, Vector2{0.0f, 0.5f});
  GameObject& o = world.engine().CreateGameObject("Bar");
  o.AddComponent<SpriteRenderer>().sprite = bar;
  o.transform().SetRotation(90.0f);
  world.RunFrames(1);
  // Counter-clockwise takes (0.7, 0) to (0, 0.7); a clockwise turn would put it at (0, -0.7) and
  // leave this point blue.
  EXPECT_PRED2(Near, world.DesignPixel(Design(0.0f, 0.7f)), kRed);  // now pointing up
  EXPECT_PRED2(Near, world.DesignPixel(Design(0.7f, 0.0f)), kBlue);
}

TEST(RenderSystem, DrawsPolygonsFilledAndLinesInLocalSpace) {
  RenderTestWorld world;
  world.AddCamera();
  GameObject& ground = world.engine().CreateGameObject("Ground");
  auto& poly = ground.AddComponent<PolygonRenderer>();
  // An L shape (concave): the notch at its top right stays empty.
  poly.points = {{-2, -2}, {2, -2}, {2, 0}, {0, 0}, {0, 2}, {-2, 2}};
  poly.color = {0, 1, 0, 1};
  GameObject& stroke = world.engine().CreateGameObject("Stroke");
  // The line's points are at y 0 and local, so the stroke must appear at y 5. Had they been taken
  // as world points, it would lie at y 0.
  stroke.transform().SetPosition({0.0f, 5.0f, 0.0f});
  auto& line = stroke.AddComponent<LineRenderer>();
  line.useWorldSpace = false;
  line.positions = {{-2, 0, 0}, {2, 0, 0}};
  line.startWidth = line.endWidth = 0.4f;
  line.startColor = line.endColor = {1, 0, 0, 1};
  world.RunFrames(1);
  // The first two points lie in the upright arm and in the foot of the L; the third lies in the
  // notch, which filling the bounding box would cover.
  EXPECT_PRED2(Near, world.DesignPixel(Design(-1.0f, 1.0f)), kGreen);
  EXPECT_PRED2(Near, world.DesignPixel(Design(1.0f, -1.0f)), kGreen);
  EXPECT_PRED2(Near, world.DesignPixel(Design(1.0f, 1.0f)), kBlue);
  EXPECT_PRED2(Near, world.DesignPixel(Design(0.0f, 5.0f)), kRed);
  // Round caps reach half the width past the ends.
  EXPECT_PRED2(Near, world.DesignPixel(Design(2.12f, 5.0f)), kRed);
  // Half of the width 0.4 is 0.2, so the cap ends at x 2.2: 2.12 is inside it and 2.4 is past it.
  EXPECT_PRED2(Near, world.DesignPixel(Design(2.4f, 5.0f)), kBlue);
  EXPECT_EQ(poly.triangulations(), 1);
  world.RunFrames(2);
  EXPECT_EQ(poly.triangulations(), 1) << "unchanged points are triangulated once";
}

// A polygon's triangles are kept between frames; a change after that still shows.
TEST(RenderSystem, APolygonChangedAfterItsTrianglesWereKeptIsDrawnAsItIsNow) {
  RenderTestWorld world;
  world.AddCamera();
  GameObject& ground = world.engine().CreateGameObject("Ground");
  auto& poly = ground.AddComponent<PolygonRenderer>();
  poly.points = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  poly.color = {0, 1, 0, 1};
  // Two frames, so the triangles are already kept when the first change comes. The changes below
  // add up: each one starts from the state the last one left.
  world.RunFrames(2);
  ASSERT_PRED2(Near, world.DesignPixel(Design(0.0f, 0.0f)), kGreen);
  poly.color = {1, 0, 0, 1};
  world.RunFrames(1);
  EXPECT_PRED2(Near, world.DesignPixel(Design(0.0f, 0.0f)), kRed) << "a new colour";
  ground.transform().SetPosition({3.0f, 0.0f, 0.0f});
  world.RunFrames(1);
  EXPECT_PRED2(Near, world.DesignPixel(Design(3.0f, 0.0f)), kRed) << "moved";
  EXPECT_PRED2(Near, world.DesignPixel(Design(0.0f, 0.0f)), kBlue);
  // With the object at x 3 this corner is at (4, 4) in the world. The top edge falls from there to
  // (2, 1) and is at y 3.7 where x is 3.8, so (3.8, 3) is now inside.
  poly.points[2] = {1, 4};
  world.RunFrames(1);
  EXPECT_PRED2(Near, world.DesignPixel(Design(3.8f, 3.0f)), kRed) << "a point moved";
  poly.outline = true;
  poly.outlineColor = {0, 1, 0, 1};
  poly.outlineWidth = 0.4f;
  world.RunFrames(1);
  // World x 2 is the polygon's left edge, local -1 moved by 3, where the outline covers the red
  // fill.
  EXPECT_PRED2(Near, world.DesignPixel(Design(2.0f, 0.0f)), kGreen) << "an outline added";
}

TEST(RenderSystem, ALineKeepsItsTrianglesUntilItsPointsWidthOrColourChange) {
  RenderTestWorld world;
  world.AddCamera();
  GameObject& stroke = world.engine().CreateGameObject("Stroke");
  auto& line = stroke.AddComponent<LineRenderer>();
  line.useWorldSpace = false;
  line.positions = {{-2, 0, 0}, {2, 0, 0}};
  line.startWidth = line.endWidth = 0.4f;
  line.startColor = line.endColor = {1, 0, 0, 1};
  world.RunFrames(3);
  EXPECT_EQ(line.meshBuilds(), 1);
  EXPECT_PRED2(Near, world.DesignPixel(Design(0.0f, 0.0f)), kRed) << "kept triangles still draw";
  // Applied one after another to the same line, each touching one of the inputs that shape the
  // triangles: points, width and colour.
  const std::function<void()> changes[] = {
      [&] {
        line.positions.push_back({2, 2, 0});
      },
      [&] { line.endWidth = 0.8f; },
      [&] {
        line.endColor = {0, 1, 0, 1};
      },
  };
  int builds = 1;
  for (const auto& change : changes) {
    change();
    // Two frames for each change: the first must build once, and the second must not build again.
    world.RunFrames(2);
    EXPECT_EQ(line.meshBuilds(), ++builds);
  }
  // Moved and turned with its object, the kept triangles are drawn where it went to.
  line.positions = {{-2, 0, 0}, {2, 0, 0}};
  // Going back to the first points and colour is itself a change, so the count is read again only
  // after frames have run. The end width stays at 0.8.
  line.endColor = line.startColor;
  world.RunFrames(2);
  builds = line.meshBuilds();
  stroke.transform().SetPosition({0.0f, 3.0f, 0.0f});
  // Turned about (0, 3), the stroke now stands from y 1 to 5 at x 0. The points at 4.5 and 1.5
  // test both halves, and (1.5, 3) would be red if only the move had been applied.
  stroke.transform().SetRotation(90.0f);
  world.RunFrames(2);
  // Moving and turning keep the shape, so the same triangles serve and the count stays where it
  // was.
  EXPECT_EQ(line.meshBuilds(), builds);
  EXPECT_PRED2(Near, world.DesignPixel(Design(0.0f, 4.5f)), kRed);
  EXPECT_PRED2(Near, world.DesignPixel(Design(0.0f, 1.5f)), kRed);
  EXPECT_PRED2(Near, world.DesignPixel(Design(1.5f, 3.0f)), kBlue) << "no longer lying flat";
  EXPECT_PRED2(Near, world.DesignPixel(Design(1.5f, 0.0f)), kBlue) << "no longer where it was";
  // A stretched object changes the triangles' shape: they are built again.
  stroke.transform().SetLocalScale({2.0f, 1.0f, 1.0f});
  world.RunFrames(2);
  EXPECT_EQ(line.meshBuilds(), builds + 1);
}

TEST(RenderSystem, StreamingTextureShowsTheLatestFrame) {
  RenderTestWorld world;
  world.AddCamera();
  auto stream = std::make_shared<StreamingTexture>(4, 4);
  GameObject& o = world.engine().CreateGameObject("Video");
  o.transform().SetLocalScale({25.0f, 25.0f, 1.0f});  // 4 texels at 100 a unit, one unit wide
  // The sprite is made once, before any frame is uploaded, and is never set again; later updates
  // must show through it.
  o.AddComponent<SpriteRenderer>().sprite = Sprite::FromTexture(stream);
  // Four bytes for each of the 16 texels. Starting from 255 keeps alpha opaque, as the loops below
  // change only the colour bytes.
  std::vector<std::uint8_t> frame(4 * 4 * 4, 255);
  for (std::size_t i = 0; i < frame.size(); i += 4) {
    frame[i + 1] = frame[i + 2] = 0;  // red
  }
  ASSERT_TRUE(stream->Update(frame));
  world.RunFrames(1);
  EXPECT_PRED2(Near, world.DesignPixel(Design(0.0f, 0.0f)), kRed);
  for (std::size_t i = 0; i < frame.size(); i += 4) {
    frame[i] = 0;
    frame[i + 1] = 255;  // green
  }
  ASSERT_TRUE(stream->Update(frame));
  world.RunFrames(1);
  EXPECT_PRED2(Near, world.DesignPixel(Design(0.0f, 0.0f)), kGreen);
  // Ten bytes are not the 64 that a 4 x 4 frame needs, so the update is refused.
  EXPECT_FALSE(stream->Update(std::vector<std::uint8_t>(10)));
}

TEST(RenderSystem, RendersACameraIntoARenderTexture) {
  RenderTestWorld world;
  Camera& camera = world.AddCamera();
  SpriteRenderer& original = AddSprite(world, {0.0f, 0.0f, 0.0f}, kRed, 0, 3.0f);
  world.RunFrames(1);
  // A tenth of the design size on each side, which keeps the proportions of the camera's view.
  RenderTexture target(108, 192);
  ASSERT_TRUE(world.render().RenderCamera(camera, target));
  original.SetEnabled(false);  // from now on only the texture can show red
  // Draw the thumbnail over the whole output and read its centre and a corner back.
  GameObject& o = world.engine().CreateGameObject("Thumbnail");
  o.transform().SetPosition({0.0f, 0.0f, -5.0f});
  // The texture is a local variable, so the shared pointer gets a deleter that does nothing; the
  // default one would try to delete an object on the stack.
  auto shared = std::shared_ptr<RenderTexture>(&target, [](RenderTexture*) {});
  // At 10 pixels to a unit, 108 x 192 becomes 10.8 x 19.2 units, exactly the camera's whole view.
  o.AddComponent<SpriteRenderer>().sprite = Sprite::FromTexture(shared, 10.0f);
  o.GetComponent<SpriteRenderer>()->sortingOrder = 5;
  world.RunFrames(1);
  EXPECT_PRED2(Near, world.DesignPixel(Design(0.0f, 0.0f)), kRed);
  // The red square is 3 units wide and ends 1.5 from the centre, so this far out the picture must
  // show the background.
  EXPECT_PRED2(Near, world.DesignPixel(Design(4.0f, 8.0f)), kBlue);
}

TEST(RenderSystem, SavesTheFrameAtTheDesignResolution) {
  // The output is an eighth of the design size, so an image saved at the window's size would be
  // 135 x 240 and fail below.
  RenderTestWorld world(135, 240);
  world.AddCamera();
  AddSprite(world, {0.0f, 0.0f, 0.0f}, kRed);
  world.RunFrames(1);
  const testing::TempDataFolder folder("screenshot");
  const std::filesystem::path file = folder / "screenshot.png";
  ASSERT_TRUE(world.render().SaveScreenshot(file.string()));
  SDL_Surface* image = IMG_Load(file.string().c_str());
  // Loading returns null on failure, so the test has to stop here before reading the size.
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->w, 1080);
  EXPECT_EQ(image->h, 1920);
  // The caller owns the surface that IMG_Load returns and has to free it.
  SDL_FreeSurface(image);
}

TEST(RenderSystem, WithoutADeviceDrawsNothingAndScreenshotsFail) {
  // A world of 0 by 0 has no device. Running frames must still work, but none counts as drawn, and
  // a screenshot reports failure through its return value.
  RenderTestWorld world(0, 0);
  world.AddCamera();
  AddSprite(world, {0.0f, 0.0f, 0.0f}, kRed);
  world.RunFrames(2);
  EXPECT_EQ(world.render().framesDrawn(), 0);
  EXPECT_FALSE(world.render().SaveScreenshot("unused.png"));
}

}  // namespace
}  // namespace engine
