/*
 * Runs a video ad from loading to closing, mostly through callbacks. LoadAd starts the
 * preparation, whose completion event reports the result and gives the countdown the video's
 * length. Show then plays the video, and the player's started event starts the count. The end of
 * the count, not of the video, brings up the end panel and the exit button, whose callback leads
 * to Close.
 */
#include "internal_sdk/interstitial_ad_mananger.h"

#include <memory>

#include "analytics/ad_log.h"
#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/render/streaming_texture.h"
#include "engine/scene/type_registry.h"

namespace RirozoveSDK {

namespace {

constexpr const char* kNotReady = "RirozoveSDK Interstital Not Ready";

}  // namespace

DG_REGISTER_COMPONENT(InterstitialAdMananger, "InterstitialAdMananger") {
  type.Field("exitButtion", &InterstitialAdMananger::exitButtion)
      .Field("videoPlayer", &InterstitialAdMananger::videoPlayer)
      .Field("countDown", &InterstitialAdMananger::countDown)
      .Field("getPlane", &InterstitialAdMananger::getPlane)
      .Field("root", &InterstitialAdMananger::root)
      .Field("screen", &InterstitialAdMananger::screen);
}

bool InterstitialAdMananger::InterstitialReady() const {
  return videoPlayer && videoPlayer->isPrepared();
}

void InterstitialAdMananger::Awake() {
  // Loading happens with the view switched on; nothing may show before Show.
  MoveOffScreen();
}

void InterstitialAdMananger::Start() {
  Subscribe();
}

// Polls instead of setting the texture once, because the player may have none yet or may change to
// another one. The comparison limits the assignment to frames where the two differ.
void InterstitialAdMananger::Update() {
  if (screen && videoPlayer && videoPlayer->texture() &&
      screen->texture != videoPlayer->texture()) {
    screen->texture = videoPlayer->texture();
  }
}

// Made on the first frame, or by the first LoadAd when that comes first, so a video that
// prepares quickly is never missed.
void InterstitialAdMananger::Subscribe() {
  // Start and LoadAd both come here, in either order. A second pass would add every listener
  // again, so one video end would raise InterstitalCompleted twice.
  if (subscribed_) {
    return;
  }
  subscribed_ = true;
  // The callbacks are kept by other objects that may outlive this component. They capture a Ref
  // and test it first, where a plain this pointer could dangle.
  const engine::Ref<InterstitialAdMananger> self(this);
  if (exitButtion) {
    exitButtion->closeCallBack = [self] {
      if (self) {
        self->Close();
      }
    };
  }
  if (!videoPlayer) {
    return;
  }
  videoPlayer->loopPointReached.AddListener([self](engine::VideoPlayer&) {
    if (self && self->InterstitalCompleted) {
      self->InterstitalCompleted();
    }
  });
  videoPlayer->errorReceived.AddListener([self](engine::VideoPlayer&, const std::string& message) {
    if (self && self->Interstitialfailure) {
      self->Interstitialfailure(message);
    }
  });
  videoPlayer->prepareCompleted.AddListener([self](engine::VideoPlayer& player) {
    if (!self) {
      return;
    }
    if (self->OnLoadComplelte) {
      self->OnLoadComplelte(player.isPrepared());
    }
    if (self->countDown) {
      self->countDown->SetMax(player.length());
    }
  });
  videoPlayer->started.AddListener([self](engine::VideoPlayer&) {
    if (self && self->countDown) {
      self->countDown->StartTiming();
    }
  });
  if (countDown) {
    countDown->endCallBack.Add([self] {
      if (!self) {
        return;
      }
      if (self->getPlane) {
        self->getPlane->gameObject().SetActive(true);
      }
      if (self->exitButtion) {
        self->exitButtion->ShowExitBut();
      }
      // The emptied count would only cover the video's last picture; the next play shows it.
      if (self->countDown) {
        self->countDown->gameObject().SetActive(false);
      }
    });
  }
}

void InterstitialAdMananger::LoadAd(const std::string& URL) {
  Subscribe();
  if (!videoPlayer) {
    return;
  }
  if (!URL.empty()) {
    videoPlayer->url = URL;
  }
  if (getPlane) {
    getPlane->Init();
  }
  videoPlayer->Prepare();
}

void InterstitialAdMananger::Show() {
  // Passing this check also proves that videoPlayer is set, which is why Play below needs no test
  // of its own.
  if (!InterstitialReady()) {
    AdLog::LogWarning(kNotReady);
    return;
  }
  if (root) {
    const engine::ScreenState& screenSize = engine::Engine::Current().screen();
    // Whole-number halves: a 1920 by 1080 screen gives (960, 540), and an odd width of 1081 gives
    // 540.
    root->transform().SetPosition({static_cast<float>(screenSize.width / 2),
                                   static_cast<float>(screenSize.height / 2), 0.0f});
  }
  videoPlayer->Play();
  if (exitButtion) {
    exitButtion->HiddenExitBut();
  }
}

void InterstitialAdMananger::MoveOffScreen() {
  if (root) {
    const int width = engine::Engine::Current().screen().width;
    // Two full widths from the origin, so a width of 1080 gives x = 2160, well beyond the right
    // edge.
    root->transform().SetPosition({2.0f * static_cast<float>(width), 0.0f, 0.0f});
  }
}

void InterstitialAdMananger::Close() {
  // Both panels are put away before InterstitialQuit runs, so its handler finds the view already
  // closed.
  MoveOffScreen();
  if (getPlane) {
    getPlane->gameObject().SetActive(false);
  }
  if (InterstitialQuit) {
    InterstitialQuit();
  }
}

}  // namespace RirozoveSDK
