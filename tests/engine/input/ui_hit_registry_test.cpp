/*
 * Checks which object a pointer hits when screen rectangles are registered for game objects. The
 * fixture starts a headless engine and takes the registry from its input system; tests then
 * register rectangles and cast points at them. The last two go through the static EventSystem
 * queries, which also take answers from providers added to the input system.
 */
#include "engine/input/ui_hit_registry.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/input/event_system.h"
#include "engine/input/input_system.h"
#include "engine/testing/headless_engine.h"

namespace engine {
namespace {

class UiHitRegistryTest : public ::testing::Test {
 protected:
  // Members initialise in declaration order, so the host must stay first: everything below is
  // reached through it.
  testing::HeadlessEngine host;
  Engine& engine = host.engine();
  InputSystem& input = engine.AddSystem<InputSystem>();
  UiHitRegistry& hits = input.uiHits();
  GameObject& back = engine.CreateGameObject("Back");
  GameObject& front = engine.CreateGameObject("Front");
};

TEST_F(UiHitRegistryTest, HigherSortingOrderWinsWhereTargetsOverlap) {
  // Front is registered first, so its win must come from order 5 over 1 and not from being the
  // later registration.
  hits.Register(front, {0, 0, 100, 100}, 5);
  hits.Register(back, {0, 0, 200, 200}, 1);
  EXPECT_EQ(hits.Raycast({50, 50}), &front);
  EXPECT_EQ(hits.Raycast({150, 150}), &back);
  EXPECT_EQ(hits.Raycast({250, 250}), nullptr);
}

TEST_F(UiHitRegistryTest, LaterRegistrationWinsAmongEqualOrders) {
  hits.Register(back, {0, 0, 100, 100});
  hits.Register(front, {0, 0, 100, 100});
  EXPECT_EQ(hits.Raycast({50, 50}), &front);
}

TEST_F(UiHitRegistryTest, DestroyedOrInactiveOwnersCatchNothing) {
  hits.Register(back, {0, 0, 100, 100});
  const int top = hits.Register(front, {0, 0, 100, 100});
  front.SetActive(false);
  EXPECT_EQ(hits.Raycast({50, 50}), &back);
  engine.DestroyImmediate(back);
  EXPECT_EQ(hits.Raycast({50, 50}), nullptr);
  // Front is active again before it is unregistered, so the final miss can only come from the
  // removal.
  front.SetActive(true);
  hits.Unregister(top);
  EXPECT_FALSE(hits.HitTest({50, 50}));
}

TEST_F(UiHitRegistryTest, UpdateMovesAndRestacksATarget) {
  const int id = hits.Register(back, {0, 0, 10, 10});
  hits.Register(front, {500, 500, 10, 10}, 1);
  EXPECT_TRUE(hits.Update(id, {500, 500, 10, 10}));
  // Both targets now cover (505, 505), and front wins with order 1 until back is raised to 2.
  EXPECT_EQ(hits.Raycast({505, 505}), &front);
  EXPECT_TRUE(hits.SetSortingOrder(id, 2));
  EXPECT_EQ(hits.Raycast({505, 505}), &back);
  EXPECT_FALSE(hits.Update(999, {}));
}

TEST_F(UiHitRegistryTest, DeadOwnerIsRefused) {
  testing::LogCapture log;
  EXPECT_EQ(hits.Register(nullptr, {0, 0, 10, 10}), 0);
  EXPECT_TRUE(log.ContainsError("raycast target"));
  EXPECT_EQ(hits.size(), 0u);
}

TEST_F(UiHitRegistryTest, EventSystemAnswersForThePointerAndForAPoint) {
  hits.Register(front, {0, 0, 100, 100});
  input.PushPointerDown({50, 50});
  host.RunFrames(1);
  EXPECT_TRUE(EventSystem::IsPointerOverGameObject());
  EXPECT_TRUE(EventSystem::IsPointerOverGameObject(0));
  EXPECT_FALSE(EventSystem::IsPointerOverGameObject(3));
  // The point overload judges its argument and not the pointer, which is still at (50, 50) inside
  // the rectangle.
  EXPECT_FALSE(EventSystem::IsPointerOverGameObject(Vector2{150, 50}));
  input.PushPointerMove({150, 50});
  host.RunFrames(1);
  EXPECT_FALSE(EventSystem::IsPointerOverGameObject());
}

// A provider standing in for the widget layer.
class FixedProvider final : public PointerHitProvider {
 public:
  bool HitTest(Vector2 screen) const override { return screen.x > 1000.0f; }
};

TEST_F(UiHitRegistryTest, RegisteredProvidersAnswerUntilRemoved) {
  FixedProvider widgets;
  input.AddHitProvider(widgets);
  EXPECT_TRUE(EventSystem::IsPointerOverGameObject(Vector2{1050, 10}));
  input.RemoveHitProvider(widgets);
  EXPECT_FALSE(EventSystem::IsPointerOverGameObject(Vector2{1050, 10}));
}

}  // namespace
}  // namespace engine
