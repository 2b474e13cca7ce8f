#include "internal_sdk/http_helper.h"

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/core/log.h"
#include "engine/render/texture.h"
#include "engine/storage/build_settings.h"
#include "internal_sdk/file_tool.h"

namespace RirozoveSDK {

namespace {

constexpr long kPartialContent = 206;
constexpr long kRangeNotSatisfiable = 416;
constexpr const char* kPlayStoreHostKey = "store.playStoreHost";
constexpr const char* kSideFileSuffix = ".mate";

bool IsSuccess(long status) {
  return status >= 200 && status < 300;
}

constexpr mode_t kFileMode = 0644;

// Writes go straight to the descriptor: each chunk is in the system's hands (it survives a
// crash of the game) once its write returns, with one call per chunk.
class File {
 public:
  File() = default;
  ~File() { Close(); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool Open(const std::string& path, bool append) {
    // Never through a link planted at the name.
    fd_ = ::open(path.c_str(),
                 O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (append ? O_APPEND : O_TRUNC),
                 kFileMode);
    return fd_ >= 0;
  }
  bool Write(std::span<const std::byte> data) {
    while (!data.empty()) {
      const ssize_t n = ::write(fd_, data.data(), data.size());
      if (n < 0 && errno == EINTR) {
        continue;
      }
      if (n <= 0) {
        return false;
      }
      data = data.subspan(static_cast<std::size_t>(n));
    }
    return true;
  }
  /// False when the close reports an earlier write's failure.
  bool Close() {
    if (fd_ < 0) {
      return true;
    }
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_ = -1;
};

// Decides from the answer's head where the body goes, then writes it chunk by chunk.
class FileSink : public engine::HttpBodySink {
 public:
  FileSink(std::string path, std::optional<std::int64_t> resumeFrom, std::size_t maxBytes)
      : path_(std::move(path)), resumeFrom_(resumeFrom), maxBytes_(maxBytes) {}

  bool OnHead(const engine::HttpResponseHead& head) override {
    if (head.contentLength && static_cast<std::uint64_t>(*head.contentLength) > maxBytes_) {
      TooLong();
      return false;
    }
    if (head.status == kPartialContent) {
      const bool startsWhereAsked =
          resumeFrom_ && head.contentRange && head.contentRange->first == *resumeFrom_;
      if (!startsWhereAsked) {
        failure_ = "the server sent a range that does not start at the local length";
        return false;
      }
      written_ = static_cast<std::size_t>(*resumeFrom_);  // the limit holds for the whole file
      return Open(true);
    }
    if (IsSuccess(head.status)) {
      return Open(false);  // the whole body: a new file, an overwrite, or a range ignored
    }
    if (head.status == kRangeNotSatisfiable && resumeFrom_ && head.contentRange &&
        head.contentRange->total == *resumeFrom_) {
      alreadyComplete_ = true;
      return false;
    }
    failure_ = "HTTP status " + std::to_string(head.status);
    return false;
  }

  bool OnData(std::span<const std::byte> data) override {
    if (data.size() > maxBytes_ - written_) {
      TooLong();
      return false;
    }
    written_ += data.size();
    if (!file_.Write(data)) {
      failure_ = "cannot write " + path_ + ": " + std::strerror(errno);
      return false;
    }
    return true;
  }

  /// Closes the file; false (with failure set) when the last write failed there.
  bool Close() {
    if (!file_.Close()) {
      failure_ = "cannot write " + path_ + ": " + std::strerror(errno);
      return false;
    }
    return true;
  }

  bool alreadyComplete() const { return alreadyComplete_; }
  const std::string& failure() const { return failure_; }

 private:
  bool Open(bool append) {
    if (!file_.Open(path_, append)) {
      failure_ = "cannot open " + path_ + ": " + std::strerror(errno);
      return false;
    }
    return true;
  }

  void TooLong() {
    failure_ = "the answer is longer than the " + std::to_string(maxBytes_) + " bytes allowed";
  }

  std::string path_;
  std::optional<std::int64_t> resumeFrom_;
  std::size_t maxBytes_;
  std::size_t written_ = 0;
  File file_;
  bool alreadyComplete_ = false;
  std::string failure_;
};

// Keeps the body in memory, up to maxBytes: a longer announced length is refused before
// any byte, and a body that grows past it is stopped and dropped.
class MemorySink : public engine::HttpBodySink {
 public:
  explicit MemorySink(std::size_t maxBytes) : maxBytes_(maxBytes) {}

  bool OnHead(const engine::HttpResponseHead& head) override {
    if (!IsSuccess(head.status)) {
      failure_ = "HTTP status " + std::to_string(head.status);
      return false;
    }
    if (head.contentLength && static_cast<std::uint64_t>(*head.contentLength) > maxBytes_) {
      return TooLong();
    }
    return true;
  }
  bool OnData(std::span<const std::byte> data) override {
    if (data.size() > maxBytes_ - body_.size()) {
      body_.clear();
      return TooLong();
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
    body_.insert(body_.end(), bytes, bytes + data.size());
    return true;
  }

  std::vector<std::uint8_t>& body() { return body_; }
  const std::string& failure() const { return failure_; }

 private:
  bool TooLong() {
    failure_ = "the answer is longer than the " + std::to_string(maxBytes_) + " bytes allowed";
    return false;
  }

  std::size_t maxBytes_;
  std::vector<std::uint8_t> body_;
  std::string failure_;
};

std::uint32_t BigEndian(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t count) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    value = (value << 8) | bytes[at + i];
  }
  return value;
}

// A PNG states its size in the header chunk that must come first.
std::optional<HttpHelper::ImageSize> PngSize(std::span<const std::uint8_t> bytes) {
  constexpr std::size_t kIhdrName = 12;
  constexpr std::size_t kIhdrWidth = 16;
  constexpr std::size_t kIhdrEnd = 24;
  if (bytes.size() < kIhdrEnd ||
      std::string_view(reinterpret_cast<const char*>(&bytes[kIhdrName]), 4) != "IHDR") {
    return std::nullopt;
  }
  return HttpHelper::ImageSize{BigEndian(bytes, kIhdrWidth, 4),
                               BigEndian(bytes, kIhdrWidth + 4, 4)};
}

// A JPEG states its size in its start-of-frame segment, after any number of others.
std::optional<HttpHelper::ImageSize> JpegSize(std::span<const std::uint8_t> bytes) {
  constexpr std::uint8_t kMarker = 0xFF;
  std::size_t at = 2;  // past the start-of-image marker
  while (at + 4 <= bytes.size()) {
    if (bytes[at] != kMarker) {
      return std::nullopt;
    }
    const std::uint8_t type = bytes[at + 1];
    if (type == kMarker) {
      ++at;  // fill byte
      continue;
    }
    const bool standalone = type == 0x01 || (type >= 0xD0 && type <= 0xD8);
    if (standalone) {
      at += 2;
      continue;
    }
    const bool startOfFrame =
        type >= 0xC0 && type <= 0xCF && type != 0xC4 && type != 0xC8 && type != 0xCC;
    const std::size_t length = BigEndian(bytes, at + 2, 2);
    if (startOfFrame) {
      constexpr std::size_t kHeight = 5;
      constexpr std::size_t kWidth = 7;
      if (at + kWidth + 2 > bytes.size()) {
        return std::nullopt;
      }
      return HttpHelper::ImageSize{BigEndian(bytes, at + kWidth, 2),
                                   BigEndian(bytes, at + kHeight, 2)};
    }
    if (length < 2) {
      return std::nullopt;
    }
    at += 2 + length;
  }
  return std::nullopt;
}

// The reason a transfer failed: the sink's own when it stopped it, otherwise the client's.
std::string Reason(const engine::HttpResult& result, const std::string& sinkFailure) {
  if (result.stoppedBySink && !sinkFailure.empty()) {
    return sinkFailure;
  }
  return result.error;
}

// Runs on a worker: the whole file download. Throws DownloadError.
void DownloadToFile(const engine::HttpRequest& base, const std::string& localPath, bool isOverWrite,
                    std::size_t maxBytes) {
  engine::HttpRequest request = base;
  std::error_code error;
  const bool exists = std::filesystem::exists(localPath, error);
  if (exists && !isOverWrite) {
    const std::uintmax_t length = std::filesystem::file_size(localPath, error);
    if (error) {
      throw DownloadError("cannot resume into " + localPath + ": " + error.message());
    }
    request.rangeStart = static_cast<std::int64_t>(length);
  }
  FileSink sink(localPath, request.rangeStart, maxBytes);
  const engine::HttpResult result = engine::HttpGet(request, sink);
  const bool closed = sink.Close();
  if (sink.alreadyComplete()) {
    return;
  }
  if (!result.completed || !closed) {
    throw DownloadError("download of " + engine::RedactUrl(request.url) +
                        " failed: " + Reason(result, sink.failure()));
  }
}

// Example: " AB12\n" becomes "ab12". The characters go through unsigned char because isspace and
// tolower are undefined for negative values.
std::string TrimmedLowerCase(std::string_view text) {
  const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
  const auto first = std::find_if(text.begin(), text.end(), notSpace);
  const auto last = std::find_if(text.rbegin(), text.rend(), notSpace).base();
  // For blank text first is the end and last the beginning; the comparison then yields an empty
  // string instead of a reversed range.
  std::string out(first, first < last ? last : first);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Replaces the first occurrence of name; a pattern without it comes back unchanged.
std::string Substitute(std::string_view pattern, std::string_view name, std::string_view value) {
  std::string out(pattern);
  const std::size_t at = out.find(name);
  if (at != std::string::npos) {
    out.replace(at, name.size(), value);
  }
  return out;
}

// Percent-encodes everything but the unreserved characters.
std::string UrlEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(c);
      continue;
    }
    out.push_back('%');
    // High half first, then low: '/' is 0x2F and becomes "%2F".
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 0xF]);
  }
  return out;
}

}  // namespace

HttpHelper::HttpHelper() : opener_(std::make_shared<engine::SdlUrlOpener>()) {}

// The timeouts are copied into the request, so a later SetTimeouts affects later requests and not
// one already running.
engine::HttpRequest HttpHelper::MakeRequest(std::string url) const {
  engine::HttpRequest request;
  request.url = std::move(url);
  request.timeouts = timeouts();
  request.bufferSize = kTransferBuffer;
  request.cancel = engine::Tasks::Stopping();
  return request;
}

engine::Tasks::Awaitable<void> HttpHelper::ResumeDownload(std::string url, std::string localPath,
                                                          bool isOverWrite,
                                                          std::function<void()> callback,
                                                          std::size_t maxBytes) {
  const engine::HttpRequest request = MakeRequest(std::move(url));
  co_await engine::Tasks::RunOnWorker([&request, &localPath, isOverWrite, maxBytes] {
    DownloadToFile(request, localPath, isOverWrite, maxBytes);
  });
  if (callback) {
    callback();
  }
}

engine::Tasks::Awaitable<bool> HttpHelper::ResumeDownload(std::string url,
                                                          std::vector<std::uint8_t>& ms,
                                                          std::function<void()> callback,
                                                          std::size_t maxBytes) {
  const engine::HttpRequest request = MakeRequest(std::move(url));
  MemorySink sink(maxBytes);
  const engine::HttpResult result = co_await engine::Tasks::RunOnWorker(
      [&request, &sink] { return engine::HttpGet(request, sink); });
  ms = std::move(sink.body());
  if (!result.completed) {
    engine::LogError("download of {} failed: {}", engine::RedactUrl(request.url),
                     Reason(result, sink.failure()));
    co_return false;
  }
  if (callback) {
    callback();
  }
  co_return true;
}

void HttpHelper::LoadImage(std::string url, std::pair<std::int32_t, std::int32_t> size,
                           std::function<void(std::shared_ptr<engine::Sprite>)> callbacks) {
  (void)size;  // the decoded image decides the texture's size
  auto work = [](HttpHelper& self, std::string url,
                 std::function<void(std::shared_ptr<engine::Sprite>)> callbacks)
      -> engine::Tasks::Awaitable<void> {
    std::vector<std::uint8_t> bytes;
    if (!co_await self.ResumeDownload(url, bytes, nullptr, kMaxImageBytes)) {
      engine::LogError("image {} not loaded", engine::RedactUrl(url));
      co_return;
    }
    std::string error;
    if (!CheckImage(bytes, error)) {
      engine::LogError("image {} not loaded: {}", engine::RedactUrl(url), error);
      co_return;
    }
    std::shared_ptr<engine::Texture> texture = co_await engine::Tasks::RunOnWorker(
        [&bytes, &error] { return engine::Texture::LoadFromMemory(bytes, error); });
    if (!texture) {
      engine::LogError("image {} not loaded: {}", engine::RedactUrl(url), error);
      co_return;
    }
    const engine::Rect whole{0.0f, 0.0f, static_cast<float>(texture->width()),
                             static_cast<float>(texture->height())};
    auto sprite = std::make_shared<engine::Sprite>(texture, whole, engine::Vector2{0.0f, 0.0f});
    if (callbacks) {
      callbacks(std::move(sprite));
    }
  };
  engine::Tasks::Spawn(engine::Tasks::Main(), work(*this, std::move(url), std::move(callbacks)));
}

// Compares hash with the text recorded beside the file, without reading localPath itself.
// ProcessReadAsync expects that record in UTF-16LE. A missing record reads as empty text and so
// matches just a blank hash, while a failed read gives false.
engine::Tasks::Awaitable<bool> HttpHelper::CheckFile(std::string hash, std::string localPath) {
  const std::optional<std::string> recorded =
      co_await FileTool::Instance().ProcessReadAsync(localPath + kSideFileSuffix);
  if (!recorded) {
    co_return false;
  }
  co_return TrimmedLowerCase(*recorded) == TrimmedLowerCase(hash);
}

// Only these two reach the decoder: an error page or anything else is refused up front.
bool HttpHelper::IsPngOrJpeg(std::span<const std::uint8_t> bytes) {
  static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  static constexpr std::uint8_t kJpeg[] = {0xFF, 0xD8, 0xFF};
  const auto startsWith = [&bytes](const auto& signature) {
    // The length test comes first, so equal does not read past the end of a short body.
    return bytes.size() >= std::size(signature) &&
           std::equal(std::begin(signature), std::end(signature), bytes.begin());
  };
  return startsWith(kPng) || startsWith(kJpeg);
}

std::optional<HttpHelper::ImageSize> HttpHelper::ImageDimensions(
    std::span<const std::uint8_t> bytes) {
  if (!IsPngOrJpeg(bytes)) {
    return std::nullopt;
  }
  return bytes[0] == 0x89 ? PngSize(bytes) : JpegSize(bytes);
}

bool HttpHelper::CheckImage(std::span<const std::uint8_t> bytes, std::string& error) {
  if (!IsPngOrJpeg(bytes)) {
    error = "not a PNG or JPEG";
    return false;
  }
  const std::optional<ImageSize> size = ImageDimensions(bytes);
  if (!size) {
    error = "its size cannot be read";
    return false;
  }
  if (size->width == 0 || size->height == 0 || size->width > kMaxImageSide ||
      size->height > kMaxImageSide) {
    error = "it is " + std::to_string(size->width) + "x" + std::to_string(size->height) +
            ", over the " + std::to_string(kMaxImageSide) + " pixels a side allowed";
    return false;
  }
  return true;
}

// ASCII letters, digits, '_' and '.' pass, as in "com.example.game"; an empty id, a space, a slash
// or a byte from 0x80 up fails.
bool HttpHelper::IsPackageId(std::string_view apkId) {
  return !apkId.empty() && std::all_of(apkId.begin(), apkId.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x80 && (std::isalnum(byte) || c == '_' || c == '.');
  });
}

std::optional<std::string> HttpHelper::StorePageUrl(std::string_view apkId) const {
  if (!IsPackageId(apkId)) {
    engine::LogError("not a package id, no store page opened: \"{}\"", apkId);
    return std::nullopt;
  }
  const std::string host = engine::BuildSettings::Current().Get(kPlayStoreHostKey);
  if (host.empty()) {
    engine::LogError("no store host is set, no store page opened");
    return std::nullopt;
  }
  // The host goes in first, then the id. An id that passed IsPackageId has no character that
  // UrlEncode would change.
  return Substitute(Substitute(PlayStoreUrl, "{host}", host), "{0}", UrlEncode(apkId));
}

void HttpHelper::JumpShop(std::string_view apkId) {
  const std::optional<std::string> url = StorePageUrl(apkId);
  if (!url) {
    return;
  }
  std::shared_ptr<engine::UrlOpener> opener;
  {
    // The shared pointer is copied under the lock and used outside it, so a slow Open does not
    // block other users of the mutex, and an opener replaced meanwhile stays alive until the call
    // returns.
    std::lock_guard lock(mutex_);
    opener = opener_;
  }
  std::string error;
  if (!opener->Open(*url, error)) {
    engine::LogError("store page not opened: {}", error);
  }
}

void HttpHelper::SetUrlOpener(std::shared_ptr<engine::UrlOpener> opener) {
  std::lock_guard lock(mutex_);
  // A null opener restores the default one, so JumpShop can call opener_ without a null check.
  opener_ = opener ? std::move(opener) : std::make_shared<engine::SdlUrlOpener>();
}

void HttpHelper::SetTimeouts(engine::HttpTimeouts timeouts) {
  std::lock_guard lock(mutex_);
  timeouts_ = timeouts;
}

// Returns a copy made under the lock, so a caller does not see half of a concurrent SetTimeouts.
engine::HttpTimeouts HttpHelper::timeouts() const {
  std::lock_guard lock(mutex_);
  return timeouts_;
}

}  // namespace RirozoveSDK
