/*
 * Turns 32-bit pictures into an MP4 file through the FFmpeg libraries. Open sets up the container,
 * encoder, reusable frame and scaler; Add converts a picture to planar YUV and sends it to the
 * encoder; Drain moves finished packets into the file; Finish flushes the encoder and writes the
 * trailer. The calls must come in that order, since they share State, which Open creates and a
 * successful Finish destroys. A failure returns false with the reason in error.
 */
#include "tools/videogen/clip_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace videogen {
namespace {

// Small files for flat cartoon pictures: constant quality for H.264, a fixed rate otherwise.
constexpr const char* kH264Quality = "30";
constexpr const char* kH264Preset = "medium";
constexpr std::int64_t kMpeg4BitRate = 900'000;

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// Freeing the context does not close its file, so the file goes first. pb is still null when Open
// fails before avio_open.
struct OutputCloser {
  void operator()(AVFormatContext* format) const {
    if (format->pb != nullptr) {
      avio_closep(&format->pb);
    }
    avformat_free_context(format);
  }
};
struct CodecCloser {
  void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct FrameFreer {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScalerFreer {
  void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};

}  // namespace

struct ClipEncoder::State {
  std::unique_ptr<AVFormatContext, OutputCloser> format;
  std::unique_ptr<AVCodecContext, CodecCloser> codec;
  AVStream* stream = nullptr;  // owned by format
  std::unique_ptr<AVFrame, FrameFreer> frame{av_frame_alloc()};
  std::unique_ptr<AVPacket, PacketFreer> packet{av_packet_alloc()};
  std::unique_ptr<SwsContext, ScalerFreer> scaler;
  std::int64_t nextPts = 0;
};

// Defined here, after State, because deleting through the unique_ptr needs the complete type and
// the header only declares it.
ClipEncoder::ClipEncoder() = default;
ClipEncoder::~ClipEncoder() = default;

bool ClipEncoder::Open(const std::filesystem::path& path, int width, int height,
                       int framesPerSecond, std::string& error) {
  state_ = std::make_unique<State>();
  State& s = *state_;
  const std::string file = path.string();
  AVFormatContext* format = nullptr;
  if (avformat_alloc_output_context2(&format, nullptr, "mp4", file.c_str()) < 0) {
    error = "no MP4 writer in the format library";
    return false;
  }
  s.format.reset(format);
  s.format->flags |= AVFMT_FLAG_BITEXACT;
  const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
  if (codec == nullptr) {
    codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  }
  if (codec == nullptr) {
    error = "neither an H.264 nor an MPEG-4 encoder is available";
    return false;
  }
  codecName_ = codec->name;
  s.codec.reset(avcodec_alloc_context3(codec));
  s.codec->width = width;
  s.codec->height = height;
  // One tick is one picture, so a picture's timestamp is simply its number: at 30 a second, 45
  // means 1.5 s.
  s.codec->time_base = AVRational{1, framesPerSecond};
  s.codec->framerate = AVRational{framesPerSecond, 1};
  s.codec->pix_fmt = AV_PIX_FMT_YUV420P;
  s.codec->gop_size = framesPerSecond;  // a key picture a second keeps seeking cheap
  s.codec->max_b_frames = 0;
  s.codec->thread_count = 1;  // more threads would make the output depend on timing
  s.codec->flags |= AV_CODEC_FLAG_BITEXACT;
  // MP4 keeps the codec headers once in the container instead of in the stream. The flag has to be
  // set before avcodec_open2, which produces those headers.
  if ((s.format->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
    s.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  }
  if (codecName_ == "libx264") {
    av_opt_set(s.codec->priv_data, "preset", kH264Preset, 0);
    av_opt_set(s.codec->priv_data, "crf", kH264Quality, 0);
  } else {
    s.codec->bit_rate = kMpeg4BitRate;
  }
  int rc = avcodec_open2(s.codec.get(), codec, nullptr);
  if (rc < 0) {
    error = "cannot start the " + codecName_ + " encoder: " + AvError(rc);
    return false;
  }
  s.stream = avformat_new_stream(s.format.get(), nullptr);
  // Copied after the encoder is opened, so the parameters include the headers it generated.
  avcodec_parameters_from_context(s.stream->codecpar, s.codec.get());
  s.stream->time_base = s.codec->time_base;
  rc = avio_open(&s.format->pb, file.c_str(), AVIO_FLAG_WRITE);
  if (rc < 0) {
    error = "cannot write " + file + ": " + AvError(rc);
    return false;
  }
  AVDictionary* options = nullptr;
  // The index first, so a player streaming the file can start before it has all of it.
  av_dict_set(&options, "movflags", "+faststart", 0);
  rc = avformat_write_header(s.format.get(), &options);
  // The dictionary now holds any options the muxer did not take, and is freed before the check so
  // the failure path does not leak it.
  av_dict_free(&options);
  if (rc < 0) {
    error = "cannot start " + file + ": " + AvError(rc);
    return false;
  }
  // av_frame_get_buffer works out the plane sizes from these three fields, so they come first.
  s.frame->format = AV_PIX_FMT_YUV420P;
  s.frame->width = width;
  s.frame->height = height;
  if (av_frame_get_buffer(s.frame.get(), 0) < 0) {
    error = "out of memory";
    return false;
  }
  s.scaler.reset(sws_getContext(width, height, AV_PIX_FMT_BGRA, width, height, AV_PIX_FMT_YUV420P,
                                SWS_BICUBIC | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr,
                                nullptr));
  if (s.scaler == nullptr) {
    error = "cannot convert pictures for the encoder";
    return false;
  }
  return true;
}

bool ClipEncoder::Add(const std::uint8_t* argb, int stride, std::string& error) {
  State& s = *state_;
  // The encoder may still hold a reference to the previous picture's buffers; this gives the frame
  // fresh ones in that case, so the conversion cannot overwrite them.
  if (av_frame_make_writable(s.frame.get()) < 0) {
    error = "out of memory";
    return false;
  }
  // Cairo's ARGB32 lies in memory as B, G, R, A on this little-endian machine.
  const std::uint8_t* planes[4] = {argb, nullptr, nullptr, nullptr};
  const int strides[4] = {stride, 0, 0, 0};
  sws_scale(s.scaler.get(), planes, strides, 0, s.codec->height, s.frame->data, s.frame->linesize);
  s.frame->pts = s.nextPts++;
  const int rc = avcodec_send_frame(s.codec.get(), s.frame.get());
  if (rc < 0) {
    error = "the encoder refused a picture: " + AvError(rc);
    return false;
  }
  return Drain(false, error);
}

bool ClipEncoder::Drain(bool flushing, std::string& error) {
  State& s = *state_;
  for (;;) {
    int rc = avcodec_receive_packet(s.codec.get(), s.packet.get());
    // EAGAIN means the encoder wants another picture, the normal end of a drain after Add. While
    // flushing no picture will follow, so there it counts as an error and only end of stream ends
    // the loop well.
    if (rc == AVERROR(EAGAIN) && !flushing) {
      return true;
    }
    if (rc == AVERROR_EOF) {
      return true;
    }
    if (rc < 0) {
      error = "the encoder failed: " + AvError(rc);
      return false;
    }
    // Writing the header may replace the stream's time base, so timestamps are converted from the
    // encoder's. With a stream base of 1/15360, picture 3 at 30 a second becomes 1536.
    av_packet_rescale_ts(s.packet.get(), s.codec->time_base, s.stream->time_base);
    s.packet->stream_index = s.stream->index;
    // Takes over the packet's data and leaves the packet blank, ready for the next round.
    rc = av_interleaved_write_frame(s.format.get(), s.packet.get());
    if (rc < 0) {
      error = "cannot write a picture: " + AvError(rc);
      return false;
    }
  }
}

bool ClipEncoder::Finish(std::string& error) {
  State& s = *state_;
  // A null frame tells the encoder that no more pictures follow, and it then hands out what it
  // still holds.
  int rc = avcodec_send_frame(s.codec.get(), nullptr);
  if (rc < 0) {
    error = "the encoder did not finish: " + AvError(rc);
    return false;
  }
  if (!Drain(true, error)) {
    return false;
  }
  rc = av_write_trailer(s.format.get());
  if (rc < 0) {
    error = "cannot finish the file: " + AvError(rc);
    return false;
  }
  // Destroying State closes the file, so Open must be called again before another Add.
  state_.reset();
  return true;
}

}  // namespace videogen
