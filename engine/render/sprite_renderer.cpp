/*
 * Draws a sprite at its object's transform, either as one turned copy or as a sliced or tiled
 * mesh. Draw works out size, visibility and mirroring for both paths, then branches on the mode.
 * The mesh path lets BuildMesh refresh a cached mesh in world units and maps its points to the
 * output on every draw, so moving, turning or recolouring the object needs no rebuild. The codec
 * stores the mode as text.
 */
#include "engine/render/sprite_renderer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/transform.h"
#include "engine/scene/field_codecs.h"

namespace engine {
namespace {

constexpr std::pair<SpriteDrawMode, const char*> kDrawModes[] = {{SpriteDrawMode::Simple, "Simple"},
                                                                 {SpriteDrawMode::Sliced, "Sliced"},
                                                                 {SpriteDrawMode::Tiled, "Tiled"}};

/// One row or column of a nine-slice: where its three parts start and end, and their texels.
struct SliceAxis {
  // Part i runs from entry i to entry i + 1, in both arrays.
  float at[4];
  float texel[4];
};

/// Borders keep their world size; both shrink together when the box is smaller.
SliceAxis Slice(float size, float lowBorder, float highBorder, float ppu, float texelStart,
                float texelSize) {
  float low = lowBorder / ppu;
  float high = highBorder / ppu;
  // Borders of 1.5 and 1.5 units in a box of 1 give k = 1/3, so each becomes 0.5 and they meet in
  // the middle. The texel cuts stay put, so the border art is squeezed, not cropped.
  if (low + high > size && low + high > 0.0f) {
    const float k = size / (low + high);
    low *= k;
    high *= k;
  }
  return {{0.0f, low, size - high, size},
          {texelStart, texelStart + lowBorder, texelStart + texelSize - highBorder,
           texelStart + texelSize}};
}

}  // namespace

void FieldCodec<SpriteDrawMode>::Read(const Json& v, SpriteDrawMode& out, ReadContext&) {
  for (const auto& [mode, name] : kDrawModes) {
    if (v.is_string() && v.get<std::string>() == name) {
      out = mode;
      return;
    }
  }
  throw SerializationError("expected one of \"Simple\" \"Sliced\" \"Tiled\", got " + v.dump());
}

Json FieldCodec<SpriteDrawMode>::Write(const SpriteDrawMode& v, WriteContext&) {
  for (const auto& [mode, name] : kDrawModes) {
    if (mode == v) {
      return name;
    }
  }
  // A value outside the table is written as "Simple".
  return kDrawModes[0].second;
}

const FieldOps& FieldOpsOf<SpriteDrawMode>::Get() {
  return CodecFieldOps<SpriteDrawMode>();
}

DG_REGISTER_COMPONENT(SpriteRenderer, "SpriteRenderer") {
  type.Base<Renderer>()
      .Field("sprite", &SpriteRenderer::sprite)
      .Field("color", &SpriteRenderer::color)
      .Field("flipX", &SpriteRenderer::flipX)
      .Field("flipY", &SpriteRenderer::flipY)
      .Field("drawMode", &SpriteRenderer::drawMode);
}

void SpriteRenderer::Draw(const RenderView& view, DrawList& list) {
  if (!sprite || !sprite->texture() || color.a <= 0.0f) {
    return;
  }
  const Transform& t = transform();
  const Vector3 scale = t.lossyScale();
  const Vector2 size = sprite->worldSize();
  const float w = size.x * std::fabs(scale.x) * view.pixelsPerUnit;
  const float h = size.y * std::fabs(scale.y) * view.pixelsPerUnit;
  if (w <= 0.0f || h <= 0.0f) {
    return;
  }
  const Vector2 at = view.WorldToOutput(t.position());
  // The sum w + h is never less than the box's diagonal, so with the pivot inside the box it
  // covers every corner at any rotation: 3 by 4 has a diagonal of 5 against 7.
  if (!view.Visible(at, w + h)) {
    return;
  }
  // A flip and a negative scale on the same axis cancel out.
  const bool fx = flipX != (scale.x < 0.0f);
  const bool fy = flipY != (scale.y < 0.0f);
  // Only the single-copy path uses this mirrored pivot; the mesh path mirrors its points about the
  // sprite's own pivot instead.
  Vector2 pivot = sprite->pivot();
  if (fx) {
    pivot.x = 1.0f - pivot.x;
  }
  if (fy) {
    pivot.y = 1.0f - pivot.y;
  }
  if (drawMode != SpriteDrawMode::Simple) {
    // The box in world units with the pivot at the origin, then turned with the object.
    BuildMesh({w / view.pixelsPerUnit, h / view.pixelsPerUnit});
    const Vector2 origin{t.position().x, t.position().y};
    const Vector2 right = t.right();
    const Vector2 up = t.up();
    const float sx = fx ? -1.0f : 1.0f;
    const float sy = fy ? -1.0f : 1.0f;
    const Vector2 boxPivot{sprite->pivot().x * w / view.pixelsPerUnit,
                           sprite->pivot().y * h / view.pixelsPerUnit};
    mesh_.Append(list, *sprite->texture(), Color32::From(color), [&](Vector2 p) {
      // Subtracting the pivot before the sign is applied keeps it fixed under a flip: in a box 2
      // wide with pivot 0.5, x = 2 becomes 1, then -1 when flipped.
      const Vector2 local{(p.x - boxPivot.x) * sx, (p.y - boxPivot.y) * sy};
      return view.WorldToOutput(origin + right * local.x + up * local.y);
    });
    return;
  }
  // Output rows run downwards, so the pivot's offset from the top edge is 1 - pivot.y.
  const Vector2 center{pivot.x * w, (1.0f - pivot.y) * h};
  const Rect dest{at.x - center.x, at.y - center.y, w, h};
  // With rows running downwards the sense of a turn is reversed, hence the negated angle.
  list.AddCopy(*sprite->texture(), sprite->rect(), dest, Color32::From(color), -t.rotation(),
               center, fx, fy);
}

void SpriteRenderer::BuildMesh(Vector2 size) {
  // The size already includes the object's scale, so a scale change rebuilds the mesh.
  if (meshSprite_ == sprite && meshMode_ == drawMode && meshSize_ == size) {
    return;
  }
  meshSprite_ = sprite;
  meshMode_ = drawMode;
  meshSize_ = size;
  mesh_.Clear();
  const Rect src = sprite->rect();
  const float ppu = sprite->pixelsPerUnit();
  if (drawMode == SpriteDrawMode::Tiled) {
    const Vector2 box[4] = {{0.0f, 0.0f}, {size.x, 0.0f}, {size.x, size.y}, {0.0f, size.y}};
    const int triangles[6] = {0, 1, 2, 0, 2, 3};
    // The tile is the unscaled sprite size, so a larger scale adds copies instead of stretching
    // them: a 1 unit sprite at scale 3 repeats three times.
    AddTiledFill(mesh_, *sprite, box, triangles, sprite->worldSize());
    return;
  }
  const SpriteBorder b = sprite->border();
  // Texel rows run downwards, so the bottom border sits at the region's end.
  const SliceAxis xs = Slice(size.x, b.left, b.right, ppu, src.x, src.width);
  // Starts at 0 because these texels are counted upwards from the region's bottom and turned over
  // in the loop.
  const SliceAxis ys = Slice(size.y, b.bottom, b.top, ppu, 0.0f, src.height);
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      const float x0 = xs.at[col];
      const float x1 = xs.at[col + 1];
      const float y0 = ys.at[row];
      const float y1 = ys.at[row + 1];
      // A missing border gives a part of no width or height, which needs no quad.
      if (x1 <= x0 || y1 <= y0) {
        continue;
      }
      // For a region 96 high with a bottom border of 10, row 0 spans texels 86 to 96 below src.y.
      const float texelBottom = src.y + src.height - ys.texel[row];
      const float texelTop = src.y + src.height - ys.texel[row + 1];
      const Vector2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
      mesh_.AddQuad(corners, {xs.texel[col], texelTop, xs.texel[col + 1] - xs.texel[col],
                              texelBottom - texelTop});
    }
  }
}

Rect SpriteRenderer::bounds() const {
  const Vector3 p = transform().position();
  // Without a sprite the result is an empty rectangle at the object's position.
  if (!sprite) {
    return {p.x, p.y, 0.0f, 0.0f};
  }
  const Vector3 scale = transform().lossyScale();
  const Vector2 size = sprite->worldSize();
  const float w = size.x * std::fabs(scale.x);
  const float h = size.y * std::fabs(scale.y);
  return {p.x - sprite->pivot().x * w, p.y - sprite->pivot().y * h, w, h};
}

}  // namespace engine
