#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/ui_event.h"

namespace engine {

class RenderTexture;
class StreamingTexture;
class VideoDecoder;

/// Plays a video file or an http(s) address into a render texture. The file is opened and
/// decoded on a thread of its own; frames reach the texture on the main thread at the
/// video's own rate, on engine time (scaled game time unless unscaledTime), so a video
/// holds while the engine is paused and never runs ahead of its decoder. Every event is
/// raised on the main thread from the player's Update. Audio tracks are ignored.
///
/// A file that cannot be played (missing, truncated, not a video, unreachable address)
/// raises errorReceived with a message and logs an error; the player is then idle.
class VideoPlayer final : public Component {
 public:
  /// A file path or an http(s) address. Prepare and Play open it again when it changed. A
  /// relative path that is not there from the working folder is looked up like an asset
  /// (the assets folder, then the build's generated one: "promo/moth_lantern.mp4").
  std::string url;
  /// Starts again from the beginning at each end; otherwise the end stops the play.
  bool isLooping = true;
  /// Play when the component becomes enabled and active.
  bool playOnAwake = false;
  /// Where frames are drawn (scaled to its size). Without a render device (headless) the
  /// frames still reach texture().
  std::shared_ptr<RenderTexture> targetTexture;
  /// Raise frameReady for every frame shown.
  bool sendFrameReadyEvents = false;
  /// Advance on unscaled time: the video goes on while the time scale is 0.
  bool unscaledTime = false;

  /// The file is open and its first frame decoded; isPrepared() is true from here.
  UiEvent<VideoPlayer&> prepareCompleted;
  /// Play began (after Play, once prepared; again after Stop or a non-looping end).
  UiEvent<VideoPlayer&> started;
  /// The end of the video was reached; raised at every end, looping or not.
  UiEvent<VideoPlayer&> loopPointReached;
  /// The video cannot be played; the message says why.
  UiEvent<VideoPlayer&, const std::string&> errorReceived;
  /// A new frame was shown (only with sendFrameReadyEvents); its number from 0.
  UiEvent<VideoPlayer&, std::int64_t> frameReady;

  VideoPlayer();
  ~VideoPlayer() override;

  /// Opens url and decodes the first frame in the background; prepareCompleted follows.
  /// Nothing happens when url is already prepared or being prepared.
  void Prepare();
  /// Plays from where it is (the start after Stop or an end), preparing first if needed.
  void Play();
  /// Holds the current frame; Play goes on from it.
  void Pause();
  /// Ends the play and closes the file: isPrepared() is false until prepared again. Switching
  /// the object or the component off does the same. texture() keeps the last picture.
  void Stop();

  bool isPrepared() const { return prepared_; }
  /// Playing and not paused (also while waiting to be prepared after Play).
  bool isPlaying() const { return playRequested_ && !paused_; }
  bool isPaused() const { return paused_; }
  /// Seconds of the video; 0 until prepared, after Stop, or when the file does not tell.
  double length() const { return length_; }
  /// The number of the frame shown, from 0; -1 before the first.
  std::int64_t frame() const { return frame_; }
  /// Frames in the video; 0 until prepared, after Stop, or when the file does not tell.
  std::uint64_t frameCount() const { return frameCount_; }
  /// Frames per second; 0 until prepared.
  double frameRate() const { return frameRate_; }
  /// Seconds into the video (into the current round when looping).
  double time() const { return clock_; }
  /// Size of the video in pixels; 0 until prepared.
  int width() const;
  int height() const;
  /// The frame shown, at the video's own size; nullptr until prepared.
  const std::shared_ptr<StreamingTexture>& texture() const { return texture_; }

  void OnEnable() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Close();
  void PollPreparation();
  void Advance(double seconds);
  void Show(std::int64_t frameNumber, double frameTime);
  /// Draws the picture shown into targetTexture unless it is there on the current device.
  void RefreshTarget();
  void Fail(const std::string& message);

  std::unique_ptr<VideoDecoder> decoder_;
  std::string openedUrl_;
  std::shared_ptr<StreamingTexture> texture_;
  bool prepared_ = false;
  bool playRequested_ = false;
  bool paused_ = false;
  bool startPending_ = false;
  bool atEnd_ = false;
  double length_ = 0.0;
  double frameRate_ = 0.0;
  std::uint64_t frameCount_ = 0;
  std::int64_t frame_ = -1;
  double clock_ = 0.0;
  double nextDue_ = 0.0;              // when the picture after the one shown is due
  std::vector<std::uint8_t> pixels_;  // the picture taken last from the decoder
  long long closures_ = 0;
  // Where the picture shown was last drawn: the target and the device it lives on.
  std::weak_ptr<RenderTexture> copiedTarget_;
  std::weak_ptr<const int> copiedDevice_;  // counts Close calls: handlers may close the player
};

}  // namespace engine
