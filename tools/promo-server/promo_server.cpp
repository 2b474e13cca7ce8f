/*
 * Serves files from a list of folders over HTTP on the loopback, from a background thread that the
 * server object owns. A GET request is mapped to a file, read whole into memory, filled in with
 * the server's own address if it is JSON, and answered in full or as one byte range. The outcome
 * is then added to a request log, which a mutex guards because handlers and callers run on
 * different threads. The port is bound before the thread starts, so the address is known as soon
 * as construction ends.
 */
#include "tools/promo-server/promo_server.h"

#include <charconv>
#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace promo_server {

namespace {

constexpr const char* kHost = "127.0.0.1";
constexpr std::string_view kBaseMarker = "{{BASE}}";

// Both ends are inclusive, as in the header. No last means up to the end of the body.
struct ByteRange {
  std::size_t first = 0;
  std::optional<std::size_t> last;
};

// An empty segment comes from a doubled or trailing slash, so "/a//b" and "/a/" are refused. The
// characters are an allow list: a backslash, colon, percent sign or space fails too.
bool IsSafeSegment(std::string_view segment) {
  if (segment.empty() || segment == "." || segment == "..") {
    return false;
  }
  for (char c : segment) {
    const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_' || c == '.';
    if (!safe) {
      return false;
    }
  }
  return true;
}

std::optional<std::size_t> ParseSize(std::string_view text) {
  std::size_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character that is not a digit, so "12x" is caught by ptr != end.
  // A number too large for size_t is caught by ec.
  if (text.empty() || ec != std::errc() || ptr != end) {
    return std::nullopt;
  }
  return value;
}

// "bytes=N-" or "bytes=N-M"; anything else (suffix ranges, several ranges) is ignored and
// answered with the whole body, which HTTP allows.
std::optional<ByteRange> ParseRange(std::string_view header) {
  constexpr std::string_view kPrefix = "bytes=";
  if (!header.starts_with(kPrefix)) {
    return std::nullopt;
  }
  header.remove_prefix(kPrefix.size());
  const std::size_t dash = header.find('-');
  if (dash == std::string_view::npos) {
    return std::nullopt;
  }
  // In a suffix range such as "bytes=-500" the part before the dash is empty and fails here. A
  // list such as "bytes=0-1,5-6" fails further down, where the tail "1,5-6" is not a number.
  const std::optional<std::size_t> first = ParseSize(header.substr(0, dash));
  if (!first) {
    return std::nullopt;
  }
  const std::string_view tail = header.substr(dash + 1);
  if (tail.empty()) {
    return ByteRange{*first, std::nullopt};
  }
  const std::optional<std::size_t> last = ParseSize(tail);
  if (!last || *last < *first) {
    return std::nullopt;
  }
  return ByteRange{*first, last};
}

// The comparison is case-sensitive, so ".PNG" gets the generic type at the end.
std::string ContentType(const std::filesystem::path& file) {
  const std::string ext = file.extension().string();
  if (ext == ".json")
    return "application/json";
  if (ext == ".mp4")
    return "video/mp4";
  if (ext == ".png")
    return "image/png";
  if (ext == ".jpg" || ext == ".jpeg")
    return "image/jpeg";
  return "application/octet-stream";
}

std::optional<std::string> ReadWhole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // Tests the input stream on purpose: copying an empty file sets the fail bit on text, not the
  // bad bit on in, so the file is served as an empty body and not taken for missing.
  return in.bad() ? std::nullopt : std::optional<std::string>(text.str());
}

void ReplaceAll(std::string& text, std::string_view marker, const std::string& value) {
  // The search resumes behind the inserted value, so a value that contained the marker would not
  // be expanded again and the loop still ends.
  for (std::size_t at = text.find(marker); at != std::string::npos;
       at = text.find(marker, at + value.size())) {
    text.replace(at, marker.size(), value);
  }
}

}  // namespace

std::filesystem::path FindFile(const std::vector<std::filesystem::path>& roots,
                               const std::string& path) {
  if (!path.starts_with('/')) {
    return {};
  }
  std::filesystem::path relative;
  std::string_view rest = std::string_view(path).substr(1);
  while (true) {
    const std::size_t slash = rest.find('/');
    // Without a further slash the count is npos and the segment is the whole rest. For "/" that
    // rest is empty, so the path is refused.
    const std::string_view segment = rest.substr(0, slash);
    if (!IsSafeSegment(segment)) {
      return {};
    }
    relative /= std::string(segment);
    if (slash == std::string_view::npos) {
      break;
    }
    rest.remove_prefix(slash + 1);
  }
  for (const std::filesystem::path& root : roots) {
    std::error_code ec;
    const std::filesystem::path file = root / relative;
    // The error_code overload does not throw; a root that cannot be queried counts as not having
    // the file, and the next one is tried.
    if (std::filesystem::is_regular_file(file, ec)) {
      return file;
    }
  }
  return {};
}

PromoServer::PromoServer(Options options) : options_(std::move(options)) {
  // The library's own range handling would answer before the handler could.
  server_.set_pre_routing_handler([](const httplib::Request& request, httplib::Response&) {
    // Only the parsed ranges are cleared. The Range header itself stays in the request, where
    // Respond and Record read it.
    const_cast<httplib::Request&>(request).ranges.clear();
    return httplib::Server::HandlerResponse::Unhandled;
  });
  // The pattern matches any path, so requests that end in 404 also pass through Answer and are
  // recorded.
  server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
    Answer(request, response);
  });
  // Short waits on idle connections, so that stopping does not sit out a keep-alive.
  server_.set_keep_alive_timeout(1);
  server_.set_read_timeout(5, 0);
  // Brings both ways of binding down to one number: the port in use, or -1 on failure. A fixed
  // port is kept only if binding to it succeeded.
  port_ = options_.port == 0 ? server_.bind_to_any_port(kHost)
                             : (server_.bind_to_port(kHost, options_.port) ? options_.port : -1);
  if (port_ <= 0) {
    throw std::runtime_error("cannot listen on " + std::string(kHost) + ":" +
                             std::to_string(options_.port));
  }
  // port_ is final before the thread starts, so handlers can call base() without the lock.
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  // stop() before the loop runs would be lost, and the join would never return.
  while (!server_.is_running()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// stop() makes the listening loop return, and the join keeps the members alive until the thread no
// longer uses them. If Wait has already joined, there is nothing left to join.
PromoServer::~PromoServer() {
  server_.stop();
  if (thread_.joinable()) {
    thread_.join();
  }
}

std::string PromoServer::base() const {
  return "http://" + std::string(kHost) + ":" + std::to_string(port_);
}

std::string PromoServer::Url(const std::string& path) const {
  return base() + path;
}

// Returns a copy made under the lock, so the caller can read it while new requests come in.
std::vector<PromoServer::Request> PromoServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void PromoServer::Wait() {
  if (thread_.joinable()) {
    thread_.join();
  }
}

void PromoServer::Answer(const httplib::Request& request, httplib::Response& response) {
  Respond(request, response);
  // Before the answer leaves, so a client that has its answer finds it recorded.
  Record(request, response);
}

void PromoServer::Respond(const httplib::Request& request, httplib::Response& response) const {
  const std::filesystem::path file = FindFile(options_.roots, request.path);
  std::optional<std::string> body = file.empty() ? std::nullopt : ReadWhole(file);
  if (!body) {
    response.status = 404;
    response.set_content("not found", "text/plain");
    return;
  }
  if (file.extension() == ".json") {
    // Done before any size is taken, so ranges and lengths refer to the expanded text. With port
    // 8080 the address has 21 characters against the marker's 8, so each replacement adds 13
    // bytes.
    ReplaceAll(*body, kBaseMarker, base());
  }
  const std::string type = ContentType(file);
  response.set_header("Accept-Ranges", "bytes");
  const std::optional<ByteRange> range =
      request.has_header("Range") ? ParseRange(request.get_header_value("Range")) : std::nullopt;
  if (!range) {
    response.status = 200;
    response.set_content(*body, type);
    return;
  }
  const std::size_t size = body->size();
  // Also catches every range on an empty body, so size - 1 below cannot wrap around.
  if (range->first >= size) {
    response.status = 416;
    response.set_header("Content-Range", "bytes */" + std::to_string(size));
    response.set_content("range not satisfiable", "text/plain");
    return;
  }
  // An end past the body is cut back: "bytes=90-200" on 100 bytes gives last = 99, the header
  // "bytes 90-99/100" and 99 - 90 + 1 = 10 bytes.
  const std::size_t last = std::min(range->last.value_or(size - 1), size - 1);
  response.status = 206;
  response.set_header("Content-Range", "bytes " + std::to_string(range->first) + "-" +
                                           std::to_string(last) + "/" + std::to_string(size));
  response.set_content(body->substr(range->first, last - range->first + 1), type);
}

void PromoServer::Record(const httplib::Request& request, const httplib::Response& response) {
  std::lock_guard lock(mutex_);
  requests_.push_back({request.path, request.get_header_value("Range"), response.status});
}

}  // namespace promo_server
