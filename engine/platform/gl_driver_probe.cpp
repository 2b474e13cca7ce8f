/*
 * Forks a child that opens a hidden SDL window, reads its OpenGL driver's name and sends it back
 * through a pipe. The parent keeps the child's pid and the pipe's read end, carries on, and later
 * collects the text up to end of file under a deadline. Both handles are -1 when nothing is
 * running, which makes a second collection, a moved-from probe and a failed start harmless.
 */
#include "engine/platform/gl_driver_probe.h"

#include <SDL2/SDL.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "engine/core/log.h"
#include "engine/render/render_device.h"

namespace engine {
namespace {

constexpr std::size_t kMaxAnswer = 256;

/// The child's whole life: a hidden window with the renderer the game's window would get,
/// its OpenGL driver's name (if any) down the pipe, exit.
[[noreturn]] void AnswerAndExit(int out) {
  std::string name;
  if (SDL_Init(SDL_INIT_VIDEO) == 0) {
    if (SDL_Window* window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN)) {
      if (SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED)) {
        name = RenderDevice::GlDriverName(renderer);
      }
    }
  }
  // Zero bytes are written when a step above failed, so the parent then reads plain end of file
  // and gets an empty name.
  const ssize_t wrote = write(out, name.data(), std::min(name.size(), kMaxAnswer));
  // Nothing of the parent's (buffers, atexit handlers, the display it may share) is touched.
  _exit(wrote == static_cast<ssize_t>(std::min(name.size(), kMaxAnswer)) ? 0 : 1);
}

/// What the child wrote before it closed the pipe, waiting at most until the deadline.
bool ReadAnswer(int in, std::chrono::steady_clock::time_point deadline, std::string& answer) {
  char buffer[kMaxAnswer];
  for (;;) {
    // The time left is worked out again on each pass, so interrupted polls and partial reads share
    // one deadline. It is held at 0 or more because a negative timeout makes poll wait forever.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd p{in, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(std::max<long long>(0, left.count())));
    if (ready < 0 && errno == EINTR) {
      continue;
    }
    if (ready <= 0) {
      return false;
    }
    const ssize_t got = read(in, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    // End of file is the success case: the child holds its write end until it exits, so 0 bytes
    // means the answer is complete.
    if (got <= 0) {
      return got == 0;
    }
    answer.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace

GlDriverProbe GlDriverProbe::Start() {
  GlDriverProbe probe;
  int ends[2];
  if (pipe(ends) != 0) {
    LogError("GlDriverProbe: no pipe: {}", std::strerror(errno));
    return probe;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    close(ends[0]);
    AnswerAndExit(ends[1]);
  }
  // The parent must drop its copy of the write end, or read would not see end of file after the
  // child exits.
  close(ends[1]);
  if (pid < 0) {
    LogError("GlDriverProbe: cannot start the probe: {}", std::strerror(errno));
    close(ends[0]);
    return probe;
  }
  probe.pid_ = pid;
  probe.pipe_ = ends[0];
  return probe;
}

GlDriverProbe::GlDriverProbe(GlDriverProbe&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      pipe_(std::exchange(other.pipe_, -1)),
      answer_(std::move(other.answer_)) {}

GlDriverProbe& GlDriverProbe::operator=(GlDriverProbe&& other) noexcept {
  if (this != &other) {
    // Ends the probe held so far first; overwriting its handles would leak the pipe and leave a
    // zombie.
    Reap(true);
    pid_ = std::exchange(other.pid_, -1);
    pipe_ = std::exchange(other.pipe_, -1);
    answer_ = std::move(other.answer_);
  }
  return *this;
}

GlDriverProbe::~GlDriverProbe() {
  Reap(true);
}

std::string GlDriverProbe::Finish(std::chrono::milliseconds timeout) {
  if (pid_ < 0) {
    return answer_;
  }
  std::string answer;
  const bool answered = ReadAnswer(pipe_, std::chrono::steady_clock::now() + timeout, answer);
  if (!answered) {
    LogError("GlDriverProbe: no answer within {} ms", timeout.count());
  }
  // After a full answer the child is already exiting and is just waited for; otherwise it is
  // killed first, so the wait cannot hang on a stuck driver.
  Reap(!answered);
  answer_ = answered ? answer : std::string();
  return answer_;
}

void GlDriverProbe::Reap(bool stop) {
  if (pipe_ >= 0) {
    close(pipe_);
    pipe_ = -1;
  }
  if (pid_ < 0) {
    return;
  }
  if (stop) {
    kill(pid_, SIGKILL);
  }
  // A signal can interrupt waitpid before the child is collected, so it is retried.
  while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

}  // namespace engine
