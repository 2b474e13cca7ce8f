#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string>

#include "engine/core/shared_library.h"

namespace engine {

// The decoder's calls into the video libraries, library by library.
#define DG_FFMPEG_AVUTIL(X) \
  X(av_dict_free)           \
  X(av_dict_set)            \
  X(av_frame_alloc)         \
  X(av_frame_free)          \
  X(av_log_set_level)       \
  X(av_strerror)
#define DG_FFMPEG_AVCODEC(X)       \
  X(av_packet_alloc)               \
  X(av_packet_free)                \
  X(av_packet_unref)               \
  X(avcodec_alloc_context3)        \
  X(avcodec_flush_buffers)         \
  X(avcodec_free_context)          \
  X(avcodec_open2)                 \
  X(avcodec_parameters_to_context) \
  X(avcodec_receive_frame)         \
  X(avcodec_send_packet)
#define DG_FFMPEG_AVFORMAT(X)  \
  X(av_find_best_stream)       \
  X(av_guess_frame_rate)       \
  X(av_read_frame)             \
  X(av_seek_frame)             \
  X(avformat_alloc_context)    \
  X(avformat_close_input)      \
  X(avformat_find_stream_info) \
  X(avformat_network_deinit)   \
  X(avformat_network_init)     \
  X(avformat_open_input)
#define DG_FFMPEG_SWSCALE(X) \
  X(sws_getCachedContext)    \
  X(sws_scale)               \
  X(sws_freeContext)

/// The video libraries, opened when the first video is (FfmpegLibrary::Open): linked into the
/// game they would be mapped and relocated at start-up, with the hundred-odd codec libraries
/// they pull in, by every run, though only result pages and developer scenes play videos.
/// Once opened they stay for the rest of the run, so later videos find them at once.
class FfmpegLibrary {
 public:
  /// The libraries with every entry point the decoder calls; nullptr with the loader's reason
  /// in error when one is missing. Safe on any thread.
  static std::shared_ptr<const FfmpegLibrary> Open(std::string& error);

#define DG_FFMPEG_ENTRY(name) decltype(&::name) name = nullptr;
  DG_FFMPEG_AVUTIL(DG_FFMPEG_ENTRY)
  DG_FFMPEG_AVCODEC(DG_FFMPEG_ENTRY)
  DG_FFMPEG_AVFORMAT(DG_FFMPEG_ENTRY)
  DG_FFMPEG_SWSCALE(DG_FFMPEG_ENTRY)
#undef DG_FFMPEG_ENTRY

 private:
  FfmpegLibrary() = default;

  SharedLibrary avutil_;
  SharedLibrary avcodec_;
  SharedLibrary avformat_;
  SharedLibrary swscale_;
};

}  // namespace engine
