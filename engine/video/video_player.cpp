/*
 * Shows a decoder's queued pictures on the main thread, paced by a clock that Update advances with
 * the frame's time. Update first polls until the decoder is ready, then raises the start event,
 * then lets Advance take the pictures that have come due and hand the last one to Show, which
 * fills the texture and copies it to the target. Event handlers may stop the player at any of
 * these steps, so the code compares closures_ before and after an event and returns when it
 * changed, since decoder_ may be gone by then.
 */
#include "engine/video/video_player.h"

#include <algorithm>
#include <filesystem>
#include <span>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/redact_url.h"
#include "engine/render/render_device.h"
#include "engine/render/render_system.h"
#include "engine/render/render_texture.h"
#include "engine/render/streaming_texture.h"
#include "engine/scene/asset_database.h"
#include "engine/scene/type_registry.h"
#include "engine/video/video_decoder.h"

namespace engine {
namespace {

// On a simulated clock the opening and each due picture are waited for, so runs are
// repeatable; a decoder with nothing after this long is stalled for real, and the video
// holds (or stays preparing) instead.
constexpr double kSimulatedWaitSeconds = 2.0;
// Times within this of each other are the same moment (rounding of frame times).
constexpr double kTimeSlack = 1e-6;

// A relative path that names no file from the working folder is looked up like an asset,
// so scene files can name the clips the build makes.
std::string Locate(const std::string& url) {
  if (url.find("://") != std::string::npos) {
    return url;
  }
  const std::filesystem::path path(url);
  std::error_code ec;
  // The error_code overload turns a failed lookup into false instead of an exception.
  if (path.is_absolute() || std::filesystem::exists(path, ec) || !Engine::HasCurrent()) {
    return url;
  }
  const std::filesystem::path asset = CurrentAssets().Resolve(url);
  return std::filesystem::exists(asset, ec) ? asset.string() : url;
}

}  // namespace

DG_REGISTER_COMPONENT(VideoPlayer, "VideoPlayer") {
  type.Field("url", &VideoPlayer::url)
      .Field("isLooping", &VideoPlayer::isLooping)
      .Field("playOnAwake", &VideoPlayer::playOnAwake)
      .Field("targetTexture", &VideoPlayer::targetTexture)
      .Field("sendFrameReadyEvents", &VideoPlayer::sendFrameReadyEvents)
      .Field("unscaledTime", &VideoPlayer::unscaledTime);
}

// Constructor and destructor are defined here because the header only forward-declares
// VideoDecoder, and unique_ptr needs the complete type to delete it.
VideoPlayer::VideoPlayer() = default;

VideoPlayer::~VideoPlayer() = default;

int VideoPlayer::width() const {
  return texture_ ? texture_->width() : 0;
}

int VideoPlayer::height() const {
  return texture_ ? texture_->height() : 0;
}

void VideoPlayer::Prepare() {
  // openedUrl_ holds url as it was given, not the located path, so this comparison detects a
  // changed url.
  if (decoder_ && openedUrl_ == url) {
    return;
  }
  Close();
  if (url.empty()) {
    Fail("there is no address to play");
    return;
  }
  openedUrl_ = url;
  decoder_ = std::make_unique<VideoDecoder>(Locate(url), isLooping);
}

void VideoPlayer::Play() {
  if (!decoder_ || openedUrl_ != url) {
    Prepare();
    if (!decoder_) {
      return;
    }
  }
  // Resuming leaves clock_ and startPending_ alone, so started is raised again only if it was
  // still pending.
  if (paused_) {
    paused_ = false;
    return;
  }
  if (playRequested_) {
    return;
  }
  if (atEnd_) {
    decoder_->Restart();
    atEnd_ = false;
    clock_ = 0.0;
    nextDue_ = 0.0;
    frame_ = -1;
  }
  playRequested_ = true;
  startPending_ = true;
}

void VideoPlayer::Pause() {
  if (playRequested_) {
    paused_ = true;
  }
}

void VideoPlayer::Stop() {
  Close();
}

void VideoPlayer::Close() {
  // Tells callers further up the stack that the player was closed under them, even if a handler
  // has already opened it again. texture_ stays, but frame_ at -1 keeps RefreshTarget from drawing
  // it.
  ++closures_;
  decoder_.reset();  // joins the decoding thread
  openedUrl_.clear();
  prepared_ = false;
  playRequested_ = false;
  paused_ = false;
  startPending_ = false;
  atEnd_ = false;
  clock_ = 0.0;
  nextDue_ = 0.0;
  frame_ = -1;
  length_ = 0.0;
  frameRate_ = 0.0;
  frameCount_ = 0;
}

void VideoPlayer::OnEnable() {
  if (playOnAwake) {
    Play();
  }
}

void VideoPlayer::OnDisable() {
  Stop();
}

void VideoPlayer::OnDestroy() {
  Close();
}

void VideoPlayer::Update() {
  // A new target or device (a window made again, a screenshot's renderer) gets the
  // picture shown even while the video holds.
  RefreshTarget();
  if (!decoder_) {
    return;
  }
  decoder_->SetLooping(isLooping);
  const long long closures = closures_;
  if (!prepared_) {
    PollPreparation();
    // A prepareCompleted handler may call Play; the play then starts within this same Update.
    if (closures != closures_ || !prepared_) {
      return;
    }
  }
  if (!playRequested_ || paused_) {
    return;
  }
  if (startPending_) {
    // The first picture shows on the frame the play starts; time runs from the next.
    startPending_ = false;
    started.Invoke(*this);
    if (closures != closures_ || !playRequested_ || paused_) {
      return;
    }
    Advance(0.0);
    return;
  }
  Advance(unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

void VideoPlayer::PollPreparation() {
  const VideoDecoder::State state = engine().clock().simulated()
                                        ? decoder_->WaitUntilOpened(kSimulatedWaitSeconds)
                                        : decoder_->state();
  switch (state) {
    case VideoDecoder::State::Opening:
      return;
    case VideoDecoder::State::Failed:
      Fail(decoder_->error());
      return;
    case VideoDecoder::State::Ready:
      break;
  }
  const VideoInfo info = decoder_->info();
  length_ = info.length;
  frameRate_ = info.frameRate;
  frameCount_ = info.frameCount;
  // A texture of the right size is kept, so holders of texture() go on seeing new pictures after a
  // reopen.
  if (!texture_ || texture_->width() != info.width || texture_->height() != info.height) {
    texture_ = std::make_shared<StreamingTexture>(info.width, info.height);
  }
  prepared_ = true;
  prepareCompleted.Invoke(*this);
}

void VideoPlayer::Advance(double seconds) {
  const long long closures = closures_;
  const bool simulated = engine().clock().simulated();
  const double frameTime = frameRate_ > 0.0 ? 1.0 / frameRate_ : 0.0;
  double target = clock_ + seconds;
  bool picked = false;
  std::int64_t pickedNumber = 0;
  double pickedTime = 0.0;
  // Takes all that is due but shows only the last picture. At 25 frames per second, with clock_
  // 0.04 and seconds 0.1, target is 0.14: the pictures at 0.08 and 0.12 are popped, 0.12 is shown
  // and 0.16 stays queued.
  for (;;) {
    std::optional<VideoQueueEntry> front = decoder_->Front();
    if (!front) {
      // nextDue_ is set by Show, which has not run yet for a picked picture, so its due time is
      // worked out here. With 0.12 picked at 25 frames per second and target 0.2, the clock is
      // held at 0.16.
      const double nextDue = picked ? pickedTime + frameTime : nextDue_;
      if (target + kTimeSlack < nextDue) {
        break;
      }
      if (simulated && decoder_->WaitForEntry(kSimulatedWaitSeconds)) {
        continue;
      }
      // The decoder is behind: hold at the last picture until the next one comes.
      target = std::min(target, nextDue);
      break;
    }
    if (front->time > target + kTimeSlack) {
      break;
    }
    decoder_->Pop(pixels_);
    switch (front->kind) {
      case VideoQueueEntry::Kind::Picture:
        picked = true;
        pickedNumber = front->number;
        pickedTime = front->time;
        continue;
      case VideoQueueEntry::Kind::Error:
        if (picked) {
          Show(pickedNumber, pickedTime);
        }
        // Show may have raised frameReady, and a handler that closed the player must not get the
        // old video's error.
        if (closures == closures_) {
          Fail(front->message);
        }
        return;
      case VideoQueueEntry::Kind::End:
        break;
    }
    // The end of a round.
    if (picked) {
      Show(pickedNumber, pickedTime);
      picked = false;
      if (closures != closures_) {
        return;
      }
    }
    // Time past the end carries into the next round: target 10.03 with the end at 10.0 leaves
    // 0.03.
    target -= front->time;
    clock_ = 0.0;
    nextDue_ = 0.0;
    const bool looping = isLooping;
    loopPointReached.Invoke(*this);
    if (closures != closures_) {
      return;
    }
    if (!looping) {
      playRequested_ = false;
      atEnd_ = true;
      clock_ = front->time;
      return;
    }
  }
  // Subtracting an end accepted within kTimeSlack can leave target slightly below zero.
  clock_ = std::max(0.0, target);
  if (picked) {
    Show(pickedNumber, pickedTime);
  }
}

void VideoPlayer::Show(std::int64_t frameNumber, double frameTime) {
  const std::size_t size = static_cast<std::size_t>(texture_->width()) * texture_->height() * 4;
  // pixels_ may be longer than the picture; only width * height * 4 bytes are passed on.
  texture_->Update(std::span<const std::uint8_t>(pixels_.data(), std::min(size, pixels_.size())));
  frame_ = frameNumber;
  // Forgetting the last copy makes RefreshTarget draw again although target and device are
  // unchanged.
  copiedTarget_.reset();
  RefreshTarget();
  nextDue_ = frameTime + (frameRate_ > 0.0 ? 1.0 / frameRate_ : 0.0);
  if (sendFrameReadyEvents) {
    frameReady.Invoke(*this, frameNumber);
  }
}

void VideoPlayer::RefreshTarget() {
  if (!targetTexture || !texture_ || frame_ < 0) {
    return;
  }
  auto* render = engine().GetSystem<RenderSystem>();
  RenderDevice* device = render != nullptr ? render->device() : nullptr;
  if (device == nullptr) {
    return;
  }
  const bool current = copiedTarget_.lock() == targetTexture && !copiedDevice_.expired() &&
                       copiedDevice_.lock() == device->lifeToken();
  if (current) {
    return;
  }
  // A failed copy records nothing, so the next Update tries again.
  if (render->CopyToTarget(*texture_, *targetTexture)) {
    copiedTarget_ = targetTexture;
    copiedDevice_ = device->lifeToken();
  }
}

void VideoPlayer::Fail(const std::string& message) {
  // Copied before Close clears openedUrl_. Closing comes before the event, so a handler finds an
  // idle player and can start another video without it being closed afterwards.
  const std::string shown = openedUrl_.empty() ? url : openedUrl_;
  Close();
  LogError("VideoPlayer '{}': {}", RedactUrl(shown), message);
  errorReceived.Invoke(*this, message);
}

}  // namespace engine
