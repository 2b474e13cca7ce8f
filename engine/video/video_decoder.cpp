/*
 * Decodes a video on a thread of its own into a short queue of RGBA pictures, which a reader takes
 * with Front and Pop. Run loads the libraries, Play opens the stream and repeats Decode, and at
 * the end of the pictures EndRound queues a marker, then waits, loops or stops. One mutex guards
 * the queue, the state and the spare buffers, and changed_ wakes both sides. Restart raises
 * generation_, so Push refuses pictures of the earlier round and Play rewinds before it decodes
 * on. The demuxer and codec objects are used by the decoder's thread alone.
 */
#include "engine/video/video_decoder.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <utility>

#include "engine/video/ffmpeg_library_internal.h"

namespace engine {
namespace {

// Larger pictures are refused: a file claiming one is broken or hostile.
constexpr int kMaximumSide = 4096;
// A stalled server fails the video after this long instead of holding the decoder forever.
constexpr const char* kNetworkTimeoutMicroseconds = "10000000";
// The clips are MP4: without a list FFmpeg probes every format it knows, and some (the text
// subtitle readers) keep a whole endless body in memory.
constexpr const char* kFormats = "mov,mp4";
// A network address stays on the network, redirects included (never a local file).
constexpr const char* kNetworkProtocols = "http,https,tls,tcp";
// Opening (headers, index and first packets) may take this long in all, however the server
// trickles its bytes.
constexpr double kOpenDeadlineSeconds = 30.0;
// The certificate authorities https peers are checked against: the first file present of
// the systems' usual places (Debian and Ubuntu, then Fedora, then openSUSE).
constexpr const char* kCaFiles[] = {"/etc/ssl/certs/ca-certificates.crt",
                                    "/etc/pki/tls/certs/ca-bundle.crt", "/etc/ssl/ca-bundle.pem"};
// Streams that name no rate are timed as this many frames a second.
constexpr double kFallbackFrameRate = 30.0;
// The converter's vector code may write a little past the last row of a picture.
constexpr std::size_t kConverterSlack = 256;
// A video whose pictures stop this many frames before its stated length was cut short.
constexpr double kShortEndFrames = 2.0;

std::string AvError(const FfmpegLibrary& av, int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av.av_strerror(code, text, sizeof text);
  return text;
}

bool IsNetworkAddress(const std::string& url) {
  return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

// Steady time, so setting the system clock cannot trip or stretch the opening deadline.
double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The error_code overload keeps an unreadable path from throwing; such a file counts as absent.
// With nullptr the caller leaves ca_file unset.
const char* SystemCaFile() {
  for (const char* file : kCaFiles) {
    std::error_code ignored;
    if (std::filesystem::is_regular_file(file, ignored)) {
      return file;
    }
  }
  return nullptr;
}

// The deleters carry the function table because the FFmpeg calls are pointers found at run time.
// Calls that want the address of a pointer get that of the parameter, a local copy they may set to
// null.
struct FormatCloser {
  const FfmpegLibrary* av;
  void operator()(AVFormatContext* context) const { av->avformat_close_input(&context); }
};
struct CodecCloser {
  const FfmpegLibrary* av;
  void operator()(AVCodecContext* context) const { av->avcodec_free_context(&context); }
};
struct PacketFreer {
  const FfmpegLibrary* av;
  void operator()(AVPacket* packet) const { av->av_packet_free(&packet); }
};
struct FrameFreer {
  const FfmpegLibrary* av;
  void operator()(AVFrame* frame) const { av->av_frame_free(&frame); }
};
struct ScalerFreer {
  const FfmpegLibrary* av;
  void operator()(SwsContext* context) const { av->sws_freeContext(context); }
};

enum class Step { Picture, End, Failed };

}  // namespace

// One opened video and its position in the current round. av has to stay the first member, since
// the initialisers below use it, and the library must outlive the stream, whose deleters call into
// it.
struct VideoDecoder::Stream {
  explicit Stream(const FfmpegLibrary& library) : av(library) {}

  const FfmpegLibrary& av;
  std::unique_ptr<AVFormatContext, FormatCloser> format{nullptr, {&av}};
  std::unique_ptr<AVCodecContext, CodecCloser> codec{nullptr, {&av}};
  std::unique_ptr<AVPacket, PacketFreer> packet{av.av_packet_alloc(), {&av}};
  std::unique_ptr<AVFrame, FrameFreer> frame{av.av_frame_alloc(), {&av}};
  std::unique_ptr<SwsContext, ScalerFreer> scaler{nullptr, {&av}};
  int index = -1;
  AVRational timeBase{1, 1};
  // In timeBase units; subtracted from the timestamps so that a round begins at 0 s.
  std::int64_t startPts = 0;
  double frameDuration = 1.0 / kFallbackFrameRate;
  bool draining = false;
  // Counts the pictures queued in this round. It also times pictures without a timestamp, and 0 at
  // the end means that the round had none.
  std::int64_t nextNumber = 0;
  // Latest picture time queued in this round, in seconds; -1 until there is one.
  double lastTime = -1.0;
  VideoInfo info;

  bool Open(const std::string& url, AVIOInterruptCB interrupt, std::string& error);
  /// Back to the first picture: a seek, or opening it again where the input cannot seek
  /// (a server without byte ranges).
  bool Rewind(const std::string& url, AVIOInterruptCB interrupt, std::string& error);
  Step Next(std::string& error);
  double PictureTime() const;
  bool Convert(std::vector<std::uint8_t>& rgba, std::string& error);
};

bool VideoDecoder::Stream::Open(const std::string& url, AVIOInterruptCB interrupt,
                                std::string& error) {
  AVFormatContext* raw = av.avformat_alloc_context();
  if (raw == nullptr) {
    error = "out of memory";
    return false;
  }
  // Set before the open, so that connecting and reading the headers can already be interrupted.
  // This is why the context is allocated here and not by avformat_open_input.
  raw->interrupt_callback = interrupt;
  AVDictionary* options = nullptr;
  av.av_dict_set(&options, "format_whitelist", kFormats, 0);
  if (IsNetworkAddress(url)) {
    av.av_dict_set(&options, "protocol_whitelist", kNetworkProtocols, 0);
    av.av_dict_set(&options, "rw_timeout", kNetworkTimeoutMicroseconds, 0);
    // FFmpeg streams https without checking the peer unless told to, unlike libcurl.
    av.av_dict_set(&options, "tls_verify", "1", 0);
    if (const char* caFile = SystemCaFile()) {
      av.av_dict_set(&options, "ca_file", caFile, 0);
    }
  }
  int rc = av.avformat_open_input(&raw, url.c_str(), nullptr, &options);  // frees raw on failure
  // The open leaves the options it did not use in the dictionary, so it is freed on success and
  // failure alike.
  av.av_dict_free(&options);
  if (rc < 0) {
    error = "cannot open it: " + AvError(av, rc);
    return false;
  }
  // Owned from here on, so the early returns below need no clean-up.
  format.reset(raw);
  rc = av.avformat_find_stream_info(raw, nullptr);
  if (rc < 0) {
    error = "cannot read its streams: " + AvError(av, rc);
    return false;
  }
  const AVCodec* decoder = nullptr;
  index = av.av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
  if (index < 0 || decoder == nullptr) {
    error = "it holds no video this build can decode";
    return false;
  }
  AVStream* stream = raw->streams[index];
  codec.reset(av.avcodec_alloc_context3(decoder));
  if (!codec || av.avcodec_parameters_to_context(codec.get(), stream->codecpar) < 0) {
    error = "cannot set up its decoder";
    return false;
  }
  codec->thread_count = 1;  // one picture at a time keeps up with promotion clips
  rc = av.avcodec_open2(codec.get(), decoder, nullptr);
  if (rc < 0) {
    error = "cannot start its decoder: " + AvError(av, rc);
    return false;
  }
  // This bounds the picture buffers too: at 4096x4096 one takes 67,108,864 bytes plus the slack.
  if (codec->width < 1 || codec->height < 1 || codec->width > kMaximumSide ||
      codec->height > kMaximumSide) {
    error = fmt::format("its pictures are {}x{}", codec->width, codec->height);
    return false;
  }
  timeBase = stream->time_base;
  startPts = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
  // An unknown rate comes back as 0/1, hence the test before the division below.
  const double rate = av_q2d(av.av_guess_frame_rate(raw, stream, nullptr));
  info.frameRate = rate > 0.0 ? rate : kFallbackFrameRate;
  frameDuration = 1.0 / info.frameRate;
  info.width = codec->width;
  info.height = codec->height;
  // The stream counts its duration in its own time base, the container in microseconds: 450000 at
  // 1/90000 and 5000000 both give 5 s. The stream's own value is preferred.
  if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
    info.length = static_cast<double>(stream->duration) * av_q2d(timeBase);
  } else if (raw->duration != AV_NOPTS_VALUE && raw->duration > 0) {
    info.length = static_cast<double>(raw->duration) / AV_TIME_BASE;
  }
  // Without a stated count this is an estimate: 5 s at 29.97 frames a second is 149.85, rounded to
  // 150.
  info.frameCount = stream->nb_frames > 0
                        ? static_cast<std::uint64_t>(stream->nb_frames)
                        : static_cast<std::uint64_t>(std::llround(info.length * info.frameRate));
  return true;
}

bool VideoDecoder::Stream::Rewind(const std::string& url, AVIOInterruptCB interrupt,
                                  std::string& error) {
  // Both ways back start a new round, so the counters are cleared first.
  draining = false;
  nextNumber = 0;
  lastTime = -1.0;
  const bool seekable = format->pb != nullptr && (format->pb->seekable & AVIO_SEEKABLE_NORMAL) != 0;
  // The backward flag lands on a key frame at or before the start, from which the codec can
  // decode.
  if (seekable && av.av_seek_frame(format.get(), index, startPts, AVSEEK_FLAG_BACKWARD) >= 0) {
    // Drops what the codec still holds of the old round and, after it was drained, lets it accept
    // packets again.
    av.avcodec_flush_buffers(codec.get());
    return true;
  }
  // Also reached when the seek fails. The old input is closed before Open connects again. If that
  // fails the stream may be left without a codec, so the callers must stop decoding.
  scaler.reset();
  codec.reset();
  format.reset();
  if (!Open(url, interrupt, error)) {
    error = "cannot go back to its start: " + error;
    return false;
  }
  return true;
}

// Asks the codec for a picture before feeding it, since one packet may yield several pictures or
// none. EAGAIN means it needs another packet; it reports the end only after the null packet, once
// its last picture is out.
Step VideoDecoder::Stream::Next(std::string& error) {
  for (;;) {
    int rc = av.avcodec_receive_frame(codec.get(), frame.get());
    if (rc == 0) {
      return Step::Picture;
    }
    if (rc == AVERROR_EOF) {
      return Step::End;
    }
    if (rc != AVERROR(EAGAIN)) {
      error = "cannot decode it: " + AvError(av, rc);
      return Step::Failed;
    }
    rc = av.av_read_frame(format.get(), packet.get());
    if (rc == AVERROR_EOF) {
      av.avcodec_send_packet(codec.get(), nullptr);  // drain the pictures still held
      draining = true;
      continue;
    }
    if (rc < 0) {
      error = "cannot read it: " + AvError(av, rc);
      return Step::Failed;
    }
    // Packets of other streams, such as sound, are dropped. The packet is reused, so its data has
    // to be released on each path.
    if (packet->stream_index != index) {
      av.av_packet_unref(packet.get());
      continue;
    }
    // The codec has just asked for input, so it cannot refuse the packet for being full: a
    // negative code is a real error. It keeps its own reference, so ours can go at once.
    rc = av.avcodec_send_packet(codec.get(), packet.get());
    av.av_packet_unref(packet.get());
    if (rc < 0) {
      error = "cannot decode it: " + AvError(av, rc);
      return Step::Failed;
    }
  }
}

// Seconds from the start of the round. With startPts 3600 and a time base of 1/90000, a timestamp
// of 93600 gives 1.0 s; one before the start gives 0. Without a timestamp, picture 45 at 30 frames
// a second is put at 1.5 s.
double VideoDecoder::Stream::PictureTime() const {
  const std::int64_t pts = frame->best_effort_timestamp;
  if (pts == AV_NOPTS_VALUE) {
    return static_cast<double>(nextNumber) * frameDuration;
  }
  return std::max(0.0, static_cast<double>(pts - startPts) * av_q2d(timeBase));
}

// Writes the current frame as packed RGBA, scaled to the size in info should the stream change its
// picture size midway. The caller must have sized rgba for that picture plus kConverterSlack.
bool VideoDecoder::Stream::Convert(std::vector<std::uint8_t>& rgba, std::string& error) {
  const AVFrame& f = *frame;
  // The call returns the old converter if it still fits, or frees it and makes another. Hence
  // release: if the unique_ptr kept it, a replaced converter would be freed twice.
  scaler.reset(av.sws_getCachedContext(
      scaler.release(), f.width, f.height, static_cast<AVPixelFormat>(f.format), info.width,
      info.height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr));
  if (!scaler) {
    error = fmt::format("cannot convert its {}x{} pictures", f.width, f.height);
    return false;
  }
  std::uint8_t* planes[4] = {rgba.data(), nullptr, nullptr, nullptr};
  int strides[4] = {info.width * 4, 0, 0, 0};
  av.sws_scale(scaler.get(), f.data, f.linesize, 0, f.height, planes, strides);
  return true;
}

VideoDecoder::VideoDecoder(std::string url, bool looping)
    : url_(std::move(url)), looping_(looping) {
  // Started in the body, when the members are all initialised, because Run uses them at once.
  thread_ = std::thread([this] { Run(); });
}

// stopping_ ends the waits of the decoder's thread and, through Interrupt, a blocked read. It is
// set under the mutex so that a thread between testing its condition and going to sleep cannot
// miss the wake-up. The join keeps the members alive until Run has returned.
VideoDecoder::~VideoDecoder() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

VideoDecoder::State VideoDecoder::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

// Opening ends when the first picture is queued or on a failure, not when the headers are read.
// When the time runs out the result is still Opening.
VideoDecoder::State VideoDecoder::WaitUntilOpened(double seconds) const {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, std::chrono::duration<double>(seconds),
                    [this] { return state_ != State::Opening; });
  return state_;
}

std::string VideoDecoder::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

VideoInfo VideoDecoder::info() const {
  std::lock_guard lock(mutex_);
  return info_;
}

// Emptying the queue also makes room, but a Push waiting for it sees the new generation and drops
// its picture. The buffers are kept for the next round.
void VideoDecoder::Restart() {
  {
    std::lock_guard lock(mutex_);
    ++generation_;
    holdingAtEnd_ = false;  // pictures are coming, however long the decoder takes to wake
    for (Entry& e : queue_) {
      if (!e.rgba.empty()) {
        spare_.push_back(std::move(e.rgba));
      }
    }
    queue_.clear();
  }
  changed_.notify_all();
}

// Copies the head only; the pixels stay queued until Pop.
std::optional<VideoQueueEntry> VideoDecoder::Front() const {
  std::lock_guard lock(mutex_);
  if (queue_.empty()) {
    return std::nullopt;
  }
  return queue_.front().head;
}

// Swaps the pixels out instead of copying them, and the caller's old buffer goes to the spares.
// The vector handed over is kConverterSlack bytes longer than the picture. With an empty queue, or
// an end or error entry in front, rgba stays as it was.
void VideoDecoder::Pop(std::vector<std::uint8_t>& rgba) {
  {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) {
      return;
    }
    Entry& front = queue_.front();
    if (front.head.kind == VideoQueueEntry::Kind::Picture) {
      std::swap(rgba, front.rgba);
      if (!front.rgba.empty() && spare_.size() <= kQueuePictures) {
        spare_.push_back(std::move(front.rgba));
      }
    }
    queue_.pop_front();
  }
  changed_.notify_all();
}

// Also wakes when no picture is to be expected, after a failed opening or while the decoder rests
// at the end, so false can come before the time is up.
bool VideoDecoder::WaitForEntry(double seconds) const {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, std::chrono::duration<double>(seconds),
                    [this] { return !queue_.empty() || state_ == State::Failed || holdingAtEnd_; });
  return !queue_.empty();
}

// FFmpeg calls this during blocking work and gives up on a nonzero result. A deadline of 0 means
// no limit, so during play only stopping_ interrupts.
int VideoDecoder::Interrupt(void* self) {
  const auto& decoder = *static_cast<VideoDecoder*>(self);
  const double deadline = decoder.openDeadline_.load();
  const bool late = deadline > 0.0 && SteadySeconds() > deadline;
  return decoder.stopping_.load() || late ? 1 : 0;
}

bool VideoDecoder::UnderOpenDeadline(const std::function<bool()>& open, std::string& error) {
  openDeadline_ = SteadySeconds() + kOpenDeadlineSeconds;
  const bool opened = open();
  // Only a failed opening is called late; one that succeeds just past the deadline counts. The
  // deadline is then cleared, or later reads would be interrupted once it had passed.
  const bool late = !opened && SteadySeconds() > openDeadline_.load();
  openDeadline_ = 0.0;
  if (late) {
    error = fmt::format("opening it took longer than {} s", kOpenDeadlineSeconds);
  }
  return opened;
}

std::vector<std::uint8_t> VideoDecoder::TakeBuffer(std::size_t size) {
  std::vector<std::uint8_t> buffer;
  {
    std::lock_guard lock(mutex_);
    if (!spare_.empty()) {
      buffer = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  // A spare buffer may come from the reader with another size. Resizing outside the lock keeps an
  // allocation from holding up the reader.
  buffer.resize(size);
  return buffer;
}

// Blocks while the queue is full, which keeps the decoder only a few pictures ahead. False means
// the entry was dropped, because of a stop or a Restart since the given generation.
bool VideoDecoder::Push(Entry entry, std::uint64_t generation) {
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] {
      return stopping_ || generation_ != generation || queue_.size() < kQueuePictures;
    });
    if (stopping_ || generation_ != generation) {
      return false;
    }
    // The first picture ends the opening, so Ready means that one was really decoded.
    if (entry.head.kind == VideoQueueEntry::Kind::Picture && state_ == State::Opening) {
      state_ = State::Ready;
    }
    queue_.push_back(std::move(entry));
  }
  changed_.notify_all();
  return true;
}

void VideoDecoder::PushError(const std::string& message, std::uint64_t generation) {
  Entry entry;
  entry.head.kind = VideoQueueEntry::Kind::Error;
  entry.head.message = message;
  Push(std::move(entry), generation);
}

void VideoDecoder::FailOpening(const std::string& message) {
  {
    // State and reason change under one lock, so whoever sees Failed can read why.
    std::lock_guard lock(mutex_);
    state_ = State::Failed;
    error_ = message;
  }
  changed_.notify_all();
}

VideoDecoder::AtEnd VideoDecoder::WaitAtEnd(std::uint64_t generation) {
  std::unique_lock lock(mutex_);
  // Tested before resting, so a looping video does not report a halt to waiting readers.
  const auto goOn = [&] { return stopping_ || generation_ != generation || looping_; };
  if (!goOn()) {
    holdingAtEnd_ = true;
    lock.unlock();
    changed_.notify_all();  // a reader waiting for a picture need not wait any longer
    lock.lock();
    // The wait tests goOn before it sleeps, so a Restart or SetLooping made while the lock was
    // open is not missed.
    changed_.wait(lock, goOn);
    holdingAtEnd_ = false;
  }
  if (stopping_) {
    return AtEnd::Stop;
  }
  // A restart goes before a loop: if both apply, Play does the rewind and takes up the new
  // generation.
  return generation_ != generation ? AtEnd::Restart : AtEnd::Loop;
}

void VideoDecoder::SetLooping(bool looping) {
  {
    std::lock_guard lock(mutex_);
    if (looping_ == looping) {
      return;
    }
    looping_ = looping;
    // Once looping is on, more pictures are due, so a reader should wait for them again.
    holdingAtEnd_ = holdingAtEnd_ && !looping;
  }
  changed_.notify_all();
}

void VideoDecoder::Run() {
  // Loaded here, on the decoder's thread, so the frame that starts a video does not wait.
  std::string error;
  const std::shared_ptr<const FfmpegLibrary> av = FfmpegLibrary::Open(error);
  if (!av) {
    FailOpening(error);
    return;
  }
  // Failures reach the engine log through the player, with the library's reason; its own
  // lines on stderr would only repeat them outside the log.
  av->av_log_set_level(AV_LOG_FATAL);
  av->avformat_network_init();
  // The stream lives inside Play, so its connection is closed before the network is shut down and
  // av is released.
  Play(*av);
  av->avformat_network_deinit();
}

void VideoDecoder::Play(const FfmpegLibrary& av) {
  auto stream = std::make_unique<Stream>(av);
  std::string error;
  const bool opened = UnderOpenDeadline(
      [&] {
        return stream->Open(url_, AVIOInterruptCB{&VideoDecoder::Interrupt, this}, error);
      },
      error);
  if (!opened) {
    FailOpening(error);
    return;
  }
  std::uint64_t generation = 0;
  {
    // info_ is filled before a picture can be queued, so it is complete once the state is Ready.
    // Reading the generation after the opening absorbs a Restart made during it, as the stream
    // already stands at its start.
    std::lock_guard lock(mutex_);
    info_ = stream->info;
    generation = generation_;
  }
  while (!stopping_) {
    std::uint64_t current;
    {
      std::lock_guard lock(mutex_);
      current = generation_;
    }
    // Several restarts cost one rewind: if generation_ went from 4 to 6, the stream goes back once
    // and continues as 6.
    if (current != generation) {
      generation = current;
      const bool rewound = UnderOpenDeadline(
          [&] {
            return stream->Rewind(url_, AVIOInterruptCB{&VideoDecoder::Interrupt, this}, error);
          },
          error);
      if (!rewound) {
        Fail(error, generation);
        return;
      }
    }
    if (!Decode(*stream, generation)) {
      return;
    }
  }
}

// Before the first picture a failure changes the state; later it is queued behind the pictures
// already decoded, which the reader still gets. After a stop, errors are only the result of the
// interruption and are dropped. state() locks mutex_, so callers must not hold it.
void VideoDecoder::Fail(const std::string& message, std::uint64_t generation) {
  if (stopping_) {
    return;
  }
  if (state() == State::Opening) {
    FailOpening(message);
  } else {
    PushError(message, generation);
  }
}

// One step of Play's loop: true to go on, false to end the thread.
bool VideoDecoder::Decode(Stream& stream, std::uint64_t generation) {
  std::string error;
  const Step step = stream.Next(error);
  if (step == Step::Failed) {
    Fail(error, generation);
    return false;
  }
  if (step == Step::Picture) {
    Entry entry;
    entry.head.number = stream.nextNumber;
    entry.head.time = stream.PictureTime();
    // For 1280x720 this is 3,686,400 bytes plus 256. The cast comes first so that the product is
    // computed in size_t and not in int.
    entry.rgba = TakeBuffer(static_cast<std::size_t>(stream.info.width) * stream.info.height * 4 +
                            kConverterSlack);
    if (!stream.Convert(entry.rgba, error)) {
      Fail(error, generation);
      return false;
    }
    // Kept aside because the entry is moved into Push.
    const double time = entry.head.time;
    // A refused picture does not count; after a restart the next turn of Play rewinds and clears
    // the counters.
    if (Push(std::move(entry), generation)) {
      stream.lastTime = std::max(stream.lastTime, time);
      ++stream.nextNumber;
    }
    return !stopping_;
  }
  return EndRound(stream, generation);
}

// Checks that the round was complete, queues the end marker and decides what follows. The result
// has the meaning of Decode's.
bool VideoDecoder::EndRound(Stream& stream, std::uint64_t generation) {
  if (stream.nextNumber == 0) {
    Fail("it holds no pictures", generation);
    return false;
  }
  const double end = stream.lastTime + stream.frameDuration;
  const double length = stream.info.length;
  // At 25 frames a second and a length of 10 s the limit is 9.92 s. A last picture at 9.96 s ends
  // at 10.00 s and passes; one at 9.80 s ends at 9.84 s and fails.
  if (length > 0.0 && end < length - kShortEndFrames * stream.frameDuration) {
    Fail(fmt::format("its pictures stop at {:.2f} s of {:.2f} s: the file is cut short", end,
                     length),
         generation);
    return false;
  }
  Entry marker;
  marker.head.kind = VideoQueueEntry::Kind::End;
  marker.head.time = end;
  if (!Push(std::move(marker), generation)) {
    return !stopping_;  // restarted meanwhile: Run rewinds
  }
  const AtEnd next = WaitAtEnd(generation);
  if (next != AtEnd::Loop) {
    return next == AtEnd::Restart;  // Run rewinds for the new round
  }
  std::string error;
  // A loop keeps its generation, so the pictures and the marker still queued stay valid, and the
  // next round follows them in the queue.
  const bool rewound = UnderOpenDeadline(
      [&] {
        return stream.Rewind(url_, AVIOInterruptCB{&VideoDecoder::Interrupt, this}, error);
      },
      error);
  if (!rewound) {
    Fail(error, generation);
    return false;
  }
  return true;
}

}  // namespace engine
