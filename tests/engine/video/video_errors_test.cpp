#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>

#include "engine/testing/loopback_server.h"
#include "engine/video/video_fixture.h"
#include "engine/video/video_player.h"

namespace engine {
namespace {

using video_test::ClipPath;
using video_test::Game;
using video_test::VideoFixture;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A folder of broken files for one test, removed after it.
class BrokenFiles {
 public:
  BrokenFiles() {
    dir_ = std::filesystem::temp_directory_path() /
           ("dg_video_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  ~BrokenFiles() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

 private:
  std::filesystem::path dir_;
};

struct Served {
  BrokenFiles files;
  testing::LoopbackServer server;
};

struct BadVideo {
  std::string name;
  /// Makes the address to play.
  std::function<std::string(Served&)> address;
  /// The file opens and its first pictures play before the fault shows.
  bool preparesFirst = false;
};

void PrintTo(const BadVideo& video, std::ostream* out) {
  *out << video.name;
}

std::string BadVideoName(const ::testing::TestParamInfo<BadVideo>& info) {
  return info.param.name;
}

std::string Clip() {
  return ReadAll(ClipPath(Game("rivet_rally")));
}

const BadVideo kBadVideos[] = {
    {"MissingFile", [](Served& s) { return s.files.Path("nothing_here.mp4"); }},
    {"EmptyFile", [](Served& s) { return s.files.Write("empty.mp4", ""); }},
    {"TextRenamed",
     [](Served& s) {
       return s.files.Write("notes.mp4", "These are the level notes, not a video at all.\n");
     }},
    {"CutToItsFirstKilobytes",
     [](Served& s) { return s.files.Write("cut.mp4", Clip().substr(0, 4096)); }},
    {"CutInHalf",
     [](Served& s) {
       const std::string clip = Clip();
       return s.files.Write("half.mp4", clip.substr(0, clip.size() / 2));
     },
     true},
    {"NoAddress", [](Served&) { return std::string(); }},
    {"HttpNotFound",
     [](Served& s) {
       s.server.ServeStatus("/promo/gone.mp4", 404, "not here");
       return s.server.Url("/promo/gone.mp4");
     }},
    {"HttpRefused", [](Served&) { return std::string("http://127.0.0.1:1/promo/clip.mp4"); }},
    {"UnknownScheme", [](Served&) { return std::string("nosuchscheme://promo/clip.mp4"); }},
};

class BrokenVideo : public VideoFixture, public ::testing::WithParamInterface<BadVideo> {};

TEST_P(BrokenVideo, RaisesAnErrorLogsItAndTheGameGoesOn) {
  testing::LogCapture log;
  Served served;
  player.url = GetParam().address(served);
  player.Play();
  ASSERT_TRUE(host.RunUntil([&] { return !seen.errors.empty(); }, 900));
  host.RunFrames(30);
  ASSERT_EQ(seen.errors.size(), 1u);
  EXPECT_FALSE(seen.errors[0].empty());
  EXPECT_TRUE(log.ContainsError("VideoPlayer")) << "no error line in the log";
  EXPECT_TRUE(log.ContainsError(seen.errors[0]));
  EXPECT_TRUE(seen.loopTimes.empty());
  EXPECT_FALSE(player.isPlaying());
  EXPECT_FALSE(player.isPrepared());
  if (!GetParam().preparesFirst) {
    EXPECT_EQ(seen.prepared, 0);
  }

  // The same player plays a good clip afterwards.
  player.url = ClipPath(Game("puddle_jumper"));
  player.Play();
  EXPECT_TRUE(host.RunUntil([&] { return player.frame() >= 0; }, 600));
  EXPECT_EQ(seen.errors.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Videos, BrokenVideo, ::testing::ValuesIn(kBadVideos), BadVideoName);

}  // namespace
}  // namespace engine
