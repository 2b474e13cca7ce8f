#pragma once

#include <memory>

#include "engine/render/sprite.h"
#include "engine/ui/graphic.h"

namespace engine {

/// How an Image fills its rectangle.
enum class ImageType { Simple, Sliced, Filled };
/// Which part of a Filled image shows for a fill amount below 1.
enum class FillMethod { Horizontal, Vertical, Radial360 };

/// A sprite (or, without one, a plain colour) in its rectangle.
/// Simple stretches the sprite (or fits it with preserveAspect); Sliced keeps the sprite's
/// borders at their size and stretches the middle (nine-slice); Filled shows fillAmount of
/// it: Horizontal from the left (fillOrigin 0) or right (1), Vertical from the bottom (0)
/// or top (1), Radial360 as a clock hand sweep starting at the bottom (0), right (1), top
/// (2) or left (3), clockwise unless fillClockwise is off. A Filled Horizontal or Vertical
/// image whose sprite has borders is drawn nine-sliced and cut off at the fill.
class Image : public Graphic {
 public:
  /// Without one the rectangle is filled with the colour.
  std::shared_ptr<Sprite> sprite;
  /// "imageType" in scene files (the key "type" names the component there).
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  /// 0..1; values outside are clamped when drawn.
  float fillAmount = 1.0f;
  int fillOrigin = 0;
  bool fillClockwise = true;
  /// Simple images keep the sprite's aspect ratio, centred in the rectangle.
  bool preserveAspect = false;
  /// Canvas units of the sprite border per texel for Sliced images: 100 / pixelsPerUnit
  /// by default, times this.
  float pixelsPerUnitMultiplier = 1.0f;

  void Populate(const UiDrawContext& context, Rect screenRect) override;
  /// The part of a rectangle a Horizontal or Vertical fill of f covers.
  Rect FilledPart(Rect rect, float f) const;

 private:
  void DrawSimple(const UiDrawContext& context, Rect screenRect, Color32 color);
  void DrawSliced(const UiDrawContext& context, Rect screenRect, Color32 color);
  void DrawFilledLinear(const UiDrawContext& context, Rect screenRect, Color32 color);
  void DrawRadial(const UiDrawContext& context, Rect screenRect, Color32 color);
};

template <>
struct FieldCodec<ImageType> {
  static void Read(const Json& v, ImageType& out, ReadContext& ctx);
  static Json Write(const ImageType& v, WriteContext& ctx);
};
template <>
struct FieldOpsOf<ImageType> {
  static const FieldOps& Get();
};
template <>
struct FieldCodec<FillMethod> {
  static void Read(const Json& v, FillMethod& out, ReadContext& ctx);
  static Json Write(const FillMethod& v, WriteContext& ctx);
};
template <>
struct FieldOpsOf<FillMethod> {
  static const FieldOps& Get();
};

}  // namespace engine
