/*
 * Makes chosen file calls fail on demand by defining the C library's functions again in the test
 * executable. While an IoFaults object is alive, opening a path under its folder records the
 * descriptor, and later reads, writes, syncs and closes count if they use a recorded descriptor; a
 * rename counts by its paths. A rule set with FailAt turns a counted call into -1 with the chosen
 * errno. The rest goes on to the real function. All of this lives in one shared state that a new
 * IoFaults wipes, so two must not be alive together.
 */
#include "tests/support/io_faults.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <mutex>
#include <string_view>
#include <unordered_set>

namespace engine::testing {
namespace {

// With n = 3, once fails the third call alone; without once the third and all later ones fail.
struct Rule {
  int n = 0;  // 0: none
  int err = 0;
  bool once = true;
};

struct State {
  std::mutex mutex;
  std::string folder;
  std::unordered_set<int> fds;
  // Counts and rules are indexed by the numeric value of IoCall, so kIoCalls needs as many entries
  // as there are values.
  std::array<int, kIoCalls.size()> counts{};
  std::array<Rule, kIoCalls.size()> rules{};
  int failed = 0;
};

// Read without the mutex, so that calls made while no IoFaults is alive go straight through.
std::atomic<bool> gActive{false};

State& Shared() {
  static State state;
  return state;
}

// Compares the path as the caller spelled it, with no resolving of relative parts or links.
bool Under(const State& state, const char* path) {
  return path != nullptr && std::string_view(path).starts_with(state.folder);
}

// Counts one call; true (with errno set) when it is to fail.
bool CountAndDecide(State& state, IoCall call) {
  const auto k = static_cast<std::size_t>(call);
  // The failing call is counted too, and the first call is number 1.
  const int seen = ++state.counts[k];
  const Rule& rule = state.rules[k];
  if (rule.n == 0 || seen < rule.n || (rule.once && seen != rule.n)) {
    return false;
  }
  ++state.failed;
  errno = rule.err;
  return true;
}

// True (errno set) when a call on fd must fail.
bool FailOnFd(int fd, IoCall call) {
  if (!gActive.load()) {
    return false;
  }
  State& state = Shared();
  std::lock_guard lock(state.mutex);
  // The descriptor is checked first, so calls on other files do not advance the count.
  return state.fds.contains(fd) && CountAndDecide(state, call);
}

template <typename F>
F Real(const char* name) {
  // Finds the next definition after this one in the loading order; calling the function by its
  // name here would come back to the replacement.
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

using OpenFn = int (*)(const char*, int, ...);

int OpenThrough(OpenFn real, const char* path, int flags, mode_t mode) {
  if (!gActive.load()) {
    return real(path, flags, mode);
  }
  State& state = Shared();
  // A lock that can be released early: paths outside the folder are opened without holding it. For
  // paths inside it stays held, so the descriptor is recorded before another thread can look at
  // the set.
  std::unique_lock lock(state.mutex);
  if (!Under(state, path)) {
    lock.unlock();
    return real(path, flags, mode);
  }
  if (CountAndDecide(state, IoCall::Open)) {
    // Fails before the real call, so no file is created or truncated.
    return -1;
  }
  const int fd = real(path, flags, mode);
  if (fd >= 0) {
    state.fds.insert(fd);
  }
  return fd;
}

mode_t ModeOf(int flags, va_list args) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

}  // namespace

const char* Name(IoCall call) {
  switch (call) {
    case IoCall::Open:
      return "open";
    case IoCall::Read:
      return "read";
    case IoCall::Write:
      return "write";
    case IoCall::Sync:
      return "fsync";
    case IoCall::Close:
      return "close";
    case IoCall::Rename:
      return "rename";
  }
  return "?";
}

IoFaults::IoFaults(const std::filesystem::path& folder) {
  State& state = Shared();
  std::lock_guard lock(state.mutex);
  state.folder = folder.string();
  // Files opened before this point are not in the set, so calls on them neither count nor fail.
  state.fds.clear();
  state.counts = {};
  state.rules = {};
  state.failed = 0;
  gActive = true;
}

IoFaults::~IoFaults() {
  // Rules and counts stay behind but have no effect until the next constructor clears them.
  gActive = false;
}

// Replaces the earlier rule for this kind of call. n counts from the construction, not from here:
// after five writes, 6 fails the next one.
void IoFaults::FailAt(IoCall call, int n, int err, bool once) {
  State& state = Shared();
  std::lock_guard lock(state.mutex);
  state.rules[static_cast<std::size_t>(call)] = Rule{n, err, once};
}

int IoFaults::Count(IoCall call) const {
  State& state = Shared();
  std::lock_guard lock(state.mutex);
  return state.counts[static_cast<std::size_t>(call)];
}

int IoFaults::Failed() const {
  State& state = Shared();
  std::lock_guard lock(state.mutex);
  return state.failed;
}

}  // namespace engine::testing

// The C library's calls, replaced for the whole test executable (and the libraries it
// loads, SQLite among them).
using engine::testing::IoCall;

extern "C" {

int open(const char* path, int flags, ...) {
  // Looked up once, on the first call, and kept.
  static const auto real = engine::testing::Real<engine::testing::OpenFn>("open");
  va_list args;
  va_start(args, flags);
  const mode_t mode = engine::testing::ModeOf(flags, args);
  va_end(args);
  return engine::testing::OpenThrough(real, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  static const auto real = engine::testing::Real<engine::testing::OpenFn>("open64");
  va_list args;
  va_start(args, flags);
  const mode_t mode = engine::testing::ModeOf(flags, args);
  va_end(args);
  return engine::testing::OpenThrough(real, path, flags, mode);
}

ssize_t read(int fd, void* buffer, size_t size) {
  static const auto real = engine::testing::Real<ssize_t (*)(int, void*, size_t)>("read");
  return engine::testing::FailOnFd(fd, IoCall::Read) ? -1 : real(fd, buffer, size);
}

ssize_t pread64(int fd, void* buffer, size_t size, off64_t offset) {
  static const auto real =
      engine::testing::Real<ssize_t (*)(int, void*, size_t, off64_t)>("pread64");
  // Shares the count of read, as pwrite64 does with write and fdatasync with fsync, so a rule
  // covers both forms.
  return engine::testing::FailOnFd(fd, IoCall::Read) ? -1 : real(fd, buffer, size, offset);
}

ssize_t write(int fd, const void* buffer, size_t size) {
  static const auto real = engine::testing::Real<ssize_t (*)(int, const void*, size_t)>("write");
  return engine::testing::FailOnFd(fd, IoCall::Write) ? -1 : real(fd, buffer, size);
}

ssize_t pwrite64(int fd, const void* buffer, size_t size, off64_t offset) {
  static const auto real =
      engine::testing::Real<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
  return engine::testing::FailOnFd(fd, IoCall::Write) ? -1 : real(fd, buffer, size, offset);
}

int fsync(int fd) {
  static const auto real = engine::testing::Real<int (*)(int)>("fsync");
  return engine::testing::FailOnFd(fd, IoCall::Sync) ? -1 : real(fd);
}

int fdatasync(int fd) {
  static const auto real = engine::testing::Real<int (*)(int)>("fdatasync");
  return engine::testing::FailOnFd(fd, IoCall::Sync) ? -1 : real(fd);
}

int close(int fd) {
  static const auto real = engine::testing::Real<int (*)(int)>("close");
  bool fail = false;
  if (engine::testing::gActive.load()) {
    engine::testing::State& state = engine::testing::Shared();
    std::lock_guard lock(state.mutex);
    // Taken out before the real close, because afterwards another open may get the same number and
    // record it again.
    if (state.fds.erase(fd) > 0) {
      fail = engine::testing::CountAndDecide(state, IoCall::Close);
    }
  }
  // The descriptor is released either way, as the kernel does when close reports an error.
  const int saved = errno;
  const int rc = real(fd);
  if (fail) {
    // Puts back the errno chosen by the rule, which the real close may have changed.
    errno = saved;
    return -1;
  }
  return rc;
}

int rename(const char* from, const char* to) noexcept {
  static const auto real = engine::testing::Real<int (*)(const char*, const char*)>("rename");
  if (engine::testing::gActive.load()) {
    engine::testing::State& state = engine::testing::Shared();
    std::lock_guard lock(state.mutex);
    // One rename counts once even when both paths lie under the folder, and a failed one leaves
    // both names as they were.
    if ((engine::testing::Under(state, from) || engine::testing::Under(state, to)) &&
        engine::testing::CountAndDecide(state, IoCall::Rename)) {
      return -1;
    }
  }
  return real(from, to);
}

}  // extern "C"
