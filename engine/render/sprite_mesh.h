#pragma once

#include <span>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/draw_list.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

namespace engine {

/// A point of a textured mesh: where it lies (any space) and the texel it shows (texels
/// from the texture's top left).
struct SpriteMeshPoint {
  Vector2 position;
  Vector2 texel;
};

/// Triangles of a textured mesh kept in local space, mapped to the output every frame.
struct SpriteMesh {
  std::vector<SpriteMeshPoint> points;
  std::vector<int> triangles;

  void Clear() {
    points.clear();
    triangles.clear();
  }
  /// Adds a quad (corners in order around it) showing the texel rectangle: corner 0 shows
  /// the texel rectangle's bottom left, then bottom right, top right, top left.
  void AddQuad(const Vector2 (&corners)[4], Rect texels);
  /// Appends the mesh with positions mapped by toOutput.
  template <typename ToOutput>
  void Append(DrawList& list, const Texture& texture, Color32 color,
              const ToOutput& toOutput) const;
};

/// Fills polygon triangles (indices into outline) with the sprite repeated every tile
/// world units from the origin, each triangle cut along the tile grid so every piece shows
/// one copy of the sprite's region (an atlas region cannot wrap by itself).
void AddTiledFill(SpriteMesh& mesh, const Sprite& sprite, std::span<const Vector2> outline,
                  std::span<const int> triangles, Vector2 tile);
/// Lays the sprite along a segment from a to b as a strip hanging straight down: its top
/// edge rise above the segment, repeated every tileWidth along x (the last copy cut off).
void AddHangingStrip(SpriteMesh& mesh, const Sprite& sprite, Vector2 a, Vector2 b, float rise,
                     Vector2 tile);

template <typename ToOutput>
void SpriteMesh::Append(DrawList& list, const Texture& texture, Color32 color,
                        const ToOutput& toOutput) const {
  if (triangles.empty() || texture.width() <= 0 || texture.height() <= 0) {
    return;
  }
  const float iw = 1.0f / static_cast<float>(texture.width());
  const float ih = 1.0f / static_cast<float>(texture.height());
  const int base = list.BeginMesh(&texture);
  for (const SpriteMeshPoint& p : points) {
    list.PushVertex(toOutput(p.position), color, {p.texel.x * iw, p.texel.y * ih});
  }
  for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
    list.PushTriangle(base + triangles[i], base + triangles[i + 1], base + triangles[i + 2]);
  }
}

}  // namespace engine
