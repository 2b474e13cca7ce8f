/*
 * Runs an HTTP server on a thread of its own, so client code can meet good, partial and broken
 * answers. The constructor binds a port, starts the thread and returns once the loop runs; the
 * Serve functions then register handlers through Get. A request first passes a hook that records
 * it and drops its parsed ranges, then goes on to its handler. One mutex guards the request list
 * and the stop flag, which the destructor raises to wake stalled answers before it joins the
 * thread.
 */
#include "engine/testing/loopback_server.h"

#include <charconv>
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

namespace engine::testing {

namespace {

constexpr const char* kHost = "127.0.0.1";
constexpr const char* kBodyType = "application/octet-stream";
// Upper bound on a stalled answer's wait; destroying the server ends the wait sooner.
constexpr auto kLongestStall = std::chrono::seconds(120);

// The N of "bytes=N-"; nullopt for anything else.
std::optional<std::size_t> OpenRangeStart(const std::string& header) {
  constexpr std::string_view kPrefix = "bytes=";
  // "bytes=5-9" and "bytes=-5" fail here because they do not end in a dash.
  if (header.rfind(kPrefix, 0) != 0 || header.empty() || header.back() != '-') {
    return std::nullopt;
  }
  std::size_t start = 0;
  const char* first = header.data() + kPrefix.size();
  const char* last = header.data() + header.size() - 1;
  const auto [ptr, ec] = std::from_chars(first, last, start);
  // The number must fill everything between prefix and dash: "bytes=-" has no digits, and
  // "bytes=0-4,8-" stops parsing at the first dash, so both give nullopt. A number too large for
  // size_t sets ec.
  if (ec != std::errc() || ptr != last) {
    return std::nullopt;
  }
  return start;
}

}  // namespace

LoopbackServer::LoopbackServer() {
  // The library's own range handling would cut bodies whatever the handler meant.
  server_.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
    // Runs before routing, so requests for paths without a handler are recorded too.
    Record(request);
    const_cast<httplib::Request&>(request).ranges.clear();
    return httplib::Server::HandlerResponse::Unhandled;
  });
  // Short waits on idle connections, so that stopping does not sit out a keep-alive.
  server_.set_keep_alive_timeout(1);
  server_.set_read_timeout(1, 0);
  // Binding before the thread starts makes the port known to Url as soon as the constructor
  // returns, and lets a failed bind throw while there is no thread to join.
  port_ = server_.bind_to_any_port(kHost);
  if (port_ <= 0) {
    throw std::runtime_error("the loopback server cannot bind a port");
  }
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  // stop() before the loop runs would be lost, and the join would never return.
  while (!server_.is_running()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

LoopbackServer::~LoopbackServer() {
  {
    // Setting the flag under the mutex keeps a waiter from missing the wake-up between testing the
    // flag and falling asleep.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  released_.notify_all();
  server_.stop();
  thread_.join();
}

std::string LoopbackServer::Url(const std::string& path) const {
  return "http://" + std::string(kHost) + ":" + std::to_string(port_) + path;
}

void LoopbackServer::Get(const std::string& path, Handler handler) {
  server_.Get(path, std::move(handler));
}

void LoopbackServer::Serve(const std::string& path, std::string body, Ranges ranges) {
  // The handler outlives this call and may be copied, so it shares one immutable body instead of
  // carrying its own.
  auto shared = std::make_shared<const std::string>(std::move(body));
  Get(path, [shared, ranges](const httplib::Request& request, httplib::Response& response) {
    const std::string& whole = *shared;
    const std::optional<std::size_t> start = ranges == Ranges::Honour && request.has_header("Range")
                                                 ? OpenRangeStart(request.get_header_value("Range"))
                                                 : std::nullopt;
    if (!start) {
      response.status = 200;
      response.set_content(whole, kBodyType);
      return;
    }
    // For a body of 10 bytes, "bytes=4-" gets 206 with "bytes 4-9/10" and 6 bytes, while
    // "bytes=10-" gets 416. An empty body fails this test for any start, so size() - 1 below
    // cannot wrap.
    if (*start >= whole.size()) {
      response.status = 416;
      response.set_header("Content-Range", "bytes */" + std::to_string(whole.size()));
      response.set_content("range not satisfiable", "text/plain");
      return;
    }
    response.status = 206;
    response.set_header("Content-Range", "bytes " + std::to_string(*start) + "-" +
                                             std::to_string(whole.size() - 1) + "/" +
                                             std::to_string(whole.size()));
    response.set_content(whole.substr(*start), kBodyType);
  });
}

void LoopbackServer::ServeStatus(const std::string& path, int status, std::string body) {
  Get(path, [status, body](const httplib::Request&, httplib::Response& response) {
    response.status = status;
    response.set_content(body, "text/plain");
  });
}

void LoopbackServer::ServeHalfThenClose(const std::string& path, std::string body) {
  auto shared = std::make_shared<const std::string>(std::move(body));
  Get(path, [shared](const httplib::Request&, httplib::Response& response) {
    response.set_content_provider(
        shared->size(), kBodyType,
        [shared](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
          // The library calls again with a higher offset until the announced size is sent. With 5
          // bytes, half is 2: the call at offset 0 sends 2 bytes, the one at offset 2 drops the
          // connection.
          const std::size_t half = shared->size() / 2;
          if (offset >= half) {
            return false;  // drops the connection
          }
          sink.write(shared->data() + offset, std::min(length, half - offset));
          return true;
        });
  });
}

void LoopbackServer::ServeStalling(const std::string& path, std::string body, std::size_t sent) {
  auto shared = std::make_shared<const std::string>(std::move(body));
  Get(path, [this, shared, sent](const httplib::Request&, httplib::Response& response) {
    response.set_content_provider(
        shared->size(), kBodyType,
        [this, shared, sent](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
          // With sent at 0 the answer stalls before any body byte; with sent at or past the body's
          // size the body goes out whole and nothing stalls.
          if (offset < sent) {
            sink.write(shared->data() + offset, std::min(length, sent - offset));
            return true;
          }
          WaitForRelease();
          return false;
        });
  });
}

std::vector<LoopbackServer::Request> LoopbackServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void LoopbackServer::Record(const httplib::Request& request) {
  std::lock_guard lock(mutex_);
  requests_.push_back({request.path, request.get_header_value("Range")});
}

bool LoopbackServer::WaitForRelease() {
  std::unique_lock lock(mutex_);
  // True when the server is stopping, false when the time ran out. The predicate is tested before
  // sleeping, so a flag raised earlier returns at once.
  return released_.wait_for(lock, kLongestStall, [this] { return stopping_; });
}

}  // namespace engine::testing
