#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/scene/type_registry.h"

namespace engine {

class RectTransform;

/// Space kept free inside a rectangle, in canvas units.
struct RectOffset {
  float left = 0.0f;
  float right = 0.0f;
  float top = 0.0f;
  float bottom = 0.0f;
};

/// Places the active children of its object (each with a RectTransform) from the top left
/// of its rectangle, before they are laid out. The children's anchors become the parent's
/// top-left corner; their pivots are kept.
class LayoutGroup : public Component {
 public:
  /// Space kept free inside the own rectangle.
  RectOffset padding;
  /// Sets the own height to the content's (when the own anchors do not stretch vertically),
  /// for scrolling lists.
  bool fitHeight = false;

  /// Arranges the children in the rectangle self was just given. Returns true when it
  /// changed self's own size, so self must be laid out again.
  virtual bool Arrange(RectTransform& self) = 0;

 protected:
  /// The children that take part: active objects with a RectTransform.
  std::vector<RectTransform*> LayoutChildren() const;
  /// Puts a child's box with its top-left corner at (x, y) below the parent's top-left
  /// corner (y grows downwards), sized w by h.
  static void Place(RectTransform& child, float x, float y, float w, float h);
  /// Applies fitHeight for content of the given height; true when the size changed.
  bool FitHeight(RectTransform& self, float contentHeight) const;
};

/// A column: children one below the other, spacing apart.
class VerticalLayoutGroup final : public LayoutGroup {
 public:
  /// Gap between children, canvas units.
  float spacing = 0.0f;
  /// Children take the full inner width; otherwise they keep theirs and are centred.
  bool childForceExpandWidth = true;

  bool Arrange(RectTransform& self) override;
};

/// A grid of equal cells filled row by row, each row centred.
class GridLayoutGroup final : public LayoutGroup {
 public:
  /// Size of every cell and the gaps between them, canvas units.
  Vector2 cellSize{100.0f, 100.0f};
  Vector2 spacing;
  /// Cells per row; 0 fits as many as the width allows.
  int columns = 0;

  bool Arrange(RectTransform& self) override;
};

/// Padding is [left, right, top, bottom].
template <>
struct FieldCodec<RectOffset> {
  static void Read(const Json& v, RectOffset& out, ReadContext& ctx);
  static Json Write(const RectOffset& v, WriteContext& ctx);
};
template <>
struct FieldOpsOf<RectOffset> {
  static const FieldOps& Get();
};

}  // namespace engine
