#pragma once

#include <atomic>
#include <memory>
#include <string>

namespace engine {

/// One HEAD request on a thread of its own, polled from the main thread: for checks such as
/// "does the internet answer" that must never freeze a frame.
class HttpProbe {
 public:
  struct Result {
    /// No answer: the host was not found, the connection failed or the time-out passed.
    bool networkError = false;
    /// An answer that was not HTTP, or a malformed address.
    bool protocolError = false;
    long responseCode = 0;
  };

  /// Starts a HEAD request to url that gives up after timeoutSeconds.
  static std::shared_ptr<HttpProbe> Head(const std::string& url, float timeoutSeconds);

  /// True once the request ended, whatever its outcome.
  bool done() const { return done_.load(std::memory_order_acquire); }
  /// The outcome; valid once done().
  Result result() const { return result_; }

 private:
  HttpProbe() = default;
  void Run(std::string url, float timeoutSeconds);

  std::atomic<bool> done_{false};
  Result result_;
};

}  // namespace engine
