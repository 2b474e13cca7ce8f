/*
 * Draws a filled polygon with an optional outline and a sprite strip along its upward edges,
 * caching the work in three layers. Draw triangulates again only when the points change, Build
 * remakes the output-pixel triangles in kept_ when the points or any of the Inputs change, and
 * UpdateMeshes remakes the tiled sprite meshes, held in local coordinates, only when the points,
 * sprites or edge sizes change. A moving object therefore repeats the mapping to the output but
 * neither the triangulation nor the tiling. The frame's list refers to kept_ instead of copying
 * it, so kept_ must stay untouched until that list is drawn.
 */
#include "engine/render/polygon_renderer.h"

#include <cmath>

#include "engine/core/transform.h"
#include "engine/scene/type_registry.h"

namespace engine {
namespace {

// An edge whose outward normal leans up at least this much carries the edge strip.
constexpr float kUpFacing = 0.6f;

// Positive for a counter-clockwise outline with y up, negative for a clockwise one: (0,0), (1,0),
// (1,1), (0,1) gives 1. The modulo closes the outline from the last point to the first.
float SignedArea(const std::vector<Vector2>& p) {
  float area = 0.0f;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const Vector2 a = p[i];
    const Vector2 b = p[(i + 1) % p.size()];
    area += a.x * b.y - b.x * a.y;
  }
  return area * 0.5f;
}

Vector2 TileOf(const Sprite& sprite) {
  return sprite.worldSize();
}

}  // namespace

DG_REGISTER_COMPONENT(PolygonRenderer, "PolygonRenderer") {
  type.Base<Renderer>()
      .Field("points", &PolygonRenderer::points)
      .Field("color", &PolygonRenderer::color)
      .Field("sprite", &PolygonRenderer::sprite)
      .Field("edgeSprite", &PolygonRenderer::edgeSprite)
      .Field("edgeRise", &PolygonRenderer::edgeRise)
      .Field("edgeHeight", &PolygonRenderer::edgeHeight)
      .Field("outline", &PolygonRenderer::outline)
      .Field("outlineColor", &PolygonRenderer::outlineColor)
      .Field("outlineWidth", &PolygonRenderer::outlineWidth);
}

PolygonRenderer::Inputs PolygonRenderer::Current(const RenderView& view) const {
  const Transform& t = transform();
  const Vector2 o = view.WorldToOutput(t.TransformPoint({}));
  // The values are matched to the fields by position, so their order must follow the declaration
  // of Inputs. The points are left out because Draw compares them separately.
  return {color,
          outline,
          outlineColor,
          outlineWidth,
          o,
          view.WorldToOutput(t.TransformPoint({1.0f, 0.0f, 0.0f})) - o,
          view.WorldToOutput(t.TransformPoint({0.0f, 1.0f, 0.0f})) - o,
          view.pixelsPerUnit,
          view.feather,
          sprite.get(),
          edgeSprite.get(),
          edgeRise,
          edgeHeight};
}

void PolygonRenderer::Draw(const RenderView& view, DrawList& list) {
  if (points.size() < 3) {
    return;
  }
  if (points != triangulated_) {
    triangulated_ = points;
    triangles_ = Triangulate(points);
    ++triangulations_;
    // The kept triangles were made from the old points, and Inputs would not reveal that they
    // changed.
    built_ = false;
  }
  const Inputs in = Current(view);
  if (!built_ || !(in == drawn_)) {
    drawn_ = in;
    Build(view);
  }
  list.ReferenceMesh(kept_);
}

void PolygonRenderer::Build(const RenderView& view) {
  built_ = true;
  kept_.Clear();
  const Transform& t = transform();
  output_.resize(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    output_[i] = view.WorldToOutput(t.TransformPoint(points[i]));
  }
  // Needs triangles_ to match points already, which Draw ensures by triangulating before it calls
  // Build.
  UpdateMeshes();
  const auto toOutput = [&](Vector2 local) { return view.WorldToOutput(t.TransformPoint(local)); };
  // A sprite without a texture falls back to the plain colour fill.
  if (sprite && sprite->texture()) {
    AppendSpriteMesh(kept_, fillMesh_, *sprite, toOutput);
  } else if (color.a > 0.0f) {
    AppendPolygon(kept_, output_, triangles_, Color32::From(color), view.feather);
  }
  if (outline && outlineWidth > 0.0f && outlineColor.a > 0.0f) {
    const float half = outlineWidth * 0.5f * view.pixelsPerUnit;
    const Color32 c = Color32::From(outlineColor);
    rim_.resize(output_.size());
    for (std::size_t i = 0; i < output_.size(); ++i) {
      rim_[i] = {output_[i], half, c};
    }
    AppendStroke(kept_, rim_, true, view.feather);
  }
  // Over the outline, so a grassy top hides the rim along it.
  if (edgeSprite && edgeSprite->texture()) {
    AppendSpriteMesh(kept_, edgeMesh_, *edgeSprite, toOutput);
  }
}

template <typename ToOutput>
void PolygonRenderer::AppendSpriteMesh(DrawList& list, const SpriteMesh& mesh, const Sprite& from,
                                       const ToOutput& toOutput) const {
  // The fill colour tints the edge strip as well, so a fully transparent one hides both sprite
  // meshes while the outline, with its own colour, still shows. The caller must have checked that
  // the sprite has a texture, as it is dereferenced below.
  if (color.a <= 0.0f) {
    return;
  }
  mesh.Append(list, *from.texture(), Color32::From(color), toOutput);
}

void PolygonRenderer::UpdateMeshes() {
  if (meshPoints_ == points && meshSprite_ == sprite && meshEdgeSprite_ == edgeSprite &&
      meshEdgeRise_ == edgeRise && meshEdgeHeight_ == edgeHeight) {
    return;
  }
  meshPoints_ = points;
  meshSprite_ = sprite;
  meshEdgeSprite_ = edgeSprite;
  meshEdgeRise_ = edgeRise;
  meshEdgeHeight_ = edgeHeight;
  fillMesh_.Clear();
  edgeMesh_.Clear();
  if (sprite) {
    AddTiledFill(fillMesh_, *sprite, points, triangles_, TileOf(*sprite));
  }
  if (!edgeSprite) {
    return;
  }
  // Outward normals point right of each edge for a clockwise outline, left otherwise.
  const float turn = SignedArea(points) > 0.0f ? 1.0f : -1.0f;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Vector2 a = points[i];
    const Vector2 b = points[(i + 1) % points.size()];
    const Vector2 d = b - a;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    // Repeated points make an edge without a direction, and normalising it would divide by zero.
    if (length <= 0.0f) {
      continue;
    }
    // On a counter-clockwise unit square turn is 1 and the top edge runs from (1,1) to (0,1), so d
    // = (-1, 0) and the normal is (0, 1), straight up. Listed clockwise, both d and turn change
    // sign and the normal stays the same.
    const Vector2 normal{d.y / length * turn, -d.x / length * turn};
    // The normal's y is the cosine of the edge's slope, so edges up to about 53 degrees steep
    // qualify. It is measured in local space: turning the object does not move the strip to other
    // edges.
    if (normal.y >= kUpFacing) {
      Vector2 tile = TileOf(*edgeSprite);
      // Only the height is replaced: a sprite of 2 by 1 units with edgeHeight 0.5 tiles at 2 by
      // 0.5. Zero or less keeps the sprite's own height.
      if (edgeHeight > 0.0f) {
        tile.y = edgeHeight;
      }
      AddHangingStrip(edgeMesh_, *edgeSprite, a, b, edgeRise, tile);
    }
  }
}

}  // namespace engine
