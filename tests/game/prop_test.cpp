/*
 * Checks that props and spiders hold still until play starts and then behave as their kind should.
 * The tests place real prefabs in a PlayHarness, add a PropManager, run two frames so that it can
 * collect what is present, and then release the props with SetWhenGamePlaying. That order matters,
 * because the manager's kinds and counts are compared with the props spawned before it. The last
 * test goes through GameController::EndDrawing instead, with a whole level built from JSON, and
 * also covers the spider.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/scene/field_codecs.h"
#include "engine/scene/prefab.h"
#include "engine/testing/play_harness.h"
#include "game/balloon.h"
#include "game/game_controller.h"
#include "game/game_data_manager.h"
#include "game/level_data.h"
#include "game/prop_manager.h"
#include "game/spider.h"
#include "game/temporary_ballon.h"
#include "game/thorn_ball.h"
#include "tests/game/hazard_stand_ins.h"

namespace game_test {
namespace {

using engine::RigidbodyType2D;

constexpr int kFramesPerSecond = 60;

// The object must carry a Rigidbody2D: the pointer is dereferenced without a check.
engine::Rigidbody2D& BodyOf(engine::GameObject& object) {
  return *object.GetComponent<engine::Rigidbody2D>();
}

class PropTest : public ::testing::Test {
 protected:
  engine::GameObject& SpawnProp(const char* prefab, engine::Vector3 at) {
    engine::GameObject* object = h.Spawn(prefab, at);
    EXPECT_NE(object, nullptr);
    return *object;
  }
  engine::GameObject& SpawnBalloon(engine::Vector3 at) {
    return SpawnProp("prefabs/balloon.json", at);
  }
  engine::GameObject& SpawnThornBall(engine::Vector3 at) {
    return SpawnProp("prefabs/thorn_ball.json", at);
  }

  /// The scene's manager, after the first frames in which it and its kinds start.
  PropManager& AddManager() {
    // Tests that expect their props to be released spawn them before calling this.
    auto& manager = h.engine().CreateGameObject("PropManager").AddComponent<PropManager>();
    h.RunFrames(2);
    return manager;
  }

  engine::testing::PlayHarness h;
};

struct KindCase {
  const char* name;
  int thornBalls;
  int balloons;
  // Balloons switched off before the manager exists; they must not be counted or released.
  int inactiveBalloons;
  std::vector<std::string> kinds;  // propTag of each entry of propAllList
  // Runs parallel to kinds: counts[i] is the propCount() expected of the entry tagged kinds[i].
  std::vector<int> counts;
};

class PropKinds : public PropTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(PropKinds, TheManagerAddsOneKindPerTagPresentAndStartsThemAll) {
  const KindCase& c = GetParam();
  std::vector<engine::GameObject*> released;
  std::vector<engine::GameObject*> inactive;
  for (int i = 0; i < c.thornBalls; ++i) {
    // Props of one sort stand in a row 1.5 apart, so three sit at x = -3, -1.5 and 0. Each sort
    // has its own height (4, 0 and -4), which keeps the rows from touching.
    released.push_back(&SpawnThornBall({-3.0f + 1.5f * i, 4.0f, 0.0f}));
  }
  for (int i = 0; i < c.balloons; ++i) {
    released.push_back(&SpawnBalloon({-3.0f + 1.5f * i, 0.0f, 0.0f}));
  }
  for (int i = 0; i < c.inactiveBalloons; ++i) {
    inactive.push_back(&SpawnBalloon({-3.0f + 1.5f * i, -4.0f, 0.0f}));
    inactive.back()->SetActive(false);
  }
  PropManager& manager = AddManager();
  ASSERT_EQ(PropManager::instance.Get(), &manager);

  // The size is asserted because the loop indexes both lists. The order counts too: with both
  // sorts present, ThornBall comes before Balloon.
  ASSERT_EQ(manager.propAllList.size(), c.kinds.size());
  for (std::size_t i = 0; i < c.kinds.size(); ++i) {
    ASSERT_TRUE(manager.propAllList[i]);
    EXPECT_EQ(manager.propAllList[i]->propTag, c.kinds[i]);
    EXPECT_EQ(manager.propAllList[i]->propCount(), c.counts[i]);
    // The kinds are components on the manager's own game object, not on objects of their own.
    EXPECT_EQ(&manager.propAllList[i]->gameObject(), &manager.gameObject());
  }

  manager.SetWhenGamePlaying();
  for (engine::GameObject* prop : released) {
    EXPECT_EQ(BodyOf(*prop).bodyType(), RigidbodyType2D::Dynamic) << prop->name();
  }
  for (engine::GameObject* prop : inactive) {
    EXPECT_EQ(BodyOf(*prop).bodyType(), RigidbodyType2D::Kinematic);
    // A released balloon gains a TemporaryBallon, so its absence is a second sign that the
    // inactive ones were passed over.
    EXPECT_EQ(prop->GetComponent<TemporaryBallon>(), nullptr);
  }
}

// NoProps still spawns one inactive balloon. That shows a kind is added only for active props,
// since the expected list stays empty.
INSTANTIATE_TEST_SUITE_P(
    Levels, PropKinds,
    ::testing::Values(KindCase{"ThreeBalloons", 0, 3, 0, {"Balloon"}, {3}},
                      KindCase{"TwoThornBalls", 2, 0, 0, {"ThornBall"}, {2}},
                      KindCase{
                          "ThornBallsBeforeBalloons", 1, 2, 0, {"ThornBall", "Balloon"}, {1, 2}},
                      KindCase{"InactiveBalloonsAreLeftOut", 0, 1, 2, {"Balloon"}, {1}},
                      KindCase{"NoProps", 0, 0, 1, {}, {}}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

TEST_F(PropTest, ASecondManagerLeavesTheFirstInPlace) {
  PropManager& first = AddManager();
  AddManager();
  EXPECT_EQ(PropManager::instance.Get(), &first);
}

TEST_F(PropTest, AThornBallFallsAtThreeTimesGravityWhateverItsTemplateSaid) {
  engine::GameObject& ball = SpawnThornBall({0.0f, 5.0f, 0.0f});
  // A value other than the expected one, set before the manager starts, proves that the release
  // overwrites the scale.
  BodyOf(ball).SetGravityScale(0.5f);
  PropManager& manager = AddManager();
  h.RunFrames(kFramesPerSecond / 2);
  // Half a second has passed without a fall: before the release the ball is held in place.
  EXPECT_FLOAT_EQ(BodyOf(ball).position().y, 5.0f);

  manager.SetWhenGamePlaying();
  EXPECT_EQ(BodyOf(ball).bodyType(), RigidbodyType2D::Dynamic);
  EXPECT_FLOAT_EQ(BodyOf(ball).gravityScale(), ThornBall::kGravityScale);
  h.RunFrames(kFramesPerSecond / 2);
  // Half a second at 3 g is about 3.7 m; at 1 g it would be about 1.2 m.
  EXPECT_NEAR(BodyOf(ball).position().y, 5.0f - 0.5f * 3.0f * 9.81f * 0.25f, 0.4f);
}

struct BurstCase {
  const char* tag;
  bool bursts;
};

class BalloonBurst : public PropTest, public ::testing::WithParamInterface<BurstCase> {};

TEST_P(BalloonBurst, AReleasedBalloonBurstsOnlyOnSharpThings) {
  engine::GameObject& balloon = SpawnBalloon({0.0f, 0.0f, 0.0f});
  PropManager& manager = AddManager();
  manager.SetWhenGamePlaying();
  ASSERT_NE(balloon.GetComponent<TemporaryBallon>(), nullptr);
  // The Ref becomes null when the balloon is destroyed. The plain reference does not, so below it
  // is used only while alive still holds.
  engine::Ref<engine::GameObject> alive = &balloon;
  // The balloon rises into a ceiling carrying the tag.
  AddStaticBox(h.engine(), "Ceiling", GetParam().tag, {0.0f, 1.2f}, {3.0f, 0.4f});
  h.RunFrames(2 * kFramesPerSecond);
  EXPECT_EQ(alive.Get() == nullptr, GetParam().bursts);
  if (alive) {
    EXPECT_GT(BodyOf(balloon).position().y, 0.05f);  // it did reach the ceiling
  }
}

INSTANTIATE_TEST_SUITE_P(Tags, BalloonBurst,
                         ::testing::Values(BurstCase{"Bee", true}, BurstCase{"Spike", true},
                                           BurstCase{"ThornBall", true}, BurstCase{"Line", false},
                                           BurstCase{"Dog", false}, BurstCase{"Balloon", false},
                                           BurstCase{"", false}),
                         [](const ::testing::TestParamInfo<BurstCase>& info) {
                           // GoogleTest does not accept an empty parameter name, so the case
                           // without a tag gets a word of its own.
                           return std::string(info.param.tag[0] != '\0' ? info.param.tag
                                                                        : "Untagged");
                         });

TEST_F(PropTest, ABalloonCannotBurstBeforePlayStarts) {
  engine::GameObject& balloon = SpawnBalloon({0.0f, 0.0f, 0.0f});
  AddManager();
  engine::Ref<engine::GameObject> alive = &balloon;
  AddTaggedBox(h.engine(), "Bee", "Bee", {0.0f, 1.5f}, {0.3f, 0.3f});
  h.RunFrames(kFramesPerSecond);
  EXPECT_TRUE(alive);
  // No TemporaryBallon yet, which is the component that a balloon receives on release.
  EXPECT_EQ(balloon.GetComponent<TemporaryBallon>(), nullptr);
}

// ---- the level controller: props and spiders start when drawing ends ----

/// A level template holding a dog on the ground, a thorn ball, a balloon and a spider,
/// placed from their prefab files.
std::shared_ptr<engine::Prefab> PropLevel() {
  auto prefabRoot = [](const std::string& file, engine::Json position) {
    std::ifstream in(engine::testing::AssetDir() + "/prefabs/" + file);
    engine::Json root = engine::Json::parse(in)["root"];
    // Everything but the position comes from the prefab file, so the level follows later changes
    // to that file.
    root["position"] = std::move(position);
    return root;
  };
  engine::Json children = engine::Json::array();
  children.push_back({{"name", "Ground"},
                      {"layer", "Obstacle"},
                      {"position", {0, -7.5}},
                      {"components", {{{"type", "BoxCollider2D"}, {"size", {10.8, 1.6}}}}}});
  // The ground's top lies at -7.5 + 0.8 = -6.7 and the dog's underside at -6.3 - 0.4 = -6.7, so
  // the dog starts at rest on the ground and does not drop onto it.
  children.push_back(
      {{"name", "Dog"},
       {"tag", "Dog"},
       {"layer", "Actor"},
       {"position", {-3, -6.3}},
       {"components",
        {{{"type", "Rigidbody2D"}, {"bodyType", 1}, {"useAutoMass", false}, {"mass", 1}},
         {{"type", "BoxCollider2D"}, {"size", {0.9, 0.8}}}}}});
  children.push_back(prefabRoot("thorn_ball.json", {3, 2}));
  children.push_back(prefabRoot("balloon.json", {0, -2}));
  children.push_back(prefabRoot("spider.json", {3, 6}));
  engine::Json root{{"name", "PropLevel"},
                    {"components", {{{"type", "Level"}}}},
                    {"children", std::move(children)}};
  return engine::Prefab::FromJson(std::move(root), "prop level");
}

class PropsInPlay : public PropTest {
 protected:
  /// A level controller playing PropLevel(), as the game scene holds it, with a manager.
  GameController& StartLevel() {
    engine::GameObject& dataObject = h.engine().CreateGameObject("GameDataManager");
    // The object stays inactive until levelData is filled in, so the component wakes up with its
    // level list already there.
    dataObject.SetActive(false);
    auto& data = dataObject.AddComponent<GameDataManager>();
    data.levelData = std::make_shared<LevelData>();
    data.levelData->level = {PropLevel()};
    dataObject.SetActive(true);
    auto& controller = h.engine().CreateGameObject("GameController").AddComponent<GameController>();
    h.engine().CreateGameObject("PropManager").AddComponent<PropManager>();
    // These frames let the controller place the level and the manager find its props; the test
    // looks them up by tag right afterwards.
    h.RunFrames(2);
    return controller;
  }
};

TEST_F(PropsInPlay, PropsAndSpidersStayStillWhileDrawingAndStartWhenDrawingEnds) {
  GameController& controller = StartLevel();
  engine::GameObject* ball = h.FindWithTag("ThornBall");
  engine::GameObject* balloon = h.FindWithTag("Balloon");
  engine::GameObject* spiderObject = h.FindWithTag("Spider");
  ASSERT_NE(ball, nullptr);
  ASSERT_NE(balloon, nullptr);
  ASSERT_NE(spiderObject, nullptr);
  Spider& spider = *spiderObject->GetComponent<Spider>();
  const float ballY = BodyOf(*ball).position().y;
  const float spiderY = BodyOf(*spiderObject).position().y;

  h.RunFrames(kFramesPerSecond);
  EXPECT_FLOAT_EQ(BodyOf(*ball).position().y, ballY);
  EXPECT_FLOAT_EQ(BodyOf(*spiderObject).position().y, spiderY);
  EXPECT_EQ(BodyOf(*ball).bodyType(), RigidbodyType2D::Kinematic);
  EXPECT_EQ(BodyOf(*balloon).bodyType(), RigidbodyType2D::Kinematic);
  EXPECT_EQ(balloon->GetComponent<TemporaryBallon>(), nullptr);
  EXPECT_FALSE(spider.flag);
  EXPECT_FALSE(spiderObject->GetComponent<engine::Collider2D>()->enabled());

  // No frame runs between this call and the checks below it, so the release has to happen inside
  // EndDrawing itself.
  controller.EndDrawing();
  EXPECT_EQ(BodyOf(*ball).bodyType(), RigidbodyType2D::Dynamic);
  EXPECT_FLOAT_EQ(BodyOf(*ball).gravityScale(), ThornBall::kGravityScale);
  EXPECT_EQ(BodyOf(*balloon).bodyType(), RigidbodyType2D::Dynamic);
  EXPECT_NE(balloon->GetComponent<TemporaryBallon>(), nullptr);
  EXPECT_TRUE(spider.flag);
  EXPECT_EQ(BodyOf(*spiderObject).bodyType(), RigidbodyType2D::Dynamic);
  EXPECT_TRUE(spiderObject->GetComponent<engine::Collider2D>()->enabled());

  h.RunFrames(kFramesPerSecond / 2);
  // At 3 g the ball drops about 3.7 in half a second and at 1 g only 1.2, so a limit of 2 tells
  // them apart. It starts at y = 2 and the ground's top is at -6.7, so it is still falling.
  EXPECT_LT(BodyOf(*ball).position().y, ballY - 2.0f);
  EXPECT_LT(BodyOf(*spiderObject).position().y, spiderY - 0.5f);
}

}  // namespace
}  // namespace game_test
