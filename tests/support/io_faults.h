#pragma once

#include <array>
#include <filesystem>
#include <string>

namespace engine::testing {

/// The kinds of file call that IoFaults counts and fails.
enum class IoCall { Open, Read, Write, Sync, Close, Rename };
inline constexpr std::array<IoCall, 6> kIoCalls = {IoCall::Open, IoCall::Read,  IoCall::Write,
                                                   IoCall::Sync, IoCall::Close, IoCall::Rename};
const char* Name(IoCall call);

/// While alive, counts this process's file calls on paths under a folder (open, read and
/// pread, write and pwrite, fsync and fdatasync, close, rename) and fails the chosen one the
/// way a failing or full disk does. The calls are the C library's own, replaced in the test
/// executable, so the code under test runs unchanged. One at a time.
class IoFaults {
 public:
  explicit IoFaults(const std::filesystem::path& folder);
  ~IoFaults();
  IoFaults(const IoFaults&) = delete;
  IoFaults& operator=(const IoFaults&) = delete;

  /// Fails the nth call of the kind (from 1) with errno err; unless once, every later one too.
  void FailAt(IoCall call, int n, int err, bool once);
  /// Calls of the kind seen so far.
  int Count(IoCall call) const;
  /// Calls failed so far.
  int Failed() const;
};

}  // namespace engine::testing
