/*
 * Draws a sprite or a plain colour into a rectangle as a stretched copy, a nine-slice, a linear
 * fill or a radial fan. Populate discards what cannot show, applies the aspect ratio and picks one
 * drawing method by type and fillMethod. The methods fall back on each other: a sliced image
 * without borders and a full radial fill become simple copies, while a linear fill of a bordered
 * sprite is a clipped nine-slice. Geometry stays in design pixels with y up until the context
 * converts it to output pixels with y down.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/texture.h"
#include "engine/ui/enum_names.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;
// Sliced borders are authored for a canvas where 100 sprite pixels make one unit.
constexpr float kReferencePixelsPerUnit = 100.0f;

constexpr std::pair<ImageType, const char*> kImageTypes[] = {
    {ImageType::Simple, "Simple"}, {ImageType::Sliced, "Sliced"}, {ImageType::Filled, "Filled"}};
constexpr std::pair<FillMethod, const char*> kFillMethods[] = {
    {FillMethod::Horizontal, "Horizontal"},
    {FillMethod::Vertical, "Vertical"},
    {FillMethod::Radial360, "Radial360"}};

// Shrinks one side only and centres the result. A 200 x 100 rectangle with aspect 1 is too wide,
// so it becomes 100 x 100, moved right by 50. A non-positive aspect or height returns the
// rectangle unchanged, which also avoids dividing by zero.
Rect FitAspect(Rect r, float aspect) {
  if (aspect <= 0.0f || r.height <= 0.0f) {
    return r;
  }
  if (r.width / r.height > aspect) {
    const float w = r.height * aspect;
    return {r.x + (r.width - w) * 0.5f, r.y, w, r.height};
  }
  const float h = r.width / aspect;
  return {r.x, r.y + (r.height - h) * 0.5f, r.width, h};
}

// Rounds the edges and derives the size from them. Neighbouring pieces that share an edge value
// therefore round to the same pixel, leaving neither gap nor overlap; rounding widths separately
// could not ensure that.
Rect Snapped(float x0, float y0, float x1, float y1) {
  const float rx0 = std::round(x0);
  const float ry0 = std::round(y0);
  return {rx0, ry0, std::round(x1) - rx0, std::round(y1) - ry0};
}

/// The point where a ray from the rectangle's centre at angle a leaves the rectangle.
Vector2 BoundaryPoint(Rect r, float a) {
  const Vector2 c{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
  const Vector2 d{std::cos(a), std::sin(a)};
  // tx and ty are the distances along the ray to the vertical and the horizontal sides, and the
  // nearer one is where it leaves. A ray almost parallel to a pair of sides gets a huge distance,
  // so that pair drops out of the minimum.
  const float tx = std::fabs(d.x) > 1e-6f ? r.width * 0.5f / std::fabs(d.x) : 1e30f;
  const float ty = std::fabs(d.y) > 1e-6f ? r.height * 0.5f / std::fabs(d.y) : 1e30f;
  return c + d * std::min(tx, ty);
}

/// The outline of a radial fill: the centre, then boundary points in sweep order.
std::vector<Vector2> RadialOutline(Rect r, float amount, int origin, bool clockwise) {
  // Angles run counterclockwise with y up, so origins 0 to 3 start at -90, 0, 90 and 180 degrees.
  const float start = (static_cast<float>(origin % 4) - 1.0f) * kPi * 0.5f;  // 0 = bottom
  const float sign = clockwise ? -1.0f : 1.0f;
  const float sweep = amount * 2.0f * kPi;
  // How far the sweep has turned when it reaches angle a, wrapped into one full turn. Clockwise
  // from the bottom of a square, the lower left corner at -135 degrees gives (-135 + 90) * -1 = 45
  // degrees.
  auto progress = [&](float a) {
    float p = std::fmod((a - start) * sign, 2.0f * kPi);
    return p < 0.0f ? p + 2.0f * kPi : p;
  };
  const float hw = r.width * 0.5f;
  const float hh = r.height * 0.5f;
  std::vector<std::pair<float, float>> stops;  // progress, angle
  stops.push_back({0.0f, start});
  // Corners inside the sweep must be outline points, or the edge between two boundary points would
  // cut straight across them. The strict comparisons leave out corners that coincide with the
  // start or the end.
  for (const float a :
       {std::atan2(hh, hw), std::atan2(hh, -hw), std::atan2(-hh, -hw), std::atan2(-hh, hw)}) {
    const float p = progress(a);
    if (p > 0.0f && p < sweep) {
      stops.push_back({p, a});
    }
  }
  stops.push_back({sweep, start + sign * sweep});
  // The corners were added in a fixed order; sorting by progress puts them in sweep order for
  // either direction and any origin, as the triangle fan needs.
  std::sort(stops.begin(), stops.end());
  std::vector<Vector2> out;
  out.push_back({r.x + hw, r.y + hh});
  for (const auto& [p, a] : stops) {
    out.push_back(BoundaryPoint(r, a));
  }
  return out;
}

}  // namespace

// Any method other than Horizontal is treated as vertical here. For a width of 200 and f = 0.25, a
// fill from the right starts at x + 150 and is 50 wide. The caller clamps f.
Rect Image::FilledPart(Rect r, float f) const {
  const bool fromEnd = fillOrigin == 1;
  if (fillMethod == FillMethod::Horizontal) {
    const float w = r.width * f;
    return {fromEnd ? r.x + r.width - w : r.x, r.y, w, r.height};
  }
  const float h = r.height * f;
  return {r.x, fromEnd ? r.y + r.height - h : r.y, r.width, h};
}

DG_REGISTER_COMPONENT(Image, "Image") {
  type.Base<Graphic>()
      .Field("sprite", &Image::sprite)
      .Field("imageType", &Image::type)  // "type" names the component in scene files
      .Field("fillMethod", &Image::fillMethod)
      .Field("fillAmount", &Image::fillAmount)
      .Field("fillOrigin", &Image::fillOrigin)
      .Field("fillClockwise", &Image::fillClockwise)
      .Field("preserveAspect", &Image::preserveAspect)
      .Field("pixelsPerUnitMultiplier", &Image::pixelsPerUnitMultiplier);
}

// Accepts a listed name or its number; anything else throws SerializationError.
void FieldCodec<ImageType>::Read(const Json& v, ImageType& out, ReadContext&) {
  ReadEnumName(v, out, kImageTypes);
}
Json FieldCodec<ImageType>::Write(const ImageType& v, WriteContext&) {
  return WriteEnumName(v, kImageTypes);
}

const FieldOps& FieldOpsOf<ImageType>::Get() {
  return CodecFieldOps<ImageType>();
}
void FieldCodec<FillMethod>::Read(const Json& v, FillMethod& out, ReadContext&) {
  ReadEnumName(v, out, kFillMethods);
}
Json FieldCodec<FillMethod>::Write(const FillMethod& v, WriteContext&) {
  return WriteEnumName(v, kFillMethods);
}

const FieldOps& FieldOpsOf<FillMethod>::Get() {
  return CodecFieldOps<FillMethod>();
}

void Image::Populate(const UiDrawContext& context, Rect screenRect) {
  const Color32 c = Color32::From(drawColor());
  // The size check also protects the divisions by width and height further down, in DrawRadial for
  // instance.
  if (c.a == 0 || screenRect.width <= 0.0f || screenRect.height <= 0.0f) {
    return;
  }
  if (sprite && preserveAspect && type != ImageType::Sliced) {
    const Rect r = sprite->rect();
    // A sprite region without height has no usable ratio, so it counts as square.
    screenRect = FitAspect(screenRect, r.height > 0.0f ? r.width / r.height : 1.0f);
  }
  switch (type) {
    case ImageType::Simple:
      DrawSimple(context, screenRect, c);
      return;
    case ImageType::Sliced:
      DrawSliced(context, screenRect, c);
      return;
    case ImageType::Filled:
      if (fillMethod == FillMethod::Radial360) {
        DrawRadial(context, screenRect, c);
      } else {
        DrawFilledLinear(context, screenRect, c);
      }
      return;
  }
}

void Image::DrawSimple(const UiDrawContext& context, Rect screenRect, Color32 color) {
  const Rect dest = context.ToOutput(screenRect);
  if (!sprite || !sprite->texture()) {
    context.list->AddFillRect(dest, color);
    return;
  }
  context.list->AddCopy(*sprite->texture(), sprite->rect(), dest, color);
}

void Image::DrawSliced(const UiDrawContext& context, Rect screenRect, Color32 color) {
  // Without a texture or borders there is nothing to slice, and DrawSimple covers both cases.
  if (!sprite || !sprite->texture() || sprite->border().empty()) {
    DrawSimple(context, screenRect, color);
    return;
  }
  const SpriteBorder b = sprite->border();
  const Rect src = sprite->rect();
  // Texels to design pixels, shrunk together when the rectangle is smaller than the borders.
  float k = kReferencePixelsPerUnit / sprite->pixelsPerUnit() * pixelsPerUnitMultiplier *
            context.canvasScale;
  // One factor for both axes keeps the corners undistorted. With k = 1 and side borders of 30 + 30
  // texels in a width of 40, k drops to 0.667: each border takes 20 and they meet without
  // crossing. An axis without borders sets no limit.
  k = std::min({k, b.left + b.right > 0.0f ? screenRect.width / (b.left + b.right) : k,
                b.bottom + b.top > 0.0f ? screenRect.height / (b.bottom + b.top) : k});
  const Vector2 topLeft = context.ToOutput(Vector2{screenRect.x, screenRect.y + screenRect.height});
  const Vector2 bottomRight =
      context.ToOutput(Vector2{screenRect.x + screenRect.width, screenRect.y});
  const float s = context.outputScale();
  // The four cut lines per axis, in output pixels here and in texels for us and vs. Both y lists
  // run from top to bottom, so the top border belongs to row 0 in each.
  const float xs[4] = {topLeft.x, topLeft.x + b.left * k * s, bottomRight.x - b.right * k * s,
                       bottomRight.x};
  const float ys[4] = {topLeft.y, topLeft.y + b.top * k * s, bottomRight.y - b.bottom * k * s,
                       bottomRight.y};
  const float us[4] = {src.x, src.x + b.left, src.x + src.width - b.right, src.x + src.width};
  const float vs[4] = {src.y, src.y + b.top, src.y + src.height - b.bottom, src.y + src.height};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      const Rect dest = Snapped(xs[col], ys[row], xs[col + 1], ys[row + 1]);
      const Rect part{us[col], vs[row], us[col + 1] - us[col], vs[row + 1] - vs[row]};
      // Empty cells are normal: a missing border gives a column or row of no width, and the middle
      // vanishes when the borders meet.
      if (dest.width <= 0.0f || dest.height <= 0.0f || part.width <= 0.0f || part.height <= 0.0f) {
        continue;
      }
      context.list->AddCopy(*sprite->texture(), part, dest, color);
    }
  }
}

void Image::DrawFilledLinear(const UiDrawContext& context, Rect screenRect, Color32 color) {
  const float f = Clamp01(fillAmount);
  if (f <= 0.0f) {
    return;
  }
  if (sprite && !sprite->border().empty()) {
    // A nine-slice sprite keeps its rounded ends: drawn whole, cut to the filled part.
    context.list->PushClip(context.ToOutput(FilledPart(screenRect, f)));
    DrawSliced(context, screenRect, color);
    // Must match the PushClip above, or the clip would also cut what is drawn afterwards.
    context.list->PopClip();
    return;
  }
  Rect part = screenRect;
  Rect src = sprite ? sprite->rect() : Rect{};
  const bool fromEnd = fillOrigin == 1;  // right, or top
  // Target and source are cut by the same fraction, so the picture is uncovered and not squeezed.
  // At f = 0.25, a 200 wide rectangle and a 64 texel sprite give 50 pixels showing 16 texels; from
  // the right, those start at texel 48.
  if (fillMethod == FillMethod::Horizontal) {
    part.width = screenRect.width * f;
    src.width *= f;
    if (fromEnd) {
      part.x = screenRect.x + screenRect.width - part.width;
      src.x = sprite ? sprite->rect().x + sprite->rect().width - src.width : 0.0f;
    }
  } else {
    part.height = screenRect.height * f;
    src.height *= f;
    // Texel rows run downwards: the bottom of the picture is the end of the region.
    if (fromEnd) {
      // A fill from the top needs no source shift, since the region's first rows already are the
      // top of the picture.
      part.y = screenRect.y + screenRect.height - part.height;
    } else if (sprite) {
      src.y = sprite->rect().y + sprite->rect().height - src.height;
    }
  }
  const Rect dest = context.ToOutput(part);
  if (!sprite || !sprite->texture()) {
    context.list->AddFillRect(dest, color);
    return;
  }
  context.list->AddCopy(*sprite->texture(), src, dest, color);
}

void Image::DrawRadial(const UiDrawContext& context, Rect screenRect, Color32 color) {
  const float f = Clamp01(fillAmount);
  if (f <= 0.0f) {
    return;
  }
  // A full sweep is simply the rectangle, so it is drawn as one copy.
  if (f >= 1.0f) {
    DrawSimple(context, screenRect, color);
    return;
  }
  const std::vector<Vector2> outline = RadialOutline(screenRect, f, fillOrigin, fillClockwise);
  const Texture* texture = sprite ? sprite->texture().get() : nullptr;
  const Rect src = sprite ? sprite->rect() : Rect{};
  DrawList& list = *context.list;
  const int base = list.BeginMesh(texture);
  for (const Vector2& p : outline) {
    Vector2 uv;
    if (texture != nullptr) {
      const float fx = (p.x - screenRect.x) / screenRect.width;
      // Flipped because design y runs up while texel rows run down: a point on the bottom edge
      // gets fy = 1. The results are divided by the whole texture's size because src may be only a
      // region of it.
      const float fy = 1.0f - (p.y - screenRect.y) / screenRect.height;
      uv = {(src.x + fx * src.width) / static_cast<float>(texture->width()),
            (src.y + fy * src.height) / static_cast<float>(texture->height())};
    }
    list.PushVertex(context.ToOutput(p), color, uv);
  }
  // A fan around point 0, the centre. A quarter sweep of a square from the bottom has four points,
  // namely centre, start, corner and end, which make two triangles.
  for (int i = 1; i + 1 < static_cast<int>(outline.size()); ++i) {
    list.PushTriangle(base, base + i, base + i + 1);
  }
}

}  // namespace engine
