// Level scenery gets the art's look: a repeated fill, an outline, a strip along the top for
// grass and ice, and a few decorations on wide grassy blocks.
#include "game/piece_look.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider_2d.h"
#include "engine/render/polygon_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/testing/play_harness.h"

namespace game_test {
namespace {

using engine::Vector2;

// One material and the sprite names expected for it: the fill inside the outline and the strip
// along its top.
struct LookCase {
  const char* material;
  const char* fill;
  const char* edge;  // empty: no strip
};

class PieceLookOf : public ::testing::TestWithParam<LookCase> {
 protected:
  engine::testing::PlayHarness h;
};

TEST_P(PieceLookOf, FillsTheOutlineWithTheMaterialsArt) {
  const LookCase& c = GetParam();
  engine::GameObject& wall = h.engine().CreateGameObject("Wall");
  const PieceShape shape = PieceShape::Rectangle(PieceKind::kWall, {0.6f, 2.0f});
  AddPieceLook(wall, shape, c.material);
  const auto* look = wall.GetComponent<engine::PolygonRenderer>();
  ASSERT_NE(look, nullptr);
  EXPECT_EQ(look->points, shape.points);
  // The sprite is asserted before its name is read, so missing art gives a message with the
  // sprite's name instead of a null access.
  ASSERT_TRUE(look->sprite) << "the art has no " << c.fill;
  EXPECT_EQ(look->sprite->name(), c.fill);
  EXPECT_TRUE(look->outline);
  // A material without a strip must leave edgeSprite unset, and the case ends here because the
  // checks below read that sprite's name.
  if (std::string(c.edge).empty()) {
    EXPECT_FALSE(look->edgeSprite);
    return;
  }
  ASSERT_TRUE(look->edgeSprite);
  EXPECT_EQ(look->edgeSprite->name(), c.edge);
}

INSTANTIATE_TEST_SUITE_P(Materials, PieceLookOf,
                         ::testing::Values(LookCase{"grass", "fill/earth", "edge/grass"},
                                           LookCase{"stone", "fill/stone", ""},
                                           LookCase{"wood", "fill/wood", ""},
                                           LookCase{"ice", "fill/ice", "edge/snow"}),
                         [](const ::testing::TestParamInfo<LookCase>& info) {
                           return std::string(info.param.material);
                         });

TEST(PieceLook, AThinLedgeGetsAStripThatStaysInsideIt) {
  engine::testing::PlayHarness h;
  engine::GameObject& ledge = h.engine().CreateGameObject("Ledge");
  AddPieceLook(ledge, PieceShape::Rectangle(PieceKind::kPlatform, {3.0f, 0.3f}), "grass");
  const auto* look = ledge.GetComponent<engine::PolygonRenderer>();
  ASSERT_NE(look, nullptr);
  ASSERT_TRUE(look->edgeSprite);
  EXPECT_GT(look->edgeHeight, 0.0f);
  // Height less rise is the part of the strip that hangs below the ledge's top. It must be less
  // than the ledge's thickness of 0.3, or the strip would show beneath it: a height of 0.4 with a
  // rise of 0.2 leaves 0.2, which fits.
  EXPECT_LT(look->edgeHeight - look->edgeRise, 0.3f);
}

TEST(PieceLook, WideGrassyBlocksStandDecorationsOnTheirTopWithoutColliders) {
  engine::testing::PlayHarness h;
  engine::GameObject& ground = h.engine().CreateGameObject("Ground");
  // The block is centred here, so its top edge is at -7.5 + 1.6 / 2 = -6.7 and its sides are at
  // 10.8 / 2 = 5.4 either way. The bounds checks at the end use these world values.
  ground.transform().SetPosition({0.0f, -7.5f, 0.0f});
  AddPieceLook(ground, PieceShape::Rectangle(PieceKind::kBlock, {10.8f, 1.6f}), "grass");
  engine::GameObject& narrow = h.engine().CreateGameObject("Narrow");
  AddPieceLook(narrow, PieceShape::Rectangle(PieceKind::kBlock, {2.0f, 1.6f}), "grass");
  engine::GameObject& stone = h.engine().CreateGameObject("Stone");
  AddPieceLook(stone, PieceShape::Rectangle(PieceKind::kBlock, {10.8f, 1.6f}), "stone");

  // The two blocks each miss one condition: Narrow is grass but 2 units wide, Stone is as wide as
  // the ground but not grass. Both must stay bare, so width and material are needed together.
  EXPECT_EQ(narrow.transform().childCount(), 0);
  EXPECT_EQ(stone.transform().childCount(), 0);
  const int count = ground.transform().childCount();
  // A lower bound, not an exact count, so the number of decorations can change as long as each one
  // passes the checks in the loop.
  EXPECT_GE(count, 2);
  for (int i = 0; i < count; ++i) {
    engine::GameObject& decoration = ground.transform().GetChild(i)->gameObject();
    const auto* sprite = decoration.GetComponent<engine::SpriteRenderer>();
    ASSERT_NE(sprite, nullptr);
    ASSERT_TRUE(sprite->sprite);
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // that the name has the prefix.
    EXPECT_EQ(sprite->sprite->name().rfind("deco/", 0), 0u) << sprite->sprite->name();
    // Decorations are for show only; a collider on one would change how dogs, bees and props move
    // over the block.
    EXPECT_EQ(decoration.GetComponent<engine::Collider2D>(), nullptr);
    // Its bottom on the top edge (y = -6.7), inside the block's width, behind the actors.
    const engine::Rect box = sprite->bounds();
    EXPECT_NEAR(box.y, -6.7f, 0.1f);
    EXPECT_GE(box.x, -5.4f);
    EXPECT_LE(box.x + box.width, 5.4f);
    EXPECT_LT(sprite->sortingOrder, 0);
  }
}

}  // namespace
}  // namespace game_test
