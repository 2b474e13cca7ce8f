// Feeds arbitrary text to the scene and prefab reader, the way level, prefab and scene files
// reach it, and runs one frame of whatever was built. A broken file must log and leave
// nothing behind; nothing may crash, hang or trip a sanitizer.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/scene/prefab.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/type_registry.h"
#include "engine/storage/data_folder.h"
#include "engine/testing/play_harness.h"

namespace {

struct Fuzzing {
  engine::testing::PlayHarness harness;
  std::filesystem::path sceneFile;
};

Fuzzing& State() {
  static std::unique_ptr<Fuzzing> state = [] {
    engine::Logger::SetPrinting(false);
    // Inputs may hold components that save; keep their files away from the player's.
    engine::DataFolder::SetOverride(std::filesystem::temp_directory_path() /
                                    ("dg-fuzz-data-" + std::to_string(getpid())));
    auto made = std::make_unique<Fuzzing>();
    made->sceneFile = std::filesystem::temp_directory_path() /
                      ("dg-fuzz-scene-" + std::to_string(getpid()) + ".json");
    engine::Scenes(made->harness.engine()).SetBuildList({{"Fuzz", made->sceneFile.string(), {}}});
    return made;
  }();
  return *state;
}

void ClearEverything(engine::Engine& engine) {
  const std::vector<engine::GameObject*> roots = engine.roots();
  for (engine::GameObject* root : roots) {
    engine.DestroyImmediate(*root);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Fuzzing& state = State();
  engine::Engine& engine = state.harness.engine();
  const nlohmann::json doc = nlohmann::json::parse(data, data + size, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    return 0;
  }
  if (doc.contains("root") && doc["root"].is_object()) {
    engine::Instantiate(*engine::Prefab::FromJson(doc["root"], "fuzz input"));
  } else if (doc.contains("objects")) {
    std::ofstream(state.sceneFile, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    engine::Scenes(engine).LoadSceneNow(0);
  }
  if (engine.constructing()) {
    __builtin_trap();  // a failed read left construction open: no Awake would ever run again
  }
  state.harness.RunFrames(1);
  ClearEverything(engine);
  state.harness.RunFrames(1);
  return 0;
}
