#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "engine/tasks/task_system.h"
#include "engine/tasks/tasks.h"
#include "engine/testing/headless_engine.h"
#include "engine/testing/loopback_server.h"
#include "engine/testing/temp_data_folder.h"
#include "internal_sdk/file_tool.h"
#include "internal_sdk/http_helper.h"

namespace {

constexpr std::size_t kDownloadBytes = 50u << 20;
constexpr std::size_t kTextBytes = 10u << 20;
constexpr int kRounds = 10;

// Runs a task from the main thread, frames in real time, until it ends; seconds taken.
template <typename T>
double TimeTask(engine::testing::HeadlessEngine& host, engine::Tasks::Awaitable<T> work,
                bool& failed) {
  const auto start = std::chrono::steady_clock::now();
  engine::Task<T> task = engine::Tasks::Spawn(engine::Tasks::Main(), std::move(work));
  while (!task.IsReady()) {
    host.RunFrames(1);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  failed = task.Failed();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// curl's own transfer time for url, in seconds; negative when curl fails.
double CurlSeconds(const std::string& url, const std::string& out) {
  const std::string command = "curl -s -o '" + out + "' -w '%{time_total}' '" + url + "'";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    return -1.0;
  }
  char text[64] = {};
  const std::size_t n = std::fread(text, 1, sizeof(text) - 1, pipe);
  const int status = ::pclose(pipe);
  if (status != 0 || n == 0) {
    return -1.0;
  }
  return std::stod(text);
}

// A 50 MB file from a loopback server: HttpHelper's file download against `curl -o` of the
// same file in the same run, best of five each. The ratio is curl's time over ours, so 1.0
// means as fast as curl.
void BM_DownloadRatioToCurl(benchmark::State& state) {
  const engine::testing::TempDataFolder scratch("bench-download");
  const std::filesystem::path& folder = scratch.path();
  std::string body(kDownloadBytes, '\0');
  for (std::size_t i = 0; i < body.size(); ++i) {
    body[i] = static_cast<char>(i * 31 % 253);
  }
  engine::testing::LoopbackServer server;
  server.Serve("/big.bin", body);
  const std::string url = server.Url("/big.bin");
  const std::string ours = (folder / "ours.bin").string();
  const std::string theirs = (folder / "curl.bin").string();

  engine::testing::HeadlessEngine host;
  host.engine().AddSystem<engine::TaskSystem>();
  auto& http = RirozoveSDK::HttpHelper::Instance();
  double bestOurs = 1e9;
  double bestCurl = 1e9;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      bool failed = false;
      bestOurs =
          std::min(bestOurs, TimeTask(host, http.ResumeDownload(url, ours, true, {}), failed));
      const double curl = CurlSeconds(url, theirs);
      if (failed || curl < 0.0 || std::filesystem::file_size(ours) != kDownloadBytes) {
        state.SkipWithError("a download failed (is curl installed?)");
        break;
      }
      bestCurl = std::min(bestCurl, curl);
    }
    state.SetIterationTime(bestOurs);
  }
  state.counters["ratio"] = bestCurl / bestOurs;
  state.SetLabel("ratio:download 50 MB vs curl -o (>= 0.9)");
}
BENCHMARK(BM_DownloadRatioToCurl)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// FileTool.ReadTextAsync of a 10 MB UTF-16 file (mostly ASCII, some CJK and emoji), from
// the main thread through the worker pool and back, best of five.
void BM_Utf16Read(benchmark::State& state) {
  const engine::testing::TempDataFolder scratch("bench-utf16");
  const std::filesystem::path& folder = scratch.path();
  const std::string path = (folder / "text.txt").string();
  std::string text;
  while (text.size() < kTextBytes / 2) {
    text += "The dogs wait under the line. \xE7\x8B\x97 \xF0\x9F\x90\x9D\n";
  }
  {
    std::ofstream out(path, std::ios::binary);
    out << RirozoveSDK::FileTool::EncodeUtf16(text);
  }
  const double megabytes = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
  engine::testing::HeadlessEngine host;
  host.engine().AddSystem<engine::TaskSystem>();
  auto& files = RirozoveSDK::FileTool::Instance();
  double best = 1e9;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      bool failed = false;
      best = std::min(best, TimeTask(host, files.ReadTextAsync(path), failed));
      if (failed) {
        state.SkipWithError("the read failed");
        break;
      }
    }
    state.SetIterationTime(best);
  }
  state.counters["rate"] = megabytes / best;
  state.SetLabel("rate:utf16-read 10 MB (>= 200):MB/s");
}
BENCHMARK(BM_Utf16Read)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
