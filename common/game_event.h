#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

/// A parameterless multicast event. Subscribing and unsubscribing swap in a new list
/// atomically; raising runs a snapshot, so a callback may unsubscribe while it runs.
class GameEvent {
 public:
  using Callback = std::function<void()>;
  using Subscription = long long;

  /// Adds a callback; adding the same behaviour twice makes it run twice.
  Subscription Add(Callback callback);
  /// Removes one subscription; an unknown one changes nothing.
  void Remove(Subscription id);
  /// Runs every subscriber in subscription order.
  void Invoke() const;
  std::size_t size() const;

 private:
  struct Entry {
    Subscription id;
    Callback callback;
  };
  using List = std::vector<Entry>;
  std::atomic<std::shared_ptr<const List>> list_{std::make_shared<const List>()};
  std::atomic<Subscription> nextId_{1};
};
