/*
 * Loads the four FFmpeg libraries at run time and fills one function pointer for each entry point
 * in the lists of the internal header, so a name added to a list is looked up here without further
 * code. The opens and lookups share one reason string, and the table is handed out only if that
 * string is still empty at the end.
 */
#include "engine/video/ffmpeg_library_internal.h"

namespace engine {
namespace {

// The headers name the major versions this was built against, which the file names carry.
#define DG_SONAME(lib, major) "lib" #lib ".so." AV_STRINGIFY(major)

constexpr const char* kLacking = "the video libraries lack";

}  // namespace

std::shared_ptr<const FfmpegLibrary> FfmpegLibrary::Open(std::string& error) {
  std::shared_ptr<FfmpegLibrary> av(new FfmpegLibrary());
  std::string reason;
  av->avutil_.Open(DG_SONAME(avutil, LIBAVUTIL_VERSION_MAJOR), reason);
  av->avcodec_.Open(DG_SONAME(avcodec, LIBAVCODEC_VERSION_MAJOR), reason);
  av->avformat_.Open(DG_SONAME(avformat, LIBAVFORMAT_VERSION_MAJOR), reason);
  av->swscale_.Open(DG_SONAME(swscale, LIBSWSCALE_VERSION_MAJOR), reason);
#define DG_FIND_AVUTIL(name) av->avutil_.Find(#name, av->name, kLacking, reason);
#define DG_FIND_AVCODEC(name) av->avcodec_.Find(#name, av->name, kLacking, reason);
#define DG_FIND_AVFORMAT(name) av->avformat_.Find(#name, av->name, kLacking, reason);
#define DG_FIND_SWSCALE(name) av->swscale_.Find(#name, av->name, kLacking, reason);
  // Each list expands to one Find per name, with the member of that name as its target.
  DG_FFMPEG_AVUTIL(DG_FIND_AVUTIL)
  DG_FFMPEG_AVCODEC(DG_FIND_AVCODEC)
  DG_FFMPEG_AVFORMAT(DG_FIND_AVFORMAT)
  DG_FFMPEG_SWSCALE(DG_FIND_SWSCALE)
#undef DG_FIND_AVUTIL
#undef DG_FIND_AVCODEC
#undef DG_FIND_AVFORMAT
#undef DG_FIND_SWSCALE
  if (!reason.empty()) {
    error = reason;
    return nullptr;
  }
  return av;
}

}  // namespace engine
