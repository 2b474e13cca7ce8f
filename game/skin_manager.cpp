/*
 * Reads skins as lists of sprite paths, loads frames for the worn skin on demand, and plays them
 * on a dog. SkinData is shared, so LoadSkin both loads the requested skin and lets go of the
 * others. Each SkinManager shows a first frame in Awake, then in Start copies the frame lists and
 * starts the routine that steps through them. The routine polls isHurt to leave the idle loop, and
 * ends after the hurt frames.
 */
#include "game/skin_manager.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/scene/field_codecs.h"

namespace engine {

// A missing key leaves that path list as it was; a value that is not an object is refused. No
// sprite is loaded here.
void FieldCodec<DogSkin>::Read(const Json& v, DogSkin& out, ReadContext& ctx) {
  if (!v.is_object()) {
    ThrowExpected("a skin {\"dogIdleSkinList\": [...], \"dogHurtSkinList\": [...]}", v);
  }
  using Paths = std::vector<std::string>;
  if (v.contains("dogIdleSkinList")) {
    FieldCodec<Paths>::Read(v["dogIdleSkinList"], out.idlePaths, ctx);
  }
  if (v.contains("dogHurtSkinList")) {
    FieldCodec<Paths>::Read(v["dogHurtSkinList"], out.hurtPaths, ctx);
  }
}

Json FieldCodec<DogSkin>::Write(const DogSkin& v, WriteContext& ctx) {
  using Paths = std::vector<std::string>;
  // Only the paths are written, so the output does not depend on which skin is loaded.
  return Json{{"dogIdleSkinList", FieldCodec<Paths>::Write(v.idlePaths, ctx)},
              {"dogHurtSkinList", FieldCodec<Paths>::Write(v.hurtPaths, ctx)}};
}

const FieldOps& FieldOpsOf<DogSkin>::Get() {
  return CodecFieldOps<DogSkin>();
}

}  // namespace engine

namespace {

std::vector<std::shared_ptr<engine::Sprite>> LoadFrames(const std::vector<std::string>& paths) {
  std::vector<std::shared_ptr<engine::Sprite>> frames;
  for (const std::string& path : paths) {
    // A sprite that fails to load leaves no gap: later frames move up and the result is shorter
    // than paths.
    if (std::shared_ptr<engine::Sprite> sprite =
            engine::CurrentAssets().Load<engine::Sprite>(path)) {
      frames.push_back(std::move(sprite));
    }
  }
  return frames;
}

// "art/dog_pug.json#dog/pug/idle_0" -> "art/dog_pug.json".
std::string AtlasOf(const std::string& spritePath) {
  return spritePath.substr(0, spritePath.rfind('#'));
}

}  // namespace

const DogSkin* SkinData::LoadSkin(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= dogSkinList.size()) {
    return nullptr;
  }
  // Other skins are released before the requested one is loaded. A skin with no idle frames loaded
  // is passed over, so repeated calls for the same index have little to do.
  for (std::size_t k = 0; k < dogSkinList.size(); ++k) {
    DogSkin& skin = dogSkinList[k];
    if (static_cast<int>(k) == index || skin.dogIdleSkinList.empty()) {
      continue;
    }
    skin.dogIdleSkinList.clear();
    skin.dogHurtSkinList.clear();
    const std::vector<std::string> worn = AtlasesOf(index);
    for (const std::string& atlas : AtlasesOf(static_cast<int>(k))) {
      // An atlas the worn skin also uses is kept: if skin 0 uses a and b and skin 1 uses b and c,
      // switching from 0 to 1 forgets only a.
      if (std::find(worn.begin(), worn.end(), atlas) == worn.end()) {
        engine::CurrentAssets().Forget(atlas);
      }
    }
  }
  DogSkin& skin = dogSkinList[static_cast<std::size_t>(index)];
  // Both lists empty means not loaded yet; otherwise the frames already held are reused.
  if (skin.dogIdleSkinList.empty() && skin.dogHurtSkinList.empty()) {
    skin.dogIdleSkinList = LoadFrames(skin.idlePaths);
    skin.dogHurtSkinList = LoadFrames(skin.hurtPaths);
  }
  // Points into dogSkinList, so it is valid only while that vector is not resized or replaced.
  return &skin;
}

std::vector<std::string> SkinData::AtlasesOf(int index) const {
  std::vector<std::string> atlases;
  if (index < 0 || static_cast<std::size_t>(index) >= dogSkinList.size()) {
    return atlases;
  }
  const DogSkin& skin = dogSkinList[static_cast<std::size_t>(index)];
  for (const auto* paths : {&skin.idlePaths, &skin.hurtPaths}) {
    for (const std::string& path : *paths) {
      std::string atlas = AtlasOf(path);
      // A path without '#' names no atlas, and AtlasOf would return it whole. Idle and hurt frames
      // from one atlas yield a single entry, in order of first use.
      if (path.find('#') != std::string::npos &&
          std::find(atlases.begin(), atlases.end(), atlas) == atlases.end()) {
        atlases.push_back(std::move(atlas));
      }
    }
  }
  return atlases;
}

DG_REGISTER_ASSET(SkinData, "SkinData") {
  type.Field("DogIndex", &SkinData::DogIndex).Field("dogSkinList", &SkinData::dogSkinList);
}

DG_REGISTER_COMPONENT(SkinManager, "SkinManager") {
  type.Field("spriteRenderer", &SkinManager::spriteRenderer)
      .Field("skinData", &SkinManager::skinData)
      .Field("isHurt", &SkinManager::isHurt);
}

void SkinManager::Awake() {
  if (!skinData) {
    return;
  }
  if (const DogSkin* skin = skinData->LoadSkin(skinData->DogIndex)) {
    Show(skin->dogIdleSkinList, 0);
  }
}

void SkinManager::Start() {
  // Must come before the routine, which reads idleList and hurtList.
  InitSkin();
  StartCoroutine(playAnimation());
}

void SkinManager::InitSkin() {
  if (!skinData) {
    engine::LogError("SkinManager '{}': no skin data", gameObject().name());
    return;
  }
  const int index = skinData->DogIndex;
  const DogSkin* worn = skinData->LoadSkin(index);
  if (worn == nullptr) {
    engine::LogError("SkinManager '{}': skin {} is not in the skin data ({} skins)",
                     gameObject().name(), index, skinData->dogSkinList.size());
    return;
  }
  engine::Log("SkinManager '{}': wears skin {}", gameObject().name(), index);
  const DogSkin& skin = *worn;
  // These copies share ownership of the sprites, so this dog keeps its frames when a later
  // LoadSkin clears the skin's own lists.
  idleList = skin.dogIdleSkinList;
  hurtList = skin.dogHurtSkinList;
  // Too few frames is logged but does not stop the animation: Show ignores an index past the end,
  // and the previous sprite stays for that step.
  if (idleList.size() < kIdleFrames || hurtList.size() < kHurtFrames) {
    engine::LogError("SkinManager '{}': skin {} has {} idle and {} hurt frames, needs {} and {}",
                     gameObject().name(), index, idleList.size(), hurtList.size(), kIdleFrames,
                     kHurtFrames);
  }
}

void SkinManager::Show(const std::vector<std::shared_ptr<engine::Sprite>>& frames, int index) {
  engine::SpriteRenderer* renderer = spriteRenderer.Get();
  // The cast turns a negative index into a huge one, so this one test covers both ends of the
  // range.
  if (renderer == nullptr || static_cast<std::size_t>(index) >= frames.size()) {
    return;
  }
  renderer->sprite = frames[static_cast<std::size_t>(index)];
}

engine::Routine SkinManager::playAnimation() {
  while (!isHurt) {
    for (int i = 0; i < kIdleFrames; ++i) {
      // Checked before every frame, so a sting cuts the idle loop short after the current 0.1 s
      // wait instead of after the full 0.7 s loop.
      if (isHurt) {
        break;
      }
      Show(idleList, i);
      co_await engine::WaitForSeconds{kFrameTime};
    }
  }
  for (int i = 0; i < kHurtFrames; ++i) {
    Show(hurtList, i);
    co_await engine::WaitForSeconds{kFrameTime};
  }
}
