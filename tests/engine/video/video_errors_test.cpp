/*
 * Checks that a video which cannot be read, or stops arriving, never takes the game down with it.
 * A table of bad addresses, made from damaged files and a loopback server, is played through one
 * shared test that expects a single error and then a good clip on the same player. Two further
 * tests use a server that stalls, where no error is expected and stopping or destroying the player
 * must break off the pending read. Those two step a clock by hand and also sleep, because loading
 * takes real time.
 */
#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include "engine/testing/loopback_server.h"
#include "engine/testing/temp_data_folder.h"
#include "engine/video/video_fixture.h"
#include "engine/video/video_player.h"

namespace engine {
namespace {

using video_test::ClipPath;
using video_test::Game;
using video_test::VideoFixture;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened yields an empty string here, with no failure reported.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A folder of broken files for one test, removed after it.
class BrokenFiles {
 public:
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path path = folder_ / name;
    // The stream is a temporary that closes with the statement, so the bytes are on disk before
    // the path is returned. Binary mode keeps them unaltered.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }

 private:
  testing::TempDataFolder folder_{"video"};
};

// Holds what an address depends on. The test keeps it alive while the player reads, since the
// folder and the server go with it.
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

// GoogleTest finds this by its name and argument type and uses it to print the parameter in place
// of raw bytes.
void PrintTo(const BadVideo& video, std::ostream* out) {
  *out << video.name;
}

// GoogleTest accepts letters, digits and underscores in these names and needs each one to be
// unique.
std::string BadVideoName(const ::testing::TestParamInfo<BadVideo>& info) {
  return info.param.name;
}

std::string Clip() {
  return ReadAll(ClipPath(Game("rivet_rally")));
}

// The clip cut just after one of its pictures: every packet left is whole, so only the
// length the file states shows that pictures are missing.
std::string ClipCutAfterPicture(int picture) {
  const std::string path = ClipPath(Game("rivet_rally"));
  AVFormatContext* format = nullptr;
  // A failed open frees the context itself, so there is nothing to close on this path.
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
    ADD_FAILURE() << "cannot open " << path;
    return {};
  }
  AVPacket* packet = av_packet_alloc();
  std::int64_t end = 0;
  // The index is inclusive: picture 40 reads packets 0 to 40. The loop also ends early when the
  // file does, and then the last packet read decides the cut.
  for (int i = 0; i <= picture && av_read_frame(format, packet) >= 0; ++i) {
    // The packet's byte position plus its size is the offset just behind it, where the file is
    // cut.
    end = packet->pos + packet->size;
    // Each packet must be released before the next read fills the same struct.
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  avformat_close_input(&format);
  return Clip().substr(0, static_cast<std::size_t>(end));
}

// The addresses are functions, so the files and server routes are made when a test runs, not when
// this table is set up.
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
    {"CutBetweenPictures",
     [](Served& s) { return s.files.Write("between.mp4", ClipCutAfterPicture(40)); }, true},
    {"NoAddress", [](Served&) { return std::string(); }},
    {"HttpNotFound",
     [](Served& s) {
       s.server.ServeStatus("/promo/gone.mp4", 404, "not here");
       return s.server.Url("/promo/gone.mp4");
     }},
    {"HttpDroppedHalfWay",
     [](Served& s) {
       s.server.ServeHalfThenClose("/promo/dropped.mp4", Clip());
       return s.server.Url("/promo/dropped.mp4");
     },
     true},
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
  // Half a second more at 60 frames a second gives a repeated error time to show, so the count of
  // exactly one means something.
  host.RunFrames(30);
  ASSERT_EQ(seen.errors.size(), 1u);
  EXPECT_FALSE(seen.errors[0].empty());
  EXPECT_TRUE(log.ContainsError("VideoPlayer")) << "no error line in the log";
  EXPECT_TRUE(log.ContainsError(seen.errors[0]));
  EXPECT_TRUE(seen.loopTimes.empty());
  EXPECT_FALSE(player.isPlaying());
  EXPECT_FALSE(player.isPrepared());
  // Cases that may play their first pictures are left out, as they can be prepared before the
  // fault is met.
  if (!GetParam().preparesFirst) {
    EXPECT_EQ(seen.prepared, 0);
  }

  // The same player plays a good clip afterwards.
  player.url = ClipPath(Game("puddle_jumper"));
  player.Play();
  // A frame number of 0 or more means a picture has arrived. The error count must still be the one
  // from the bad video.
  EXPECT_TRUE(host.RunUntil([&] { return player.frame() >= 0; }, 600));
  EXPECT_EQ(seen.errors.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Videos, BrokenVideo, ::testing::ValuesIn(kBadVideos), BadVideoName);

// Real time, stepped by hand: the player must not wait on it as it may on simulated time.
class RealTimeClock final : public Clock {
 public:
  double Now() override { return now_; }
  void Advance(double seconds) { now_ += seconds; }

 private:
  double now_ = 0.0;
};

TEST(StalledVideo, HoldsItsPictureWithoutHoldingTheGameAndStops) {
  auto owned = std::make_unique<RealTimeClock>();
  // The reference is taken before the engine takes ownership, and stays valid as long as the
  // engine lives.
  RealTimeClock& clock = *owned;
  Engine engine(std::move(owned));
  auto frame = [&] {
    clock.Advance(1.0 / 60.0);
    engine.RunFrame();
  };
  const videogen::PromoGame game = Game("rivet_rally");
  const std::string clip = Clip();
  testing::LoopbackServer server;
  // Half the clip arrives and then nothing more, while the connection stays open.
  server.ServeStalling("/promo/rivet_rally.mp4", clip, clip.size() / 2);
  GameObject& object = engine.CreateGameObject("Video");
  auto& player = object.AddComponent<VideoPlayer>();
  int errors = 0;
  player.errorReceived.AddListener([&](VideoPlayer&, const std::string&) { ++errors; });
  player.url = server.Url("/promo/rivet_rally.mp4");
  player.Play();
  for (int i = 0; i < 500 && player.frame() < 0; ++i) {
    frame();
    // The sleep gives the loading real time to work; the loop allows up to 500 times 10 ms, about
    // five seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_GE(player.frame(), 0);

  // Ten seconds of game frames as fast as they come: the decoder is stuck half way.
  for (int i = 0; i < 600; ++i) {
    frame();
    // The time may run to the end of the shown picture but not past it. At 30 pictures a second,
    // frame 14 allows 15 / 30 = 0.5 seconds.
    ASSERT_LE(player.time(), (player.frame() + 1.0) / player.frameRate() + 1e-6)
        << "the video ran ahead of its pictures";
  }
  // The last picture lies in the half that was never sent, so reaching it would mean frames were
  // skipped.
  EXPECT_LT(player.frame(), game.frameCount() - 1);
  EXPECT_TRUE(player.isPlaying());
  EXPECT_EQ(errors, 0);
  player.Stop();  // breaks off the stalled read
  EXPECT_FALSE(player.isPrepared());
}

TEST(StalledVideo, StopWhileOpeningAStalledAddressReturns) {
  auto owned = std::make_unique<RealTimeClock>();
  RealTimeClock& clock = *owned;
  Engine engine(std::move(owned));
  testing::LoopbackServer server;
  server.ServeStalling("/promo/silent.mp4", Clip(), 0);  // headers, then nothing
  GameObject& object = engine.CreateGameObject("Video");
  auto& player = object.AddComponent<VideoPlayer>();
  player.url = server.Url("/promo/silent.mp4");
  player.Play();
  // Twenty frames with 5 ms of sleep each leave about a tenth of a second for the opening to get
  // stuck.
  for (int i = 0; i < 20; ++i) {
    clock.Advance(1.0 / 60.0);
    engine.RunFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FALSE(player.isPrepared());
  EXPECT_TRUE(player.isPlaying());  // waiting to be prepared
  DestroyImmediate(object);         // must break off the read, not wait for a timeout
  // One more frame shows that the engine still runs with the object gone.
  engine.RunFrame();
}

}  // namespace
}  // namespace engine
