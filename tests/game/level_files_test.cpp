// Every level the level data lists, checked as it ships: it loads without a warning, it fits
// the view, no dog or hive starts inside something solid, and with nothing drawn every dog
// stands on something within two seconds of play (or falls into the hazard the level is
// about). A level that breaks one would show a dog falling out of the world or stuck in a
// wall before the player could do anything. Its reference stroke, and a lid drawn along each
// target band, start where a touch may draw; and nothing the player must see lies under the
// banner or the HUD's buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/render/camera.h"
#include "engine/testing/headless_engine.h"
#include "game/bee_cellular.h"
#include "game/level.h"
#include "game/level_solution.h"
#include "game/spider.h"
#include "game/target.h"
#include "tests/game/level_cover.h"
#include "tests/game/level_fixture.h"
#include "tests/game/level_list.h"

namespace game_test {
namespace {

// Two seconds of play at the game's 60 frames a second.
constexpr int kSettleFrames = 120;
// A dog slower than this has come to rest.
constexpr float kRestSpeed = 0.05f;
// Bodies touch by the physics skin; a dog's outline may sit this far inside what it stands on.
constexpr float kTouchSlack = 0.05f;
// Half the size of a hive's picture: the hive must show whole.
constexpr float kHiveHalfSize = 0.6f;
// How far in from a band's end a player's lid along it starts.
constexpr float kLidInset = 0.2f;

class LevelFile : public LevelFixture, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    LevelFixture::SetUp();
    Play([this](GameDataManager& data) {
      data.currentLevel = GetParam();
      log = std::make_unique<engine::testing::LogCapture>();  // from the game scene on
    });
    ASSERT_TRUE(controller().currentLevel) << "level " << GetParam() + 1 << " was not created";
  }
  void TearDown() override {
    log.reset();
    LevelFixture::TearDown();
  }

  engine::GameObject& level() { return controller().currentLevel->gameObject(); }

  /// The view's half width and half height in world units.
  Vector2 HalfView() const {
    const engine::Camera* camera = engine::Camera::main();
    const float half = camera != nullptr ? camera->orthographicSize : 0.0f;
    return {half * engine::ScreenState::kDesignWidth / engine::ScreenState::kDesignHeight, half};
  }

  /// The level's solid colliders that are not part of the object given.
  std::vector<engine::Collider2D*> SolidsBesides(const engine::GameObject* own) {
    std::vector<engine::Collider2D*> out;
    for (engine::Collider2D* c : level().GetComponentsInChildren<engine::Collider2D>()) {
      if (!c->isTrigger() && c->shapeCount() > 0 && &c->gameObject() != own) {
        out.push_back(c);
      }
    }
    return out;
  }

  std::unique_ptr<engine::testing::LogCapture> log;
};

// Only what concerns the level: the scene's other services (settings, ads) log their own.
bool AboutTheLevel(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* word : {"level", "prefab", "asset '", "layout", "piece"}) {
    if (text.find(word) != std::string::npos) {
      return true;
    }
  }
  return false;
}

TEST_P(LevelFile, LoadsWithoutAWarning) {
  for (const auto& line : log->lines()) {
    if (AboutTheLevel(line.text)) {
      EXPECT_EQ(line.level, engine::LogLevel::Info) << line.text;
    }
  }
}

TEST_P(LevelFile, FitsTheView) {
  const Vector2 half = HalfView();
  ASSERT_GT(half.y, 0.0f);
  for (const engine::Collider2D* c : level().GetComponentsInChildren<engine::Collider2D>()) {
    if (c->shapeCount() == 0) {
      continue;  // a spider's collider is off until play
    }
    const engine::Rect b = c->bounds();
    SCOPED_TRACE(c->gameObject().name());
    EXPECT_GE(b.x, -half.x - kTouchSlack);
    EXPECT_LE(b.x + b.width, half.x + kTouchSlack);
    EXPECT_GE(b.y, -half.y - kTouchSlack);
    EXPECT_LE(b.y + b.height, half.y + kTouchSlack);
  }
  for (const BeeCellular* hive : level().GetComponentsInChildren<BeeCellular>()) {
    const Vector2 at = hive->transform().position();
    SCOPED_TRACE(hive->gameObject().name());
    EXPECT_LE(std::abs(at.x) + kHiveHalfSize, half.x);
    EXPECT_LE(std::abs(at.y) + kHiveHalfSize, half.y);
  }
}

TEST_P(LevelFile, NoDogOrHiveStartsInsideSomethingSolid) {
  const auto inside = [](const engine::Collider2D& c, Vector2 p) { return c.OverlapPoint(p); };
  for (const engine::Ref<engine::Transform>& dog : controller().currentLevel->dogList) {
    const auto* body = dog->gameObject().GetComponent<engine::Collider2D>();
    ASSERT_NE(body, nullptr);
    const engine::Rect b = body->bounds();
    const float l = b.x + kTouchSlack, r = b.x + b.width - kTouchSlack;
    const float d = b.y + kTouchSlack, u = b.y + b.height - kTouchSlack;
    const Vector2 probes[] = {{(l + r) / 2, (d + u) / 2}, {l, d}, {r, d}, {l, u}, {r, u}};
    for (const engine::Collider2D* solid : SolidsBesides(&dog->gameObject())) {
      for (const Vector2 p : probes) {
        EXPECT_FALSE(inside(*solid, p)) << dog->gameObject().name() << " at (" << p.x << ", " << p.y
                                        << ") is inside " << solid->gameObject().name();
      }
    }
  }
  for (const BeeCellular* hive : level().GetComponentsInChildren<BeeCellular>()) {
    for (const engine::Collider2D* solid : SolidsBesides(nullptr)) {
      EXPECT_FALSE(inside(*solid, hive->transform().position()))
          << hive->gameObject().name() << " is inside " << solid->gameObject().name();
    }
  }
}

TEST_P(LevelFile, WithNothingDrawnEveryDogStandsWithinTwoSeconds) {
  // Only the ground is under test: no bees, no spider carrying a dog away.
  for (BeeCellular* hive : level().GetComponentsInChildren<BeeCellular>()) {
    hive->beeTotalInCell = 0;
  }
  for (Spider* spider : level().GetComponentsInChildren<Spider>()) {
    spider->gameObject().SetActive(false);
  }
  const std::vector<engine::Ref<engine::Transform>> dogs = controller().currentLevel->dogList;
  ASSERT_FALSE(dogs.empty());
  controller().EndDrawing();
  h().RunFrames(kSettleFrames);
  const Vector2 half = HalfView();
  for (const engine::Ref<engine::Transform>& dog : dogs) {
    if (!dog) {
      // Destroyed by what it fell into: the level's hazard, which ends the level at once.
      EXPECT_EQ(controller().currentState, GameController::STATE::GAMEOVER);
      continue;
    }
    SCOPED_TRACE(dog->gameObject().name());
    const auto* body = dog->gameObject().GetComponent<engine::Rigidbody2D>();
    ASSERT_NE(body, nullptr);
    EXPECT_LT(body->velocity().Magnitude(), kRestSpeed) << "still moving after two seconds";
    const Vector2 at = dog->position();
    EXPECT_LE(std::abs(at.x), half.x);
    EXPECT_LE(std::abs(at.y), half.y);
  }
}

TEST_P(LevelFile, TheReferenceStrokeAndALidAlongEachBandStartWhereATouchMayDraw) {
  const auto* solution = level().GetComponent<LevelSolution>();
  ASSERT_NE(solution, nullptr);
  ASSERT_FALSE(solution->solution.empty());
  const Vector2 first = solution->solution.front();
  EXPECT_FALSE(drawing().RefusesTouchAt(first))
      << "the reference stroke starts at (" << first.x << ", " << first.y << ")";
  for (const Target* band : level().GetComponentsInChildren<Target>()) {
    const auto* area = band->gameObject().GetComponent<engine::Collider2D>();
    ASSERT_NE(area, nullptr);
    const engine::Rect b = area->bounds();
    const float y = b.y + b.height / 2.0f;
    // Either end: a player draws a lid from the side they like.
    for (const float x : {b.x + kLidInset, b.x + b.width - kLidInset}) {
      EXPECT_FALSE(drawing().RefusesTouchAt({x, y})) << "a lid along " << band->gameObject().name()
                                                     << " starting at (" << x << ", " << y << ")";
    }
  }
}

TEST_P(LevelFile, EveryPieceShowsClearOfTheBannerAndTheHudButtons) {
  const std::vector<Cover> covers = CoveredAreas();
  ASSERT_GE(covers.size(), 3u) << "the banner and at least the HUD's two corner buttons";
  for (const ShownPiece& piece : PiecesToShow(*controller().currentLevel)) {
    EXPECT_EQ(HiddenBy(piece, covers), "") << piece.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Listed, LevelFile, ::testing::Range(0, ListedLevelCount()),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Level" + std::to_string(info.param + 1);
                         });

}  // namespace
}  // namespace game_test
