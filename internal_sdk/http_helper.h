#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/singleton.h"
#include "engine/net/http_client.h"
#include "engine/net/url_opener.h"
#include "engine/render/sprite.h"
#include "engine/tasks/tasks.h"

namespace RirozoveSDK {

/// Why a file download failed; the message names the address without its query.
class DownloadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// HTTP downloads for the in-house SDK: a URL into a file (continuing a partial file) or
/// into memory, an image into a sprite, a file's recorded hash, and store pages.
///
/// Every transfer (request, headers and body) runs on the worker pool; the awaiting task
/// resumes on its own executor, so a main-thread caller never waits inside a frame and its
/// callback runs on the main thread. Connecting may take 10 s, a transfer that moves under
/// 1 byte/s for 30 s is given up and every transfer ends after 600 s in all; shutting the
/// task system down ends every transfer within about a second. Downloads are independent; two
/// downloads to one local path must not overlap. Addresses are logged without their query.
class HttpHelper : public Assets::Scripts::Common::Singleton<HttpHelper> {
 public:
  /// Bytes moved per read of a body, for both download forms. Each piece is written and
  /// handed to the system as it arrives; 2 KiB pieces made a loopback download half as
  /// fast as curl.
  static constexpr std::size_t kTransferBuffer = 131072;
  /// Longest answer a memory download keeps unless its caller states another limit: the
  /// catalogues and cross-maps are a few kilobytes, so 4 MiB leaves room without letting an
  /// endless body fill the memory.
  static constexpr std::size_t kMaxDocumentBytes = 4u << 20;
  /// Longest answer a file download writes unless its caller states another limit: the
  /// promotion clips are under a megabyte, so 64 MiB leaves room without letting a 5 GB
  /// answer fill the player's storage.
  static constexpr std::size_t kMaxFileBytes = 64u << 20;
  /// Longest image file LoadImage downloads: icons are tens of kilobytes.
  static constexpr std::size_t kMaxImageBytes = 8u << 20;
  /// Widest and tallest image the SDK decodes, as the video decoder's frames: a 16000 x 16000
  /// picture would take 1 GB once decoded.
  static constexpr std::uint32_t kMaxImageSide = 4096;

  /// The size an image states in its header.
  struct ImageSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
  };
  /// The Android store's app-details page; {host} is the "store.playStoreHost" setting.
  static constexpr std::string_view PlayStoreUrl = "https://{host}/store/apps/details?id={0}";
  /// The iOS store page; {host} is the "store.appStoreHost" setting. Not used on Android.
  static constexpr std::string_view AppStoreUrl = "https://{host}/app/apple-store/id{0}";

  /// Downloads url into the file at localPath. With isOverWrite false and a file present,
  /// asks for the bytes from the file's length on: a 206 answer starting there is appended;
  /// a 200 answer (a server that ignores ranges) replaces the file from byte 0; a 416 answer
  /// whose total equals the file's length means the file was complete. With isOverWrite true
  /// (or no file) the whole body replaces the file. Every chunk is flushed as it arrives, so
  /// an interrupted download leaves what came on disk for the next resume. Any other status,
  /// a transport error or a file error fails the task with DownloadError, writes nothing of
  /// an error body, and skips callback. An answer longer than maxBytes fails the same way:
  /// refused at once when its Content-Length says so, otherwise stopped as it grows past (what
  /// came stays in the file). On success callback (may be empty) runs on the awaiting
  /// executor before the task completes.
  engine::Tasks::Awaitable<void> ResumeDownload(std::string url, std::string localPath,
                                                bool isOverWrite, std::function<void()> callback,
                                                std::size_t maxBytes = kMaxFileBytes);
  /// Downloads url into ms (replacing its content), at most maxBytes of it. True when a
  /// success status came and the whole body was read; false, with an error line, for an
  /// error status (4xx, 5xx), a transport error (the bytes that came before it stay in ms),
  /// or an answer longer than maxBytes (refused at once when its Content-Length says so,
  /// otherwise stopped as it grows past; ms is then empty). ms must outlive the task; it is
  /// written only on the awaiting executor. callback runs on success only. Never fails.
  engine::Tasks::Awaitable<bool> ResumeDownload(std::string url, std::vector<std::uint8_t>& ms,
                                                std::function<void()> callback,
                                                std::size_t maxBytes = kMaxDocumentBytes);
  /// Fire and forget: downloads url (at most kMaxImageBytes), decodes it (PNG or JPEG of at
  /// most kMaxImageSide pixels a side, read from its header before decoding; the texture
  /// takes the image's own size, size is the caller's hint; other formats are refused) and passes a
  /// sprite covering the whole texture, pivot at its bottom left, to callbacks on the main thread.
  /// Any failure is logged as an error and callbacks is not called.
  void LoadImage(std::string url, std::pair<std::int32_t, std::int32_t> size,
                 std::function<void(std::shared_ptr<engine::Sprite>)> callbacks);
  /// True when the hash recorded in localPath + ".mate" (UTF-16 text) equals hash, both
  /// trimmed of surrounding white space and compared without case. A missing side file reads
  /// as "", so it matches only a blank hash; an unreadable one never matches.
  engine::Tasks::Awaitable<bool> CheckFile(std::string hash, std::string localPath);
  /// Opens the Android store page of a package id once through the open-URL service. A
  /// malformed id (anything but letters, digits, underscores and dots) or a refused open
  /// is logged and opens nothing.
  void JumpShop(std::string_view apkId);

  /// The store page address JumpShop opens, or nullopt (logged) for a malformed id.
  std::optional<std::string> StorePageUrl(std::string_view apkId) const;
  /// True for a well-formed package id: letters, digits, underscores and dots, not empty.
  static bool IsPackageId(std::string_view apkId);
  /// True when bytes start as a PNG or a JPEG does: the only images the SDK decodes.
  static bool IsPngOrJpeg(std::span<const std::uint8_t> bytes);
  /// The size a PNG or JPEG states in its header, without decoding it; nullopt when the
  /// bytes are neither or the header cannot be read.
  static std::optional<ImageSize> ImageDimensions(std::span<const std::uint8_t> bytes);
  /// True for the images the SDK decodes: a PNG or JPEG whose header states a size of at
  /// most kMaxImageSide a side; otherwise false with the reason in error.
  static bool CheckImage(std::span<const std::uint8_t> bytes, std::string& error);

  /// Replaces the open-URL service (SDL's by default); tests and tools record instead.
  void SetUrlOpener(std::shared_ptr<engine::UrlOpener> opener);
  /// Replaces the connect and stall limits (tests shorten them).
  void SetTimeouts(engine::HttpTimeouts timeouts);
  /// The connect and stall limits in use.
  engine::HttpTimeouts timeouts() const;

 private:
  friend class Assets::Scripts::Common::Singleton<HttpHelper>;
  HttpHelper();

  engine::HttpRequest MakeRequest(std::string url) const;

  mutable std::mutex mutex_;
  std::shared_ptr<engine::UrlOpener> opener_;
  engine::HttpTimeouts timeouts_;
};

}  // namespace RirozoveSDK
