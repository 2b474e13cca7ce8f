/*
 * Checks that a GlDriverProbe gives an empty answer when no driver name can be had, and that it
 * leaves no child process behind, whether it is asked, times out, is moved or is just dropped. The
 * fixture points SDL at its dummy driver before a probe starts. A separate test covers how driver
 * names are sorted into CPU and hardware ones.
 */
#include "engine/platform/gl_driver_probe.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/render/render_device.h"

namespace engine {
namespace {

using namespace std::chrono_literals;

/// True when this process has no child left, running or unreaped.
bool NoChildLeft() {
  // With WNOHANG a running child gives 0 and a finished one its id, so only -1 with ECHILD means
  // there is none.
  return waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD;
}

/// Children on SDL's dummy video driver, where no OpenGL window can be made.
class GlDriverProbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* was = std::getenv("SDL_VIDEODRIVER");
    // Copied at once, because the setenv below may invalidate the pointer. An empty optional means
    // the variable was not set, so TearDown removes it again.
    saved_ = was != nullptr ? std::optional<std::string>(was) : std::nullopt;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
  }
  void TearDown() override {
    if (saved_) {
      setenv("SDL_VIDEODRIVER", saved_->c_str(), 1);
    } else {
      unsetenv("SDL_VIDEODRIVER");
    }
  }

 private:
  std::optional<std::string> saved_;
};

TEST_F(GlDriverProbeTest, AnswersNothingWhereNoOpenGlWindowCanBeMadeAndLeavesNoChild) {
  GlDriverProbe probe = GlDriverProbe::Start();
  EXPECT_EQ(probe.Finish(GlDriverProbe::kTimeout), "");
  EXPECT_TRUE(NoChildLeft());
  // Asking again after the child is gone must not wait for it or fail.
  EXPECT_EQ(probe.Finish(GlDriverProbe::kTimeout), "");
}

TEST_F(GlDriverProbeTest, AProbeNotAnsweredInTimeIsStopped) {
  GlDriverProbe probe = GlDriverProbe::Start();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(probe.Finish(0ms), "");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  EXPECT_TRUE(NoChildLeft());
}

TEST_F(GlDriverProbeTest, AProbeLeftUnaskedIsStoppedWithItsOwner) {
  { GlDriverProbe probe = GlDriverProbe::Start(); }
  EXPECT_TRUE(NoChildLeft());
  GlDriverProbe moved = GlDriverProbe::Start();
  GlDriverProbe kept = std::move(moved);
  kept = GlDriverProbe::Start();  // the first child goes with the assignment
  // A moved-from probe holds no child and can still be asked.
  EXPECT_EQ(moved.Finish(0ms), "");
  EXPECT_EQ(kept.Finish(GlDriverProbe::kTimeout), "");
  EXPECT_TRUE(NoChildLeft());
}

TEST_F(GlDriverProbeTest, NeverStartedAnswersNothing) {
  GlDriverProbe probe;
  EXPECT_EQ(probe.Finish(GlDriverProbe::kTimeout), "");
}

TEST(RenderDeviceTest, TellsCpuOpenGlDriversFromHardwareOnes) {
  const struct {
    const char* name;
    bool cpu;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Software Rasterizer", true},
      {"Mesa DRI swrast", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
      {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
      {"", false},
  };
  // The words LLVM and Mesa alone must not decide: both also appear in names of hardware drivers.
  // An empty name counts as hardware.
  for (const auto& c : cases) {
    EXPECT_EQ(RenderDevice::DrawsOnCpu(c.name), c.cpu) << c.name;
  }
}

}  // namespace
}  // namespace engine
