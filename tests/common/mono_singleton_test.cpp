/*
 * Checks how the singleton base finds, makes, keeps and remakes its instance inside a headless
 * engine. Each test starts with a new engine, while the destroy flag belongs to the type and lasts
 * as long as the process.
 */
#include "common/mono_singleton.h"

#include <gtest/gtest.h>

#include "engine/scene/scene_manager.h"
#include "engine/testing/headless_engine.h"

// Named namespaces (not anonymous) so the holder's name is predictable.
namespace MonoSingletonTest {

class Made : public Assets::Scripts::Common::MonoSingleton<Made> {};
class Placed : public Assets::Scripts::Common::MonoSingleton<Placed> {};
// Used by one test only: its destroy flag stays set once raised, so an earlier user of this type
// would break the opening check that it is false.
class Reborn : public Assets::Scripts::Common::MonoSingleton<Reborn> {};

// Asks for its own instance while it wakes, as managers do.
class AsksInAwake : public Assets::Scripts::Common::MonoSingleton<AsksInAwake> {
 public:
  // Holds what Instance() returned during Awake, for comparison with the finished object.
  AsksInAwake* seenInAwake = nullptr;
  void Awake() override { seenInAwake = &Instance(); }
};

}  // namespace MonoSingletonTest

namespace Assets::Scripts::Common {
namespace {

using namespace MonoSingletonTest;

class MonoSingletonFixture : public ::testing::Test {
 protected:
  engine::testing::HeadlessEngine host;
  // Refers into host, so host has to be declared first.
  engine::Engine& engine = host.engine();
};

TEST_F(MonoSingletonFixture, WithoutOneInTheSceneMakesItsNamedObjectOnce) {
  Made& first = Made::Instance();
  EXPECT_EQ(first.gameObject().name(), "(singleton) MonoSingletonTest::Made");
  EXPECT_EQ(&Made::Instance(), &first);
  EXPECT_EQ(engine.FindObjectsOfType<Made>().size(), 1u);
  EXPECT_TRUE(first.gameObject().keptAcrossLoads());
}

TEST_F(MonoSingletonFixture, MadeInstanceSurvivesASceneLoad) {
  // Gives the engine one empty scene, at build index 0, to load.
  engine::Scenes(engine).SetBuildList({{"Next", {}, [](engine::Engine&) {}}});
  Made& made = Made::Instance();
  ASSERT_TRUE(engine::Scenes(engine).LoadSceneNow(0));
  EXPECT_EQ(&Made::Instance(), &made);
}

TEST_F(MonoSingletonFixture, FindsTheOneAlreadyInTheScene) {
  Placed& placed = engine.CreateGameObject("Holder").AddComponent<Placed>();
  EXPECT_EQ(&Placed::Instance(), &placed);
  EXPECT_EQ(engine.FindObjectsOfType<Placed>().size(), 1u);
}

TEST_F(MonoSingletonFixture, DestroyedInstanceIsRemadeAndTheFlagStaysSet) {
  EXPECT_FALSE(Reborn::IsDestroy());
  Reborn& first = Reborn::Instance();
  engine.DestroyImmediate(first.gameObject());
  EXPECT_TRUE(Reborn::IsDestroy());
  Reborn& second = Reborn::Instance();
  EXPECT_FALSE(second.IsDestroyed());
  // The destroyed object no longer counts, so just the new one is found.
  EXPECT_EQ(engine.FindObjectsOfType<Reborn>().size(), 1u);
  EXPECT_TRUE(Reborn::IsDestroy());
}

TEST_F(MonoSingletonFixture, AwakeAskingForTheInstanceGetsItself) {
  // Instance() is entered again from Awake before this call returns. The inner call must find the
  // object being made, or a second one would appear.
  AsksInAwake& made = AsksInAwake::Instance();
  EXPECT_EQ(made.seenInAwake, &made);
  EXPECT_EQ(engine.FindObjectsOfType<AsksInAwake>(true).size(), 1u);
}

}  // namespace
}  // namespace Assets::Scripts::Common
