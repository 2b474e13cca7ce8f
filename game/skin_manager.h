#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/asset_database.h"

/// The animation frames of one dog skin. The file names them; they are loaded only while the
/// skin is worn (SkinData::LoadSkin), so only the worn skin's atlas is decoded.
struct DogSkin {
  /// The idle loop, at least 7 frames; empty until loaded.
  std::vector<std::shared_ptr<engine::Sprite>> dogIdleSkinList;
  /// The hurt animation, at least 3 frames; the last one stays; empty until loaded.
  std::vector<std::shared_ptr<engine::Sprite>> dogHurtSkinList;
  /// The sprite paths of the frames, as the skin data file lists them.
  std::vector<std::string> idlePaths;
  std::vector<std::string> hurtPaths;
};

/// Every dog skin's frames and the skin the dogs wear, shared by every dog.
class SkinData final : public engine::ScriptableObject {
 public:
  /// Index into dogSkinList of the worn skin; changed in memory when a skin is equipped.
  int DogIndex = 0;
  /// One skin per shop catalogue item, in shop order.
  std::vector<DogSkin> dogSkinList;

  /// The skin at index with its frames loaded (a frame that cannot load is logged and
  /// skipped); the frames of every other skin are let go, and their atlases with the last
  /// dog that shows them. nullptr when index is not a skin.
  const DogSkin* LoadSkin(int index);
  /// The atlas files the frames of skin index come from (empty when index is not a skin).
  std::vector<std::string> AtlasesOf(int index) const;
};

/// Plays the worn skin's idle loop on a dog, and its hurt frames once the dog is stung.
class SkinManager final : public engine::Component {
 public:
  /// Frames of the idle loop and of the hurt animation.
  static constexpr int kIdleFrames = 7;
  static constexpr int kHurtFrames = 3;
  /// Seconds of game time each frame shows.
  static constexpr float kFrameTime = 0.1f;

  /// The dog's sprite renderer.
  engine::Ref<engine::SpriteRenderer> spriteRenderer;
  /// The shared skin data.
  std::shared_ptr<SkinData> skinData;
  /// The worn skin's frames, taken on the first frame.
  std::vector<std::shared_ptr<engine::Sprite>> idleList;
  std::vector<std::shared_ptr<engine::Sprite>> hurtList;
  /// Set by the dog when it is stung: the hurt frames play and the last one stays.
  bool isHurt = false;

  /// Takes the frames of skinData's worn skin.
  void InitSkin();
  /// The idle loop until isHurt, then the hurt frames.
  engine::Routine playAnimation();

  /// Shows the worn skin's first frame at once, so a new dog never shows another skin.
  void Awake() override;
  void Start() override;

 private:
  void Show(const std::vector<std::shared_ptr<engine::Sprite>>& frames, int index);
};

namespace engine {

/// A skin record is {"dogIdleSkinList": [sprite paths], "dogHurtSkinList": [sprite paths]};
/// reading keeps the paths, writing gives them back.
template <>
struct FieldCodec<DogSkin> {
  static void Read(const Json& v, DogSkin& out, ReadContext& ctx);
  static Json Write(const DogSkin& v, WriteContext& ctx);
};
template <>
struct FieldOpsOf<DogSkin> {
  static const FieldOps& Get();
};

}  // namespace engine
