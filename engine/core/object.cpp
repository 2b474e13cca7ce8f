/*
 * Ties an object's destroyed state to its shared lifeline: clearing that one pointer turns each
 * Ref null, and the Lifeline itself may outlive the object.
 */
#include "engine/core/object.h"

#include <atomic>

namespace engine {

Object::~Object() {
  MarkDestroyed();
}

const std::shared_ptr<Lifeline>& Object::GetLifeline() {
  if (!lifeline_) {
    lifeline_ = std::make_shared<Lifeline>(Lifeline{this});
  }
  return lifeline_;
}

void Object::MarkDestroyed() {
  destroyed_ = true;
  destroyRequested_ = true;
  if (lifeline_) {
    lifeline_->target = nullptr;
  }
}

std::uint64_t Object::NextInstanceId() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

}  // namespace engine
