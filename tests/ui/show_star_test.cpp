/*
 * Checks two small components on a headless engine: a row that switches three star objects by
 * number, and a component that puts its object just outside a screen edge. Show(1) and Show(2)
 * only add stars, so a row that may already show more has to be cleared with Show(0) first.
 */
#include "ui/show_star.h"

#include <gtest/gtest.h>

#include <array>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/testing/headless_engine.h"
#include "ui/set_position.h"

namespace {

class ShowStarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine& e = host.engine();
    row = &e.CreateGameObject("Row").AddComponent<ShowStar>();
    for (std::size_t i = 0; i < stars.size(); ++i) {
      stars[i] = &e.CreateGameObject("Star");
    }
    row->starOne = stars[0];
    row->starTwo = stars[1];
    row->starThree = stars[2];
  }
  std::array<bool, 3> Shown() const {
    return {stars[0]->activeSelf(), stars[1]->activeSelf(), stars[2]->activeSelf()};
  }

  engine::testing::HeadlessEngine host;
  ShowStar* row = nullptr;
  std::array<engine::GameObject*, 3> stars{};
};

TEST_F(ShowStarTest, ShowsThatManyStarsAfterAClearAndHidesAllForOtherNumbers) {
  struct Case {
    int num;
    std::array<bool, 3> shown;
  };
  const Case cases[] = {{0, {false, false, false}}, {1, {true, false, false}},
                        {2, {true, true, false}},   {3, {true, true, true}},
                        {5, {false, false, false}}, {-1, {false, false, false}}};
  for (const Case& c : cases) {
    // Clears what the previous case left on; after Show(3), Show(1) alone would leave all three
    // stars lit.
    row->Show(0);
    row->Show(c.num);
    EXPECT_EQ(Shown(), c.shown) << "Show(" << c.num << ")";
  }
}

TEST_F(ShowStarTest, OneAndTwoOnlySwitchStarsOn) {
  row->Show(3);
  row->Show(1);
  EXPECT_EQ(Shown(), (std::array<bool, 3>{true, true, true}));
}

TEST(SetPositionTest, PutsTheObjectHalfAUnitBeyondEitherScreenEdge) {
  for (const float side : {-1.0f, 1.0f}) {
    // Each side gets its own engine, so only one camera carries the MainCamera tag.
    engine::testing::HeadlessEngine host;
    engine::GameObject& cameraObject = host.engine().CreateGameObject("Main Camera");
    cameraObject.SetTag("MainCamera");
    auto& camera = cameraObject.AddComponent<engine::Camera>();
    camera.orthographicSize = 9.6f;
    engine::GameObject& edge = host.engine().CreateGameObject("Edge");
    // Starts away from the expected x and y, so an object that was not moved fails; the z of 2
    // must survive.
    edge.transform().SetPosition({3.0f, 4.0f, 2.0f});
    edge.AddComponent<SetPosition>().side = side;
    host.RunFrames(1);
    // Half the height times the aspect ratio: 9.6 * 1080 / 1920 = 5.4, so the object ends at x =
    // -5.9 or 5.9.
    const float halfWidth = 9.6f * 1080.0f / 1920.0f;
    const engine::Vector3 p = edge.transform().position();
    EXPECT_FLOAT_EQ(p.x, side * (halfWidth + 0.5f));
    EXPECT_FLOAT_EQ(p.y, 0.0f);
    EXPECT_FLOAT_EQ(p.z, 2.0f);
  }
}

}  // namespace
