#include "save/save_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace {

// The container's fixed parts: stream header (record type 0, root id 1, header id -1,
// version 1.0), then a string object (record type 6, id 1), and the end-of-stream record.
constexpr std::array<std::uint8_t, 22> kPrefix = {0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF,
                                                  0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                  0x00, 0x06, 0x01, 0x00, 0x00, 0x00};
constexpr std::uint8_t kEndOfStream = 0x0B;
constexpr int kMaxLengthBytes = 5;

constexpr const char* kBackupSuffix = ".bak";
constexpr const char* kTempSuffix = ".tmp";
constexpr const char* kDamagedSuffix = ".damaged-";

std::filesystem::path WithSuffix(const std::filesystem::path& p, const std::string& suffix) {
  return std::filesystem::path(p.string() + suffix);
}

bool ReadBytes(const std::filesystem::path& path, std::vector<std::uint8_t>& out,
               std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path.string();
    return false;
  }
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = "cannot read " + path.string();
    return false;
  }
  return true;
}

std::optional<UserData> ReadRecord(const std::filesystem::path& path, std::string& error) {
  std::vector<std::uint8_t> bytes;
  if (!ReadBytes(path, bytes, error)) {
    return std::nullopt;
  }
  const std::optional<std::string> text = SaveFile::Decode(bytes, error);
  if (!text) {
    return std::nullopt;
  }
  return UserData::FromJson(*text, error);
}

/// Renames a bad file to the first free "<name>.damaged-<n>" so no earlier one is lost.
std::string MoveAside(const std::filesystem::path& path) {
  for (int n = 1;; ++n) {
    const std::filesystem::path target = WithSuffix(path, kDamagedSuffix + std::to_string(n));
    std::error_code ec;
    if (std::filesystem::exists(target, ec)) {
      continue;
    }
    std::filesystem::rename(path, target, ec);
    return ec ? "could not move it aside: " + ec.message() : "kept as " + target.string();
  }
}

bool WriteAllAndSync(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes,
                     std::string& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot create " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      error = "cannot write " + path.string() + ": " + std::strerror(errno);
      ::close(fd);
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  const bool synced = ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!synced || !closed) {
    error = "cannot flush " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

void SyncDirectory(const std::filesystem::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);  // best effort: the rename is already in place
    ::close(fd);
  }
}

}  // namespace

std::vector<std::uint8_t> SaveFile::Encode(std::string_view text) {
  std::vector<std::uint8_t> out(kPrefix.begin(), kPrefix.end());
  auto length = static_cast<std::uint32_t>(text.size());
  do {
    std::uint8_t group = length & 0x7F;
    length >>= 7;
    if (length != 0) {
      group |= 0x80;
    }
    out.push_back(group);
  } while (length != 0);
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(kEndOfStream);
  return out;
}

std::optional<std::string> SaveFile::Decode(const std::vector<std::uint8_t>& bytes,
                                            std::string& error) {
  if (bytes.size() < kPrefix.size() + 2 ||
      !std::equal(kPrefix.begin(), kPrefix.end(), bytes.begin())) {
    error = "not a save container (header differs)";
    return std::nullopt;
  }
  std::size_t at = kPrefix.size();
  std::uint64_t length = 0;
  for (int i = 0;; ++i) {
    if (i == kMaxLengthBytes || at >= bytes.size()) {
      error = "the text length is malformed";
      return std::nullopt;
    }
    const std::uint8_t group = bytes[at++];
    length |= static_cast<std::uint64_t>(group & 0x7F) << (7 * i);
    if ((group & 0x80) == 0) {
      break;
    }
  }
  if (length + 1 != bytes.size() - at) {
    error = "the text length does not match the file size";
    return std::nullopt;
  }
  if (bytes.back() != kEndOfStream) {
    error = "the end-of-stream record is missing";
    return std::nullopt;
  }
  return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end() - 1);
}

std::filesystem::path SaveFile::BackupPath() const {
  return WithSuffix(path_, kBackupSuffix);
}

bool SaveFile::Write(const UserData& data, std::string& error) const {
  std::error_code ec;
  std::filesystem::create_directories(path_.parent_path(), ec);
  if (ec) {
    error = "cannot create " + path_.parent_path().string() + ": " + ec.message();
    return false;
  }
  const std::filesystem::path temp = WithSuffix(path_, kTempSuffix);
  if (!WriteAllAndSync(temp, Encode(data.ToJson()), error)) {
    std::filesystem::remove(temp, ec);
    return false;
  }
  const bool hadFile = std::filesystem::exists(path_, ec);
  if (hadFile) {
    std::filesystem::rename(path_, BackupPath(), ec);
    if (ec) {
      error = "cannot keep the previous file as a backup: " + ec.message();
      std::filesystem::remove(temp, ec);
      return false;
    }
  }
  std::filesystem::rename(temp, path_, ec);
  if (ec) {
    error = "cannot put the new file in place: " + ec.message();
    if (hadFile) {
      std::error_code restore;
      std::filesystem::rename(BackupPath(), path_, restore);
    }
    return false;
  }
  SyncDirectory(path_.parent_path());
  return true;
}

SaveFile::LoadResult SaveFile::Load(UserData& out, std::vector<std::string>& problems) const {
  std::error_code ec;
  const bool mainExists = std::filesystem::exists(path_, ec);
  if (mainExists) {
    std::string error;
    if (std::optional<UserData> record = ReadRecord(path_, error)) {
      out = std::move(*record);
      return LoadResult::Loaded;
    }
    problems.push_back(path_.string() + ": " + error + "; " + MoveAside(path_));
  }
  const std::filesystem::path backup = BackupPath();
  if (!std::filesystem::exists(backup, ec)) {
    return mainExists ? LoadResult::Damaged : LoadResult::Missing;
  }
  std::string error;
  if (std::optional<UserData> record = ReadRecord(backup, error)) {
    out = std::move(*record);
    if (!mainExists) {
      problems.push_back(path_.string() + ": missing; the backup of the last save was used");
    }
    return LoadResult::Recovered;
  }
  problems.push_back(backup.string() + ": " + error + "; " + MoveAside(backup));
  return LoadResult::Damaged;
}
