/*
 * Cuts a sprite's region into textured triangles for shapes on which it has to repeat.
 * AddTiledFill clips each polygon triangle against the cells of a tile grid, while AddHangingStrip
 * lays one quad per copy through AddQuad. Both add to the mesh without clearing it, so a caller
 * that rebuilds clears it first. Positions stay in the caller's space and texels stay unnormalised
 * until SpriteMesh::Append maps them.
 */
#include "engine/render/sprite_mesh.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Tiles a fill may be cut into along one axis; a degenerate tile size is refused by it.
constexpr int kMaxTilesPerAxis = 512;

/// Keeps the part of a convex polygon on the inner side of x = edge (or y = edge).
void ClipAxis(std::vector<Vector2>& poly, std::vector<Vector2>& scratch, bool alongY, float edge,
              bool keepAbove) {
  scratch.clear();
  const auto inside = [&](Vector2 p) {
    const float v = alongY ? p.y : p.x;
    return keepAbove ? v >= edge : v <= edge;
  };
  // Walks the sides a to b, keeping inner corners and adding a point where a side crosses the
  // edge. An empty polygon skips the loop, so the modulo never sees zero.
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const Vector2 a = poly[i];
    const Vector2 b = poly[(i + 1) % poly.size()];
    const bool ina = inside(a);
    const bool inb = inside(b);
    if (ina) {
      scratch.push_back(a);
    }
    if (ina != inb) {
      const float va = alongY ? a.y : a.x;
      const float vb = alongY ? b.y : b.x;
      // Only one end is inside, so va and vb differ and the division is defined.
      const float t = (edge - va) / (vb - va);
      scratch.push_back(a + (b - a) * t);
    }
  }
  poly.swap(scratch);
}

}  // namespace

void SpriteMesh::AddQuad(const Vector2 (&corners)[4], Rect texels) {
  const int first = static_cast<int>(points.size());
  const float bottom = texels.y + texels.height;
  points.push_back({corners[0], {texels.x, bottom}});
  points.push_back({corners[1], {texels.x + texels.width, bottom}});
  points.push_back({corners[2], {texels.x + texels.width, texels.y}});
  points.push_back({corners[3], {texels.x, texels.y}});
  // Indices count from the points already in the mesh, so quads can follow other geometry. The two
  // triangles share the diagonal from corner 0 to corner 2.
  triangles.insert(triangles.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
}

void AddTiledFill(SpriteMesh& mesh, const Sprite& sprite, std::span<const Vector2> outline,
                  std::span<const int> triangles, Vector2 tile) {
  if (tile.x <= 0.0f || tile.y <= 0.0f) {
    return;
  }
  const Rect src = sprite.rect();
  std::vector<Vector2> piece;
  std::vector<Vector2> scratch;
  for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
    const Vector2 a = outline[triangles[i]];
    const Vector2 b = outline[triangles[i + 1]];
    const Vector2 c = outline[triangles[i + 2]];
    // Range of grid cells the triangle touches, the end excluded: with tile.x = 2 and x from 3 to
    // 7, floor(1.5) = 1 and ceil(3.5) = 4, so cells 1 to 3 cover x from 2 to 8.
    const int x0 = static_cast<int>(std::floor(std::min({a.x, b.x, c.x}) / tile.x));
    const int x1 = static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}) / tile.x));
    const int y0 = static_cast<int>(std::floor(std::min({a.y, b.y, c.y}) / tile.y));
    const int y1 = static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}) / tile.y));
    // The limit holds for each triangle: one that spans too many tiles is left out, and the rest
    // are still filled.
    if (x1 - x0 > kMaxTilesPerAxis || y1 - y0 > kMaxTilesPerAxis) {
      continue;
    }
    for (int ty = y0; ty < y1; ++ty) {
      for (int tx = x0; tx < x1; ++tx) {
        const float left = tx * tile.x;
        const float bottom = ty * tile.y;
        // Every cell starts again from the whole triangle, as the four clips below reduce piece to
        // the part inside this cell.
        piece.assign({a, b, c});
        ClipAxis(piece, scratch, false, left, true);
        ClipAxis(piece, scratch, false, left + tile.x, false);
        ClipAxis(piece, scratch, true, bottom, true);
        ClipAxis(piece, scratch, true, bottom + tile.y, false);
        if (piece.size() < 3) {
          continue;
        }
        const int first = static_cast<int>(mesh.points.size());
        for (const Vector2 p : piece) {
          const float u = (p.x - left) / tile.x;
          const float v = (p.y - bottom) / tile.y;
          // Texture rows run downwards: the tile's top is the region's first row.
          mesh.points.push_back({p, {src.x + u * src.width, src.y + (1.0f - v) * src.height}});
        }
        // Clipping a triangle by straight lines leaves it convex, so a fan from its first point
        // fills it: five points give three triangles.
        for (int k = 1; k + 1 < static_cast<int>(piece.size()); ++k) {
          mesh.triangles.insert(mesh.triangles.end(), {first, first + k, first + k + 1});
        }
      }
    }
  }
}

// The segment is ordered left to right first, so its ends may come either way round; a vertical
// one has no run and adds nothing. Copies follow the slope by shearing: their sides stay vertical
// and are not turned with the segment.
void AddHangingStrip(SpriteMesh& mesh, const Sprite& sprite, Vector2 a, Vector2 b, float rise,
                     Vector2 tile) {
  if (b.x < a.x) {
    std::swap(a, b);
  }
  const float run = b.x - a.x;
  if (run <= 0.0f || tile.x <= 0.0f || tile.y <= 0.0f ||
      run / tile.x > static_cast<float>(kMaxTilesPerAxis)) {
    return;
  }
  const Rect src = sprite.rect();
  const float slope = (b.y - a.y) / run;
  for (float x = 0.0f; x < run; x += tile.x) {
    // The last copy is cut, not squeezed: a run of 5 with tile.x = 2 gives widths 2, 2 and 1, and
    // the last shows half of the region's width.
    const float w = std::min(tile.x, run - x);
    const Vector2 p0{a.x + x, a.y + slope * x};
    const Vector2 p1{a.x + x + w, a.y + slope * (x + w)};
    const Vector2 up{0.0f, rise};
    const Vector2 down{0.0f, rise - tile.y};
    const Vector2 corners[4] = {p0 + down, p1 + down, p1 + up, p0 + up};
    mesh.AddQuad(corners, {src.x, src.y, src.width * (w / tile.x), src.height});
  }
}

}  // namespace engine
