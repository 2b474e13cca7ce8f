#include "engine/render/draw_list.h"

#include <algorithm>
#include <cassert>

namespace engine {
namespace {

std::uint8_t Channel(float v) {
  return static_cast<std::uint8_t>(Clamp01(v) * 255.0f + 0.5f);
}

Rect Intersect(Rect a, Rect b) {
  const float x0 = std::max(a.x, b.x);
  const float y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.width, b.x + b.width);
  const float y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace

Color32 Color32::From(Color c) {
  return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
}

Color32 Color32::Faded(float factor) const {
  return {r, g, b, static_cast<std::uint8_t>(static_cast<float>(a) * Clamp01(factor) + 0.5f)};
}

void DrawList::Clear() {
  commands_.clear();
  vertices_.clear();
  indices_.clear();
  clipStack_.clear();
}

void DrawList::AppendMesh(const DrawList& mesh) {
  AppendMesh(mesh, nullptr);
}

void DrawList::AppendMesh(const DrawList& mesh, Vector2 axisX, Vector2 axisY, Vector2 offset) {
  const Placement placement{axisX, axisY, offset};
  AppendMesh(mesh, &placement);
}

void DrawList::AppendMesh(const DrawList& mesh, const Placement* placement) {
  for (const Command& c : mesh.commands_) {
    if (c.kind != Command::Kind::Triangles) {
      continue;  // meshes hold triangles only
    }
    const int base = BeginMesh(c.texture);
    const auto firstVertex = mesh.vertices_.begin() + c.firstVertex;
    const std::size_t at = vertices_.size();
    vertices_.insert(vertices_.end(), firstVertex, firstVertex + c.vertexCount);
    if (placement != nullptr) {
      const Placement p = *placement;
      for (std::size_t i = at; i < vertices_.size(); ++i) {
        DrawVertex& v = vertices_[i];
        const float x = v.x;
        const float y = v.y;
        v.x = p.offset.x + p.axisX.x * x + p.axisY.x * y;
        v.y = p.offset.y + p.axisX.y * x + p.axisY.y * y;
      }
    }
    commands_.back().vertexCount += c.vertexCount;
    // Sized once and filled in a plain loop: kept meshes are copied every frame.
    const std::size_t first = indices_.size();
    indices_.resize(first + static_cast<std::size_t>(c.indexCount));
    const int* from = mesh.indices_.data() + c.firstIndex;
    int* to = indices_.data() + first;
    for (int i = 0; i < c.indexCount; ++i) {
      to[i] = base + from[i];
    }
    commands_.back().indexCount += c.indexCount;
  }
}

int DrawList::BeginMesh(const Texture* texture) {
  if (!commands_.empty()) {
    const Command& last = commands_.back();
    if (last.kind == Command::Kind::Triangles && last.texture == texture) {
      return last.vertexCount;
    }
  }
  Command c;
  c.kind = Command::Kind::Triangles;
  c.texture = texture;
  c.firstVertex = static_cast<int>(vertices_.size());
  c.firstIndex = static_cast<int>(indices_.size());
  commands_.push_back(c);
  return 0;
}

void DrawList::AddCopy(const Texture& texture, Rect source, Rect dest, Color32 color, float angle,
                       Vector2 center, bool flipX, bool flipY) {
  Command c;
  c.kind = Command::Kind::Copy;
  c.texture = &texture;
  c.source = source;
  c.dest = dest;
  c.color = color;
  c.angle = angle;
  c.center = center;
  c.flipX = flipX;
  c.flipY = flipY;
  commands_.push_back(c);
}

void DrawList::AddFillRect(Rect dest, Color32 color) {
  Command c;
  c.kind = Command::Kind::FillRect;
  c.dest = dest;
  c.color = color;
  commands_.push_back(c);
}

void DrawList::PushClip(Rect rect) {
  clipStack_.push_back(clipStack_.empty() ? rect : Intersect(clipStack_.back(), rect));
  EmitClip();
}

void DrawList::PopClip() {
  assert(!clipStack_.empty() && "PopClip without PushClip");
  if (clipStack_.empty()) {
    return;
  }
  clipStack_.pop_back();
  EmitClip();
}

void DrawList::EmitClip() {
  Command c;
  c.kind = Command::Kind::Clip;
  c.clipEnabled = !clipStack_.empty();
  if (c.clipEnabled) {
    c.dest = clipStack_.back();
  }
  commands_.push_back(c);
}

}  // namespace engine
