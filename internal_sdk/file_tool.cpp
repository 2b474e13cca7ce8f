/*
 * Stores UTF-8 text as UTF-16LE files and reads it back, with the blocking work done on a worker.
 * A write fills a temporary file and renames it over the target. A read passes blocks through a
 * Utf16Decoder, whose Feed calls must follow file order and end with one Finish. Failures travel
 * as exceptions, which WriteTextAsync and ReadTextAsync let through and ProcessReadAsync turns
 * into a log line and nullopt.
 */
#include "internal_sdk/file_tool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utf8cpp/utf8.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "engine/core/log.h"

namespace RirozoveSDK {

namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;
constexpr mode_t kFileMode = 0644;

// Picks up errno, so call it right after the failing system call, before another call can
// overwrite it.
std::system_error FileError(const std::string& what, const std::string& path) {
  return std::system_error(errno, std::generic_category(), what + " " + path);
}

// Closes the descriptor on every path.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  /// Closes now, reporting the error a delayed write may only show here.
  bool Close() {
    const int fd = fd_;
    // Cleared first so that the destructor does not close the same number again, which by then
    // could belong to another file.
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// Example: 0x20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::uint32_t code, std::string& out) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

bool IsHighSurrogate(std::uint16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(std::uint16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

void WriteAll(int fd, const std::string& bytes, const std::string& path) {
  std::size_t done = 0;
  // A write may take fewer bytes than asked, so the loop goes on from done until nothing is left.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      throw FileError("cannot write", path);
    }
    done += static_cast<std::size_t>(n);
  }
}

// Writes bytes to a new file beside path and renames it over path.
void ReplaceFile(const std::string& path, const std::string& bytes) {
  // The same folder means the same file system, which rename needs to swap the file in one step.
  // mkostemp overwrites the six X's in place, so temporary then holds the real name.
  std::string temporary = path + ".XXXXXX";
  FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
  if (fd.get() < 0) {
    throw FileError("cannot create a file beside", path);
  }
  try {
    // mkostemp creates the file readable by its owner alone; fchmod sets the final mode regardless
    // of the umask.
    if (::fchmod(fd.get(), kFileMode) != 0) {
      throw FileError("cannot set the mode of", temporary);
    }
    WriteAll(fd.get(), bytes, temporary);
    // The data must reach the disk before the rename does, or a crash could leave the new name on
    // an incomplete file.
    if (::fsync(fd.get()) != 0) {
      throw FileError("cannot write", temporary);
    }
    if (!fd.Close()) {
      throw FileError("cannot write", temporary);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
      throw FileError("cannot replace", path);
    }
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
}

std::string ReadWholeFile(const std::string& path) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    throw FileError("cannot open", path);
  }
  std::string text;
  struct stat info {};
  if (::fstat(fd.get(), &info) == 0 && info.st_size > 0) {
    text.reserve(static_cast<std::size_t>(info.st_size) / 2);  // ASCII text: one byte a unit
  }
  Utf16Decoder decoder;
  std::array<std::uint8_t, FileTool::kReadBuffer> buffer{};
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      throw FileError("cannot read", path);
    }
    if (n == 0) {
      break;
    }
    decoder.Feed(std::span(buffer.data(), static_cast<std::size_t>(n)), text);
  }
  decoder.Finish(text);
  return text;
}

}  // namespace

std::string FileTool::EncodeUtf16(std::string_view utf8) {
  std::u16string units;
  // UTF-16 needs at most one unit per UTF-8 byte, so this avoids regrowth.
  units.reserve(utf8.size());
  utf8::utf8to16(utf8.begin(), utf8.end(), std::back_inserter(units));
  std::string bytes(units.size() * 2, '\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    bytes[2 * i] = static_cast<char>(units[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(units[i] >> 8);
  }
  return bytes;
}

engine::Tasks::Awaitable<void> FileTool::WriteTextAsync(std::string filePath, std::string text) {
  // Encoding runs before ReplaceFile is entered, so invalid text throws before a temporary file
  // exists. The captured references stay valid because the parameters live in this suspended
  // coroutine.
  co_await engine::Tasks::RunOnWorker(
      [&filePath, &text] { ReplaceFile(filePath, EncodeUtf16(text)); });
}

engine::Tasks::Awaitable<std::string> FileTool::ReadTextAsync(std::string filePath) {
  co_return co_await engine::Tasks::RunOnWorker([&filePath] { return ReadWholeFile(filePath); });
}

engine::Tasks::Awaitable<std::optional<std::string>> FileTool::ProcessReadAsync(
    std::string filePath) {
  const bool found = co_await engine::Tasks::RunOnWorker([&filePath] {
    std::error_code ignored;
    // With an error code, exists does not throw: a check that fails counts as not found and gives
    // an empty text, not nullopt.
    return std::filesystem::exists(filePath, ignored);
  });
  if (!found) {
    engine::LogError("file not found: " + filePath);
    co_return std::string();
  }
  std::string failure;
  try {
    co_return co_await ReadTextAsync(filePath);
  } catch (const std::exception& e) {
    failure = e.what();
  }
  engine::LogError(failure);
  co_return std::nullopt;
}

void Utf16Decoder::Feed(std::span<const std::uint8_t> bytes, std::string& out) {
  std::size_t i = 0;
  if (oddByte_ && !bytes.empty()) {
    // The kept byte is the low half: 0x41 at the end of one piece and 0x00 at the start of the
    // next give 'A'.
    Unit(static_cast<std::uint16_t>(*oddByte_ | (bytes[0] << 8)), out);
    oddByte_.reset();
    i = 1;
  }
  for (; i + 1 < bytes.size(); i += 2) {
    const auto unit = static_cast<std::uint16_t>(bytes[i] | (bytes[i + 1] << 8));
    // A pending high surrogate rules out the shortcut, because Unit must first emit U+FFFD for it.
    if (unit < 0x80 && !highSurrogate_) {
      out.push_back(static_cast<char>(unit));  // the common case, kept short
      continue;
    }
    Unit(unit, out);
  }
  if (i < bytes.size()) {
    oddByte_ = bytes[i];
  }
}

void Utf16Decoder::Finish(std::string& out) {
  // One U+FFFD is appended even when both a high surrogate and an odd byte are left.
  if (highSurrogate_ || oddByte_) {
    AppendUtf8(kReplacement, out);
  }
  highSurrogate_.reset();
  oddByte_.reset();
}

void Utf16Decoder::Unit(std::uint16_t unit, std::string& out) {
  if (highSurrogate_) {
    const std::uint16_t high = *highSurrogate_;
    highSurrogate_.reset();
    if (IsLowSurrogate(unit)) {
      // Example: D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      AppendUtf8(0x10000 + ((static_cast<std::uint32_t>(high) - 0xD800) << 10) + (unit - 0xDC00),
                 out);
      return;
    }
    AppendUtf8(kReplacement, out);  // a high half with no low half after it
  }
  // A unit that broke a pair still counts itself, and may open a new pair.
  if (IsHighSurrogate(unit)) {
    highSurrogate_ = unit;
    return;
  }
  AppendUtf8(IsLowSurrogate(unit) ? kReplacement : unit, out);
}

}  // namespace RirozoveSDK
