#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class FfmpegLibrary;

/// What an opened video says about itself.
struct VideoInfo {
  int width = 0;
  int height = 0;
  /// Seconds; 0 when the file does not tell.
  double length = 0.0;
  double frameRate = 0.0;
  std::uint64_t frameCount = 0;
};

/// One entry of the decoded queue, in playing order: a picture, the end of the video, or
/// the error that ended decoding.
struct VideoQueueEntry {
  enum class Kind { Picture, End, Error };
  Kind kind = Kind::Picture;
  /// Picture: its number from 0 in the current round.
  std::int64_t number = 0;
  /// Seconds from the start of the video: when a picture is due, when the end comes.
  double time = 0.0;
  /// Error: why.
  std::string message;
};

/// Opens a video (file or http(s) address) and decodes it on its own thread into a small
/// queue of RGBA pictures at the video's size, looping at the end when asked. https peers
/// are verified against the system's certificate authorities; an open (or a reopen to loop)
/// that takes longer than 30 s in all fails. The queue is
/// read from one other thread (the player's); the decoder waits while it is full.
class VideoDecoder {
 public:
  /// Pictures decoded ahead of the one shown.
  static constexpr std::size_t kQueuePictures = 4;

  enum class State { Opening, Ready, Failed };

  /// Starts opening at once, on the decoder's thread.
  VideoDecoder(std::string url, bool looping);
  /// Stops the thread, breaking off a network read, and waits for it.
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  /// Ready once the first picture is queued; Failed when it never will be.
  State state() const;
  /// Waits up to seconds for the end of opening; the state then.
  State WaitUntilOpened(double seconds) const;
  /// Why opening failed (state Failed).
  std::string error() const;
  /// Valid once Ready.
  VideoInfo info() const;

  /// Whether the end starts the video again; read when the end is reached.
  void SetLooping(bool looping);
  /// Drops the queue and decodes from the start again (round numbers start at 0).
  void Restart();

  /// The oldest entry (without its pixels), or nothing when the queue is empty.
  std::optional<VideoQueueEntry> Front() const;
  /// Removes the oldest entry; a picture's pixels are swapped into rgba (width * height * 4
  /// bytes of RGBA, rows from the top, and a little unused slack after them).
  void Pop(std::vector<std::uint8_t>& rgba);
  /// Waits up to seconds for an entry; whether there is one. Returns at once while the
  /// decoder holds at the end (not looping, no restart asked).
  bool WaitForEntry(double seconds) const;

 private:
  struct Stream;
  struct Entry {
    VideoQueueEntry head;
    std::vector<std::uint8_t> rgba;
  };

  void Run();
  /// Opens the video and decodes it until the thread ends.
  void Play(const FfmpegLibrary& av);
  /// One step: a picture queued, or the end of a round handled; false ends the thread.
  bool Decode(Stream& stream, std::uint64_t generation);
  bool EndRound(Stream& stream, std::uint64_t generation);
  /// Waits for space, then queues; false (entry dropped) after a restart or when stopping.
  bool Push(Entry entry, std::uint64_t generation);
  void PushError(const std::string& message, std::uint64_t generation);
  void FailOpening(const std::string& message);
  /// Failed before the first picture: opening failed; after it: an error entry.
  void Fail(const std::string& message, std::uint64_t generation);
  enum class AtEnd { Loop, Restart, Stop };
  /// Holds at the end until looping is on, a restart comes or the thread ends.
  AtEnd WaitAtEnd(std::uint64_t generation);
  std::vector<std::uint8_t> TakeBuffer(std::size_t size);
  static int Interrupt(void* self);
  /// Runs open (an open or a rewind) under the opening deadline; a late failure says so.
  bool UnderOpenDeadline(const std::function<bool()>& open, std::string& error);

  const std::string url_;
  std::atomic<bool> stopping_{false};
  /// Steady-clock seconds after which an open is broken off; 0 while none runs.
  std::atomic<double> openDeadline_{0.0};

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool looping_;
  State state_ = State::Opening;
  std::string error_;
  VideoInfo info_;
  std::deque<Entry> queue_;
  std::vector<std::vector<std::uint8_t>> spare_;
  bool holdingAtEnd_ = false;
  std::uint64_t generation_ = 0;  // bumped by Restart; older pictures are dropped
  std::thread thread_;
};

}  // namespace engine
