/*
 * Builds and animates the visuals of the simulated network's ads, a full-screen page and a banner
 * strip, each a tree of UI objects under its own root canvas. The network keeps the ad's clock:
 * every frame AdScreen passes it the time step, then reads back the seconds left to update labels
 * and buttons. Clicks go to the network as well. Both classes hold it through a weak pointer, so
 * without it the clicks do nothing. Pages are built hidden by Create and shown later by Open.
 */
#include "sdk/ads/ad_screen.h"

#include <cmath>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "sdk/ads/simulated_ad_network.h"

namespace sdk {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;

// Above every canvas of the game.
constexpr int kFullscreenOrder = 30000;
// Lower than kFullscreenOrder, so a full-screen ad covers the banner.
constexpr int kBannerOrder = 29000;
constexpr float kFramesPerSecond = 10.0f;
constexpr int kBeeFrames = 4;
constexpr int kDogFrames = 7;
constexpr int kBees = 4;

// Creates an object under parent and places it by anchors, given as fractions of the parent's
// rectangle. With equal anchors, size is the object's own size; with anchors apart, it is added to
// the stretched span, so -24 makes the object 24 smaller than that span.
GameObject& Child(GameObject& parent, std::string_view name, Vector2 anchorMin, Vector2 anchorMax,
                  Vector2 size, Vector2 position) {
  GameObject& object = engine::Engine::Current().CreateGameObject(std::string(name));
  object.transform().SetParent(&parent.transform(), false);
  auto& rect = object.AddComponent<engine::RectTransform>();
  rect.anchorMin = anchorMin;
  rect.anchorMax = anchorMax;
  rect.sizeDelta = size;
  rect.SetAnchoredPosition(position);
  return object;
}

GameObject& Centred(GameObject& parent, std::string_view name, Vector2 size, Vector2 position) {
  return Child(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, size, position);
}

GameObject& Stretched(GameObject& parent, std::string_view name) {
  return Child(parent, name, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {0.0f, 0.0f});
}

std::shared_ptr<engine::Sprite> SpriteAt(std::string_view path) {
  return engine::CurrentAssets().Load<engine::Sprite>(path);
}

// An empty sprite path skips the load and leaves a plain block of colour, as the backdrop and the
// badge use.
engine::Image& AddImage(GameObject& object, std::string_view sprite, Color color) {
  auto& image = object.AddComponent<engine::Image>();
  if (!sprite.empty()) {
    image.sprite = SpriteAt(sprite);
  }
  image.color = color;
  return image;
}

engine::Text& AddText(GameObject& object, std::string text, int size, Color color) {
  auto& label = object.AddComponent<engine::Text>();
  label.text = std::move(text);
  label.fontSize = size;
  label.bold = true;
  label.color = color;
  label.outline = true;
  return label;
}

GameObject& RootCanvas(GameObject& parent, std::string_view name, int order) {
  GameObject& object = engine::Engine::Current().CreateGameObject(std::string(name));
  object.transform().SetParent(&parent.transform(), false);
  object.AddComponent<engine::RectTransform>();
  object.AddComponent<engine::Canvas>().sortingOrder = order;
  return object;
}

// The remainder wraps a running count into the loop, so callers need not reset it: frame 9 of 7
// gives idle_2.
std::string DogFrame(int frame) {
  return "art/dog_shiba.json#dog/shiba/idle_" + std::to_string(frame % kDogFrames);
}
std::string BeeFrame(int frame) {
  return "art/actors.json#bee/fly_" + std::to_string(frame % kBeeFrames);
}

}  // namespace

// The order matters: Build chooses its content by kind_ and copies network_ into the click
// handlers, so both must be set first, and Refresh writes to labels that Build creates.
AdScreen& AdScreen::Create(GameObject& parent, Kind kind,
                           std::weak_ptr<SimulatedAdNetwork> network) {
  // The canvas stays on so the UI reaches the hidden page below it.
  GameObject& root = RootCanvas(parent, "AdScreen", kFullscreenOrder);
  GameObject& page = Stretched(root, "Page");
  auto& screen = page.AddComponent<AdScreen>();
  screen.kind_ = kind;
  screen.network_ = std::move(network);
  screen.Build();
  screen.Refresh();
  page.SetActive(false);
  return screen;
}

// Rewinds the animation and brings the labels up to date before the page becomes active, so it
// does not appear with a stale pose or count.
void AdScreen::Open() {
  animation_ = 0.0f;
  Animate(0.0f);
  Refresh();
  gameObject().SetActive(true);
}

// The component sits on the page, one level below its canvas. Destroying only the page would leave
// an empty canvas behind, so the parent goes, and the page with it.
void AdScreen::Close() {
  engine::Transform* root = transform().parent();
  engine::Destroy(root != nullptr ? root->gameObject() : gameObject());
}

GameObject* AdScreen::closeButton() const {
  return close_.Get();
}

void AdScreen::Build() {
  GameObject& root = gameObject();
  const Color backdrop = kind_ == Kind::Rewarded  ? Color{0.10f, 0.16f, 0.34f, 1.0f}
                         : kind_ == Kind::AppOpen ? Color{0.08f, 0.36f, 0.40f, 1.0f}
                                                  : Color{0.22f, 0.13f, 0.36f, 1.0f};
  AddImage(Stretched(root, "Backdrop"), "", backdrop);

  GameObject& badge = Child(root, "Badge", {0, 1}, {0, 1}, {120, 64}, {100, -80});
  AddImage(badge, "", Color{0.98f, 0.80f, 0.15f, 1.0f}).raycastTarget = false;
  AddText(Stretched(badge, "Label"), "AD", 40, Color{0.2f, 0.12f, 0.3f, 1.0f}).outline = false;

  const char* title = kind_ == Kind::Rewarded  ? "Watch to earn your reward"
                      : kind_ == Kind::AppOpen ? "Welcome back!"
                                               : "A word from our sponsor";
  AddText(Centred(root, "Title", {960, 160}, {0, 640}), title, 64, Color::White());

  GameObject& art = Centred(root, "Art", {900, 900}, {0, 80});
  // An app-open ad shows a still icon. dog_ then stays empty, which Animate checks for.
  if (kind_ == Kind::AppOpen) {
    AddImage(Centred(art, "Icon", {512, 512}, {0, 0}), "art/doodle-guard.png", Color::White())
        .preserveAspect = true;
  } else {
    auto& dog = AddImage(Centred(art, "Dog", {480, 480}, {0, -120}), DogFrame(0), Color::White());
    dog.preserveAspect = true;
    dog_ = &dog;
  }
  // Bees and the progress bar exist only for a rewarded video; for other kinds bees_ and progress_
  // stay empty. The bees are all created at the centre, and Animate spreads them out when the page
  // opens.
  if (kind_ == Kind::Rewarded) {
    for (int i = 0; i < kBees; ++i) {
      auto& bee = AddImage(Centred(art, "Bee", {150, 150}, {0, 0}), BeeFrame(i), Color::White());
      bee.preserveAspect = true;
      bees_.push_back(&bee);
    }
    GameObject& frame = Centred(root, "Progress", {800, 88}, {0, -560});
    AddImage(frame, "art/ui.json#ui/inkbar_frame", Color::White()).type = engine::ImageType::Sliced;
    auto& fill = AddImage(Stretched(frame, "Fill"), "art/ui.json#ui/inkbar_fill", Color::White());
    fill.type = engine::ImageType::Filled;
    fill.fillAmount = 0.0f;
    progress_ = &fill;
  }

  GameObject& more = Centred(root, "LearnMore", {520, 150}, {0, -740});
  AddImage(more, "art/ui.json#ui/button_green", Color::White()).type = engine::ImageType::Sliced;
  AddText(Stretched(more, "Label"), "Learn more", 56, Color::White());
  // The handler captures a weak copy of the network, so the button does not keep the network
  // alive.
  more.AddComponent<engine::Button>().onClick.AddListener([network = network_] {
    if (auto n = network.lock()) {
      n->ClickFullscreen();
    }
  });

  status_ = &AddText(Centred(root, "Status", {960, 120}, {0, -420}), "", 52, Color::White());

  // Shares its corner and size with the close button below; Refresh has only one of the two active
  // at a time.
  GameObject& timer = Child(root, "Countdown", {1, 1}, {1, 1}, {140, 140}, {-100, -100});
  AddImage(timer, "art/ui.json#ui/button_round_grey", Color::White()).raycastTarget = false;
  countdown_ = &AddText(Stretched(timer, "Seconds"), "", 60, Color::White());

  GameObject& close = Child(root, "Close", {1, 1}, {1, 1}, {140, 140}, {-100, -100});
  AddImage(close, "art/ui.json#ui/button_round_red", Color::White());
  AddImage(Centred(close, "Icon", {80, 80}, {0, 0}), "art/ui.json#icon/close", Color::White())
      .raycastTarget = false;
  // The click asks the network to close rather than removing the page here, because the network
  // decides whether the ad may end yet and whether a reward was earned.
  close.AddComponent<engine::Button>().onClick.AddListener([network = network_] {
    if (auto n = network.lock()) {
      n->CloseFullscreen();
    }
  });
  close_ = &close;
}

// The network advances first, so the labels drawn by Refresh show the time left after this frame's
// step.
void AdScreen::Update() {
  const float step = engine::Time::unscaledDeltaTime();
  if (auto network = network_.lock()) {
    network->AdvanceScreen(step);
  }
  Animate(step);
  Refresh();
}

// Derives everything shown from the seconds left. Without a network the page keeps what it last
// showed.
void AdScreen::Refresh() {
  const auto network = network_.lock();
  if (!network) {
    return;
  }
  // Before the ad starts, the page shows its first second: that is what is drawn ahead.
  const double left =
      network->IsShowingFullscreen() ? network->FullscreenSecondsLeft() : Length(*network);
  const bool waiting = left > 0.0;
  // Rounded up, so the count reaches 0 only when the wait is over: 4.2 s left shows 5, and 0.3 s
  // still shows 1.
  const int seconds = static_cast<int>(std::ceil(left));
  // A rewarded video can be left at any time (earning nothing); the others after the count.
  const bool closable = kind_ == Kind::Rewarded || !waiting;
  close_->SetActive(closable);
  countdown_->gameObject().SetActive(!closable);
  countdown_->text = std::to_string(seconds);
  if (kind_ == Kind::Rewarded) {
    const double length = network->settings().rewardedSeconds;
    if (progress_) {
      // With a length of 6 s and 1.5 s left the bar is 0.75 full. A length of 0 counts as full,
      // which also avoids dividing by zero.
      progress_->fillAmount = length > 0.0 ? static_cast<float>(1.0 - left / length) : 1.0f;
    }
    status_->text = waiting ? "Reward in " + std::to_string(seconds) + " s" : "Reward earned!";
  } else {
    status_->text = waiting ? "You can close this ad in " + std::to_string(seconds) + " s" : "";
  }
}

// Read from the settings on each call, and used by Refresh only while no full-screen ad is
// showing.
double AdScreen::Length(const SimulatedAdNetwork& network) const {
  const AdNetworkSettings& s = network.settings();
  return kind_ == Kind::Rewarded  ? s.rewardedSeconds
         : kind_ == Kind::AppOpen ? s.appOpenSeconds
                                  : s.interstitialSeconds;
}

// Advances the page's own clock and poses the art from it; a step of 0 just redraws the current
// pose. At 0.75 s the frame is 7, which wraps to dog frame 0 and, for the first bee, wing frame 3.
void AdScreen::Animate(float seconds) {
  animation_ += seconds;
  const int frame = static_cast<int>(animation_ * kFramesPerSecond);
  if (dog_) {
    dog_->sprite = SpriteAt(DogFrame(frame));
  }
  for (std::size_t i = 0; i < bees_.size(); ++i) {
    engine::Image* bee = bees_[i].Get();
    if (bee == nullptr) {
      continue;
    }
    // Adding the index keeps neighbouring bees from flapping in step.
    bee->sprite = SpriteAt(BeeFrame(frame + static_cast<int>(i)));
    // Bees circle the dog, each a quarter turn apart, bobbing as they go.
    const float phase = animation_ * 1.3f + static_cast<float>(i) * 1.5708f;
    // An ellipse reaching 340 sideways and 220 up and down around y = 120, plus a bob of up to 20.
    // At time 0 the first bee is at (340, 120) and the second at about (0, 357). A full circuit
    // takes about 4.8 s.
    const Vector2 at{std::cos(phase) * 340.0f,
                     120.0f + std::sin(phase) * 220.0f + std::sin(animation_ * 7.0f + i) * 20.0f};
    bee->rectTransform()->SetAnchoredPosition(at);
  }
}

// The component goes on the canvas object, not on the strip, so hiding the strip does not
// deactivate the object that carries the view.
BannerView& BannerView::Create(GameObject& parent, std::weak_ptr<SimulatedAdNetwork> network) {
  GameObject& root = RootCanvas(parent, "Banner", kBannerOrder);
  auto& view = root.AddComponent<BannerView>();
  view.network_ = std::move(network);
  view.Build();
  view.SetVisible(false);
  return view;
}

void BannerView::Build() {
  // Anchored along the whole bottom edge and raised by half its height, 84, so that it rests on
  // the edge instead of straddling it.
  GameObject& strip =
      Child(gameObject(), "Strip", {0, 0}, {1, 0}, {0, kHeight}, {0, kHeight / 2.0f});
  background_ = &AddImage(strip, "", Color::Black());
  // Being 24 smaller in each direction, the card leaves a border 12 wide where the colour from
  // SetBackground shows.
  GameObject& card = Child(strip, "Creative", {0, 0}, {1, 1}, {-24, -24}, {0, 0});
  AddImage(card, "", Color{0.99f, 0.93f, 0.62f, 1.0f});
  card.AddComponent<engine::Button>().onClick.AddListener([network = network_] {
    if (auto n = network.lock()) {
      n->ClickBanner();
    }
  });
  auto& bee = AddImage(Child(card, "Bee", {0, 0.5f}, {0, 0.5f}, {120, 120}, {90, 0}), BeeFrame(0),
                       Color::White());
  bee.preserveAspect = true;
  bee.raycastTarget = false;
  bee_ = &bee;
  // Narrowed by 220 and shifted 40 to the right, the text starts 150 from the card's left edge,
  // just where the bee ends (centre 90, half width 60).
  auto& text = AddText(Child(card, "Text", {0, 0}, {1, 1}, {-220, 0}, {40, 0}),
                       "Doodle Guard - draw, guard, win!", 46, Color{0.3f, 0.18f, 0.05f, 1.0f});
  text.outline = false;
  auto& tag = AddText(Child(card, "Tag", {1, 1}, {1, 1}, {80, 40}, {-50, -24}), "AD", 28,
                      Color{0.3f, 0.18f, 0.05f, 1.0f});
  tag.outline = false;
  strip_ = &strip;
}

void BannerView::SetVisible(bool visible) {
  if (strip_) {
    strip_->SetActive(visible);
  }
}

bool BannerView::visible() const {
  return strip_ && strip_->activeSelf();
}

void BannerView::SetBackground(float r, float g, float b, float a) {
  if (background_) {
    background_->color = Color{r, g, b, a};
  }
}

// The animation clock stands still while the strip is hidden, so the bee resumes from the frame
// where it stopped.
void BannerView::Update() {
  if (!visible() || !bee_) {
    return;
  }
  animation_ += engine::Time::unscaledDeltaTime();
  bee_->sprite = SpriteAt(BeeFrame(static_cast<int>(animation_ * kFramesPerSecond)));
}

}  // namespace sdk
