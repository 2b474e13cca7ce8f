/*
 * Runs HttpHelper against a loopback server and checks what was requested, what reached the disk
 * or buffer, and whether the callback ran. The file form resumes from the length of the local file
 * and reports errors by a failed task; the memory form reports them by returning false. Download
 * wraps the file form and keeps its callback state and error text in the fixture for the checks
 * that follow. The later tests cover image loading, the hash kept beside a file and the opening of
 * store pages. HttpHelper is one shared instance, so the fixtures put back the timeouts and the
 * opener they change.
 */
#include "internal_sdk/http_helper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/storage/build_settings.h"
#include "engine/testing/headless_engine.h"
#include "engine/testing/loopback_server.h"
#include "internal_sdk/file_tool.h"
#include "internal_sdk/task_fixture.h"

namespace RirozoveSDK {
namespace {

using engine::testing::LoopbackServer;
using ::testing::HasSubstr;
using testing::TaskFixture;

// Several expected headers below spell this out as "5000", "0-4999" or, for the half, "2500"; they
// must change together with it.
constexpr std::size_t kBodySize = 5000;

// The pattern repeats every 251 bytes. Byte 0 is 3 and byte 1000 is 226, so a part written at the
// wrong offset makes the comparison fail, which a constant fill would hide.
std::string Body() {
  std::string body(kBodySize, '\0');
  for (std::size_t i = 0; i < body.size(); ++i) {
    body[i] = static_cast<char>((i * 7 + 3) % 251);
  }
  return body;
}

class HttpHelperTest : public TaskFixture {
 protected:
  // Reset before and after each test, so that the short timeout of the stalled server test cannot
  // reach another one.
  HttpHelperTest() { http.SetTimeouts({}); }
  ~HttpHelperTest() override { http.SetTimeouts({}); }

  // The file form; true when it succeeded. callbackRan tells whether the callback ran and
  // on which thread.
  bool Download(const std::string& url, const std::string& path, bool overwrite) {
    // Cleared for each call, so after several downloads it speaks only of the latest.
    callbackRan = false;
    auto task = Await(http.ResumeDownload(url, path, overwrite, [this] {
      callbackRan = true;
      callbackThread = std::this_thread::get_id();
    }));
    if (task.Failed()) {
      // Failed only says that something went wrong; Get rethrows the error, and its text is what
      // the tests search.
      try {
        task.Get();
      } catch (const std::exception& e) {
        failure = e.what();
      }
      return false;
    }
    return true;
  }

  std::string Range(std::size_t request = 0) const {
    const auto requests = server.requests();
    // "<no request>" keeps a request that wasn't made apart from one sent without a Range header,
    // which gives an empty string.
    return request < requests.size() ? requests[request].range : "<no request>";
  }

  HttpHelper& http = HttpHelper::Instance();
  LoopbackServer server;
  const std::string body = Body();
  const std::string path = Path("video.mp4");
  bool callbackRan = false;
  std::thread::id callbackThread;
  std::string failure;
};

TEST_F(HttpHelperTest, NoLocalFileAsksForNoRangeAndWritesTheWholeBody) {
  server.Serve("/v", body);
  ASSERT_TRUE(Download(server.Url("/v"), path, false)) << failure;
  EXPECT_EQ(Range(), "");
  EXPECT_EQ(ReadBytes(path), body);
  EXPECT_TRUE(callbackRan);
  EXPECT_EQ(callbackThread, mainThread);
}

// With 1000 bytes on disk the request starts at byte 1000, the first one not yet there, and the
// answer is added to the end.
TEST_F(HttpHelperTest, APartialFileResumesFromItsLength) {
  server.Serve("/v", body);
  WriteBytes(path, body.substr(0, 1000));
  ASSERT_TRUE(Download(server.Url("/v"), path, false)) << failure;
  EXPECT_EQ(Range(), "bytes=1000-");
  EXPECT_EQ(ReadBytes(path), body);
}

TEST_F(HttpHelperTest, OverwriteAsksForNoRangeAndReplacesTheFile) {
  server.Serve("/v", body);
  // The old file is 2000 bytes longer than the body, so writing over it without cutting it would
  // leave a tail of "j".
  WriteBytes(path, std::string(7000, 'j'));
  ASSERT_TRUE(Download(server.Url("/v"), path, true)) << failure;
  EXPECT_EQ(Range(), "");
  EXPECT_EQ(ReadBytes(path), body);
}

// No piece of data ever arrives here, so the file has to be made even when there is nothing to
// write into it.
TEST_F(HttpHelperTest, AnEmptyBodyLeavesAnEmptyFileAndRunsTheCallback) {
  server.Serve("/empty", "");
  ASSERT_TRUE(Download(server.Url("/empty"), path, false)) << failure;
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
  EXPECT_TRUE(callbackRan);
}

TEST_F(HttpHelperTest, AServerThatIgnoresRangesRestartsTheFileFromByteZero) {
  // The server sends all 5000 bytes although 1000 were skipped in the request; adding them to the
  // file would give 6000.
  server.Serve("/v", body, LoopbackServer::Ranges::Ignore);
  WriteBytes(path, body.substr(0, 1000));
  ASSERT_TRUE(Download(server.Url("/v"), path, false)) << failure;
  EXPECT_EQ(Range(), "bytes=1000-");
  EXPECT_EQ(ReadBytes(path), body);
}

// The last byte is number 4999, so a request from 5000 lies past the end and is answered with 416.
// As the total equals the local length, the file is already whole.
TEST_F(HttpHelperTest, A416ForACompleteFileIsSuccess) {
  server.Serve("/v", body);
  WriteBytes(path, body);
  ASSERT_TRUE(Download(server.Url("/v"), path, false)) << failure;
  EXPECT_EQ(Range(), "bytes=5000-");
  EXPECT_EQ(ReadBytes(path), body);
  EXPECT_TRUE(callbackRan);
}

// The local file has 5011 bytes against a total of 5000, so the same 416 now means that it isn't
// this body. It stays as it is, for the caller to decide.
TEST_F(HttpHelperTest, A416ForAFileOfAnotherLengthFailsAndLeavesIt) {
  server.Serve("/v", body);
  const std::string longer = body + "extra bytes";
  WriteBytes(path, longer);
  EXPECT_FALSE(Download(server.Url("/v"), path, false));
  EXPECT_THAT(failure, HasSubstr("416"));
  EXPECT_EQ(ReadBytes(path), longer);
  EXPECT_FALSE(callbackRan);
}

TEST_F(HttpHelperTest, APartialAnswerFromTheWrongOffsetFailsAndLeavesTheFile) {
  server.Get("/v", [this](const httplib::Request&, httplib::Response& response) {
    response.status = 206;
    // The request asks for byte 1000 onwards but the answer claims to start at 0; adding it would
    // repeat the first 1000 bytes.
    response.set_header("Content-Range", "bytes 0-4999/5000");
    response.set_content(body, "application/octet-stream");
  });
  WriteBytes(path, body.substr(0, 1000));
  EXPECT_FALSE(Download(server.Url("/v"), path, false));
  EXPECT_EQ(ReadBytes(path), body.substr(0, 1000));
}

TEST_F(HttpHelperTest, StartPositionsPast2GiBTravelAs64Bits) {
  // 3221225472 is above 2147483647, the largest signed 32-bit value, so a narrower type anywhere
  // on the way would change the header. The 416 answer with this same total counts as complete, so
  // no body has to be sent.
  constexpr std::uintmax_t kThreeGiB = 3ull << 30;
  server.Get("/big", [](const httplib::Request&, httplib::Response& response) {
    response.status = 416;
    response.set_header("Content-Range", "bytes */" + std::to_string(kThreeGiB));
  });
  // resize_file needs an existing file, so an empty one is made first.
  WriteBytes(path, "");
  std::filesystem::resize_file(path, kThreeGiB);  // sparse: no disk is used
  ASSERT_TRUE(Download(server.Url("/big"), path, false)) << failure;
  EXPECT_EQ(Range(), "bytes=" + std::to_string(kThreeGiB) + "-");
}

struct ErrorCase {
  const char* name;
  int status;
};

class HttpHelperErrorTest : public HttpHelperTest,
                            public ::testing::WithParamInterface<ErrorCase> {};

// The error is met twice: without a local file, when none may be made, and with a partial one,
// when the error page must not be added to it.
TEST_P(HttpHelperErrorTest, AnErrorStatusFailsAndWritesNothingOfItsBody) {
  server.ServeStatus("/v", GetParam().status, "<html>error page</html>");
  EXPECT_FALSE(Download(server.Url("/v"), path, false));
  EXPECT_THAT(failure, HasSubstr(std::to_string(GetParam().status)));
  EXPECT_FALSE(std::filesystem::exists(path)) << "a new file was made for an error answer";

  WriteBytes(path, body.substr(0, 1000));
  EXPECT_FALSE(Download(server.Url("/v"), path, false));
  EXPECT_EQ(ReadBytes(path), body.substr(0, 1000));
  EXPECT_FALSE(callbackRan);
}

// Here an error status isn't a failed task: the result is false, the status goes to the log and
// the callback is left out.
TEST_P(HttpHelperErrorTest, TheMemoryFormReturnsFalseForAnErrorStatus) {
  engine::testing::LogCapture log;
  server.ServeStatus("/v", GetParam().status, "<html>error page</html>");
  std::vector<std::uint8_t> ms;
  bool ran = false;
  auto task = Await(http.ResumeDownload(server.Url("/v"), ms, [&ran] { ran = true; }));
  ASSERT_FALSE(task.Failed());
  EXPECT_FALSE(task.Get());
  EXPECT_FALSE(ran);
  EXPECT_TRUE(log.ContainsError(std::to_string(GetParam().status)));
}

INSTANTIATE_TEST_SUITE_P(Statuses, HttpHelperErrorTest,
                         ::testing::Values(ErrorCase{"NotFound", 404},
                                           ErrorCase{"ServerError", 500}),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) {
                           return info.param.name;
                         });

TEST_F(HttpHelperTest, AConnectionClosedHalfwayFailsAndALaterResumeCompletesTheFile) {
  server.ServeHalfThenClose("/cut", body);
  server.Serve("/v", body);
  EXPECT_FALSE(Download(server.Url("/cut"), path, false));
  EXPECT_FALSE(callbackRan);
  // What came before the break is kept, 2500 bytes, and that length is where the next request
  // starts.
  EXPECT_EQ(ReadBytes(path), body.substr(0, kBodySize / 2));

  ASSERT_TRUE(Download(server.Url("/v"), path, false)) << failure;
  // Request 0 was the cut one, so the resumed download is request 1.
  EXPECT_EQ(Range(1), "bytes=2500-");
  EXPECT_EQ(ReadBytes(path), body);
}

TEST_F(HttpHelperTest, AStalledServerIsGivenUpAndWhatCameStaysOnDisk) {
  engine::HttpTimeouts quick;
  // One second without enough data ends the transfer, which keeps this test short. The server
  // sends 100 bytes and then goes silent.
  quick.lowSpeedSeconds = 1;
  http.SetTimeouts(quick);
  server.ServeStalling("/stall", body, 100);
  EXPECT_FALSE(Download(server.Url("/stall"), path, false));
  EXPECT_EQ(ReadBytes(path), body.substr(0, 100));
}

TEST_F(HttpHelperTest, FramesRunWhileTheServerHasNotAnsweredYet) {
  std::mutex mutex;
  std::condition_variable changed;
  bool answer = false;
  bool watchdogFired = false;
  // The handler runs on a server thread and holds its answer back until the flag is set. It uses
  // locals of this test by reference, so the test must release it before it returns.
  server.Get("/slow", [&](const httplib::Request&, httplib::Response& response) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return answer; });
    response.set_content(body, "application/octet-stream");
  });
  // Had the request blocked the main thread, the frames below would wait for this.
  std::thread watchdog([&] {
    std::unique_lock lock(mutex);
    if (!changed.wait_for(lock, std::chrono::seconds(5), [&] { return answer; })) {
      // After 5 seconds the watchdog releases the server itself, so a blocked main thread makes
      // the test fail and not hang.
      watchdogFired = answer = true;
      changed.notify_all();
    }
  });
  // Spawned and not awaited: Await would run until the download is done, but the answer comes only
  // after the frames below.
  auto task = engine::Tasks::Spawn(engine::Tasks::Main(),
                                   http.ResumeDownload(server.Url("/slow"), path, false, {}));
  host.RunFrames(10);
  // Read before the answer is released; later the task could be ready for the right reason.
  const bool readyBeforeTheAnswer = task.IsReady();
  {
    // The flag changes under the mutex that both waits use, so neither can check it and fall
    // asleep between the change and the notify.
    std::lock_guard lock(mutex);
    EXPECT_FALSE(watchdogFired) << "the frames waited for the server";
    answer = true;
  }
  changed.notify_all();
  // Until this join the checks are EXPECT only: an ASSERT would return with the thread still
  // joinable, and its destructor would end the program.
  watchdog.join();
  EXPECT_FALSE(readyBeforeTheAnswer);
  EXPECT_TRUE(RunUntil([&] { return task.IsReady(); }));
  EXPECT_FALSE(task.Failed());
  EXPECT_EQ(ReadBytes(path), body);
}

TEST_F(HttpHelperTest, ADeadServerFails) {
  EXPECT_FALSE(Download("http://127.0.0.1:1/v", path, false));
  EXPECT_FALSE(std::filesystem::exists(path));
}

// Both forms are made to fail, since one puts the address in its error and the other in the log.
// The path must still be there, so that the message stays useful.
TEST_F(HttpHelperTest, NeitherTheErrorNorTheLogShowTheQuery) {
  engine::testing::LogCapture log;
  server.ServeStatus("/v", 404, "no");
  EXPECT_FALSE(Download(server.Url("/v?token=SECRET"), path, false));
  std::vector<std::uint8_t> ms;
  Await(http.ResumeDownload(server.Url("/v?token=SECRET"), ms, nullptr));
  EXPECT_THAT(failure, HasSubstr("/v"));
  EXPECT_THAT(failure, ::testing::Not(HasSubstr("SECRET")));
  for (const auto& line : log.lines()) {
    EXPECT_THAT(line.text, ::testing::Not(HasSubstr("SECRET")));
  }
}

TEST_F(HttpHelperTest, TheMemoryFormReadsTheBodyAndRunsTheCallbackOnTheMainThread) {
  server.Serve("/doc", body);
  // The old content must be replaced: adding to it would leave three bytes of 9 in front of the
  // body.
  std::vector<std::uint8_t> ms = {9, 9, 9};
  std::thread::id ranOn;
  auto task = Await(http.ResumeDownload(server.Url("/doc"), ms,
                                        [&ranOn] { ranOn = std::this_thread::get_id(); }));
  ASSERT_FALSE(task.Failed());
  EXPECT_TRUE(task.Get());
  EXPECT_EQ(std::string(ms.begin(), ms.end()), body);
  EXPECT_EQ(ranOn, mainThread);
}

TEST_F(HttpHelperTest, TheMemoryFormOfAnEmptyBodyIsTrueAndEmpty) {
  server.Serve("/empty", "");
  std::vector<std::uint8_t> ms;
  auto task = Await(http.ResumeDownload(server.Url("/empty"), ms, nullptr));
  ASSERT_FALSE(task.Failed());
  EXPECT_TRUE(task.Get());
  EXPECT_TRUE(ms.empty());
}

// The buffer holds the first 2500 bytes even though the result is false, so callers must go by the
// result and not by whether the buffer is filled.
TEST_F(HttpHelperTest, TheMemoryFormKeepsWhatCameBeforeATransportError) {
  server.ServeHalfThenClose("/cut", body);
  std::vector<std::uint8_t> ms;
  auto task = Await(http.ResumeDownload(server.Url("/cut"), ms, nullptr));
  ASSERT_FALSE(task.Failed());
  EXPECT_FALSE(task.Get());
  EXPECT_EQ(std::string(ms.begin(), ms.end()), body.substr(0, kBodySize / 2));
}

// A 3 x 2 red PNG.
constexpr const char* kPngHex =
    "89504e470d0a1a0a0000000d49484452000000030000000208060000009d74661a0000001149444154789c63f8"
    "cfc0f01f86199039009b7e0bf572b0b93c0000000049454e44ae426082";

// Two digits make one byte, so "89" becomes 137. A single digit left at the end is ignored, and
// stoi throws if a pair doesn't start with a hex digit.
std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

TEST_F(HttpHelperTest, LoadImageGivesASpriteOfTheWholeImageWithItsPivotAtTheCorner) {
  server.Serve("/icon.png", FromHex(kPngHex));
  std::shared_ptr<engine::Sprite> sprite;
  // LoadImage gives back nothing to wait for, so the callback's sprite is the sign that it is
  // done. The size passed in doesn't scale the picture: texture and rect stay 3 x 2.
  http.LoadImage(server.Url("/icon.png"), {184, 184},
                 [&sprite](std::shared_ptr<engine::Sprite> made) { sprite = std::move(made); });
  ASSERT_TRUE(RunUntil([&] { return sprite != nullptr; }));
  EXPECT_EQ(sprite->texture()->width(), 3);
  EXPECT_EQ(sprite->texture()->height(), 2);
  EXPECT_EQ(sprite->rect().width, 3.0f);
  EXPECT_EQ(sprite->rect().height, 2.0f);
  EXPECT_EQ(sprite->pivot().x, 0.0f);
  EXPECT_EQ(sprite->pivot().y, 0.0f);
  EXPECT_EQ(sprite->texture()->pixels()[0], 255);  // red
}

TEST_F(HttpHelperTest, LoadImageOfBytesThatAreNotAnImageGivesNoSprite) {
  engine::testing::LogCapture log;
  server.Serve("/icon.png", "<html>not an image</html>");
  bool called = false;
  http.LoadImage(server.Url("/icon.png"), {184, 184},
                 [&called](std::shared_ptr<engine::Sprite>) { called = true; });
  ASSERT_TRUE(RunUntil([&] { return log.ContainsError("not loaded"); }));
  // The log line may come before a callback would, so two more frames give a wrong call time to
  // show up.
  host.RunFrames(2);
  EXPECT_FALSE(called);
}

class CheckFileTest : public TaskFixture {
 protected:
  bool Check(const std::string& hash) {
    // No test of this class writes video.mp4 itself, so the answer rests on the recorded hash
    // alone and not on the content of the file.
    auto task = Await(HttpHelper::Instance().CheckFile(hash, Path("video.mp4")));
    EXPECT_FALSE(task.Failed());
    return !task.Failed() && task.Get();
  }
  void WriteSideFile(const std::string& text) {
    // Written through FileTool, so the side file has the UTF-16 form that its tests check, not
    // plain bytes.
    ASSERT_FALSE(Await(FileTool::Instance().WriteTextAsync(Path("video.mp4.mate"), text)).Failed());
  }
};

// Case, blanks and the line end are ignored on either side, but one different digit at the end is
// enough to refuse.
TEST_F(CheckFileTest, TheRecordedHashMatchesWithoutCaseOrSurroundingBlanks) {
  WriteSideFile("  9F86D081884C7D65\r\n");
  EXPECT_TRUE(Check("9f86d081884c7d65"));
  EXPECT_TRUE(Check(" 9f86D081884c7d65 "));
  EXPECT_FALSE(Check("9f86d081884c7d66"));
}

// Without a side file the recorded hash counts as empty, and a hash of blanks is trimmed to the
// same.
TEST_F(CheckFileTest, AMissingSideFileMatchesOnlyABlankHash) {
  EXPECT_FALSE(Check("9f86d081884c7d65"));
  EXPECT_TRUE(Check("  "));
}

// Records the addresses it is asked to open.
class RecordingOpener : public engine::UrlOpener {
 public:
  // When set, Open fails with a reason and records nothing, the way a system without a browser
  // would.
  bool refuse = false;
  std::vector<std::string> opened;
  bool Open(std::string_view url, std::string& error) override {
    if (refuse) {
      error = "no browser";
      return false;
    }
    opened.emplace_back(url);
    return true;
  }
};

class JumpShopTest : public ::testing::Test {
 protected:
  JumpShopTest() {
    engine::BuildSettings::Current().Set("store.playStoreHost", "store.test");
    http.SetUrlOpener(opener);
  }
  // The helper and the settings outlive the test, so both are put back or later tests would use
  // this opener and host.
  ~JumpShopTest() override {
    http.SetUrlOpener(nullptr);
    engine::BuildSettings::Current().Clear();
  }

  HttpHelper& http = HttpHelper::Instance();
  std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
};

TEST_F(JumpShopTest, OpensTheStorePageOfAPackageOnce) {
  http.JumpShop("com.larkmoor.doodle_guard2");
  EXPECT_THAT(opener->opened,
              ::testing::ElementsAre(
                  "https://store.test/store/apps/details?id=com.larkmoor.doodle_guard2"));
}

TEST_F(JumpShopTest, AMalformedPackageIdIsLoggedAndOpensNothing) {
  // Several of these would change the address if pasted in as they are: "&" starts another
  // parameter, "/" and "?" belong to its structure and "%41" is an escaped "A".
  for (const char* id :
       {"", "com.x&hl=en", "a b", "com/evil", "../x", "id\xC3\xA9", "x?y", "%41"}) {
    // A new capture for each id, so a line logged for an earlier one cannot satisfy the check.
    engine::testing::LogCapture log;
    http.JumpShop(id);
    EXPECT_TRUE(log.ContainsError("not a package id")) << id;
  }
  EXPECT_TRUE(opener->opened.empty());
}

TEST_F(JumpShopTest, ARefusedOpenIsLogged) {
  engine::testing::LogCapture log;
  opener->refuse = true;
  http.JumpShop("com.example.game");
  EXPECT_TRUE(log.ContainsError("no browser"));
}

TEST_F(JumpShopTest, WithoutAStoreHostNothingOpens) {
  engine::testing::LogCapture log;
  // Takes away the host set by the fixture's constructor; with no host there is no address to
  // build, so the opener isn't asked at all.
  engine::BuildSettings::Current().Clear();
  http.JumpShop("com.example.game");
  EXPECT_TRUE(opener->opened.empty());
  EXPECT_TRUE(log.ContainsError("no store host"));
}

}  // namespace
}  // namespace RirozoveSDK
