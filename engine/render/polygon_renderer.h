#pragma once

#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/renderer.h"
#include "engine/render/shape_mesh.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_mesh.h"

namespace engine {

/// A filled polygon in the object's local space (level geometry: platforms, obstacles,
/// hazard surfaces), with anti-aliased edges and an optional outline. Any simple outline
/// of either winding; it is triangulated again only when its points change, and its
/// triangles are built again only when the points, colours, sprites, outline or place change.
/// With a fill sprite the inside shows that sprite repeated in local space (modulated by
/// color), and an edge sprite lays a strip along every edge that faces up (a grassy top).
class PolygonRenderer final : public Renderer {
 public:
  /// Outline points, local to the object.
  std::vector<Vector2> points;
  /// The fill; a transparent fill leaves only the outline.
  Color color = Color::White();
  /// Repeated inside the polygon instead of the plain fill when set.
  std::shared_ptr<Sprite> sprite;
  /// Repeated along the edges whose outward side faces up, hanging from them.
  std::shared_ptr<Sprite> edgeSprite;
  /// How far the edge strip's top rises above the edge (world units).
  float edgeRise = 0.1f;
  /// The edge strip's height (world units); 0 keeps the sprite's own.
  float edgeHeight = 0.0f;
  /// Draws a stroke along the edge, in outlineColor.
  bool outline = false;
  Color outlineColor = Color::Black();
  /// Outline width in world units, centred on the edge.
  float outlineWidth = 0.05f;

  void Draw(const RenderView& view, DrawList& list) override;
  /// Times the outline was triangulated, for tests.
  int triangulations() const { return triangulations_; }

 private:
  /// What the kept triangles were made from besides the points.
  struct Inputs {
    Color color;
    bool outline = false;
    Color outlineColor;
    float outlineWidth = 0.0f;
    Vector2 origin;  // the object's local axes on the output
    Vector2 axisX;
    Vector2 axisY;
    float pixelsPerUnit = 0.0f;
    float feather = 0.0f;
    const Sprite* sprite = nullptr;
    const Sprite* edgeSprite = nullptr;
    float edgeRise = 0.0f;
    float edgeHeight = 0.0f;
    bool operator==(const Inputs&) const = default;
  };
  Inputs Current(const RenderView& view) const;
  void Build(const RenderView& view);
  /// Cuts the fill and edge meshes again when the points or sprites changed.
  void UpdateMeshes();
  template <typename ToOutput>
  void AppendSpriteMesh(DrawList& list, const SpriteMesh& mesh, const Sprite& from,
                        const ToOutput& toOutput) const;

  std::vector<Vector2> triangulated_;
  std::vector<int> triangles_;
  std::vector<Vector2> output_;
  std::vector<StrokePoint> rim_;
  Inputs drawn_;
  bool built_ = false;
  DrawList kept_;  // the fill and the outline, as last built
  int triangulations_ = 0;
  SpriteMesh fillMesh_;
  SpriteMesh edgeMesh_;
  std::shared_ptr<Sprite> meshSprite_;
  std::shared_ptr<Sprite> meshEdgeSprite_;
  float meshEdgeRise_ = 0.0f;
  float meshEdgeHeight_ = 0.0f;
  std::vector<Vector2> meshPoints_;
};

}  // namespace engine
