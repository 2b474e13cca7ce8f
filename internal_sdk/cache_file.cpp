#include "internal_sdk/cache_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <optional>
#include <random>
#include <system_error>
#include <utility>

#include "internal_sdk/http_helper.h"

namespace RirozoveSDK {

namespace {

constexpr const char* kTemporaryMark = ".part-";
constexpr mode_t kFileMode = 0644;
// Fresh names collide only when a file of that name is already there; a few tries suffice.
constexpr int kNameTries = 8;

// A descriptor closed with its owner; the lock on it goes with it.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&&) = delete;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  bool valid() const { return fd_ >= 0; }
  int get() const { return fd_; }

 private:
  int fd_;
};

// The temporary of a running download: created new and locked, so that a cleaner of
// another panel or process leaves it alone.
struct Temporary {
  std::filesystem::path path;
  Descriptor lock;
};

Temporary CreateTemporary(const std::filesystem::path& target) {
  std::random_device random;
  for (int attempt = 0; attempt < kNameTries; ++attempt) {
    std::filesystem::path path =
        CacheFile::TemporaryPrefix(target) + fmt::format("{:08x}", random());
    Descriptor fd(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode));
    if (!fd.valid() && errno == EEXIST) {
      continue;
    }
    if (!fd.valid() || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
      throw DownloadError("cannot create " + path.string() + ": " + std::strerror(errno));
    }
    return {std::move(path), std::move(fd)};
  }
  throw DownloadError("cannot find a free temporary name beside " + target.string());
}

bool IsLink(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::is_symlink(std::filesystem::symlink_status(path, ignored));
}

}  // namespace

std::string CacheFile::TemporaryPrefix(const std::filesystem::path& path) {
  return path.string() + kTemporaryMark;
}

int CacheFile::RemoveStaleTemporaries(const std::filesystem::path& path) {
  const std::string prefix = path.filename().string() + kTemporaryMark;
  std::error_code error;
  std::filesystem::directory_iterator entries(path.parent_path(), error);
  int removed = 0;
  for (const std::filesystem::directory_entry& entry : entries) {
    if (!entry.path().filename().string().starts_with(prefix)) {
      continue;
    }
    // A link is never a temporary of ours: away with it, unopened.
    if (!IsLink(entry.path())) {
      const Descriptor fd(::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
      if (fd.valid() && ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        continue;  // a download of this or another process is filling it
      }
    }
    if (std::filesystem::remove(entry.path(), error)) {
      ++removed;
    }
  }
  return removed;
}

engine::Tasks::Awaitable<void> CacheFile::Download(std::string url, std::filesystem::path path) {
  std::optional<Temporary> temporary;
  co_await engine::Tasks::RunOnWorker([&path, &temporary] {
    if (IsLink(path)) {
      throw DownloadError("not cached: " + path.string() + " is a link");
    }
    RemoveStaleTemporaries(path);
    temporary.emplace(CreateTemporary(path));
  });
  std::exception_ptr failure;
  try {
    co_await HttpHelper::Instance().ResumeDownload(url, temporary->path.string(), true, {});
  } catch (...) {
    failure = std::current_exception();
  }
  co_await engine::Tasks::RunOnWorker([&path, &temporary, &failure] {
    std::error_code error;
    if (!failure) {
      std::filesystem::rename(temporary->path, path, error);
      if (!error) {
        return;
      }
      failure = std::make_exception_ptr(
          DownloadError("cannot move the download to " + path.string() + ": " + error.message()));
    }
    std::filesystem::remove(temporary->path, error);
  });
  if (failure) {
    std::rethrow_exception(failure);
  }
}

}  // namespace RirozoveSDK
