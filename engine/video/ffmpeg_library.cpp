#include "engine/video/ffmpeg_library.h"

#include <dlfcn.h>

namespace engine {
namespace {

// The headers name the major versions this was built against, which the file names carry.
#define DG_SONAME(lib, major) "lib" #lib ".so." AV_STRINGIFY(major)

// Kept loaded once opened (RTLD_NODELETE): unloading a hundred libraries between two result
// pages would only make the next page pay for loading them again.
void* OpenLibrary(const char* file, std::string& error) {
  void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (handle == nullptr && error.empty()) {
    const char* reason = dlerror();
    error = std::string("cannot load ") + file + ": " + (reason != nullptr ? reason : "unknown");
  }
  return handle;
}

template <typename Function>
void Find(void* library, const char* name, Function& out, std::string& error) {
  if (library == nullptr) {
    return;
  }
  out = reinterpret_cast<Function>(dlsym(library, name));
  if (out == nullptr && error.empty()) {
    error = std::string("the video libraries lack ") + name;
  }
}

}  // namespace

std::shared_ptr<const FfmpegLibrary> FfmpegLibrary::Open(std::string& error) {
  std::shared_ptr<FfmpegLibrary> av(new FfmpegLibrary());
  std::string reason;
  av->avutil_ = OpenLibrary(DG_SONAME(avutil, LIBAVUTIL_VERSION_MAJOR), reason);
  av->avcodec_ = OpenLibrary(DG_SONAME(avcodec, LIBAVCODEC_VERSION_MAJOR), reason);
  av->avformat_ = OpenLibrary(DG_SONAME(avformat, LIBAVFORMAT_VERSION_MAJOR), reason);
  av->swscale_ = OpenLibrary(DG_SONAME(swscale, LIBSWSCALE_VERSION_MAJOR), reason);
#define DG_FIND_AVUTIL(name) Find(av->avutil_, #name, av->name, reason);
#define DG_FIND_AVCODEC(name) Find(av->avcodec_, #name, av->name, reason);
#define DG_FIND_AVFORMAT(name) Find(av->avformat_, #name, av->name, reason);
#define DG_FIND_SWSCALE(name) Find(av->swscale_, #name, av->name, reason);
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

FfmpegLibrary::~FfmpegLibrary() {
  for (void* handle : {swscale_, avformat_, avcodec_, avutil_}) {
    if (handle != nullptr) {
      dlclose(handle);
    }
  }
}

}  // namespace engine
