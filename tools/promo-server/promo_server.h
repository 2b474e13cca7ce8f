#pragma once

#include <httplib.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace promo_server {

/// What a PromoServer serves and where it listens.
struct Options {
  /// Folders searched in order for a requested path ("/crosspromo.json" is the file
  /// crosspromo.json of the first folder that has it).
  std::vector<std::filesystem::path> roots;
  /// Port on 127.0.0.1; 0 picks a free one.
  int port = 0;
};

/// The development catalogue server: files of its folders over HTTP on the loopback, with
/// byte ranges ("bytes=N-" and "bytes=N-M"; a start past the end is 416 with the total
/// length). In served .json files the text "{{BASE}}" becomes the server's own base URL,
/// so catalogue entries can point back at it. Paths with anything but letters, digits,
/// '-', '_' and '.' in their segments, or with "." or ".." segments, are 404: nothing
/// outside the folders is ever read. Listens from construction until destruction.
class PromoServer {
 public:
  /// One request as it arrived, with the status it got.
  struct Request {
    std::string path;
    /// The Range header; empty when none was sent.
    std::string range;
    int status = 0;
  };

  /// Starts listening; throws std::runtime_error when the port cannot be bound.
  explicit PromoServer(Options options);
  /// Stops and waits for the listening thread.
  ~PromoServer();
  PromoServer(const PromoServer&) = delete;
  PromoServer& operator=(const PromoServer&) = delete;

  /// "http://127.0.0.1:PORT", without a trailing slash.
  std::string base() const;
  /// The address of path ("/crosspromo.json") on this server.
  std::string Url(const std::string& path) const;
  /// The port it listens on.
  int port() const { return port_; }
  /// Every request so far, in order of arrival.
  std::vector<Request> requests() const;
  /// Blocks until the server has stopped (for the program's main thread).
  void Wait();

 private:
  void Answer(const httplib::Request& request, httplib::Response& response);
  void Respond(const httplib::Request& request, httplib::Response& response) const;
  void Record(const httplib::Request& request, const httplib::Response& response);

  Options options_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<Request> requests_;
};

/// The file a request path names inside the first root that has it; empty when the path is
/// malformed or no root has a regular file there.
std::filesystem::path FindFile(const std::vector<std::filesystem::path>& roots,
                               const std::string& path);

}  // namespace promo_server
