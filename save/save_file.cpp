/*
 * Keeps one record as JSON text in a framed binary container, with a checksum file beside it and a
 * backup of the previous save. Write finishes temporary files first, then moves the current save
 * to the backup and the new one into place by renames. Load tries the save and then the backup,
 * each through ReadRecord, which checks size, container, checksum and record in turn. Outcome
 * carries the difference between a file that could not be read and one with wrong content up to
 * Load, which moves only the latter aside.
 */
#include "save/save_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace {

// The container's fixed parts: stream header (record type 0, root id 1, header id -1,
// version 1.0), then a string object (record type 6, id 1), and the end-of-stream record.
constexpr std::array<std::uint8_t, 22> kPrefix = {0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF,
                                                  0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                  0x00, 0x06, 0x01, 0x00, 0x00, 0x00};
constexpr std::uint8_t kEndOfStream = 0x0B;
// Five groups of 7 bits hold 35 bits, enough for the 32-bit length Encode writes.
constexpr int kMaxLengthBytes = 5;

constexpr const char* kBackupSuffix = ".bak";
constexpr const char* kTempSuffix = ".tmp";
constexpr const char* kDamagedSuffix = ".damaged-";
constexpr const char* kSideSuffix = ".crc";
// A checksum file is 9 bytes long; the limit bounds what is read from anything else found under
// that name.
constexpr std::size_t kMaxSideBytes = 64;

std::filesystem::path WithSuffix(const std::filesystem::path& p, const std::string& suffix) {
  return std::filesystem::path(p.string() + suffix);
}

// Looks at the link itself, so a dangling symbolic link counts as present and its name as taken. A
// failed lookup reads as absent.
bool Exists(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(p, ec));
}

// Uses errno, so it must run before any other call, such as close, can change it.
std::string Describe(const char* what, const std::filesystem::path& p) {
  return fmt::format("cannot {} {}: {}", what, p.string(), std::strerror(errno));
}

std::uint32_t Crc32(std::string_view text) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char c : text) {
    crc ^= static_cast<std::uint8_t>(c);
    for (int bit = 0; bit < 8; ++bit) {
      // The subtraction gives a mask of all ones when the low bit is set and zero otherwise, so
      // the polynomial is applied without a branch. The text "123456789" gives cbf43926.
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
  }
  return ~crc;
}

// IoError means the content is unknown, so the file is retried and then left alone; Damaged means
// it was read and found wrong, so it may be moved aside.
enum class Outcome { Ok, Missing, IoError, Damaged };

// Reads a whole file with plain calls, so a failing disk is told apart from bad content.
Outcome ReadOnce(const std::filesystem::path& path, std::size_t limit, std::string& out,
                 std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) {
      return Outcome::Missing;
    }
    error = Describe("open", path);
    return Outcome::IoError;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    error = Describe("examine", path);
    ::close(fd);
    return Outcome::IoError;
  }
  // A folder or device under this name counts as IoError, so Load leaves it where it is.
  if (!S_ISREG(info.st_mode)) {
    error = path.string() + " is not a regular file";
    ::close(fd);
    return Outcome::IoError;
  }
  out.clear();
  std::array<char, 8192> buffer{};
  // Reading stops at most one buffer past the limit, whatever the file's size. With a limit of
  // 262144, a file of exactly that size fills 32 buffers, and the 33rd read returns 0 and ends the
  // loop; one more byte makes it Damaged.
  while (out.size() <= limit) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      error = Describe("read", path);
      ::close(fd);
      return Outcome::IoError;
    }
    if (n == 0) {
      break;
    }
    out.append(buffer.data(), static_cast<std::size_t>(n));
  }
  if (::close(fd) != 0) {
    error = Describe("close", path);
    return Outcome::IoError;
  }
  if (out.size() > limit) {
    error = fmt::format("{} is bigger than {} bytes, too big to be ours", path.string(), limit);
    return Outcome::Damaged;
  }
  return Outcome::Ok;
}

// A failed read is tried once more: a passing fault should not cost a run of saves.
Outcome ReadWhole(const std::filesystem::path& path, std::size_t limit, std::string& out,
                  std::string& error) {
  // ReadOnce clears out before reading, so bytes from a failed first try are not kept. After a
  // successful retry error may still hold the first message; callers go by the outcome.
  const Outcome first = ReadOnce(path, limit, out, error);
  return first == Outcome::IoError ? ReadOnce(path, limit, out, error) : first;
}

Outcome ReadRecord(const std::filesystem::path& path, const RecordLimits& limits, UserData& out,
                   std::string& error) {
  std::string raw;
  const Outcome file = ReadWhole(path, SaveFile::kMaxFileBytes, raw, error);
  if (file != Outcome::Ok) {
    return file;
  }
  const std::filesystem::path sidePath = SaveFile::SidePath(path);
  std::string side;
  const Outcome sideOutcome = ReadWhole(sidePath, kMaxSideBytes, side, error);
  // Without its checksum the text cannot be judged, so an unreadable side file makes the whole
  // record unreadable rather than damaged. An oversized one goes on to the comparison below and
  // fails there.
  if (sideOutcome == Outcome::IoError) {
    return Outcome::IoError;
  }
  const std::optional<std::string> text =
      SaveFile::Decode(std::vector<std::uint8_t>(raw.begin(), raw.end()), error);
  if (!text) {
    return Outcome::Damaged;
  }
  // A file without its checksum (copied in from elsewhere) still has to pass the strict check.
  if (sideOutcome != Outcome::Missing && side != SaveFile::Checksum(*text)) {
    error = "the text does not match the checksum in " + sidePath.string();
    return Outcome::Damaged;
  }
  std::optional<UserData> record = UserData::FromJson(*text, limits, error);
  if (!record) {
    return Outcome::Damaged;
  }
  // Assigned only after every check has passed, so a failure leaves out as it was.
  out = std::move(*record);
  return Outcome::Ok;
}

/// Renames a bad file (and its checksum) to the first free "<name>.damaged-<n>".
std::string MoveAside(const std::filesystem::path& path) {
  for (int n = 1;; ++n) {
    const std::filesystem::path target = WithSuffix(path, kDamagedSuffix + std::to_string(n));
    // A number is taken if either the file or its checksum exists. If only the checksum of number
    // 1 is left, number 2 is used, so the second rename below does not overwrite it.
    if (Exists(target) || Exists(SaveFile::SidePath(target))) {
      continue;
    }
    if (::rename(path.c_str(), target.c_str()) != 0) {
      return "could not move it aside: " + std::string(std::strerror(errno));
    }
    const std::filesystem::path side = SaveFile::SidePath(path);
    if (Exists(side) && ::rename(side.c_str(), SaveFile::SidePath(target).c_str()) != 0) {
      // Left in place it would judge the next file written under this name.
      ::unlink(side.c_str());
    }
    return "kept as " + target.string();
  }
}

bool WriteAllAndSync(const std::filesystem::path& path, std::string_view bytes,
                     std::string& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = Describe("create", path);
    return false;
  }
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    // A short write is continued from where it stopped; a write of 0 bytes counts as failure, as
    // repeating it could loop forever.
    if (n <= 0) {
      error = n < 0 ? Describe("write", path) : "cannot write " + path.string();
      ::close(fd);
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  // The bytes must be on disk before Write renames the file, or a power loss could leave the
  // save's name on incomplete content.
  if (::fsync(fd) != 0) {
    error = Describe("flush", path);
    ::close(fd);
    return false;
  }
  if (::close(fd) != 0) {
    error = Describe("close", path);
    return false;
  }
  return true;
}

// Renames change the folder, not the file, so the folder needs its own flush for them to last
// through a power loss.
bool SyncDirectory(const std::filesystem::path& dir, std::string& error) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = Describe("open the folder", dir);
    return false;
  }
  const bool synced = ::fsync(fd) == 0;
  if (!synced) {
    error = Describe("flush the folder", dir);
  }
  ::close(fd);
  return synced;
}

bool Rename(const std::filesystem::path& from, const std::filesystem::path& to,
            std::string& error) {
  if (::rename(from.c_str(), to.c_str()) != 0) {
    error =
        fmt::format("cannot rename {} to {}: {}", from.string(), to.string(), std::strerror(errno));
    return false;
  }
  return true;
}

bool RemoveIfThere(const std::filesystem::path& path, std::string& error) {
  // An absent file is success: callers only need the name to be free.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    error = Describe("remove", path);
    return false;
  }
  return true;
}

}  // namespace

std::vector<std::uint8_t> SaveFile::Encode(std::string_view text) {
  std::vector<std::uint8_t> out(kPrefix.begin(), kPrefix.end());
  auto length = static_cast<std::uint32_t>(text.size());
  // Low 7 bits go first, and the high bit says another byte follows: 300 becomes 0xAC 0x02. The
  // loop runs at least once, so an empty text still gets its length byte 0x00.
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
  // The smallest container is the prefix, one length byte and the end record, 24 bytes. Testing
  // the size first also keeps the comparison from reading past the end.
  if (bytes.size() < kPrefix.size() + 2 ||
      !std::equal(kPrefix.begin(), kPrefix.end(), bytes.begin())) {
    error = "not a save container (header differs)";
    return std::nullopt;
  }
  std::size_t at = kPrefix.size();
  std::uint64_t length = 0;
  for (int i = 0;; ++i) {
    // Refuses a sixth length byte and a length cut off by the end of the file. For 0xAC 0x02 the
    // groups add up as 44 + (2 << 7) = 300.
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
  // The 1 is the end record. A 300-byte text starts at offset 24 of a 325-byte file, leaving 301
  // bytes; the exact match refuses both truncated files and extra bytes at the end.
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

std::string SaveFile::Checksum(std::string_view text) {
  // ReadRecord compares this string whole, so leading zeros, lower case and the line end all
  // matter.
  return fmt::format("{:08x}\n", Crc32(text));
}

std::filesystem::path SaveFile::BackupPath() const {
  return WithSuffix(path_, kBackupSuffix);
}

std::filesystem::path SaveFile::SidePath(const std::filesystem::path& file) {
  return WithSuffix(file, kSideSuffix);
}

bool SaveFile::Write(const UserData& data, bool keepBackup, std::string& error) const {
  const std::filesystem::path dir = path_.parent_path();
  std::error_code ec;
  if (std::filesystem::create_directories(dir, ec)) {
    std::string ignored;  // the folder's own entry; the save's renames are synced below
    SyncDirectory(dir.parent_path(), ignored);
  }
  if (ec) {
    error = "cannot create " + dir.string() + ": " + ec.message();
    return false;
  }
  const std::string text = data.ToJson();
  const std::vector<std::uint8_t> bytes = Encode(text);
  const std::filesystem::path temp = WithSuffix(path_, kTempSuffix);
  const std::filesystem::path tempSide = SidePath(temp);
  const std::filesystem::path side = SidePath(path_);
  const std::filesystem::path backup = BackupPath();
  const std::filesystem::path backupSide = SidePath(backup);
  // Clean-up errors go to a separate string, so the caller still sees the message of the failure
  // that led here.
  auto dropTemps = [&] {
    std::string ignored;
    RemoveIfThere(temp, ignored);
    RemoveIfThere(tempSide, ignored);
  };
  const std::string_view byteView(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Both temporaries are complete before any file in place is touched, so a full disk fails here
  // and leaves the save and its backup as they were.
  if (!WriteAllAndSync(temp, byteView, error) ||
      !WriteAllAndSync(tempSide, Checksum(text), error)) {
    dropTemps();
    return false;
  }
  // Every step leaves each file with its own checksum or with none, never another's.
  bool rotated = false;
  if (keepBackup && Exists(path_)) {
    // The old backup's checksum goes first; left there, it would make the newly rotated backup
    // look damaged.
    if (!RemoveIfThere(backupSide, error) || !Rename(path_, backup, error)) {
      dropTemps();
      return false;
    }
    rotated = true;
    std::string sideError;
    // If the checksum can't follow its file it is deleted, since a backup without one can still
    // load. Only when that fails too is the rotation undone.
    if (Exists(side) && !Rename(side, backupSide, sideError) && !RemoveIfThere(side, error)) {
      std::string ignored;
      Rename(backup, path_, ignored);
      dropTemps();
      return false;
    }
  } else if (!RemoveIfThere(side, error)) {
    dropTemps();
    return false;
  }
  // No checksum stands under the save's name at this point, so a kill right after this rename
  // leaves the new file without one, not with the old one. After a rotation, a kill just before it
  // leaves the backup for Load to use.
  if (!Rename(temp, path_, error)) {
    if (rotated) {
      std::string ignored;
      // The file goes back before its checksum, the same order as in the rotation.
      Rename(backup, path_, ignored);
      if (Exists(backupSide)) {
        Rename(backupSide, side, ignored);
      }
    }
    dropTemps();
    return false;
  }
  std::string sideError;
  if (!Rename(tempSide, side, sideError)) {
    // The new file stands without its checksum, which the strict check still accepts.
    RemoveIfThere(tempSide, sideError);
  }
  // A false from here means the new save is already in place, but its renames may not be on disk
  // yet.
  return SyncDirectory(dir, error);
}

SaveFile::LoadResult SaveFile::Load(UserData& out, std::vector<std::string>& problems) const {
  constexpr const char* kLeft = "; it is left as it is and read again before the next save";
  // Reading goes into a local record, so out keeps the caller's values when neither file gives
  // one.
  UserData record;
  std::string error;
  const Outcome main = ReadRecord(path_, limits_, record, error);
  if (main == Outcome::Ok) {
    out = std::move(record);
    return LoadResult::Loaded;
  }
  // Once the save is unreadable, the result is Unreadable even if the backup loads, because the
  // unread file may hold a newer record.
  const bool unread = main == Outcome::IoError;
  if (unread) {
    problems.push_back(error + kLeft);
  } else if (main == Outcome::Damaged) {
    problems.push_back(path_.string() + ": " + error + "; " + MoveAside(path_));
  }
  const std::filesystem::path backup = BackupPath();
  error.clear();
  switch (ReadRecord(backup, limits_, record, error)) {
    case Outcome::Ok:
      out = std::move(record);
      // This state arises when Write is stopped between moving the save to the backup and renaming
      // the new file into place.
      if (main == Outcome::Missing) {
        problems.push_back(path_.string() + ": missing; the backup of the last save was used");
      }
      return unread ? LoadResult::Unreadable : LoadResult::Recovered;
    case Outcome::IoError:
      problems.push_back(error + kLeft);
      return LoadResult::Unreadable;
    case Outcome::Damaged:
      // The message is built after the move, so it tells whether the file was kept and under which
      // name.
      problems.push_back(backup.string() + ": " + error + "; " + MoveAside(backup));
      return unread ? LoadResult::Unreadable : LoadResult::Damaged;
    case Outcome::Missing:
      break;
  }
  if (unread) {
    return LoadResult::Unreadable;
  }
  // Reached only when there is no backup: a damaged save gives Damaged, and no save at all gives
  // Missing.
  return main == Outcome::Damaged ? LoadResult::Damaged : LoadResult::Missing;
}
