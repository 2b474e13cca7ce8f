/*
 * Turns raw pointer, wheel and key reports into state that holds still for a whole frame. The Push
 * methods and Schedule only collect; OnFrameStart then moves due scripted events onto the pointer
 * queue and works the queues into the fields that the getters read. A report that would hide an
 * earlier one of the same frame stays queued for a later frame. The UI hit test stands apart from
 * this and asks the registered providers at the moment of the call.
 */
#include "engine/input/input_system.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {
namespace {

// The engine's one pointer answers to the finger id 0 and the left mouse button.
bool IsPointerButton(int button) {
  return button == 0;
}

std::size_t KeyIndex(Key key) {
  return static_cast<std::size_t>(key);
}

// Keeps KeyIndex below kKeyCount: the bitsets are indexed with operator[], which does no bounds
// check.
bool ValidKey(Key key) {
  return key != Key::Unknown && key < Key::Count;
}

bool IsRelease(PointerEvent::Kind kind) {
  return kind == PointerEvent::Kind::Up || kind == PointerEvent::Kind::Cancel;
}

}  // namespace

InputSystem::InputSystem() {
  hitProviders_.push_back(&uiHits_);
}

InputSystem::~InputSystem() = default;

// ---- raw reports ----

void InputSystem::PushPointerDown(Vector2 position) {
  pointerQueue_.push_back({PointerEvent::Kind::Down, position});
}

void InputSystem::PushPointerMove(Vector2 position) {
  pointerQueue_.push_back({PointerEvent::Kind::Move, position});
}

void InputSystem::PushPointerUp(Vector2 position) {
  pointerQueue_.push_back({PointerEvent::Kind::Up, position});
}

void InputSystem::PushPointerCancel(Vector2 position) {
  pointerQueue_.push_back({PointerEvent::Kind::Cancel, position});
}

void InputSystem::PushScroll(Vector2 notches) {
  scrollQueued_ += notches;
}

void InputSystem::PushKeyDown(Key key) {
  if (ValidKey(key)) {
    keyQueue_.push_back({key, true});
  }
}

void InputSystem::PushKeyUp(Key key) {
  if (ValidKey(key)) {
    keyQueue_.push_back({key, false});
  }
}

// ---- scripts ----

long long InputSystem::Play(const TouchScript& script) {
  // Read once before the loop, since each Schedule call moves the next free frame. With frame_ at
  // 10 and nothing pending, steps 0 to 3 land on frames 11 to 14, and a second Play starts at 15.
  const long long start = NextFreeFrame();
  for (const TouchScript::Step& step : script.steps()) {
    Schedule(start + step.frame, step.event);
  }
  return start;
}

void InputSystem::Schedule(long long frame, PointerEvent event) {
  // A multimap keeps equal keys in insertion order, so events scheduled for the same frame are
  // delivered in the order they were added.
  scheduled_.emplace(std::max(frame, frame_ + 1), event);
}

long long InputSystem::NextFreeFrame() const {
  const long long next = frame_ + 1;
  if (scheduled_.empty()) {
    return next;
  }
  return std::max(next, scheduled_.rbegin()->first + 1);
}

// ---- frame ----

void InputSystem::OnFrameStart() {
  ++frame_;
  // Must follow the increment, which decides what is due, and precede AdvancePointer, so that due
  // events count in this same frame.
  DeliverScheduled();
  AdvancePointer();
  AdvanceKeys();
  scroll_ = scrollQueued_;
  scrollQueued_ = {};
}

void InputSystem::DeliverScheduled() {
  auto it = scheduled_.begin();
  for (; it != scheduled_.end() && it->first <= frame_; ++it) {
    pointerQueue_.push_back(it->second);
  }
  scheduled_.erase(scheduled_.begin(), it);
}

void InputSystem::AdvancePointer() {
  // The ended touch has been readable for its one frame. Retiring it before the queue is read lets
  // a waiting press begin a new touch now.
  if (touching_ && (touch_.phase == TouchPhase::Ended || touch_.phase == TouchPhase::Canceled)) {
    touching_ = false;
  }
  const Vector2 start = touch_.position;
  PointerFrame step;
  // Stops after a release, so a queued Down, Up, Down gives Began, Ended and Began on three
  // successive frames.
  while (!pointerQueue_.empty() && !step.ended) {
    if (!ApplyPointer(pointerQueue_.front(), step)) {
      break;
    }
    pointerQueue_.pop_front();
  }
  if (!touching_) {
    return;
  }
  // Moves queued behind the press have already shifted the position, yet the frame still reads as
  // Began with no movement.
  if (step.began) {
    touch_.deltaPosition = {};
    return;
  }
  // Measured from where the last frame left the touch, so moves add up: from x 100, moves to 110
  // and 130 give a delta of 30.
  touch_.deltaPosition = touch_.position - start;
  if (!step.ended) {
    touch_.phase = touch_.position == start ? TouchPhase::Stationary : TouchPhase::Moved;
  }
}

bool InputSystem::ApplyPointer(const PointerEvent& event, PointerFrame& step) {
  if (event.kind == PointerEvent::Kind::Down && !touching_) {
    touching_ = true;
    touch_ = Touch{0, event.position, {}, TouchPhase::Began};
    hover_ = event.position;
    step.began = true;
    return true;
  }
  if (IsRelease(event.kind) && touching_) {
    if (step.began) {
      return false;  // the press gets a frame of its own before the release
    }
    touch_.position = event.position;
    touch_.phase = event.kind == PointerEvent::Kind::Up ? TouchPhase::Ended : TouchPhase::Canceled;
    hover_ = event.position;
    step.ended = true;
    return true;
  }
  // A move; a press while held (its release was lost) moves too; a release while up is stray.
  hover_ = event.position;
  if (touching_) {
    touch_.position = event.position;
  }
  return true;
}

void InputSystem::AdvanceKeys() {
  keyPressed_.reset();
  keyReleased_.reset();
  // Once one report of a key is put off, its later ones must be too, or they would overtake it;
  // other keys carry on. Down, Up, Down of one key gives pressed, released and pressed on three
  // successive frames.
  std::bitset<kKeyCount> waiting;  // keys whose next report belongs to a later frame
  std::deque<KeyEvent> later;
  for (const KeyEvent& e : keyQueue_) {
    const std::size_t k = KeyIndex(e.key);
    if (waiting[k]) {
      later.push_back(e);
      continue;
    }
    if (e.down) {
      if (keyHeld_[k]) {
        continue;  // auto-repeat
      }
      if (keyReleased_[k]) {
        waiting[k] = true;
        later.push_back(e);
        continue;
      }
      keyHeld_[k] = true;
      keyPressed_[k] = true;
      continue;
    }
    if (!keyHeld_[k]) {
      continue;  // release of a key pressed before we listened
    }
    if (keyPressed_[k]) {
      waiting[k] = true;
      later.push_back(e);
      continue;
    }
    keyHeld_[k] = false;
    keyReleased_[k] = true;
  }
  // Only the reports put off remain queued, still in arrival order.
  keyQueue_.swap(later);
}

// ---- state ----

Touch InputSystem::GetTouch(int index) const {
  if (index < 0 || index >= touchCount()) {
    LogError("Input.GetTouch({}): index out of range, {} touches", index, touchCount());
    return Touch{};
  }
  return touch_;
}

bool InputSystem::GetMouseButtonDown(int button) const {
  return IsPointerButton(button) && touching_ && touch_.phase == TouchPhase::Began;
}

bool InputSystem::GetMouseButton(int button) const {
  return IsPointerButton(button) && touching_ && touch_.phase != TouchPhase::Ended &&
         touch_.phase != TouchPhase::Canceled;
}

bool InputSystem::GetMouseButtonUp(int button) const {
  return IsPointerButton(button) && touching_ &&
         (touch_.phase == TouchPhase::Ended || touch_.phase == TouchPhase::Canceled);
}

bool InputSystem::GetKeyDown(Key key) const {
  return ValidKey(key) && keyPressed_[KeyIndex(key)];
}

bool InputSystem::GetKey(Key key) const {
  return ValidKey(key) && keyHeld_[KeyIndex(key)];
}

bool InputSystem::GetKeyUp(Key key) const {
  return ValidKey(key) && keyReleased_[KeyIndex(key)];
}

// ---- pointer over UI ----

void InputSystem::AddHitProvider(const PointerHitProvider& provider) {
  // Compared by address, so adding a provider twice leaves one entry.
  if (std::find(hitProviders_.begin(), hitProviders_.end(), &provider) == hitProviders_.end()) {
    hitProviders_.push_back(&provider);
  }
}

void InputSystem::RemoveHitProvider(const PointerHitProvider& provider) {
  std::erase(hitProviders_, &provider);
}

bool InputSystem::IsOverUi(Vector2 screen) const {
  return std::any_of(hitProviders_.begin(), hitProviders_.end(),
                     [screen](const PointerHitProvider* p) { return p->HitTest(screen); });
}

}  // namespace engine
