/*
 * Tests scene loading, prefabs, cloning and data assets by writing small JSON files to a temporary
 * folder and loading them through a headless engine. The components and the asset type defined
 * first are registered under the names the JSON uses, and they record what happened to them:
 * whether a reference was resolved in Awake, how many fixed steps a frame ran, how often an asset
 * was loaded. Scene changes requested through LoadScene or LoadSceneAsync need frames to run
 * before they show, whereas LoadSceneNow takes effect at once. The later tests feed in broken
 * files and check both the logged message and that nothing half built remains.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/scene/asset_database.h"
#include "engine/scene/prefab.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/serialization.h"
#include "engine/testing/headless_engine.h"
#include "engine/testing/temp_data_folder.h"

namespace engine {
namespace {

// A manager that must live for the whole run: the first copy keeps itself, later copies
// created by scene loads remove themselves.
class KeptManager : public Component {
 public:
  // Static, so it outlives each test's engine; SetUp resets it. It turns false once the object it
  // refers to is gone, which lets a new first copy take over.
  static inline Ref<KeptManager> instance;
  // Tells the copies apart: boot.json gives 1, level.json gives 100, and a test sets 7 on the live
  // one.
  int counter = 0;

  void Awake() override {
    // A later copy must return before the assignment below, or instance would point at the object
    // being destroyed.
    if (instance) {
      Destroy(gameObject());
      return;
    }
    instance = this;
    DontDestroyOnLoad(gameObject());
  }
};

// A component with references to check remapping, and a few value types.
class Linker : public Component {
 public:
  Ref<GameObject> target;
  Ref<Linker> peer;
  std::vector<Ref<Transform>> points;
  float speed = 1.0f;
  std::string label;
  Vector3 offset;
  Color tint;
  // Not registered as a field, so only Awake sets it. It stays false if Awake runs before the
  // references are resolved, or never runs.
  bool sawTargetInAwake = false;

  void Awake() override { sawTargetInAwake = static_cast<bool>(target); }
};

DG_REGISTER_COMPONENT(KeptManager, "KeptManager") {
  type.Field("counter", &KeptManager::counter);
}

// The names given here are the keys a file may use; any other key, such as 'sped', is refused with
// an error.
DG_REGISTER_COMPONENT(Linker, "Linker") {
  type.Field("target", &Linker::target)
      .Field("peer", &Linker::peer)
      .Field("points", &Linker::points)
      .Field("speed", &Linker::speed)
      .Field("label", &Linker::label)
      .Field("offset", &Linker::offset)
      .Field("tint", &Linker::tint);
}

// Counts the fixed steps each frame of its scene ran.
class StepCounter : public Component {
 public:
  // Static so that a test can read it without finding the component. Awake empties it, so each
  // load of the scene starts a new list.
  static inline std::vector<int> stepsPerFrame;

  void Awake() override { stepsPerFrame.clear(); }
  void FixedUpdate() override { ++steps_; }
  // Closes the frame's count: the steps since the last LateUpdate are stored and the counter goes
  // back to 0 in one expression. A frame without a fixed step adds a 0.
  void LateUpdate() override { stepsPerFrame.push_back(std::exchange(steps_, 0)); }

 private:
  int steps_ = 0;
};

DG_REGISTER_COMPONENT(StepCounter, "StepCounter") {}

// A data asset whose ScriptableObject part does not start the object, so a field written
// through the wrong pointer lands outside the field.
struct Padding {
  virtual ~Padding() = default;
  double pad = 0.0;
};

class Tuning final : public Padding, public ScriptableObject {
 public:
  float speed = 0.0f;
  std::string label;
  // Counts OnLoaded calls; one load of a file must give exactly 1.
  int loads = 0;

  void OnLoaded() override { ++loads; }
};

DG_REGISTER_ASSET(Tuning, "Tuning") {
  type.Field("speed", &Tuning::speed).Field("label", &Tuning::label);
}

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KeptManager::instance.Reset();
    engine::Assets(engine()).SetRoot(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  Engine& engine() { return host.engine(); }
  // The stream is a temporary, so the file is flushed and closed when the statement ends and can
  // be loaded straight away.
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name) << text;
  }
  // The order of the list sets the build indices: the first scene is 0, the one LoadSceneNow(0)
  // opens, and the second is 1.
  void UseScenes(std::initializer_list<std::pair<const char*, const char*>> scenes) {
    std::vector<SceneEntry> list;
    for (const auto& [name, path] : scenes) {
      list.push_back(SceneEntry{name, path, {}});
    }
    engine::Scenes(engine()).SetBuildList(std::move(list));
  }

  // Declared before dir, which is initialised from it.
  engine::testing::TempDataFolder dirOwner{"scene"};
  std::filesystem::path dir = dirOwner.path();
  testing::HeadlessEngine host;
};

constexpr const char* kBootScene = R"({"objects": [
  {"name": "Manager", "components": [{"type": "KeptManager", "counter": 1}]},
  {"name": "Local", "components": []}
]})";
// Has its own KeptManager, so loading this after the boot scene creates a second copy. LevelThing
// has no components key at all, where Local has an empty list; both forms load.
constexpr const char* kLevelScene = R"({"objects": [
  {"name": "Manager", "components": [{"type": "KeptManager", "counter": 100}]},
  {"name": "LevelThing"}
]})";

TEST_F(SceneTest, KeptObjectSurvivesLoadsAndLaterCopiesRemoveThemselves) {
  Write("boot.json", kBootScene);
  Write("level.json", kLevelScene);
  UseScenes({{"Boot", "boot.json"}, {"Level", "level.json"}});
  ASSERT_TRUE(engine::Scenes(engine()).LoadSceneNow(0));
  Ref<GameObject> local = engine().Find("Local");
  // Neither file holds a 7, so finding it after the load proves that the survivor is the first
  // object with its state, not a fresh copy.
  KeptManager::instance->counter = 7;

  engine::Scenes(engine()).LoadScene("Level");
  EXPECT_TRUE(local);  // loads apply at the end of the frame
  host.RunFrames(1);
  EXPECT_FALSE(local);
  EXPECT_EQ(engine::Scenes(engine()).activeScene().name, "Level");
  ASSERT_TRUE(KeptManager::instance);
  EXPECT_EQ(KeptManager::instance->counter, 7);
  // The level's copy called Destroy on itself in Awake, during the load. Another frame runs before
  // counting, so the test does not depend on when within a frame the object goes.
  host.RunFrames(1);
  EXPECT_EQ(engine().FindObjectsOfType<KeptManager>().size(), 1u);
  EXPECT_NE(engine().Find("LevelThing"), nullptr);
}

TEST_F(SceneTest, AScenesFixedStepsFallOnTheSameFramesHoweverLongTheSceneBeforeRan) {
  Write("boot.json", kBootScene);
  Write("counted.json", R"({"objects": [{"name": "C", "components": [{"type": "StepCounter"}]}]})");
  UseScenes({{"Boot", "boot.json"}, {"Counted", "counted.json"}});
  // 60 frames a second against 50 steps: a pattern that repeats every six frames, whose
  // phase would follow the frames the boot took.
  std::vector<int> first;
  // Six boot lengths cover every phase of the pattern, in which six frames hold five steps.
  for (int bootFrames = 1; bootFrames <= 6; ++bootFrames) {
    ASSERT_TRUE(engine::Scenes(engine()).LoadSceneNow(0));
    host.RunFrames(bootFrames);
    engine::Scenes(engine()).LoadScene("Counted");
    // The load is applied at the end of the first of these frames, so the new scene runs the other
    // 12: two whole patterns.
    host.RunFrames(13);
    ASSERT_EQ(StepCounter::stepsPerFrame.size(), 12u);
    // The first pass supplies the reference that the five later passes are compared with.
    if (first.empty()) {
      first = StepCounter::stepsPerFrame;
    }
    EXPECT_EQ(StepCounter::stepsPerFrame, first) << "after " << bootFrames << " boot frames";
  }
}

TEST_F(SceneTest, HeldAsyncLoadStopsAtNinetyPercentUntilAllowed) {
  Write("boot.json", kBootScene);
  Write("level.json", kLevelScene);
  UseScenes({{"Boot", "boot.json"}, {"Level", "level.json"}});
  ASSERT_TRUE(engine::Scenes(engine()).LoadSceneNow(0));
  auto op = engine::Scenes(engine()).LoadSceneAsync(1);
  ASSERT_NE(op, nullptr);
  // Cleared before any frame runs, so the load has no chance to activate on its own.
  op->allowSceneActivation = false;
  host.RunFrames(30);
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_FALSE(op->isDone());
  EXPECT_NE(engine().Find("Local"), nullptr);

  int loaded = 0;
  // Adds 1 only for build index 1, so loaded counts activations of the level and would show one
  // reported twice.
  engine::Scenes(engine()).AddSceneLoaded([&](const SceneInfo& s) { loaded += s.buildIndex == 1; });
  op->allowSceneActivation = true;
  host.RunFrames(1);
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(engine().Find("Local"), nullptr);
  EXPECT_NE(engine().Find("LevelThing"), nullptr);
}

// Ids 1 and 3 are the two objects, 2 and 4 their Linkers. The root's references point forward to
// ids defined later in the file, so they can be resolved only after everything is created. The
// second entry of points names object 1 where a Transform is wanted and must resolve to that
// object's transform.
constexpr const char* kPairPrefab = R"({"root":
  {"id": 1, "name": "Pair", "position": [1, 2],
   "components": [{"type": "Linker", "id": 2, "target": {"ref": 3}, "peer": {"ref": 4},
                   "points": [{"ref": 3}, {"ref": 1}], "speed": 2.5, "label": "left",
                   "offset": [1, 2, 3], "tint": "#FF800080"}],
   "children": [
     {"id": 3, "name": "Child", "position": [0, 1],
      "components": [{"type": "Linker", "id": 4, "peer": {"ref": 2}}]}
   ]}
})";

TEST_F(SceneTest, PrefabInstancesAreIndependentWithReferencesRemapped) {
  Write("pair.json", kPairPrefab);
  auto prefab = engine::Assets(engine()).Load<Prefab>("pair.json");
  ASSERT_NE(prefab, nullptr);
  // Without a position the instance keeps the prefab's own (1, 2); the second call overrides it
  // with (5, 5).
  GameObject* a = Instantiate(*prefab);
  GameObject* b = Instantiate(*prefab, {5, 5, 0}, 0.0f);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);

  // Each reference is compared with the instance's own parts, so one leading into the other
  // instance or back to the prefab would fail.
  for (GameObject* o : {a, b}) {
    Linker* root = o->GetComponent<Linker>();
    Transform* child = o->transform().Find("Child");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(root->target.Get(), &child->gameObject());
    EXPECT_EQ(root->peer.Get(), child->gameObject().GetComponent<Linker>());
    EXPECT_EQ(child->gameObject().GetComponent<Linker>()->peer.Get(), root);
    ASSERT_EQ(root->points.size(), 2u);
    EXPECT_EQ(root->points[0].Get(), child);
    EXPECT_EQ(root->points[1].Get(), &o->transform());
    EXPECT_TRUE(root->sawTargetInAwake) << "Awake must see resolved references";
    EXPECT_FLOAT_EQ(root->speed, 2.5f);
    EXPECT_EQ(root->label, "left");
    EXPECT_EQ(root->offset, (Vector3{1, 2, 3}));
    // In #FF800080 the second pair of digits is green: 0x80 is 128.
    EXPECT_NEAR(root->tint.g, 128.0f / 255.0f, 1e-6);
  }
  EXPECT_EQ(a->name(), "Pair(Clone)");
  EXPECT_EQ(a->transform().position(), (Vector3{1, 2, 0}));
  EXPECT_EQ(b->transform().position(), (Vector3{5, 5, 0}));
  a->GetComponent<Linker>()->speed = 9.0f;
  EXPECT_FLOAT_EQ(b->GetComponent<Linker>()->speed, 2.5f);
}

TEST_F(SceneTest, CloneOfALiveObjectRemapsInsideAndKeepsOutsideReferences) {
  GameObject& outside = engine().CreateGameObject("Outside");
  GameObject& original = engine().CreateGameObject("Original");
  GameObject& child = engine().CreateGameObject("Child");
  child.transform().SetParent(&original.transform());
  Linker& link = original.AddComponent<Linker>();
  link.target = &outside;
  link.points = {&child.transform()};
  // Switched off before cloning, so the copy must be inactive too and still have its references
  // remapped.
  original.SetActive(false);

  GameObject& copy = Instantiate(original);
  EXPECT_FALSE(copy.activeSelf());
  Linker* copied = copy.GetComponent<Linker>();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->target.Get(), &outside);
  EXPECT_EQ(copied->points[0].Get(), copy.transform().Find("Child"));
  EXPECT_NE(copied->points[0].Get(), &child.transform());
}

TEST_F(SceneTest, BrokenFilesFailWithAMessageNamingFileObjectAndField) {
  // Every text in mentions must appear in the one logged line.
  struct Case {
    const char* file;
    const char* text;
    std::vector<const char*> mentions;
  };
  // The number cases fail at different limits. 1e300 is a valid double but far above the largest
  // float, about 3.4e38. 5000000000 is whole but above 2147483647, the top of a 32-bit int. The
  // text 'a whole number' wanted for 1e12 is also the start of the range message, so that case
  // accepts either wording.
  const Case cases[] = {
      {"bad_json.json", "{\"root\": {", {"bad_json.json", "not valid JSON"}},
      {"bad_field.json",
       R"({"root": {"name": "Pair", "children": [{"name": "Kid", "components":
            [{"type": "Linker", "speed": "fast"}]}]}})",
       {"bad_field.json", "object 'Kid'", "component 'Linker'", "field 'speed'", "a number"}},
      {"bad_type.json",
       R"({"root": {"name": "A", "components": [{"type": "Nope"}]}})",
       {"bad_type.json", "object 'A'", "unknown component type 'Nope'"}},
      {"bad_ref.json",
       R"({"root": {"name": "A", "components": [{"type": "Linker", "peer": {"ref": 42}}]}})",
       {"bad_ref.json", "field 'peer'", "42"}},
      {"bad_key.json",
       R"({"root": {"name": "A", "components": [{"type": "Linker", "sped": 1}]}})",
       {"no field 'sped'"}},
      {"text_id.json",
       R"({"root": {"name": "A", "id": "seven"}})",
       {"text_id.json", "object 'A'", "a whole-number id"}},
      {"fraction_id.json",
       R"({"root": {"name": "A", "components": [{"type": "Linker", "id": 1.5}]}})",
       {"component 'Linker'", "a whole-number id"}},
      {"text_ref.json",
       R"({"root": {"name": "A", "components": [{"type": "Linker", "peer": {"ref": "x"}}]}})",
       {"field 'peer'", "a reference"}},
      {"text_ext.json",
       R"({"root": {"name": "A", "components": [{"type": "Linker", "peer": {"ext": "x"}}]}})",
       {"field 'peer'", "a whole-number index"}},
      {"children_number.json",
       R"({"root": {"name": "A", "children": 3}})",
       {"object 'A'", "a list of children"}},
      {"components_text.json",
       R"({"root": {"name": "A", "components": "Linker"}})",
       {"object 'A'", "a list of components"}},
      {"huge_position.json",
       R"({"root": {"name": "A", "position": [1e300, 0]}})",
       {"object 'A'", "within float range"}},
      {"huge_int.json",
       R"({"root": {"name": "A", "components": [{"type": "KeptManager", "counter": 1e12}]}})",
       {"field 'counter'", "a whole number"}},
      {"wide_int.json",
       R"({"root": {"name": "A", "components": [{"type": "KeptManager", "counter": 5000000000}]}})",
       {"field 'counter'", "a whole number in range"}},
      {"huge_layer.json",
       R"({"root": {"name": "A", "layer": 99999999999}})",
       {"object 'A'", "a layer number"}},
  };
  for (const Case& c : cases) {
    Write(c.file, c.text);
    // Created afresh for each case, so the count below covers this file's messages alone.
    testing::LogCapture log;
    const std::size_t roots = engine().roots().size();
    auto prefab = engine::Assets(engine()).Load<Prefab>(c.file);
    // A file may be refused while loading or while instantiating; either way made ends up null.
    GameObject* made = prefab ? Instantiate(*prefab) : nullptr;
    EXPECT_EQ(made, nullptr) << c.file;
    // An ASSERT, since the loop below reads the first line and needs it to exist.
    ASSERT_EQ(log.lines().size(), 1u) << c.file;
    for (const char* m : c.mentions) {
      EXPECT_NE(log.lines()[0].text.find(m), std::string::npos)
          << c.file << ": '" << log.lines()[0].text << "' lacks '" << m << "'";
    }
    EXPECT_FALSE(engine().constructing()) << c.file << ": construction left open";
    // Gives objects already marked for destruction a frame to go before the roots are counted
    // again.
    host.RunFrames(1);
    EXPECT_EQ(engine().roots().size(), roots) << c.file << ": partial objects left behind";
  }
  // A good file after all of them still wakes its objects.
  Write("good.json", R"({"root": {"name": "G", "id": 1, "components":
      [{"type": "Linker", "target": {"ref": 1}}]}})");
  // The Linker's target is its own object, so seeing it in Awake shows that the earlier failures
  // left neither waking nor reference resolving stuck.
  GameObject* good = Instantiate(*engine::Assets(engine()).Load<Prefab>("good.json"));
  ASSERT_NE(good, nullptr);
  EXPECT_TRUE(good->GetComponent<Linker>()->sawTargetInAwake);
}

TEST_F(SceneTest, DataAssetFilesReadTheirFieldsOrAreRefusedNamingTheField) {
  Write("tuning.json", R"({"type": "Tuning", "speed": 2.5, "label": "fast"})");
  const auto tuning = Assets(engine()).Load<Tuning>("tuning.json");
  ASSERT_NE(tuning, nullptr);
  EXPECT_EQ(tuning->speed, 2.5f);
  EXPECT_EQ(tuning->label, "fast");
  // No field is registered for pad, so it must keep its 0.0; a speed or label written at the wrong
  // offset could change it.
  EXPECT_EQ(tuning->pad, 0.0);
  EXPECT_EQ(tuning->loads, 1);

  struct Case {
    const char* file;
    const char* text;
    const char* mention;
  };
  // The last file is well formed but names another type, so asking for a Tuning must give null
  // rather than an object of the wrong kind.
  const Case cases[] = {
      {"unknown_key.json", R"({"type": "Tuning", "sped": 1})", "no field 'sped'"},
      {"bad_value.json", R"({"type": "Tuning", "speed": "fast"})",
       "field 'speed': expected a number"},
      {"other_type.json", R"({"type": "Level", "speed": 1})", "expected \"type\": \"Tuning\""},
  };
  for (const Case& c : cases) {
    Write(c.file, c.text);
    testing::LogCapture log;
    EXPECT_EQ(Assets(engine()).Load<Tuning>(c.file), nullptr) << c.file;
    ASSERT_EQ(log.lines().size(), 1u) << c.file;
    EXPECT_NE(log.lines()[0].text.find(c.mention), std::string::npos)
        << c.file << ": '" << log.lines()[0].text << "' lacks '" << c.mention << "'";
  }
}

TEST_F(SceneTest, ADataAssetWhoseTypeIsNotTextIsRefused) {
  const TypeInfo* type = TypeRegistry::Instance().Find("Linker");
  ASSERT_NE(type, nullptr);
  ReadContext ctx;
  Linker target;
  // Calls the reader directly, so the refusal arrives as an exception instead of a null asset and
  // a log line. The JSON has no other key, which leaves the numeric type as the thing to refuse.
  EXPECT_THROW(ReadDataAssetFields(Json::parse(R"({"type": 3})"), *type, &target, ctx),
               SerializationError);
}

TEST_F(SceneTest, BrokenSceneKeepsTheCurrentSceneAndLogsTheFile) {
  Write("boot.json", kBootScene);
  // Valid JSON with an unknown tag, so the failure comes from reading object X, not from parsing.
  Write("broken.json", R"({"objects": [{"name": "X", "tag": "NoSuchTag"}]})");
  UseScenes({{"Boot", "boot.json"}, {"Broken", "broken.json"}});
  ASSERT_TRUE(engine::Scenes(engine()).LoadSceneNow(0));
  testing::LogCapture log;
  engine::Scenes(engine()).LoadScene("Broken");
  host.RunFrames(1);
  EXPECT_TRUE(log.ContainsError("broken.json"));
  EXPECT_TRUE(log.ContainsError("unknown tag 'NoSuchTag'"));
  // The old scene must still be active with its objects in place, so a load that fails cannot have
  // cleared it first.
  EXPECT_EQ(engine::Scenes(engine()).activeScene().name, "Boot");
  EXPECT_NE(engine().Find("Local"), nullptr);
  EXPECT_EQ(engine().Find("X"), nullptr);
}

}  // namespace
}  // namespace engine
