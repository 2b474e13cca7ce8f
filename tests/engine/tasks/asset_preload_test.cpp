/*
 * Preloads files through AssetPreload and checks where each stage runs: reading on a task-system
 * worker, finishing and caching on the main thread as frames go by. A small text asset notes the
 * threads it met, and the fixture gives each test its own temporary folder and headless engine.
 * Tests queue files with Add, run frames until the preload is done, then question the asset
 * database. Further tests cover a missing file, an atlas already in the cache, an engine with no
 * TaskSystem, and dropping a file from the cache.
 */
#include "engine/tasks/asset_preload.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/render_device.h"
#include "engine/render/sprite_atlas.h"
#include "engine/tasks/task_system.h"
#include "engine/testing/headless_engine.h"
#include "engine/testing/temp_data_folder.h"

namespace engine {
namespace {

// A file's text as an asset, remembering the thread that read it.
class TextAsset final : public Asset {
 public:
  // On failure returns null and puts the reason in `error`; the failed-load test expects that same
  // text in the log, after the asset's path.
  static std::shared_ptr<TextAsset> LoadFromFile(const std::filesystem::path& path,
                                                 std::string& error) {
    std::ifstream in(path);
    if (!in) {
      error = "cannot open the file";
      return nullptr;
    }
    auto asset = std::make_shared<TextAsset>();
    asset->text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    asset->readOn = std::this_thread::get_id();
    return asset;
  }
  // Empty because LoadFromFile touches only its own stream and the new object, so nothing has to
  // be set up before a worker runs it.
  static void PrepareWorkerLoads() {}
  // Keeps the calling thread and the address of the argument. For a first load the argument is the
  // asset itself, which the first test checks by comparing `handed` with the cached pointer.
  void OnPreloaded(TextAsset& loaded) {
    preloadedOn = std::this_thread::get_id();
    handed = &loaded;
  }

  std::string text;
  std::thread::id readOn;
  std::thread::id preloadedOn;
  const TextAsset* handed = nullptr;
};

class AssetPreloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The root is set before any load, so that names such as "a.txt" resolve inside the temporary
    // folder. Each stream below is a temporary that closes at the end of its statement, so the
    // files are complete when a test starts.
    engine::Assets(host.engine()).SetRoot(root_.path());
    std::ofstream(root_ / "a.txt") << "alpha";
    std::ofstream(root_ / "b.txt") << "beta";
  }

  // Frames until the preload is done, with a real-time bound so a lost job fails the test.
  bool RunUntilDone(const AssetPreload& preload) {
    return host.RunUntilInRealTime([&] { return preload.done(); });
  }

  // Declared before `host`, so it is destroyed after it: the engine shuts down while its asset
  // folder still exists.
  testing::TempDataFolder root_{"preload"};
  testing::HeadlessEngine host;
};

TEST_F(AssetPreloadTest, ReadsOnAWorkerAndCachesOnTheMainThreadSoLoadReadsNothing) {
  // Added by each test that wants workers rather than in SetUp, because one test needs an engine
  // without a TaskSystem.
  host.engine().AddSystem<TaskSystem>();
  AssetPreload preload;
  preload.Add<TextAsset>("a.txt");
  preload.Add<TextAsset>("b.txt");
  // No frame has run since the two Adds, so nothing counts as finished yet, however quickly a
  // worker reads the files.
  EXPECT_FALSE(preload.done());
  EXPECT_FLOAT_EQ(preload.progress(), 0.0f);
  ASSERT_TRUE(RunUntilDone(preload));
  EXPECT_FLOAT_EQ(preload.progress(), 1.0f);
  // Gone from the disk: only the cache can answer now.
  std::filesystem::remove(root_ / "a.txt");
  const std::shared_ptr<TextAsset> a = engine::Assets(host.engine()).Load<TextAsset>("a.txt");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->text, "alpha");
  EXPECT_EQ(a->assetPath(), "a.txt");
  EXPECT_NE(a->readOn, std::this_thread::get_id()) << "decoded on the main thread";
  EXPECT_EQ(a->preloadedOn, std::this_thread::get_id()) << "finished off the main thread";
  EXPECT_EQ(a->handed, a.get());
}

TEST_F(AssetPreloadTest, AnAtlasLoadedWithoutItsPixelsTakesThemFromTheWorkerOnce) {
  host.engine().AddSystem<TaskSystem>();
  std::filesystem::create_directories(root_ / "art");
  // 8 x 4 pixels of four bytes each make 128 bytes, all 200, which the decoded texture must give
  // back.
  ASSERT_TRUE(
      WritePng((root_ / "art/ui.png").string(), 8, 4, std::vector<std::uint8_t>(8 * 4 * 4, 200)));
  std::ofstream(root_ / "art/ui.json")
      << R"({"sprites": {"coin": {"x": 0, "y": 0, "w": 4, "h": 4}}})";
  const std::shared_ptr<SpriteAtlas> atlas =
      engine::Assets(host.engine()).Load<SpriteAtlas>("art/ui.json");
  ASSERT_NE(atlas, nullptr);
  ASSERT_FALSE(atlas->decoded()) << "an atlas loaded on the main thread decodes when drawn";
  AssetPreload preload;
  preload.Add<SpriteAtlas>("art/ui.json");
  ASSERT_TRUE(RunUntilDone(preload));
  // The same pointer must come back: the preload fills the atlas already in the cache, so code
  // holding it gets the pixels too.
  EXPECT_EQ(engine::Assets(host.engine()).Load<SpriteAtlas>("art/ui.json"), atlas);
  EXPECT_TRUE(atlas->decoded());
  EXPECT_EQ(atlas->texture()->pixels(), std::vector<std::uint8_t>(8 * 4 * 4, 200));
  AssetPreload again;
  again.Add<SpriteAtlas>("art/ui.json");
  // Done without a single frame, since an atlas that is already decoded adds no work.
  EXPECT_TRUE(again.done()) << "nothing left to decode";
}

TEST_F(AssetPreloadTest, AFailedLoadIsLoggedAndStillFinishes) {
  host.engine().AddSystem<TaskSystem>();
  std::vector<std::string> errors;
  const int listener = Logger::AddListener([&](LogLevel level, std::string_view text) {
    if (level == LogLevel::Error) {
      errors.emplace_back(text);
    }
  });
  AssetPreload preload;
  preload.Add<TextAsset>("missing.txt");
  preload.Add<TextAsset>("b.txt");
  const bool done = RunUntilDone(preload);
  // Removed before the first ASSERT, which leaves the test on failure; the listener holds a
  // reference to `errors` and must not outlive it.
  Logger::RemoveListener(listener);
  ASSERT_TRUE(done);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("asset 'missing.txt': cannot open the file"), std::string::npos)
      << errors[0];
  EXPECT_FALSE(engine::Assets(host.engine()).Contains<TextAsset>("missing.txt"));
  EXPECT_TRUE(engine::Assets(host.engine()).Contains<TextAsset>("b.txt"));
}

TEST_F(AssetPreloadTest, WithoutATaskSystemLoadsAtOnceAndSkipsWhatIsCached) {
  const std::shared_ptr<TextAsset> cached = engine::Assets(host.engine()).Load<TextAsset>("b.txt");
  AssetPreload preload;
  preload.Add<TextAsset>("a.txt");
  preload.Add<TextAsset>("b.txt");
  // No frame has run here: without a TaskSystem, Add itself has finished the load.
  EXPECT_TRUE(preload.done());
  EXPECT_TRUE(engine::Assets(host.engine()).Contains<TextAsset>("a.txt"));
  EXPECT_EQ(engine::Assets(host.engine()).Load<TextAsset>("b.txt"), cached);
}

TEST_F(AssetPreloadTest, ForgettingAFileDropsItAndWhatIsInsideItOnly) {
  AssetDatabase& assets = engine::Assets(host.engine());
  // The four names are the file, an item inside it, a longer name with the same beginning, and the
  // same item in another file. Only the first two may go, so matching on the bare prefix
  // "atlas.json" would wrongly drop "atlas.json5".
  for (const char* name : {"atlas.json", "atlas.json#coin", "atlas.json5", "other.json#coin"}) {
    std::ofstream(root_ / name) << name;
    ASSERT_NE(assets.Load<TextAsset>(name), nullptr) << name;
  }
  assets.Forget("atlas.json");
  EXPECT_FALSE(assets.Contains<TextAsset>("atlas.json"));
  EXPECT_FALSE(assets.Contains<TextAsset>("atlas.json#coin"));
  EXPECT_TRUE(assets.Contains<TextAsset>("atlas.json5"));
  EXPECT_TRUE(assets.Contains<TextAsset>("other.json#coin"));
}

}  // namespace
}  // namespace engine
