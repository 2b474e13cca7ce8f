/*
 * Records drawing as an ordered list of commands: triangles, texture copies, filled rectangles and
 * clip changes. Triangle commands point either into the list's own vertex and index arrays or,
 * when referenced, into another mesh's arrays, which are not copied. Clips nest through a stack,
 * and each push or pop records the clip that holds from there on.
 */
#include "engine/render/draw_list.h"

#include <algorithm>
#include <cassert>

namespace engine {
namespace {

// Adding 0.5 rounds to the nearest step, as the cast alone would cut off: 0.5 gives 128, not 127.
std::uint8_t Channel(float v) {
  return static_cast<std::uint8_t>(Clamp01(v) * 255.0f + 0.5f);
}

// Rectangles that do not overlap give a width or height of 0, not a negative one.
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
  referencedIndices_ = 0;
}

void DrawList::ReferenceMesh(const DrawList& mesh) {
  ReferenceMesh(mesh, {});
}

// The commands keep raw pointers, so the mesh and the placed vertices must stay alive and
// unchanged for as long as this list's commands are used.
void DrawList::ReferenceMesh(const DrawList& mesh, std::span<const DrawVertex> placed) {
  assert((placed.empty() || placed.size() == mesh.vertices_.size()) &&
         "placed vertices must match the mesh's own, one for one");
  for (const Command& c : mesh.commands_) {
    if (c.kind != Command::Kind::Triangles || c.indexCount == 0) {
      continue;  // meshes hold triangles only
    }
    Command r = c;
    // A command that already refers to another mesh keeps its pointers, so nested references still
    // reach the arrays that hold their data, and placed does not apply to them.
    if (c.keptVertices == nullptr) {
      r.keptVertices = placed.empty() ? mesh.vertices_.data() : placed.data();
      r.keptIndices = mesh.indices_.data();
    }
    commands_.push_back(r);
    referencedIndices_ += static_cast<std::size_t>(c.indexCount);
  }
}

// Returns the number that the next vertex has within its command. Only the last command can be
// continued, as that preserves draw order, and it must use the same texture and this list's own
// arrays: if it holds 4 vertices, the result is 4, while a new command starts at 0.
int DrawList::BeginMesh(const Texture* texture) {
  if (!commands_.empty()) {
    const Command& last = commands_.back();
    if (last.kind == Command::Kind::Triangles && last.texture == texture &&
        last.keptVertices == nullptr) {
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
  // Only the address is stored, so the texture must outlive the command.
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
  // Cutting the new clip to its parent means that a nested clip cannot draw outside the outer one.
  clipStack_.push_back(clipStack_.empty() ? rect : Intersect(clipStack_.back(), rect));
  EmitClip();
}

void DrawList::PopClip() {
  assert(!clipStack_.empty() && "PopClip without PushClip");
  // Where asserts are compiled out, an extra pop is ignored and records nothing.
  if (clipStack_.empty()) {
    return;
  }
  clipStack_.pop_back();
  EmitClip();
}

// Records the innermost clip, or clipping switched off once the stack is empty. Being a command of
// its own, it also stops BeginMesh from joining triangles across a clip change.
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
