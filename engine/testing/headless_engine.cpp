#include "engine/testing/headless_engine.h"
#include "engine/scene/asset_database.h"

#include <cmath>
#include <cstdlib>

namespace engine::testing {

HeadlessEngine::HeadlessEngine() {
  auto clock = std::make_unique<ManualClock>();
  clock_ = clock.get();
  engine_ = std::make_unique<Engine>(std::move(clock));
  Assets(*engine_).SetRoot(AssetDir());
#ifdef DG_GENERATED_DIR
  Assets(*engine_).AddSearchRoot(DG_GENERATED_DIR);
#endif
}

HeadlessEngine::~HeadlessEngine() = default;

void HeadlessEngine::RunFrames(int count) {
  for (int i = 0; i < count; ++i) {
    clock_->Advance(1.0 / kHeadlessFrameRate);
    engine_->RunFrame();
  }
}

void HeadlessEngine::RunSeconds(double seconds) {
  // Rounds up to whole frames, less a margin for floating-point noise: a product of 30.0000000001
  // gives 30 frames, 30.6 gives 31.
  RunFrames(static_cast<int>(std::ceil(seconds * kHeadlessFrameRate - 1e-9)));
}

LogCapture::LogCapture() {
  id_ = Logger::AddListener([this](LogLevel level, std::string_view text) {
    // A task spawned on the workers can log its failure from there while a test reads the lines.
    std::lock_guard lock(mutex_);
    lines_.push_back({level, std::string(text)});
  });
}

std::vector<LogCapture::Line> LogCapture::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

LogCapture::~LogCapture() {
  Logger::RemoveListener(id_);
}

bool LogCapture::Contains(std::string_view text) const {
  return Count(text) > 0;
}

bool LogCapture::ContainsError(std::string_view text) const {
  std::lock_guard lock(mutex_);
  for (const Line& l : lines_) {
    if (l.level == LogLevel::Error && l.text.find(text) != std::string::npos) {
      return true;
    }
  }
  return false;
}

int LogCapture::Count(std::string_view text) const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (const Line& l : lines_) {
    // Counts lines, not occurrences: a line holding text twice adds 1, and an empty text matches
    // every line.
    if (l.text.find(text) != std::string::npos) {
      ++n;
    }
  }
  return n;
}

std::string AssetDir() {
  // The environment wins over the compiled-in folder; a variable set to an empty string counts as
  // unset.
  if (const char* dir = std::getenv("DG_ASSET_DIR"); dir != nullptr && *dir != '\0') {
    return dir;
  }
#ifdef DG_ASSET_DIR
  return DG_ASSET_DIR;
#else
  return "assets";
#endif
}

std::string GeneratedDir() {
#ifdef DG_GENERATED_DIR
  return DG_GENERATED_DIR;
#else
  return "";
#endif
}

}  // namespace engine::testing
