#pragma once

#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/raw_image.h"
#include "engine/video/video_player.h"
#include "internal_sdk/count_down.h"
#include "internal_sdk/exit_button.h"
#include "internal_sdk/get_plane.h"

namespace RirozoveSDK {

/// The house interstitial: plays the chosen game's video full screen with a countdown of its
/// length, then offers the end panel (get the game) and the exit button. It waits off screen
/// until Show moves it to the middle; closing moves it off again.
class InterstitialAdMananger final : public engine::Component {
 public:
  /// Raised when the video reaches its end.
  std::function<void()> InterstitalCompleted;
  /// Raised after the view was closed.
  std::function<void()> InterstitialQuit;
  /// Raised when preparing the video finished, with whether it is prepared.
  std::function<void(bool)> OnLoadComplelte;
  /// Raised with the video player's message when the video cannot be played.
  std::function<void(const std::string&)> Interstitialfailure;

  engine::Ref<ExitButton> exitButtion;
  engine::Ref<engine::VideoPlayer> videoPlayer;
  engine::Ref<CountDown> countDown;
  /// The end panel.
  engine::Ref<GetPlane> getPlane;
  /// The visible panel, moved on and off screen.
  engine::Ref<engine::GameObject> root;
  /// Where the video's frames show.
  engine::Ref<engine::RawImage> screen;

  /// The video is prepared: Show would play it.
  bool InterstitialReady() const;

  /// Makes URL (a file or an address; empty keeps the current one) the video, fills the end
  /// panel and starts preparing the video.
  void LoadAd(const std::string& URL);
  /// Moves the panel to the middle of the screen and plays, with the exit button hidden.
  /// Before the video is prepared it only warns (to the SDK log) and does nothing.
  void Show();

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void Subscribe();
  void Close();
  void MoveOffScreen();

  bool subscribed_ = false;
};

}  // namespace RirozoveSDK
