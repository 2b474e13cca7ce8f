#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/testing/headless_engine.h"
#include "engine/video/video_player.h"
#include "tools/videogen/promo_games.h"

namespace engine::video_test {

/// The clip the build made for a game.
inline std::string ClipPath(const videogen::PromoGame& game) {
  return testing::GeneratedDir() + "/promo/" + game.clipFile();
}

inline videogen::PromoGame Game(const std::string& stem) {
  for (const videogen::PromoGame& g : videogen::PromoGames()) {
    if (g.stem == stem) {
      return g;
    }
  }
  ADD_FAILURE() << "no promotion game " << stem;
  return {};
}

/// Every event a player raised, with the game time it came at.
struct Seen {
  int prepared = 0;
  int started = 0;
  std::vector<double> loopTimes;
  std::vector<std::string> errors;
  std::vector<std::int64_t> frames;
  /// frames.size() at each loop point: where each round's frames end.
  std::vector<std::size_t> framesAtLoop;
  double startTime = -1.0;
};

/// The frames a player showed in one round (0 = the first).
inline std::vector<std::int64_t> Round(const Seen& seen, std::size_t round) {
  const std::size_t begin = round == 0 ? 0 : seen.framesAtLoop.at(round - 1);
  const std::size_t end = seen.framesAtLoop.at(round);
  return {seen.frames.begin() + static_cast<std::ptrdiff_t>(begin),
          seen.frames.begin() + static_cast<std::ptrdiff_t>(end)};
}

/// 0, 1, ... count - 1.
inline std::vector<std::int64_t> EveryFrame(std::int64_t count) {
  std::vector<std::int64_t> out;
  for (std::int64_t i = 0; i < count; ++i) {
    out.push_back(i);
  }
  return out;
}

/// A headless engine with one object holding a player whose events are recorded.
class VideoFixture : public ::testing::Test {
 protected:
  VideoFixture() {
    player.prepareCompleted.AddListener([this](VideoPlayer&) { ++seen.prepared; });
    player.started.AddListener([this](VideoPlayer&) {
      ++seen.started;
      seen.startTime = Time::time();
    });
    player.loopPointReached.AddListener([this](VideoPlayer&) {
      seen.loopTimes.push_back(Time::time());
      seen.framesAtLoop.push_back(seen.frames.size());
    });
    player.errorReceived.AddListener(
        [this](VideoPlayer&, const std::string& message) { seen.errors.push_back(message); });
    player.frameReady.AddListener(
        [this](VideoPlayer&, std::int64_t frame) { seen.frames.push_back(frame); });
  }

  /// Runs frames until the player has reached its end count times (or an error came).
  bool RunToLoop(std::size_t count, int maxFrames = 2000) {
    return host.RunUntil([&] { return seen.loopTimes.size() >= count || !seen.errors.empty(); },
                         maxFrames);
  }

  testing::HeadlessEngine host;
  GameObject& object = host.engine().CreateGameObject("Video");
  VideoPlayer& player = object.AddComponent<VideoPlayer>();
  Seen seen;
};

}  // namespace engine::video_test
