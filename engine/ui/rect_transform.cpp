/*
 * Turns anchors, pivot and sizeDelta into a rectangle around the pivot, and keeps the pivot's
 * place in the object's Transform. LayoutIn handles one object from its parent's rectangle, so a
 * parent must be laid out before its children; LayoutAsCanvas sets a canvas's own rectangle, and
 * ForceLayout runs a whole chain on demand. lastLocal_ ties the two stores of position together:
 * when the Transform differs from it at layout, other code moved the object and anchoredPosition_
 * is derived again.
 */
#include "engine/ui/rect_transform.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/scroll_rect.h"

namespace engine {

DG_REGISTER_COMPONENT(RectTransform, "RectTransform") {
  type.Field("anchorMin", &RectTransform::anchorMin)
      .Field("anchorMax", &RectTransform::anchorMax)
      .Field("pivot", &RectTransform::pivot)
      .Field("sizeDelta", &RectTransform::sizeDelta)
      .Property<Vector2>(
          "anchoredPosition", [](const RectTransform& r) { return r.anchoredPosition(); },
          [](RectTransform& r, Vector2 v) { r.SetAnchoredPosition(v); });
}

Rect RectTransform::screenRect() const {
  const Transform& t = transform();
  const Vector3 p = t.position();
  const Vector3 s = t.lossyScale();
  const float x0 = p.x + rect_.x * s.x;
  const float x1 = p.x + (rect_.x + rect_.width) * s.x;
  const float y0 = p.y + rect_.y * s.y;
  const float y1 = p.y + (rect_.y + rect_.height) * s.y;
  // A negative scale swaps the corners, so they are sorted here: pivot at 100, rect_ from -50 to
  // 50 and scale -2 give x0 = 200, x1 = 0, hence x 0 and width 200.
  return {std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
}

RectTransform* RectTransform::parentRectTransform() const {
  const Transform* parent = transform().parent();
  return parent != nullptr ? parent->gameObject().GetComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::canvas() const {
  for (const Transform* t = &transform(); t != nullptr; t = t->parent()) {
    if (Canvas* c = t->gameObject().GetComponent<Canvas>()) {
      return c;
    }
  }
  return nullptr;
}

void RectTransform::ForceLayout() {
  std::vector<RectTransform*> chain;
  for (RectTransform* r = this; r != nullptr; r = r->parentRectTransform()) {
    chain.push_back(r);
  }
  // The chain was gathered child first; walking it backwards makes each parent's rect() current
  // before its child reads it.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    RectTransform* r = *it;
    if (Canvas* c = r->GetComponent<Canvas>()) {
      c->Layout();
    } else if (RectTransform* parent = r->parentRectTransform()) {
      r->LayoutIn(parent->rect());
    }
  }
}

Vector2 RectTransform::ReferencePoint(Rect parent) const {
  const float ax0 = parent.x + parent.width * anchorMin.x;
  const float ax1 = parent.x + parent.width * anchorMax.x;
  const float ay0 = parent.y + parent.height * anchorMin.y;
  const float ay1 = parent.y + parent.height * anchorMax.y;
  // The pivot picks a point between the anchors: a parent from -100 to 100 with anchors 0 and 1
  // and pivot 0.25 gives -50. Where the anchors coincide, the pivot has no effect.
  return {Lerp(ax0, ax1, pivot.x), Lerp(ay0, ay1, pivot.y)};
}

void RectTransform::Awake() {
  if (!tracking_) {
    // Whatever the Transform holds now agrees with anchoredPosition; later moves do not.
    const Vector3 local = transform().localPosition();
    lastLocal_ = {local.x, local.y};
    tracking_ = true;
  }
}

void RectTransform::Place(Vector2 reference) {
  const Vector3 local = transform().localPosition();
  const Vector2 placed = reference + anchoredPosition_;
  transform().SetLocalPosition({placed.x, placed.y, local.z});
  // Recording the own write keeps the next LayoutIn from taking it for a move by other code.
  lastLocal_ = placed;
  tracking_ = true;
}

void RectTransform::SetAnchoredPosition(Vector2 position) {
  anchoredPosition_ = position;
  const RectTransform* parent = parentRectTransform();
  Place(ReferencePoint(parent != nullptr ? parent->rect() : Rect{}));
}

const RectTransform::Widgets& RectTransform::widgets() const {
  const GameObject& object = gameObject();
  if (widgetsFound_ && widgetsVersion_ == object.componentsVersion()) {
    return widgets_;
  }
  widgets_.layoutGroup = object.GetComponent<LayoutGroup>();
  widgets_.button = object.GetComponent<Button>();
  widgets_.scrollRect = object.GetComponent<ScrollRect>();
  widgets_.graphics = object.GetComponents<Graphic>();
  widgetsVersion_ = object.componentsVersion();
  widgetsFound_ = true;
  return widgets_;
}

RectTransform::LayoutInputs RectTransform::Inputs(Rect parent) const {
  return {parent,
          anchorMin,
          anchorMax,
          pivot,
          sizeDelta,
          anchoredPosition_,
          transform().localPosition()};
}

void RectTransform::LayoutIn(Rect parent) {
  // Compared as bytes: the same bytes are the same inputs, and the rare pair that differs
  // only there (+0 and -0) is merely placed again.
  static_assert(sizeof(LayoutInputs) == 17 * sizeof(float), "layout inputs are plain floats");
  const LayoutInputs inputs = Inputs(parent);
  if (hasLayout_ && std::memcmp(&inputs, &laidOut_, sizeof inputs) == 0) {
    return;
  }
  const Vector2 reference = ReferencePoint(parent);
  const Vector3 local = transform().localPosition();
  // This test must come before Place, which overwrites the local position. With the reference at
  // 10 and a tween that moved the object to 50, anchoredPosition_ becomes 40 and Place writes 50
  // back.
  if (tracking_ && Vector2{local.x, local.y} != lastLocal_) {
    anchoredPosition_ = Vector2{local.x, local.y} - reference;  // moved by someone else
  }
  Place(reference);
  // Equal anchors leave just sizeDelta; anchors 0 and 1 in a parent 400 wide with sizeDelta.x -40
  // give 360.
  const Vector2 size{parent.width * (anchorMax.x - anchorMin.x) + sizeDelta.x,
                     parent.height * (anchorMax.y - anchorMin.y) + sizeDelta.y};
  rect_ = {-size.x * pivot.x, -size.y * pivot.y, size.x, size.y};
  // Read again because Place and the move above may have changed the positions; keeping the
  // earlier copy would make the next pass see a difference and lay out once more.
  laidOut_ = Inputs(parent);
  hasLayout_ = true;
  ++layouts_;
}

void RectTransform::LayoutAsCanvas(Vector2 size, Vector2 screenCentre, float scale) {
  anchorMin = anchorMax = pivot = {0.5f, 0.5f};
  sizeDelta = size;
  anchoredPosition_ = {};
  Transform& t = transform();
  t.SetPosition({screenCentre.x, screenCentre.y, t.position().z});
  t.SetLocalScale({scale, scale, 1.0f});
  rect_ = {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
  lastLocal_ = {t.localPosition().x, t.localPosition().y};
  tracking_ = true;
  // rect_ was set here without LayoutIn, so laidOut_ no longer describes it and must not let a
  // later LayoutIn skip its work.
  hasLayout_ = false;
}

}  // namespace engine
