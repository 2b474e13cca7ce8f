#include "game/skin_manager.h"

#include <cstddef>

#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/scene/serialization.h"

namespace engine {

void FieldCodec<DogSkin>::Read(const Json& v, DogSkin& out, ReadContext& ctx) {
  if (!v.is_object()) {
    ThrowExpected("a skin {\"dogIdleSkinList\": [...], \"dogHurtSkinList\": [...]}", v);
  }
  using Frames = std::vector<std::shared_ptr<Sprite>>;
  if (v.contains("dogIdleSkinList")) {
    FieldCodec<Frames>::Read(v["dogIdleSkinList"], out.dogIdleSkinList, ctx);
  }
  if (v.contains("dogHurtSkinList")) {
    FieldCodec<Frames>::Read(v["dogHurtSkinList"], out.dogHurtSkinList, ctx);
  }
}

Json FieldCodec<DogSkin>::Write(const DogSkin& v, WriteContext& ctx) {
  using Frames = std::vector<std::shared_ptr<Sprite>>;
  return Json{{"dogIdleSkinList", FieldCodec<Frames>::Write(v.dogIdleSkinList, ctx)},
              {"dogHurtSkinList", FieldCodec<Frames>::Write(v.dogHurtSkinList, ctx)}};
}

}  // namespace engine

DG_REGISTER_ASSET(SkinData, "SkinData") {
  type.Field("DogIndex", &SkinData::DogIndex).Field("dogSkinList", &SkinData::dogSkinList);
}

DG_REGISTER_COMPONENT(SkinManager, "SkinManager") {
  type.Field("spriteRenderer", &SkinManager::spriteRenderer)
      .Field("skinData", &SkinManager::skinData)
      .Field("isHurt", &SkinManager::isHurt);
}

void SkinManager::Start() {
  InitSkin();
  StartCoroutine(playAnimation());
}

void SkinManager::InitSkin() {
  if (!skinData) {
    engine::LogError("SkinManager '{}': no skin data", gameObject().name());
    return;
  }
  const int index = skinData->DogIndex;
  if (index < 0 || static_cast<std::size_t>(index) >= skinData->dogSkinList.size()) {
    engine::LogError("SkinManager '{}': skin {} is not in the skin data ({} skins)",
                     gameObject().name(), index, skinData->dogSkinList.size());
    return;
  }
  engine::Log("SkinManager '{}': wears skin {}", gameObject().name(), index);
  const DogSkin& skin = skinData->dogSkinList[static_cast<std::size_t>(index)];
  idleList = skin.dogIdleSkinList;
  hurtList = skin.dogHurtSkinList;
  if (idleList.size() < kIdleFrames || hurtList.size() < kHurtFrames) {
    engine::LogError("SkinManager '{}': skin {} has {} idle and {} hurt frames, needs {} and {}",
                     gameObject().name(), index, idleList.size(), hurtList.size(), kIdleFrames,
                     kHurtFrames);
  }
}

void SkinManager::Show(const std::vector<std::shared_ptr<engine::Sprite>>& frames, int index) {
  engine::SpriteRenderer* renderer = spriteRenderer.Get();
  if (renderer == nullptr || static_cast<std::size_t>(index) >= frames.size()) {
    return;
  }
  renderer->sprite = frames[static_cast<std::size_t>(index)];
}

engine::Routine SkinManager::playAnimation() {
  while (!isHurt) {
    for (int i = 0; i < kIdleFrames; ++i) {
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
