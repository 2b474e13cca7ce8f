/*
 * Takes the registered canvases through a frame: OnFrameStart marks the layout stale and turns the
 * wheel and the first touch into events for components, DrawOverlay draws the object trees, and
 * OnRender spends a limited budget on drawing hidden labels ahead of time. Drawing and raycasting
 * walk the trees in the same order, so the graphic drawn later wins a hit. The state of a press
 * lives in press_ from PointerDown until EndPress, which decides whether it became a click.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/input/input_system.h"
#include "engine/render/render_system.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/serialization.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/font_cache.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scene_labels.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

Vector2 Centre(Rect r) {
  return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

// Shared by DrawNode and RaycastNode, so content cut off on the screen is also out of the
// pointer's reach.
bool Clips(const RectTransform::Widgets& widgets) {
  const ScrollRect* s = widgets.scrollRect;
  return s != nullptr && s->clipContent && s->isActiveAndEnabled();
}

// Expects node to be laid out already. The group arranges first and only then do the children take
// their rectangles from node.rect(), so a size change by the group reaches them in the same pass.
void LayoutBelow(RectTransform& node, Rect parentRect) {
  if (LayoutGroup* group = node.widgets().layoutGroup; group != nullptr && group->enabled()) {
    if (group->Arrange(node)) {
      node.LayoutIn(parentRect);  // the group changed its own size
    }
  }
  for (Transform* child : node.transform().children()) {
    // Inactive subtrees are left alone here; PrepareNode lays them out itself when it needs their
    // widths.
    if (!child->gameObject().activeSelf()) {
      continue;
    }
    if (auto* rt = child->gameObject().GetComponent<RectTransform>()) {
      rt->LayoutIn(node.rect());
      LayoutBelow(*rt, node.rect());
    }
  }
}

void DrawNode(GameObject& node, const UiDrawContext& parent) {
  if (!node.activeInHierarchy()) {
    return;
  }
  const RectTransform* rt = node.GetComponent<RectTransform>();
  // An object without a RectTransform ends the walk for everything below it; layout, preparation
  // and raycasting stop at such an object too.
  if (rt == nullptr) {
    return;
  }
  const Rect screen = rt->screenRect();
  const RectTransform::Widgets& widgets = rt->widgets();
  // A copy for each node, so a button's scale reaches its own graphics and its children but not
  // its siblings.
  UiDrawContext context = parent;
  if (Button* button = widgets.button; button != nullptr && button->isActiveAndEnabled()) {
    const float scale = button->ApplyVisualState();
    if (scale != 1.0f) {
      context = parent.ScaledAround(Centre(screen), scale);
    }
  }
  for (Graphic* g : widgets.graphics) {
    if (g->enabled()) {
      g->Populate(context, screen);
    }
  }
  // Evaluated once and kept, so PushClip and PopClip stay paired whatever happens while the
  // children are drawn.
  const bool clip = Clips(widgets);
  // Pushed after the node's own graphics, so this clip bounds only what lies below the node.
  if (clip) {
    context.list->PushClip(context.ToOutput(screen));
  }
  for (Transform* child : node.transform().children()) {
    DrawNode(child->gameObject(), context);
  }
  if (clip) {
    context.list->PopClip();
  }
}

/// Draws ahead the labels of the hidden objects at and below node, within budget; hidden
/// says whether node is inside a hidden part. Hidden parts are laid out first, as they would
/// be when shown, since a label's pixels depend on its width. False when the budget ran out
/// before the whole tree was visited.
bool PrepareNode(GameObject& node, const UiDrawContext& context, bool hidden, std::uint32_t pass,
                 int& budget) {
  RectTransform* rt = node.GetComponent<RectTransform>();
  if (rt == nullptr) {
    return true;
  }
  // Below an inactive object everything counts as hidden, even children whose own flag is on. A
  // shown node prepares nothing itself, but its subtree is still searched for hidden parts.
  hidden = hidden || !node.activeSelf();
  if (hidden) {
    // The walk goes top down, so a hidden parent has its rectangle before its children need it.
    if (RectTransform* parent = rt->parentRectTransform()) {
      rt->LayoutIn(parent->rect());
      LayoutGroup* group = rt->widgets().layoutGroup;
      if (group != nullptr && group->enabled() && group->Arrange(*rt)) {
        rt->LayoutIn(parent->rect());  // the group changed its own size
      }
    }
    for (Graphic* g : rt->widgets().graphics) {
      auto* label = dynamic_cast<Text*>(g);
      if (label == nullptr || !label->enabled()) {
        continue;
      }
      // Checked before the label is tried: with a budget of 2 and three labels to draw, two are
      // drawn and the walk returns false at the third.
      if (budget <= 0) {
        return false;
      }
      // Only labels that drew glyphs cost budget. Those already up to date pass for free, so the
      // next frame's walk gets beyond them to the labels still waiting.
      if (label->PrepareAhead(context, rt->screenRect(), pass)) {
        --budget;
      }
    }
  }
  for (Transform* child : node.transform().children()) {
    if (!PrepareNode(child->gameObject(), context, hidden, pass, budget)) {
      return false;
    }
  }
  return true;
}

void RaycastNode(const GameObject& node, Vector2 point, bool insideClip, Graphic*& best) {
  if (!node.activeInHierarchy()) {
    return;
  }
  const RectTransform* rt = node.GetComponent<RectTransform>();
  if (rt == nullptr) {
    return;
  }
  const Rect screen = rt->screenRect();
  // A child may lie outside its parent's rectangle and still be hit; only a clipping ancestor,
  // passed down as insideClip, rules it out.
  const bool over = insideClip && screen.Contains(point);
  const RectTransform::Widgets& widgets = rt->widgets();
  if (over) {
    for (Graphic* g : widgets.graphics) {
      if (g->raycastTarget && g->enabled()) {
        best = g;  // later in drawing order lies on top
      }
    }
  }
  // Nested clips combine because over already includes insideClip: if the point is inside an inner
  // list but outside the outer one, over is false for the inner list and its children cannot be
  // hit.
  const bool childClip = Clips(widgets) ? over : insideClip;
  for (const Transform* child : node.transform().children()) {
    RaycastNode(child->gameObject(), point, childClip, best);
  }
}

/// The nearest object from `from` up through its parents with an enabled component that
/// passes the test.
template <typename Test>
GameObject* FindHandlerObject(GameObject& from, Test test) {
  // The search starts at the hit object itself and climbs, for example from a label to the button
  // around it.
  for (Transform* t = &from.transform(); t != nullptr; t = t->parent()) {
    for (Component* c : t->gameObject().GetAllComponents()) {
      if (c->isActiveAndEnabled() && test(c)) {
        return &t->gameObject();
      }
    }
  }
  return nullptr;
}

/// Calls every enabled component of the object implementing H.
template <typename H, typename Call>
void Send(GameObject* object, Call call) {
  if (object == nullptr) {
    return;
  }
  // Targets are collected as references before the first call, because a handler may destroy or
  // disable a component later in the list. Each one is looked up and checked again just before its
  // turn.
  std::vector<Ref<Component>> targets;
  for (Component* c : object->GetAllComponents()) {
    if (dynamic_cast<H*>(c) != nullptr) {
      targets.emplace_back(c);
    }
  }
  for (const Ref<Component>& ref : targets) {
    Component* c = ref.Get();
    if (c != nullptr && c->isActiveAndEnabled()) {
      call(*dynamic_cast<H*>(c));
    }
  }
}

// Click-only widgets such as Toggle count as press handlers too, since EndPress sends a click only
// to the object that was stored at pointer down.
bool IsPressHandler(Component* c) {
  return dynamic_cast<IPointerDownHandler*>(c) != nullptr ||
         dynamic_cast<IPointerClickHandler*>(c) != nullptr;
}
bool IsDragHandler(Component* c) {
  return dynamic_cast<IDragHandler*>(c) != nullptr ||
         dynamic_cast<IBeginDragHandler*>(c) != nullptr;
}
bool IsClickHandler(Component* c) {
  return dynamic_cast<IPointerClickHandler*>(c) != nullptr;
}
bool IsScrollHandler(Component* c) {
  return dynamic_cast<IScrollHandler*>(c) != nullptr;
}

}  // namespace

UiSystem::UiSystem(Engine& engine)
    : engine_(engine),
      input_(engine.GetSystem<InputSystem>()),
      render_(engine.GetSystem<RenderSystem>()) {
  // Either system may be absent; the code that uses these pointers later checks them for null as
  // well.
  if (input_ != nullptr) {
    input_->AddHitProvider(*this);
  }
  if (render_ != nullptr) {
    render_->AddOverlay(*this);
  }
}

UiSystem::~UiSystem() {
  // Both systems were handed a reference to this object, so it has to be withdrawn before the
  // object is gone.
  if (input_ != nullptr) {
    input_->RemoveHitProvider(*this);
  }
  if (render_ != nullptr) {
    render_->RemoveOverlay(*this);
  }
}

void UiSystem::Register(Canvas& canvas) {
  if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end()) {
    canvases_.push_back(&canvas);
    // Labels are prepared at most once per pass number, so a new number gives every hidden label
    // another turn.
    ++preparePass_;
    preparing_ = true;
    canvasCameOn_ = true;
  }
}

void UiSystem::PrepareAgain() {
  ++preparePass_;
  preparing_ = true;
}

void UiSystem::Unregister(Canvas& canvas) {
  std::erase(canvases_, &canvas);
}

FontCache& UiSystem::fonts() {
  if (!fonts_) {
    fonts_ = std::make_unique<FontCache>();
  }
  return *fonts_;
}

std::vector<Canvas*> UiSystem::SortedRootCanvases() const {
  std::vector<Canvas*> out;
  out.reserve(canvases_.size());
  for (Canvas* c : canvases_) {
    // Nested canvases are left out, since the walk from a root canvas goes through the objects
    // below it.
    if (!c->isActiveAndEnabled() || !c->isRootCanvas()) {
      continue;
    }
    // Insertion keeps equal orders in registration order; a screen has only a few canvases,
    // and a stable sort would ask for a buffer twice a frame.
    auto at = out.end();
    // The strict comparison stops at equal orders: canvases A, B, C registered with orders 1, 0, 1
    // come out as B, A, C.
    while (at != out.begin() && (*(at - 1))->sortingOrder > c->sortingOrder) {
      --at;
    }
    out.insert(at, c);
  }
  return out;
}

void UiSystem::UpdateLayout() {
  ++layoutPasses_;
  for (Canvas* canvas : SortedRootCanvases()) {
    // Runs before the walk, which starts from the canvas's own rectangle.
    canvas->Layout();
    if (RectTransform* rt = canvas->rectTransform()) {
      LayoutBelow(*rt, rt->rect());
    }
  }
}

Graphic* UiSystem::Raycast(Vector2 screen) {
  // Lays out regardless of layoutDue_, so a hit sees what handlers changed earlier in the same
  // frame. The flag stays as it was, so a layout still due for drawing is not skipped.
  UpdateLayout();
  Graphic* best = nullptr;
  // best is carried from canvas to canvas in sorted order, so a hit on a later canvas replaces one
  // on an earlier canvas.
  for (const Canvas* canvas : SortedRootCanvases()) {
    RaycastNode(canvas->gameObject(), screen, true, best);
  }
  return best;
}

bool UiSystem::HitTest(Vector2 screen) const {
  // Layout is a cache of the widgets' fields, so refreshing it does not change the UI.
  return const_cast<UiSystem*>(this)->Raycast(screen) != nullptr;
}

void UiSystem::DrawOverlay(const Letterbox& letterbox, DrawList& list) {
  // Drawn again in the frame it was laid out in (a screenshot, a second view): nothing ran
  // in between that could have moved it.
  if (layoutDue_) {
    UpdateLayout();
    layoutDue_ = false;
  }
  for (Canvas* canvas : SortedRootCanvases()) {
    UiDrawContext context;
    context.letterbox = &letterbox;
    context.list = &list;
    context.ui = this;
    context.canvasScale = canvas->scaleFactor();
    DrawNode(canvas->gameObject(), context);
  }
}

void UiSystem::OnRender() {
  // Whichever of OnRender and DrawOverlay comes first in a frame does the layout; the other finds
  // the flag cleared.
  if (layoutDue_) {
    UpdateLayout();
    layoutDue_ = false;
  }
  // Previews serve only to have their labels prepared, so they go once preparation has come to
  // rest.
  if (!preparing_ && !previews_.empty()) {
    DropPreviews();
  }
  if (!preparing_ || preparationHeld_ || render_ == nullptr) {
    return;
  }
  // The frame a canvas came on (a scene's first) draws its shown labels the first time.
  if (canvasCameOn_) {
    canvasCameOn_ = false;
    return;
  }
  const Letterbox letterbox = render_->CurrentLetterbox();
  const int perFrame = previews_.empty() ? kLabelsPreparedPerFrame : kSceneLabelsPreparedPerFrame;
  // What is left at the end decides whether to go on. If perFrame were 2 and one label needed
  // drawing, this frame would end with 1 and preparing_ would stay true; the next would draw none,
  // end with 2 and stop.
  int budget = perFrame;
  bool done = true;
  for (Canvas* canvas : SortedRootCanvases()) {
    UiDrawContext context;
    context.letterbox = &letterbox;
    // No draw list is set, because labels are only drawn into their textures here and not shown.
    context.ui = this;
    context.canvasScale = canvas->scaleFactor();
    if (!PrepareNode(canvas->gameObject(), context, false, preparePass_, budget)) {
      done = false;
      break;
    }
  }
  // A frame that drew nothing visited everything: the hidden labels are all ready.
  preparing_ = !done || budget < perFrame;
}

// Builds objects from what ShownLabelsOf picks out of the scene file and keeps them in previews_
// until DropPreviews or a scene unload. True means that the objects stand, or that there is no
// renderer; it does not mean that any label has been drawn yet.
bool UiSystem::PrepareSceneLabels(std::string_view sceneName) {
  if (render_ == nullptr) {
    return true;  // nothing is drawn, so there is nothing to draw ahead
  }
  Json document;
  if (!Scenes(engine_).ReadScene(sceneName, document)) {
    return false;
  }
  // A scene built in code has no file to read its labels from.
  const Json staged = ShownLabelsOf(
      document.is_object() && document.contains("objects") ? document["objects"] : Json::array());
  ReadContext ctx;
  std::vector<GameObject*> roots;
  std::string error;
  if (!ObjectSerializer::ConstructObjects(
          engine_, ctx, [&] { return ObjectSerializer::ReadObjects(engine_, staged, ctx); }, roots,
          error)) {
    LogError("UiSystem: the labels of scene '{}': {}", sceneName, error);
    // Leaves before previews_ is touched, so a scene that could not be built adds nothing to it.
    return false;
  }
  engine_.EndConstruction(roots);
  for (GameObject* root : roots) {
    previews_.emplace_back(root);
  }
  return true;
}

void UiSystem::DropPreviews() {
  for (const Ref<GameObject>& preview : previews_) {
    // A preview may have been destroyed by other means in the meantime; its reference then yields
    // null and is passed over.
    if (GameObject* o = preview.Get()) {
      engine_.Destroy(*o);
    }
  }
  previews_.clear();
}

void UiSystem::OnSceneUnloaded() {
  // A hold on preparation lasts no longer than the scene.
  preparationHeld_ = false;
  previews_.clear();  // gone with the scene
}

void UiSystem::OnFrameStart() {
  // Set before the input check, so the layout is refreshed every frame even without an input
  // system.
  layoutDue_ = true;
  if (input_ == nullptr) {
    return;
  }
  if (const Vector2 wheel = input_->scrollDelta(); wheel != Vector2{}) {
    Scroll(input_->pointerPosition(), wheel);
  }
  if (input_->touchCount() == 0) {
    // The touch went away without an Ended or Canceled phase being seen here; the press is closed
    // at its last known position, without a click.
    if (press_.active) {
      EndPress(press_.data.position, false);
    }
    return;
  }
  const Touch touch = input_->GetTouch(0);
  switch (touch.phase) {
    case TouchPhase::Began:
      PointerDown(touch.position);
      break;
    case TouchPhase::Moved:
      PointerMove(touch.position);
      break;
    case TouchPhase::Stationary:
      break;
    case TouchPhase::Ended:
      // The touch may have moved since the last frame. Applying the move first lets it still start
      // a drag, which can take the click away from a button inside a list.
      PointerMove(touch.position);
      PointerUp(touch.position);
      break;
    case TouchPhase::Canceled:
      PointerCancel(touch.position);
      break;
  }
}

void UiSystem::PointerDown(Vector2 screen) {
  // A press left open is closed first, so its widget gets its pointer up before another press
  // begins.
  if (press_.active) {
    EndPress(press_.data.position, false);
  }
  press_ = Press{};
  press_.active = true;
  press_.data.position = screen;
  press_.data.pressPosition = screen;
  Graphic* hit = Raycast(screen);
  // The press stays active without targets, so later moves and the release are tracked but reach
  // no handler.
  if (hit == nullptr) {
    return;
  }
  // Two separate searches, because the answers can differ: for a button inside a list, pressed can
  // be the button and dragged the list.
  press_.pressed = FindHandlerObject(hit->gameObject(), IsPressHandler);
  press_.dragged = FindHandlerObject(hit->gameObject(), IsDragHandler);
  const PointerEventData data = press_.data;
  Send<IPointerDownHandler>(press_.pressed.Get(),
                            [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
}

void UiSystem::PointerMove(Vector2 screen) {
  if (!press_.active) {
    return;
  }
  PointerEventData& data = press_.data;
  // The delta needs the old position, so it is taken before the overwrite: from (10, 10) to (14,
  // 13) it is (4, 3).
  data.delta = screen - data.position;
  data.position = screen;
  if (data.delta == Vector2{}) {
    return;
  }
  GameObject* dragged = press_.dragged.Get();
  // Distance counts from where the press began, not from the last move, so slow movement adds up:
  // with a threshold of 10, moves of 4 in one direction start the drag on the third, at 12.
  if (!data.dragging && dragged != nullptr &&
      Vector2::Distance(screen, data.pressPosition) >= dragThreshold) {
    data.dragging = true;
    const PointerEventData begin = data;
    Send<IBeginDragHandler>(dragged, [&](IBeginDragHandler& h) { h.OnBeginDrag(begin); });
    // The drag belongs to another widget (a list around a button): the press is over.
    if (GameObject* pressed = press_.pressed.Get(); pressed != nullptr && pressed != dragged) {
      // Cleared before the copy is made, so the pointer up already tells the widget that no click
      // will follow. When one object handles both press and drag, this is skipped and a click
      // remains possible.
      data.eligibleForClick = false;
      const PointerEventData up = data;
      Send<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(up); });
      // Keeps EndPress from sending this widget a second pointer up.
      press_.pressed.Reset();
    }
  }
  if (data.dragging) {
    const PointerEventData drag = data;
    // Looked up again, because OnBeginDrag may have destroyed the object. The move that starts a
    // drag also delivers its first OnDrag.
    Send<IDragHandler>(press_.dragged.Get(), [&](IDragHandler& h) { h.OnDrag(drag); });
  }
}

void UiSystem::Scroll(Vector2 screen, Vector2 notches) {
  Graphic* hit = Raycast(screen);
  if (hit == nullptr) {
    return;
  }
  // Uses event data of its own, so turning the wheel during a press leaves press_ untouched.
  PointerEventData data;
  data.position = screen;
  data.pressPosition = screen;
  data.scrollDelta = notches;
  Send<IScrollHandler>(FindHandlerObject(hit->gameObject(), IsScrollHandler),
                       [&](IScrollHandler& h) { h.OnScroll(data); });
}

void UiSystem::PointerUp(Vector2 screen) {
  EndPress(screen, true);
}

void UiSystem::PointerCancel(Vector2 screen) {
  EndPress(screen, false);
}

void UiSystem::EndPress(Vector2 screen, bool released) {
  if (!press_.active) {
    return;
  }
  const Press press = press_;
  // Cleared before any handler runs, so a handler that leads back here finds no active press and
  // nothing is sent twice.
  press_ = Press{};
  PointerEventData data = press.data;
  data.delta = screen - data.position;
  data.position = screen;
  GameObject* pressed = press.pressed.Get();
  Send<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
  if (released && pressed != nullptr && data.eligibleForClick) {
    // A click needs the release over the object that was pressed, so the point is tested again
    // after the pointer up handlers, against the current layout. Pressing one button and releasing
    // over another clicks neither.
    Graphic* hit = Raycast(screen);
    GameObject* under =
        hit != nullptr ? FindHandlerObject(hit->gameObject(), IsClickHandler) : nullptr;
    if (under == pressed) {
      Send<IPointerClickHandler>(pressed, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    }
  }
  // Does not depend on released, so a drag that has begun is also ended when the press is
  // cancelled.
  if (data.dragging) {
    Send<IEndDragHandler>(press.dragged.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(data); });
  }
}

}  // namespace engine
