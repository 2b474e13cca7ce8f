#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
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

  /// A certificate and its key, PEM files, for a server that speaks https.
  struct Tls {
    std::string certificateFile;
    std::string keyFile;
  };
  /// Writes a fresh self-signed certificate for 127.0.0.1 and its key into folder (with
  /// the openssl tool); throws std::runtime_error when it cannot.
  static Tls MakeSelfSignedCertificate(const std::string& folder);

  /// Starts listening (https with tls); throws std::runtime_error when no port can be bound.
  explicit LoopbackServer(const std::optional<Tls>& tls = std::nullopt);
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

  // Hostile answers, one a misbehaviour.

  /// Announces length bytes and sends filler until the client stops reading (a 5 GB
  /// length, or a body far larger than anyone should keep).
  void ServeDeclaredLength(const std::string& path, std::uint64_t length);
  /// Sends filler in chunks, without a length, until the client stops reading.
  void ServeEndless(const std::string& path);
  /// Announces body in full and sends it bytesPerSecond at a time, one piece a second: a
  /// transfer never slow enough to count as stalled.
  void ServeTrickle(const std::string& path, std::string body, std::size_t bytesPerSecond);
  /// Answers with body and two Content-Length headers: the true one and otherLength.
  void ServeConflictingLengths(const std::string& path, std::string body, std::size_t otherLength);
  /// Answers "bytes=N-" with a 206 whose Content-Range covers N to the end of a resource
  /// of resourceSize bytes, but whose body is body, longer than that range.
  void ServeOverlongRange(const std::string& path, std::size_t resourceSize, std::string body);

  /// Announces declaredLength bytes and sends body instead: a short body (the connection
  /// closes after it) or a long one (more than announced, in one piece).
  void ServeWrongLength(const std::string& path, std::string body, std::size_t declaredLength);
  /// Sends the first half of body in chunks, then drops the connection without the last
  /// chunk.
  void ServeTruncatedChunks(const std::string& path, std::string body);
  /// Answers 302 with location; a path that names itself makes a redirect loop.
  void ServeRedirect(const std::string& path, std::string location);
  /// Answers with a small body under a header of headerBytes bytes.
  void ServeHugeHeader(const std::string& path, std::size_t headerBytes);
  /// Answers with expandedBytes of zeros gzip-compressed, as Content-Encoding gzip: a few
  /// hundred kilobytes on the wire that inflate a thousandfold.
  void ServeGzipBomb(const std::string& path, std::size_t expandedBytes);

  /// Every request so far, in order of arrival.
  std::vector<Request> requests() const;

 private:
  void Record(const httplib::Request& request);
  /// Waits until the server stops or longest passed; true when it stops.
  bool WaitForRelease(std::chrono::milliseconds longest = std::chrono::seconds(120));
  bool Stopping() const;
  static bool SendFiller(httplib::DataSink& sink, std::size_t wanted);

  std::unique_ptr<httplib::Server> server_;
  bool tls_ = false;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::condition_variable released_;
  bool stopping_ = false;
  std::vector<Request> requests_;
};

}  // namespace engine::testing
