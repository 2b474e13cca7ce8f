#pragma once

#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine::testing {

/// A real HTTP server on 127.0.0.1 at a free port, for tests and benchmarks of the HTTP
/// code: well-behaved bodies with byte ranges, and the misbehaving servers a download must
/// survive. It handles Range headers itself (never the library's own range handling), so a
/// server can also ignore them. Listens from construction until destruction.
class LoopbackServer {
 public:
  /// How a served body answers a Range header.
  enum class Ranges { Honour, Ignore };

  /// One request as it arrived.
  struct Request {
    std::string path;
    /// The Range header; empty when none was sent.
    std::string range;
  };

  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

  /// Starts listening; throws std::runtime_error when no port can be bound.
  LoopbackServer();
  /// Wakes stalled answers and stops.
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  /// The address of path on this server.
  std::string Url(const std::string& path) const;
  /// Answers GET path with a custom handler.
  void Get(const std::string& path, Handler handler);
  /// Answers GET path with body: "bytes=N-" gets 206 from N, or 416 with "bytes */size"
  /// when N is at or past the end; with Ranges::Ignore every answer is the whole body, 200.
  void Serve(const std::string& path, std::string body, Ranges ranges = Ranges::Honour);
  /// Answers GET path with status and body.
  void ServeStatus(const std::string& path, int status, std::string body);
  /// Announces body in full, sends its first half, then drops the connection.
  void ServeHalfThenClose(const std::string& path, std::string body);
  /// Announces body in full, sends its first `sent` bytes, then goes silent until the
  /// server is destroyed.
  void ServeStalling(const std::string& path, std::string body, std::size_t sent);

  /// Every request so far, in order of arrival.
  std::vector<Request> requests() const;

 private:
  void Record(const httplib::Request& request);
  bool WaitForRelease();

  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::condition_variable released_;
  bool stopping_ = false;
  std::vector<Request> requests_;
};

}  // namespace engine::testing
