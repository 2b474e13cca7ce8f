#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "engine/tasks/task_system.h"
#include "engine/tasks/tasks.h"
#include "engine/testing/headless_engine.h"
#include "engine/testing/temp_data_folder.h"

namespace RirozoveSDK::testing {

/// A headless engine with its task system and a scratch folder; Await runs a task from the
/// main thread and runs frames (in real time, so workers get on) until it ends.
class TaskFixture : public ::testing::Test {
 protected:
  template <typename T>
  engine::Task<T> Await(engine::Tasks::Awaitable<T> work) {
    engine::Task<T> task = engine::Tasks::Spawn(engine::Tasks::Main(), std::move(work));
    EXPECT_TRUE(host.RunUntilInRealTime([&] { return task.IsReady(); }, std::chrono::seconds(60)))
        << "the task did not end";
    return task;
  }

  /// Runs frames until pred holds (real time, 20 s at most).
  template <typename Pred>
  bool RunUntil(Pred pred) {
    return host.RunUntilInRealTime(pred);
  }

  std::string Path(const std::string& name) const { return (folder / name).string(); }

  static std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }

  engine::testing::HeadlessEngine host;
  engine::TaskSystem& tasks = host.engine().AddSystem<engine::TaskSystem>();
  engine::testing::TempDataFolder folderOwner{"sdk"};
  std::filesystem::path folder = folderOwner.path();
  std::thread::id mainThread = std::this_thread::get_id();
};

}  // namespace RirozoveSDK::testing
