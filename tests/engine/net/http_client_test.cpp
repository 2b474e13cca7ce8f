/*
 * Tests the HTTP client from its text helpers up to whole transfers. Content-Range parsing and URL
 * redaction are checked on plain strings. The transfer tests set up a path on a loopback server,
 * run a blocking HttpGet into a recording sink, and then compare the result, what the sink
 * received and sometimes what the server saw. Each test gets its own server and sink.
 */
#include "engine/net/http_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/testing/loopback_server.h"

namespace engine {
namespace {

// An empty first or total stands for an asterisk in the header; when valid is false neither is
// compared.
struct RangeCase {
  const char* header;
  std::optional<std::int64_t> first;
  std::optional<std::int64_t> total;
  bool valid;
};

class ContentRangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(ContentRangeTest, Parses) {
  const RangeCase& c = GetParam();
  const std::optional<ContentRange> range = ParseContentRange(c.header);
  ASSERT_EQ(range.has_value(), c.valid) << c.header;
  if (range) {
    EXPECT_EQ(range->first, c.first) << c.header;
    EXPECT_EQ(range->total, c.total) << c.header;
  }
}

// The unit matches in upper or lower case, and 3221225472 is above the signed 32-bit maximum of
// 2147483647, so offsets need 64 bits. Refused are an end before its start (10-5), a missing
// start, another unit, a missing total and a total that is not a number.
INSTANTIATE_TEST_SUITE_P(
    Headers, ContentRangeTest,
    ::testing::Values(RangeCase{"bytes 1000-4999/5000", 1000, 5000, true},
                      RangeCase{"bytes */5000", std::nullopt, 5000, true},
                      RangeCase{"BYTES 0-0/1", 0, 1, true},
                      RangeCase{"bytes 3221225472-3221225999/*", 3221225472LL, std::nullopt, true},
                      RangeCase{"bytes 10-5/100", {}, {}, false},
                      RangeCase{"bytes -5/100", {}, {}, false},
                      RangeCase{"items 0-1/2", {}, {}, false},
                      RangeCase{"bytes 0-1", {}, {}, false}, RangeCase{"bytes */x", {}, {}, false}),
    [](const ::testing::TestParamInfo<RangeCase>& info) {
      // Test names cannot hold the spaces and slashes of the headers, so the index names each
      // case, as in Case0.
      return "Case" + std::to_string(info.index);
    });

TEST(RedactUrl, DropsQueriesFragmentsAndCredentials) {
  // A query or a fragment is replaced by ?..., which shows that something was cut, while
  // credentials vanish without a mark.
  EXPECT_EQ(RedactUrl("https://cdn.example/a/b.json?token=SECRET"),
            "https://cdn.example/a/b.json?...");
  EXPECT_EQ(RedactUrl("https://cdn.example/a#frag"), "https://cdn.example/a?...");
  EXPECT_EQ(RedactUrl("https://user:pw@cdn.example/a"), "https://cdn.example/a");
  EXPECT_EQ(RedactUrl("http://127.0.0.1:80/x"), "http://127.0.0.1:80/x");
}

// Records what the client hands over.
class RecordingSink : public HttpBodySink {
 public:
  bool acceptHead = true;
  std::vector<HttpResponseHead> heads;
  std::string body;

  // The return value decides whether the transfer goes on: false ends it before any body reaches
  // OnData, and the result then has stoppedBySink set.
  bool OnHead(const HttpResponseHead& head) override {
    heads.push_back(head);
    return acceptHead;
  }
  bool OnData(std::span<const std::byte> data) override {
    body.append(reinterpret_cast<const char*>(data.data()), data.size());
    return true;
  }
};

HttpRequest Get(std::string url) {
  HttpRequest request;
  request.url = std::move(url);
  return request;
}

class HttpGetTest : public ::testing::Test {
 protected:
  testing::LoopbackServer server;
  RecordingSink sink;
};

TEST_F(HttpGetTest, EmptyBodyStillDeliversTheHeadOnce) {
  server.Serve("/empty", "");
  const HttpResult result = HttpGet(Get(server.Url("/empty")), sink);
  EXPECT_TRUE(result.completed) << result.error;
  ASSERT_EQ(sink.heads.size(), 1u);
  EXPECT_EQ(sink.heads[0].status, 200);
}

TEST_F(HttpGetTest, RangeIsSentAndTheContentRangeReachesTheSink) {
  server.Serve("/body", std::string(3000, 'x'));
  HttpRequest request = Get(server.Url("/body"));
  // The range is open-ended, so starting at 1000 of 3000 bytes leaves 2000. The contentLength
  // counts that part and not the whole resource.
  request.rangeStart = 1000;
  const HttpResult result = HttpGet(request, sink);
  EXPECT_TRUE(result.completed) << result.error;
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].range, "bytes=1000-");
  ASSERT_EQ(sink.heads.size(), 1u);
  EXPECT_EQ(sink.heads[0].status, 206);
  ASSERT_TRUE(sink.heads[0].contentRange);
  EXPECT_EQ(sink.heads[0].contentRange->first, 1000);
  EXPECT_EQ(sink.body.size(), 2000u);
  EXPECT_EQ(sink.heads[0].contentLength, 2000);
}

TEST_F(HttpGetTest, TheDeclaredLengthIsKnownWithoutReadingTheBody) {
  server.Serve("/video", std::string(4321, 'v'));
  sink.acceptHead = false;
  HttpGet(Get(server.Url("/video")), sink);
  ASSERT_EQ(sink.heads.size(), 1u);
  EXPECT_EQ(sink.heads[0].contentLength, 4321);
  EXPECT_TRUE(sink.body.empty());
}

TEST_F(HttpGetTest, ARefusedHeadReadsNoBody) {
  server.ServeStatus("/missing", 404, "not here");
  sink.acceptHead = false;
  const HttpResult result = HttpGet(Get(server.Url("/missing")), sink);
  EXPECT_FALSE(result.completed);
  EXPECT_TRUE(result.stoppedBySink);
  EXPECT_EQ(result.status, 404);
  EXPECT_TRUE(sink.body.empty());
}

TEST_F(HttpGetTest, RefusesSchemesOtherThanHttp) {
  const HttpResult result = HttpGet(Get("file:///etc/hostname"), sink);
  EXPECT_FALSE(result.completed);
  EXPECT_FALSE(result.error.empty());
  EXPECT_TRUE(sink.heads.empty());
}

TEST_F(HttpGetTest, AStalledTransferIsGivenUp) {
  server.ServeStalling("/stall", std::string(10000, 's'), 0);
  HttpRequest request = Get(server.Url("/stall"));
  // No body byte arrives from this server, so the one-second low-speed limit is what ends the
  // request.
  request.timeouts.lowSpeedSeconds = 1;
  const HttpResult result = HttpGet(request, sink);
  EXPECT_FALSE(result.completed);
  EXPECT_TRUE(sink.body.empty());
}

TEST_F(HttpGetTest, ACancelledTransferEndsWithoutWaitingForTheStallLimit) {
  server.ServeStalling("/stall", std::string(10000, 's'), 100);
  HttpRequest request = Get(server.Url("/stall"));
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  request.cancel = cancel;
  std::thread canceller([this, cancel] {
    // Waits until the server has seen the request, so the flag is raised during the transfer and
    // not before it starts.
    while (server.requests().empty()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    cancel->store(true);
  });
  const HttpResult result = HttpGet(request, sink);
  // A std::thread that is still joinable when destroyed terminates the program, so the join comes
  // before the checks.
  canceller.join();
  EXPECT_FALSE(result.completed);
  EXPECT_EQ(result.error, "the transfer was cancelled");
}

}  // namespace
}  // namespace engine
