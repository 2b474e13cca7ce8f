#pragma once

#include <chrono>
#include <string>

namespace engine {

/// Asks, in a child process, which OpenGL driver a window on this display would get, so the
/// game's own process never loads a driver it will not use (a driver that rasterises on the
/// CPU maps tens of megabytes, and stays mapped after its renderer is destroyed).
///
///   GlDriverProbe probe = GlDriverProbe::Start();   // before any thread starts
///   ...                                             // boot the game meanwhile
///   const std::string driver = probe.Finish(GlDriverProbe::kTimeout);
class GlDriverProbe {
 public:
  /// How long Finish waits by default: a driver answers in well under a second.
  static constexpr std::chrono::milliseconds kTimeout{3000};

  /// Forks the child. Call while the process has one thread: a fork copies only the caller.
  static GlDriverProbe Start();

  GlDriverProbe() = default;
  GlDriverProbe(GlDriverProbe&& other) noexcept;
  GlDriverProbe& operator=(GlDriverProbe&& other) noexcept;
  GlDriverProbe(const GlDriverProbe&) = delete;
  GlDriverProbe& operator=(const GlDriverProbe&) = delete;
  /// A child still running is stopped.
  ~GlDriverProbe();

  /// The driver's name (GL_RENDERER, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)"); empty when no
  /// OpenGL window could be made, the child failed or did not answer in time (it is then
  /// stopped). The child is reaped; later calls return what the first one did.
  std::string Finish(std::chrono::milliseconds timeout);

 private:
  void Reap(bool stop);

  int pid_ = -1;
  int pipe_ = -1;
  std::string answer_;
};

}  // namespace engine
