#include "engine/net/http_client.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <memory>
#include <mutex>

#include "engine/net/curl_library_internal.h"

namespace engine {

namespace {

constexpr long kMaxRedirects = 5;
constexpr long kPartialContent = 206;
constexpr const char* kAllowedProtocols = "http,https";

// Holds a plain pointer, so the library must outlive the handle. HttpGet ensures this by declaring
// the shared_ptr first, as locals are destroyed in reverse order.
struct CurlDeleter {
  const CurlLibrary* curl;
  void operator()(CURL* handle) const { curl->easyCleanup(handle); }
};

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
    text.remove_prefix(1);
  }
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
    text.remove_suffix(1);
  }
  return text;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

// Accepts only a whole, non-negative number: empty text, "12x", "+5", "-5" and values too large
// for 64 bits all give nullopt. Spaces are not skipped, so callers trim first.
std::optional<std::int64_t> ParseCount(std::string_view text) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || value < 0) {
    return std::nullopt;
  }
  return value;
}

// What one transfer collects from libcurl's callbacks.
struct Transfer {
  const CurlLibrary* library = nullptr;
  CURL* curl = nullptr;
  HttpBodySink* sink = nullptr;
  HttpResponseHead head;
  bool headDelivered = false;
  bool stoppedBySink = false;
  const std::atomic<bool>* cancel = nullptr;
  bool cancelled = false;
  // An answer that contradicts itself; the transfer stops with this as its error.
  std::string fault;
  std::int64_t bodyBytes = 0;

  // False (fault set) when the body runs past what a 206's Content-Range announced.
  bool FitsTheRange(std::size_t length) {
    bodyBytes += static_cast<std::int64_t>(length);
    const std::optional<ContentRange>& range = head.contentRange;
    if (head.status != kPartialContent || !range || !range->first || !range->last ||
        bodyBytes <= *range->last - *range->first + 1) {
      return true;
    }
    fault = "the body is longer than its Content-Range";
    return false;
  }

  bool DeliverHead() {
    // Set before the sink is called, so that OnHead runs once even when it refuses.
    headDelivered = true;
    library->easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &head.status);
    if (!sink->OnHead(head)) {
      stoppedBySink = true;
      return false;
    }
    return true;
  }
};

std::size_t OnHeaderLine(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::string_view line(data, size * count);
  if (StartsWithNoCase(line, "HTTP/")) {
    transfer.head = {};  // a new response: a redirect or an interim answer came before
  } else if (StartsWithNoCase(line, "content-range:")) {
    transfer.head.contentRange = ParseContentRange(Trim(line.substr(14)));
  } else if (StartsWithNoCase(line, "content-length:")) {
    const std::optional<std::int64_t> length = ParseCount(Trim(line.substr(15)));
    if (transfer.head.contentLength && length != transfer.head.contentLength) {
      transfer.fault = "the answer gives two different Content-Length headers";
      return 0;  // less than given: libcurl stops with a write error
    }
    transfer.head.contentLength = length;
  } else if (StartsWithNoCase(line, "content-encoding:") &&
             !StartsWithNoCase(Trim(line.substr(17)), "identity")) {
    // None was asked for: the bytes are not the resource, and inflated they could be any size.
    transfer.fault = "the answer is encoded (" + std::string(Trim(line.substr(17))) +
                     "), which was not asked for";
    return 0;
  }
  return size * count;
}

// libcurl calls this regularly even while no data arrives, which lets a stalled transfer notice
// the flag.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& transfer = *static_cast<Transfer*>(user);
  if (transfer.cancel && transfer.cancel->load()) {
    transfer.cancelled = true;
    return 1;  // libcurl stops with an aborted-by-callback error
  }
  return 0;
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  if (!transfer.headDelivered && !transfer.DeliverHead()) {
    return 0;  // less than given: libcurl stops with a write error
  }
  if (!transfer.FitsTheRange(length)) {
    return 0;
  }
  if (!transfer.sink->OnData(std::span(reinterpret_cast<const std::byte*>(data), length))) {
    transfer.stoppedBySink = true;
    return 0;
  }
  return length;
}

}  // namespace

HttpResult HttpGet(const HttpRequest& request, HttpBodySink& sink) {
  HttpResult result;
  const std::shared_ptr<const CurlLibrary> library = CurlLibrary::Open(result.error);
  if (!library) {
    return result;
  }
  std::unique_ptr<CURL, CurlDeleter> curl(library->easyInit(), CurlDeleter{library.get()});
  if (!curl) {
    result.error = "cannot start an HTTP transfer";
    return result;
  }
  Transfer transfer;
  transfer.library = library.get();
  transfer.curl = curl.get();
  transfer.sink = &sink;
  transfer.cancel = request.cancel.get();
  char errorText[CURL_ERROR_SIZE] = {};
  const std::string range =
      request.rangeStart ? std::to_string(*request.rangeStart) + "-" : std::string();
  CURL* h = curl.get();
  library->easySetopt(h, CURLOPT_URL, request.url.c_str());
  library->easySetopt(h, CURLOPT_HTTPGET, 1L);
  library->easySetopt(h, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
  library->easySetopt(h, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
  library->easySetopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  library->easySetopt(h, CURLOPT_MAXREDIRS, kMaxRedirects);
  library->easySetopt(h, CURLOPT_NOSIGNAL, 1L);
  library->easySetopt(h, CURLOPT_CONNECTTIMEOUT, request.timeouts.connectSeconds);
  library->easySetopt(h, CURLOPT_LOW_SPEED_TIME, request.timeouts.lowSpeedSeconds);
  library->easySetopt(h, CURLOPT_LOW_SPEED_LIMIT, request.timeouts.lowSpeedBytes);
  library->easySetopt(h, CURLOPT_TIMEOUT, request.timeouts.totalSeconds);
  library->easySetopt(h, CURLOPT_BUFFERSIZE, static_cast<long>(request.bufferSize));
  library->easySetopt(h, CURLOPT_ERRORBUFFER, errorText);
  library->easySetopt(h, CURLOPT_HEADERFUNCTION, &OnHeaderLine);
  library->easySetopt(h, CURLOPT_HEADERDATA, &transfer);
  library->easySetopt(h, CURLOPT_WRITEFUNCTION, &OnBody);
  library->easySetopt(h, CURLOPT_WRITEDATA, &transfer);
  if (request.rangeStart) {
    library->easySetopt(h, CURLOPT_RANGE, range.c_str());
  }
  if (request.cancel) {
    library->easySetopt(h, CURLOPT_NOPROGRESS, 0L);
    library->easySetopt(h, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    library->easySetopt(h, CURLOPT_XFERINFODATA, &transfer);
  }

  const CURLcode code = library->easyPerform(h);
  // An empty body never reaches OnBody: the sink still hears the head.
  if (code == CURLE_OK && !transfer.headDelivered) {
    transfer.DeliverHead();
  }
  library->easyGetinfo(h, CURLINFO_RESPONSE_CODE, &result.status);
  result.stoppedBySink = transfer.stoppedBySink;
  if (!transfer.fault.empty()) {
    result.error = transfer.fault;
    return result;
  }
  if (transfer.stoppedBySink) {
    result.error = "the response was refused";
    return result;
  }
  if (transfer.cancelled) {
    result.error = "the transfer was cancelled";
    return result;
  }
  if (code != CURLE_OK) {
    result.error = errorText[0] != '\0' ? std::string(errorText) : library->easyStrerror(code);
    return result;
  }
  result.completed = true;
  return result;
}

std::optional<ContentRange> ParseContentRange(std::string_view value) {
  value = Trim(value);
  if (!StartsWithNoCase(value, "bytes ")) {
    return std::nullopt;
  }
  value = Trim(value.substr(6));
  const std::size_t slash = value.find('/');
  if (slash == std::string_view::npos) {
    return std::nullopt;
  }
  const std::string_view span = Trim(value.substr(0, slash));
  const std::string_view total = Trim(value.substr(slash + 1));
  ContentRange range;
  if (total != "*") {
    range.total = ParseCount(total);
    if (!range.total) {
      return std::nullopt;
    }
  }
  if (span == "*") {
    return range;
  }
  const std::size_t dash = span.find('-');
  if (dash == std::string_view::npos) {
    return std::nullopt;
  }
  range.first = ParseCount(span.substr(0, dash));
  range.last = ParseCount(span.substr(dash + 1));
  if (!range.first || !range.last || *range.last < *range.first) {
    return std::nullopt;
  }
  return range;
}

}  // namespace engine
