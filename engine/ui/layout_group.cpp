/*
 * Places child rectangles in a column or a centred grid and can fit the group's own height to
 * them. Each Arrange reads the group's current size, takes the participating children in hierarchy
 * order, hands each one to Place in coordinates measured from the top left, and ends with
 * FitHeight, whose result says whether the group's height changed.
 */
#include "engine/ui/layout_group.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/scene/field_codecs.h"
#include "engine/ui/rect_transform.h"

namespace engine {

DG_REGISTER_COMPONENT(LayoutGroup, "LayoutGroup") {
  type.Field("padding", &LayoutGroup::padding).Field("fitHeight", &LayoutGroup::fitHeight);
}

DG_REGISTER_COMPONENT(VerticalLayoutGroup, "VerticalLayoutGroup") {
  type.Base<LayoutGroup>()
      .Field("spacing", &VerticalLayoutGroup::spacing)
      .Field("childForceExpandWidth", &VerticalLayoutGroup::childForceExpandWidth);
}

DG_REGISTER_COMPONENT(GridLayoutGroup, "GridLayoutGroup") {
  type.Base<LayoutGroup>()
      .Field("cellSize", &GridLayoutGroup::cellSize)
      .Field("spacing", &GridLayoutGroup::spacing)
      .Field("columns", &GridLayoutGroup::columns);
}

void FieldCodec<RectOffset>::Read(const Json& v, RectOffset& out, ReadContext&) {
  if (!v.is_array() || v.size() != 4) {
    ThrowExpected("padding [left, right, top, bottom]", v);
  }
  out = {ReadNumber(v[0]), ReadNumber(v[1]), ReadNumber(v[2]), ReadNumber(v[3])};
}

Json FieldCodec<RectOffset>::Write(const RectOffset& v, WriteContext&) {
  return Json::array({v.left, v.right, v.top, v.bottom});
}

const FieldOps& FieldOpsOf<RectOffset>::Get() {
  return CodecFieldOps<RectOffset>();
}

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
  std::vector<RectTransform*> out;
  for (Transform* child : transform().children()) {
    // Inactive children take up no space. Only the child's own flag counts, so an inactive
    // ancestor does not empty the layout.
    if (!child->gameObject().activeSelf()) {
      continue;
    }
    if (auto* rt = child->gameObject().GetComponent<RectTransform>()) {
      out.push_back(rt);
    }
  }
  return out;
}

void LayoutGroup::Place(RectTransform& child, float x, float y, float w, float h) {
  // Both anchors sit at the parent's top left corner, and the position is that of the pivot with y
  // up, hence the minus sign. For x 10, y 20, size 100 x 40 and a centred pivot it is (60, -40).
  child.anchorMin = child.anchorMax = {0.0f, 1.0f};
  child.sizeDelta = {w, h};
  child.SetAnchoredPosition({x + child.pivot.x * w, -(y + (1.0f - child.pivot.y) * h)});
}

bool LayoutGroup::FitHeight(RectTransform& self, float contentHeight) const {
  // With separate vertical anchors the height also depends on the parent, so sizeDelta.y is not
  // the height and is left alone.
  if (!fitHeight || self.anchorMin.y != self.anchorMax.y) {
    return false;
  }
  // The tolerance keeps rounding noise from being reported as a change.
  if (std::fabs(self.sizeDelta.y - contentHeight) < 1e-3f) {
    return false;
  }
  self.sizeDelta.y = contentHeight;
  return true;
}

// Spacing goes between children only. Heights 40 and 60 with spacing 10 and padding 5 put the tops
// at 5 and 55 and make the content 120 high.
bool VerticalLayoutGroup::Arrange(RectTransform& self) {
  const Vector2 size = self.size();
  const float inner = size.x - padding.left - padding.right;
  float y = padding.top;
  bool first = true;
  for (RectTransform* child : LayoutChildren()) {
    if (!first) {
      y += spacing;
    }
    first = false;
    const float h = child->sizeDelta.y;  // children keep their own height
    const float w = childForceExpandWidth ? inner : child->sizeDelta.x;
    const float x = childForceExpandWidth ? padding.left : padding.left + (inner - w) * 0.5f;
    Place(*child, x, y, w, h);
    y += h;
  }
  return FitHeight(self, y + padding.bottom);
}

bool GridLayoutGroup::Arrange(RectTransform& self) {
  const std::vector<RectTransform*> children = LayoutChildren();
  const Vector2 size = self.size();
  const float inner = size.x - padding.left - padding.right;
  int perRow = columns;
  if (perRow <= 0) {
    // n cells need only n - 1 gaps, so one gap is added to the width before dividing: 320 wide
    // with cells of 100 and gaps of 10 gives 330 / 110 = 3. At least one per row keeps the
    // divisions below valid.
    perRow =
        std::max(1, static_cast<int>(std::floor((inner + spacing.x) / (cellSize.x + spacing.x))));
  }
  const int count = static_cast<int>(children.size());
  // Rounds up, so 7 children at 3 per row need 3 rows.
  const int rows = (count + perRow - 1) / perRow;
  for (int i = 0; i < count; ++i) {
    const int row = i / perRow;
    const int col = i % perRow;
    // A short last row is centred by its own width: the seventh child, alone in a 320 wide row
    // with cells of 100, starts 110 after the padding.
    const int inThisRow = std::min(perRow, count - row * perRow);
    const float rowWidth = inThisRow * cellSize.x + (inThisRow - 1) * spacing.x;
    const float x0 = padding.left + (inner - rowWidth) * 0.5f;
    Place(*children[static_cast<std::size_t>(i)], x0 + col * (cellSize.x + spacing.x),
          padding.top + row * (cellSize.y + spacing.y), cellSize.x, cellSize.y);
  }
  // With no children the gap count would be -1; the max keeps the content at the padding alone.
  const float content =
      padding.top + padding.bottom + rows * cellSize.y + std::max(0, rows - 1) * spacing.y;
  return FitHeight(self, content);
}

}  // namespace engine
