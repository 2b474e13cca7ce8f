#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/redact_url.h"

namespace engine {

/// How long a transfer may take to connect, how slow it may crawl and how long it may take
/// in all before it is given up, so that a dead, stalled or trickling server cannot hold a
/// task forever.
struct HttpTimeouts {
  /// Seconds allowed to connect.
  long connectSeconds = 10;
  /// A transfer slower than lowSpeedBytes per second for this many seconds is stopped.
  long lowSpeedSeconds = 30;
  /// The rate, in bytes per second, under which a transfer counts as stalled.
  long lowSpeedBytes = 1;
  /// Seconds the whole transfer (redirects, headers and body) may take: a promotion clip
  /// over a slow phone connection takes a few minutes at most.
  long totalSeconds = 600;
};

/// One GET request.
struct HttpRequest {
  /// http:// or https:// address; other schemes are refused, redirects included.
  std::string url;
  /// When set, asks for the bytes from this offset to the end (an open-ended range).
  std::optional<std::int64_t> rangeStart;
  HttpTimeouts timeouts;
  /// Bytes libcurl hands over at a time (it keeps at least 1024).
  std::size_t bufferSize = 2048;
  /// When set, the transfer ends (within about a second) once the flag turns true: the
  /// host shutting down does not wait out a stalled server.
  std::shared_ptr<const std::atomic<bool>> cancel;
};

/// The part of a Content-Range header that matters for resuming: "bytes 10-99/100" gives
/// first 10, last 99 and total 100; "bytes */100" (the answer of a refused range) gives total
/// only.
struct ContentRange {
  std::optional<std::int64_t> first;
  std::optional<std::int64_t> last;
  std::optional<std::int64_t> total;
};

/// The final response's status line and headers (after redirects).
struct HttpResponseHead {
  /// The HTTP status code.
  long status = 0;
  /// The Content-Range header, when the server sent a well-formed one.
  std::optional<ContentRange> contentRange;
  /// The Content-Length header: the body's length in bytes, when the server declared it.
  std::optional<std::int64_t> contentLength;
};

/// Receives a response as it arrives. Both calls come from the thread running the transfer.
class HttpBodySink {
 public:
  virtual ~HttpBodySink() = default;
  /// Called once, before any body byte (also for an empty body). Returning false ends the
  /// transfer without reading the body.
  virtual bool OnHead(const HttpResponseHead& head) = 0;
  /// Called for each piece of the body in order. Returning false ends the transfer.
  virtual bool OnData(std::span<const std::byte> data) = 0;
};

/// How a transfer ended.
struct HttpResult {
  /// True when the whole body reached the sink.
  bool completed = false;
  /// True when the sink refused the head or a piece of the body (see error for the reason
  /// the sink gave, if any).
  bool stoppedBySink = false;
  /// The final status; 0 when no response came.
  long status = 0;
  /// What went wrong, without the address's query; empty on success.
  std::string error;
};

/// Runs a GET request to the end, blocking the calling thread: call it from a worker. Safe to
/// call from several threads at once.
///
/// TLS peers are verified against the system's certificate authorities, in this client and
/// in every other one the game uses (the video decoder streams https addresses with FFmpeg's
/// own verification switched on, against the same CA file). Answers that contradict
/// themselves fail the transfer: two Content-Length headers of different values, or a 206
/// whose body runs past the end of its Content-Range. No encoding is asked for, so an answer
/// with a Content-Encoding (a gzip body that could inflate to any size) fails too.
HttpResult HttpGet(const HttpRequest& request, HttpBodySink& sink);

/// Parses a Content-Range value; nullopt when it is not a byte range.
std::optional<ContentRange> ParseContentRange(std::string_view value);

}  // namespace engine
