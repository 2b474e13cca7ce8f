/*
 * Keeps the subscribers in an immutable list behind an atomic pointer. Writers copy the list,
 * change the copy and swap it in, starting over if another writer was faster; readers need no
 * lock.
 */
#include "common/game_event.h"

#include <algorithm>

GameEvent::Subscription GameEvent::Add(Callback callback) {
  const Subscription id = nextId_++;
  std::shared_ptr<const List> current = list_.load();
  for (;;) {
    auto next = std::make_shared<List>(*current);
    // Copied, not moved, because a failed swap needs the callback again.
    next->push_back(Entry{id, callback});
    // A failed exchange reloads current, so the next round copies the newer list.
    if (list_.compare_exchange_weak(current, std::move(next))) {
      return id;
    }
  }
}

void GameEvent::Remove(Subscription id) {
  std::shared_ptr<const List> current = list_.load();
  for (;;) {
    const auto it =
        std::find_if(current->begin(), current->end(), [id](const Entry& e) { return e.id == id; });
    if (it == current->end()) {
      return;
    }
    auto next = std::make_shared<List>(*current);
    next->erase(next->begin() + (it - current->begin()));
    if (list_.compare_exchange_weak(current, std::move(next))) {
      return;
    }
  }
}

void GameEvent::Invoke() const {
  // A callback removed during this run is still called in it; one added waits for the next Invoke.
  const std::shared_ptr<const List> snapshot = list_.load();
  for (const Entry& e : *snapshot) {
    e.callback();
  }
}

std::size_t GameEvent::size() const {
  return list_.load()->size();
}
