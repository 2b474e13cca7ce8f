/*
 * Answers which object's rectangle lies on top at a screen point. Targets sit in one vector in
 * registration order, and lookups by id or by point scan it from the front. Owners are held by Ref
 * and may die while still registered, so Raycast passes over dead ones and Register clears them
 * out.
 */
#include "engine/input/ui_hit_registry.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// A target whose owner is switched off catches nothing, like a hidden widget.
bool Catches(const Object& owner) {
  if (const auto* object = dynamic_cast<const GameObject*>(&owner)) {
    return object->activeInHierarchy();
  }
  if (const auto* component = dynamic_cast<const Component*>(&owner)) {
    return component->isActiveAndEnabled();
  }
  // For other kinds of object, being alive is enough.
  return true;
}

}  // namespace

int UiHitRegistry::Register(Ref<Object> owner, Rect rect, int sortingOrder) {
  if (!owner) {
    LogError("UiHitRegistry: a raycast target needs a live owner");
    return 0;
  }
  // Targets of destroyed owners go here, so a registry fed across scene loads stays small.
  std::erase_if(targets_, [](const Target& t) { return !t.owner; });
  // Ids count up from 1 and are not reused, so 0 stays free to mean failure and an old id cannot
  // reach a newer target.
  const int id = nextId_++;
  targets_.push_back({id, std::move(owner), rect, sortingOrder, nextSequence_++});
  return id;
}

void UiHitRegistry::Unregister(int id) {
  std::erase_if(targets_, [id](const Target& t) { return t.id == id; });
}

// The result points into targets_, so use it before the next Register or Unregister.
UiHitRegistry::Target* UiHitRegistry::FindTarget(int id) {
  const auto it =
      std::find_if(targets_.begin(), targets_.end(), [id](const Target& t) { return t.id == id; });
  return it == targets_.end() ? nullptr : &*it;
}

bool UiHitRegistry::Update(int id, Rect rect) {
  Target* target = FindTarget(id);
  if (target == nullptr) {
    return false;
  }
  target->rect = rect;
  return true;
}

bool UiHitRegistry::SetSortingOrder(int id, int sortingOrder) {
  Target* target = FindTarget(id);
  if (target == nullptr) {
    return false;
  }
  target->sortingOrder = sortingOrder;
  return true;
}

Object* UiHitRegistry::Raycast(Vector2 screen) const {
  const Target* top = nullptr;
  for (const Target& t : targets_) {
    Object* owner = t.owner.Get();
    if (owner == nullptr || !Catches(*owner) || !t.rect.Contains(screen)) {
      continue;
    }
    // Orders 0, 5, 5 pick the third target: 5 beats 0, then the later sequence wins the tie.
    // SetSortingOrder keeps the sequence, so a restacked target still ties by its registration
    // time.
    const bool above = top == nullptr || t.sortingOrder > top->sortingOrder ||
                       (t.sortingOrder == top->sortingOrder && t.sequence > top->sequence);
    if (above) {
      top = &t;
    }
  }
  return top != nullptr ? top->owner.Get() : nullptr;
}

}  // namespace engine
