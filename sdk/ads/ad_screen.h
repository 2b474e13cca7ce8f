#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace sdk {

class SimulatedAdNetwork;

/// The page a full-screen ad of the simulated network shows, over everything: an
/// interstitial or app-open ad with a close button after its countdown, or a rewarded video
/// of animated art with a countdown to the reward and a close button that ends it early.
/// It runs on real time, so it plays while the game's time scale is 0.
class AdScreen final : public engine::Component {
 public:
  enum class Kind { Interstitial, Rewarded, AppOpen };

  /// Builds the page, hidden, under a new root canvas on parent. Made when its ad has
  /// loaded, as a network fetches the creative then: the UI draws the hidden page's labels
  /// ahead, so the frame that opens the ad (often the one opening a result page) stays cheap.
  static AdScreen& Create(engine::GameObject& parent, Kind kind,
                          std::weak_ptr<SimulatedAdNetwork> network);
  /// Shows the page: the ad has started.
  void Open();
  /// Removes the page with its canvas.
  void Close();

  Kind kind() const { return kind_; }
  /// The close button's object (inactive while the ad cannot be closed).
  engine::GameObject* closeButton() const;

  void Update() override;

 private:
  void Build();
  void Refresh();
  /// Seconds the ad of this kind runs.
  double Length(const SimulatedAdNetwork& network) const;
  void Animate(float seconds);

  Kind kind_ = Kind::Interstitial;
  std::weak_ptr<SimulatedAdNetwork> network_;
  engine::Ref<engine::GameObject> close_;
  engine::Ref<engine::Text> countdown_;
  engine::Ref<engine::Text> status_;
  engine::Ref<engine::Image> progress_;
  engine::Ref<engine::Image> dog_;
  std::vector<engine::Ref<engine::Image>> bees_;
  float animation_ = 0.0f;
};

/// The banner strip of the simulated network at the bottom of the screen.
class BannerView final : public engine::Component {
 public:
  /// The strip's height in design pixels: a 1080-wide screen's banner footprint. Levels keep
  /// what the player must see above it.
  static constexpr float kHeight = 168.0f;

  /// Builds the strip, hidden, under a new root canvas on parent.
  static BannerView& Create(engine::GameObject& parent, std::weak_ptr<SimulatedAdNetwork> network);

  /// Shows or hides the strip.
  void SetVisible(bool visible);
  bool visible() const;
  /// Colour behind the creative.
  void SetBackground(float r, float g, float b, float a);

  void Update() override;

 private:
  void Build();

  std::weak_ptr<SimulatedAdNetwork> network_;
  engine::Ref<engine::GameObject> strip_;
  engine::Ref<engine::Image> background_;
  engine::Ref<engine::Image> bee_;
  float animation_ = 0.0f;
};

}  // namespace sdk
