#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class Texture;

/// An 8-bit RGBA colour as the device takes it.
struct Color32 {
  std::uint8_t r = 255;
  std::uint8_t g = 255;
  std::uint8_t b = 255;
  std::uint8_t a = 255;

  /// Converts a 0..1 colour, clamping each channel.
  static Color32 From(Color c);
  /// The same colour with alpha scaled by factor (0..1).
  Color32 Faded(float factor) const;
  constexpr bool operator==(const Color32&) const = default;
};

/// One vertex in output pixels (origin top left, y down) with texture coordinates in 0..1.
/// Laid out like the device's vertex so lists are handed over without copying.
struct DrawVertex {
  float x = 0.0f;
  float y = 0.0f;
  Color32 color;
  float u = 0.0f;
  float v = 0.0f;
};

/// The commands of one frame in output pixels, built by renderers and widgets and then
/// handed to a RenderDevice. Consecutive triangles with the same texture merge into one
/// batch. Textures and meshes kept by renderers are referenced, not owned or copied: a list
/// lives for the frame it was built in and is drawn before anything draws again.
class DrawList {
 public:
  struct Command {
    enum class Kind { Triangles, Copy, FillRect, Clip };
    /// What the command does; the fields below apply as noted.
    Kind kind = Kind::Triangles;
    /// Triangles and Copy: the texture, or nullptr for plain colour triangles.
    const Texture* texture = nullptr;
    int firstVertex = 0;
    int vertexCount = 0;
    int firstIndex = 0;
    int indexCount = 0;
    /// Triangles: the vertices and indices of a mesh kept elsewhere (ReferenceMesh), which
    /// firstVertex and firstIndex count into; nullptr for the list's own.
    const DrawVertex* keptVertices = nullptr;
    const int* keptIndices = nullptr;
    /// Copy: the texel rectangle (origin top left).
    Rect source;
    /// Copy and FillRect: the output rectangle (x, y of its top-left corner). Clip: the
    /// clip rectangle.
    Rect dest;
    /// Copy: clockwise degrees on the output around center (relative to dest).
    float angle = 0.0f;
    Vector2 center;
    bool flipX = false;
    bool flipY = false;
    /// Copy: modulation colour; FillRect: the colour.
    Color32 color;
    /// Clip: false switches clipping off.
    bool clipEnabled = false;
  };

  /// Forgets every command, keeping the memory for the next frame.
  void Clear();
  /// Whether nothing was added since Clear.
  bool empty() const { return commands_.empty(); }

  /// Makes the current command a triangle batch with this texture (nullptr: plain colour)
  /// and returns the index the next pushed vertex will have within it.
  int BeginMesh(const Texture* texture);
  /// Adds a vertex to the current mesh; call BeginMesh first.
  void PushVertex(const DrawVertex& vertex) {
    vertices_.push_back(vertex);
    ++commands_.back().vertexCount;
  }
  /// The same from a position, a colour and texture coordinates.
  void PushVertex(Vector2 p, Color32 color, Vector2 uv = {}) {
    PushVertex(DrawVertex{p.x, p.y, color, uv.x, uv.y});
  }
  /// Adds a triangle of indices returned by BeginMesh (plus offsets).
  void PushTriangle(int a, int b, int c) {
    indices_.push_back(a);
    indices_.push_back(b);
    indices_.push_back(c);
    commands_.back().indexCount += 3;
  }

  /// Draws the triangle batches of another list (a mesh kept between frames) here without
  /// copying them: the mesh must stay unchanged and alive until this list was drawn. They
  /// are batches of their own; what is pushed after them starts a new one.
  void ReferenceMesh(const DrawList& mesh);
  /// The same with the mesh's vertices replaced by placed, one for each of its vertices in
  /// order (the mesh turned and moved), kept alive as long.
  void ReferenceMesh(const DrawList& mesh, std::span<const DrawVertex> placed);

  /// Copies a texel rectangle of a texture to an output rectangle, rotated by angle
  /// (clockwise degrees) around center (relative to dest), modulated by color.
  void AddCopy(const Texture& texture, Rect source, Rect dest, Color32 color, float angle = 0.0f,
               Vector2 center = {}, bool flipX = false, bool flipY = false);
  /// Fills an output rectangle with a colour (blended).
  void AddFillRect(Rect dest, Color32 color);
  /// Restricts what follows to the intersection of rect with the current clip.
  void PushClip(Rect rect);
  /// Ends the innermost PushClip.
  void PopClip();

  /// What the device draws, in order; indices count from each command's firstVertex.
  const std::vector<Command>& commands() const { return commands_; }
  /// The list's own vertices and indices; referenced meshes keep theirs (see VerticesOf).
  const std::vector<DrawVertex>& vertices() const { return vertices_; }
  const std::vector<int>& indices() const { return indices_; }
  /// A triangle command's first vertex and first index, wherever they are kept.
  const DrawVertex* VerticesOf(const Command& c) const {
    return (c.keptVertices != nullptr ? c.keptVertices : vertices_.data()) + c.firstVertex;
  }
  const int* IndicesOf(const Command& c) const {
    return (c.keptIndices != nullptr ? c.keptIndices : indices_.data()) + c.firstIndex;
  }
  /// Triangles in all batches, referenced ones too, for tests and statistics.
  int triangleCount() const { return static_cast<int>((indices_.size() + referencedIndices_) / 3); }

 private:
  void EmitClip();

  std::vector<Command> commands_;
  std::vector<DrawVertex> vertices_;
  std::vector<int> indices_;
  std::vector<Rect> clipStack_;
  std::size_t referencedIndices_ = 0;
};

}  // namespace engine
