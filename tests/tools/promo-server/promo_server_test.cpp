/*
 * Runs a real PromoServer over two temporary folders and checks its answers through an HTTP
 * client. The fixture builds the folders and files, Get sends one blocking request, and the tests
 * compare status, body and headers with what was written to disk. Parameterised suites cover byte
 * ranges and paths that must be refused, and the last test reads back the request log the server
 * keeps.
 */
#include "tools/promo-server/promo_server.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace promo_server {
namespace {

namespace fs = std::filesystem;

// Two served folders beside a secret file that no request may reach.
class PromoServerTest : public ::testing::Test {
 protected:
  // The body runs after the members are built, so the server already exists when these files are
  // written and must find them at request time. Tests in one process share the same root, so
  // leftovers are removed first.
  PromoServerTest() {
    fs::remove_all(root);
    fs::create_directories(first);
    fs::create_directories(second);
    Write(root / "secret.txt", "secret");
    Write(first / "catalogue.json",
          R"({"file_url": "{{BASE}}/clip.mp4", "icon": "{{BASE}}/i.png"})");
    Write(first / "shadowed.bin", "first");
    Write(second / "shadowed.bin", "second");
    Write(second / "clip.mp4", "0123456789");
  }
  ~PromoServerTest() override { fs::remove_all(root); }

  static void Write(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
  }

  // The result is false when no response arrived at all, so tests assert it before reading a
  // status. An empty range sends no Range header.
  httplib::Result Get(const std::string& path, const std::string& range = "") {
    httplib::Client client(server.base());
    httplib::Headers headers;
    if (!range.empty()) {
      headers.emplace("Range", range);
    }
    return client.Get(path, headers);
  }

  fs::path root = fs::temp_directory_path() / ("dg-promo-server-" + std::to_string(getpid()));
  fs::path first = root / "assets";
  fs::path second = root / "generated";
  // Declared last because it is built from first and second, which must be initialised before it.
  PromoServer server{Options{{first, second}, 0}};
};

TEST_F(PromoServerTest, JsonFilesPointBackAtTheServer) {
  const httplib::Result result = Get("/catalogue.json");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  const nlohmann::json doc = nlohmann::json::parse(result->body);
  EXPECT_EQ(doc["file_url"], server.base() + "/clip.mp4");
  EXPECT_EQ(doc["icon"], server.base() + "/i.png");
  EXPECT_EQ(result->get_header_value("Content-Type"), "application/json");
}

TEST_F(PromoServerTest, FoldersAreSearchedInOrder) {
  const httplib::Result shadowed = Get("/shadowed.bin");
  const httplib::Result clip = Get("/clip.mp4");
  ASSERT_TRUE(shadowed && clip);
  EXPECT_EQ(shadowed->body, "first");
  EXPECT_EQ(clip->body, "0123456789");
  EXPECT_EQ(clip->get_header_value("Content-Length"), "10");
}

struct RangeCase {
  const char* label;
  const char* range;
  int status;
  const char* body;
  const char* contentRange;
};

class PromoServerRanges : public PromoServerTest,
                          public ::testing::WithParamInterface<RangeCase> {};

TEST_P(PromoServerRanges, AnswersByteRanges) {
  const httplib::Result result = Get("/clip.mp4", GetParam().range);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, GetParam().status);
  // The body of a 416 answer is left open; only its status and Content-Range are fixed.
  if (GetParam().status != 416) {
    EXPECT_EQ(result->body, GetParam().body);
  }
  EXPECT_EQ(result->get_header_value("Content-Range"), GetParam().contentRange);
}

// The clip holds ten bytes, numbered 0 to 9, and both ends of a range are inclusive: 2-3 gives two
// bytes and 8-99 is cut to 8-9. Offset 10 is one past the end, hence 416. The suffix form -3 is
// ignored and the whole clip comes back with 200.
INSTANTIATE_TEST_SUITE_P(
    Cases, PromoServerRanges,
    ::testing::Values(RangeCase{"OpenEnded", "bytes=4-", 206, "456789", "bytes 4-9/10"},
                      RangeCase{"Closed", "bytes=2-3", 206, "23", "bytes 2-3/10"},
                      RangeCase{"PastTheEndIsCut", "bytes=8-99", 206, "89", "bytes 8-9/10"},
                      RangeCase{"AtTheEnd", "bytes=10-", 416, "", "bytes */10"},
                      RangeCase{"Unsupported", "bytes=-3", 200, "0123456789", ""}),
    [](const auto& info) { return info.param.label; });

class PromoServerRefused : public PromoServerTest,
                           public ::testing::WithParamInterface<const char*> {};

TEST_P(PromoServerRefused, NothingOutsideTheFoldersIsServed) {
  const httplib::Result result = Get(GetParam());
  // A refusal must still be an HTTP answer, not a dropped connection.
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 404);
  EXPECT_EQ(result->body.find("secret"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Paths, PromoServerRefused,
                         ::testing::Values("/../secret.txt", "/%2e%2e/secret.txt",
                                           "/assets/../secret.txt", "/missing.mp4", "/",
                                           "//secret.txt"));

TEST_F(PromoServerTest, RecordsEachRequestWithItsAnswer) {
  Get("/clip.mp4", "bytes=3-");
  Get("/missing.mp4");
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, "/clip.mp4");
  EXPECT_EQ(requests[0].range, "bytes=3-");
  EXPECT_EQ(requests[0].status, 206);
  EXPECT_EQ(requests[1].status, 404);
}

}  // namespace
}  // namespace promo_server
