#include "engine/testing/loopback_server.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>

#include <zlib.h>

namespace engine::testing {

namespace {

constexpr const char* kHost = "127.0.0.1";
constexpr const char* kBodyType = "application/octet-stream";
// Bytes of filler sent at a time by the answers that never end.
constexpr std::size_t kFillerPiece = 65536;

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

// expandedBytes of zeros as one gzip member, compressed as hard as zlib can.
std::string GzipZeros(std::size_t expandedBytes) {
  constexpr int kGzipWindowBits = 15 + 16;
  constexpr int kMemoryLevel = 9;
  constexpr std::size_t kPiece = 1 << 20;
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, kGzipWindowBits, kMemoryLevel,
                   Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("zlib cannot start a gzip stream");
  }
  static const std::string zeros(kPiece, '\0');
  std::string out;
  std::string buffer(kPiece, '\0');
  std::size_t left = expandedBytes;
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    const std::size_t piece = std::min(left, kPiece);
    left -= piece;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    stream.avail_in = static_cast<uInt>(piece);
    const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    do {
      stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
      stream.avail_out = static_cast<uInt>(buffer.size());
      status = deflate(&stream, flush);
      out.append(buffer.data(), buffer.size() - stream.avail_out);
    } while (stream.avail_out == 0);
  }
  deflateEnd(&stream);
  return out;
}

}  // namespace

LoopbackServer::Tls LoopbackServer::MakeSelfSignedCertificate(const std::string& folder) {
  Tls tls{folder + "/loopback-cert.pem", folder + "/loopback-key.pem"};
  const std::string command =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1"
      " -addext subjectAltName=IP:127.0.0.1 -keyout '" +
      tls.keyFile + "' -out '" + tls.certificateFile + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) {
    throw std::runtime_error("openssl cannot make a test certificate");
  }
  return tls;
}

LoopbackServer::LoopbackServer(const std::optional<Tls>& tls) {
  if (tls) {
    server_ =
        std::make_unique<httplib::SSLServer>(tls->certificateFile.c_str(), tls->keyFile.c_str());
    tls_ = true;
  } else {
    server_ = std::make_unique<httplib::Server>();
  }
  if (!server_->is_valid()) {
    throw std::runtime_error("the loopback server cannot use its certificate");
  }
  // The library's own range handling would cut bodies whatever the handler meant.
  server_->set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
    Record(request);
    const_cast<httplib::Request&>(request).ranges.clear();
    return httplib::Server::HandlerResponse::Unhandled;
  });
  // Short waits on idle connections, so that stopping does not sit out a keep-alive.
  server_->set_keep_alive_timeout(1);
  server_->set_read_timeout(1, 0);
  port_ = server_->bind_to_any_port(kHost);
  if (port_ <= 0) {
    throw std::runtime_error("the loopback server cannot bind a port");
  }
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // stop() before the loop runs would be lost, and the join would never return.
  while (!server_->is_running()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

LoopbackServer::~LoopbackServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  released_.notify_all();
  server_->stop();
  thread_.join();
}

std::string LoopbackServer::Url(const std::string& path) const {
  return (tls_ ? "https://" : "http://") + std::string(kHost) + ":" + std::to_string(port_) + path;
}

void LoopbackServer::Get(const std::string& path, Handler handler) {
  server_->Get(path, std::move(handler));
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

void LoopbackServer::ServeDeclaredLength(const std::string& path, std::uint64_t length) {
  Get(path, [this, length](const httplib::Request&, httplib::Response& response) {
    response.set_content_provider(static_cast<std::size_t>(length), kBodyType,
                                  [this](std::size_t, std::size_t wanted, httplib::DataSink& sink) {
                                    return !Stopping() && SendFiller(sink, wanted);
                                  });
  });
}

void LoopbackServer::ServeEndless(const std::string& path) {
  Get(path, [this](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider(kBodyType, [this](std::size_t, httplib::DataSink& sink) {
      return !Stopping() && SendFiller(sink, kFillerPiece);
    });
  });
}

void LoopbackServer::ServeTrickle(const std::string& path, std::string body,
                                  std::size_t bytesPerSecond) {
  auto shared = std::make_shared<const std::string>(std::move(body));
  Get(path, [this, shared, bytesPerSecond](const httplib::Request&, httplib::Response& response) {
    response.set_content_provider(
        shared->size(), kBodyType,
        [this, shared, bytesPerSecond](std::size_t offset, std::size_t length,
                                       httplib::DataSink& sink) {
          if (offset > 0 && WaitForRelease(std::chrono::seconds(1))) {
            return false;
          }
          return sink.write(shared->data() + offset,
                            std::min({length, bytesPerSecond, shared->size() - offset}));
        });
  });
}

void LoopbackServer::ServeConflictingLengths(const std::string& path, std::string body,
                                             std::size_t otherLength) {
  Get(path, [body, otherLength](const httplib::Request&, httplib::Response& response) {
    // The library adds the true length as it writes the answer.
    response.headers.emplace("Content-Length", std::to_string(otherLength));
    response.set_content(body, kBodyType);
  });
}

void LoopbackServer::ServeOverlongRange(const std::string& path, std::size_t resourceSize,
                                        std::string body) {
  Get(path, [resourceSize, body](const httplib::Request& request, httplib::Response& response) {
    const std::optional<std::size_t> start = OpenRangeStart(request.get_header_value("Range"));
    response.status = 206;
    response.set_header("Content-Range", "bytes " + std::to_string(start.value_or(0)) + "-" +
                                             std::to_string(resourceSize - 1) + "/" +
                                             std::to_string(resourceSize));
    response.set_content(body, kBodyType);
  });
}

void LoopbackServer::ServeWrongLength(const std::string& path, std::string body,
                                      std::size_t declaredLength) {
  auto shared = std::make_shared<const std::string>(std::move(body));
  Get(path, [shared, declaredLength](const httplib::Request&, httplib::Response& response) {
    response.set_content_provider(
        declaredLength, kBodyType,
        [shared](std::size_t offset, std::size_t, httplib::DataSink& sink) {
          if (offset >= shared->size()) {
            return false;  // drops the connection
          }
          return sink.write(shared->data() + offset, shared->size() - offset);
        });
  });
}

void LoopbackServer::ServeTruncatedChunks(const std::string& path, std::string body) {
  auto shared = std::make_shared<const std::string>(std::move(body));
  Get(path, [shared](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider(
        kBodyType, [shared](std::size_t offset, httplib::DataSink& sink) {
          constexpr std::size_t kChunk = 1000;
          const std::size_t half = shared->size() / 2;
          if (offset >= half) {
            return false;  // no terminating chunk
          }
          return sink.write(shared->data() + offset, std::min(kChunk, half - offset));
        });
  });
}

void LoopbackServer::ServeRedirect(const std::string& path, std::string location) {
  Get(path, [location](const httplib::Request&, httplib::Response& response) {
    response.set_redirect(location);
  });
}

void LoopbackServer::ServeHugeHeader(const std::string& path, std::size_t headerBytes) {
  Get(path, [headerBytes](const httplib::Request&, httplib::Response& response) {
    response.set_header("X-Filler", std::string(headerBytes, 'h'));
    response.set_content("small body", "text/plain");
  });
}

void LoopbackServer::ServeGzipBomb(const std::string& path, std::size_t expandedBytes) {
  auto shared = std::make_shared<const std::string>(GzipZeros(expandedBytes));
  Get(path, [shared](const httplib::Request&, httplib::Response& response) {
    response.set_header("Content-Encoding", "gzip");
    response.set_content(*shared, kBodyType);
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

bool LoopbackServer::WaitForRelease(std::chrono::milliseconds longest) {
  std::unique_lock lock(mutex_);
  return released_.wait_for(lock, longest, [this] { return stopping_; });
}

bool LoopbackServer::Stopping() const {
  std::lock_guard lock(mutex_);
  return stopping_;
}

bool LoopbackServer::SendFiller(httplib::DataSink& sink, std::size_t wanted) {
  static const std::string filler(kFillerPiece, '[');
  return sink.write(filler.data(), std::min(wanted, filler.size()));
}

}  // namespace engine::testing
