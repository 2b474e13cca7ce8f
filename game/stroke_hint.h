#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class GameObject;
class RectTransform;
}  // namespace engine

/// The first levels teach by showing: a dotted path along the level's reference stroke and
/// a hand that traces it, in the HUD, until the player first touches the screen. Once the
/// last teaching level has been won (the saved stars say so) it never shows again. Sits on
/// a canvas object that covers the screen; the dots are copies of an inactive template.
class StrokeHint final : public engine::Component {
 public:
  /// Levels 1 to this one show the hint.
  static constexpr int kTeachingLevels = 3;
  /// Canvas pixels between two dots of the path.
  static constexpr float kDotSpacing = 44.0f;
  /// Seconds the hand takes along the path, then waits at its end before starting over.
  static constexpr float kTraceSeconds = 1.6f;
  static constexpr float kRestSeconds = 0.6f;

  /// The hand that traces the path; its fingertip is handTip from its pivot.
  engine::Ref<engine::RectTransform> hand;
  /// Offset of the fingertip from the hand's pivot (canvas pixels).
  engine::Vector2 handTip{-21.0f, 78.0f};
  /// An inactive dot copied along the path.
  engine::Ref<engine::GameObject> dotTemplate;

  /// Whether the hint is on screen.
  bool showing() const { return showing_; }
  /// The path in canvas pixels (empty when no hint shows).
  const std::vector<engine::Vector2>& path() const { return path_; }
  /// Where the fingertip is now (canvas pixels).
  engine::Vector2 fingertip() const;
  /// Whether this level, with this saved progress, teaches: level is one-based.
  static bool Teaches(int level, int lastTeachingLevelStars);

  void Start() override;
  void Update() override;

 private:
  /// The reference stroke of the current level in canvas pixels, or empty.
  std::vector<engine::Vector2> ReadPath() const;
  void LayDots();
  void PlaceHand();
  void Hide();

  std::vector<engine::Vector2> path_;
  std::vector<float> along_;
  std::vector<engine::Ref<engine::GameObject>> dots_;
  float clock_ = 0.0f;
  bool showing_ = false;
};
