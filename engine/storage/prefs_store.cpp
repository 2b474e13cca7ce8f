#include "engine/storage/prefs_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/core/log.h"

namespace engine {
namespace {

// `value` has no declared type on purpose: the column then keeps each value's storage class
// (INTEGER, REAL, TEXT), and that class is the value's type.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";
constexpr const char* kUpsert = "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kSelect = "SELECT key, value FROM prefs";
// Files SQLite keeps beside the store; they belong to it and move with it.
constexpr const char* kSideSuffixes[] = {"-wal", "-shm", "-journal"};

// Reads every byte of a file with plain calls; false, with the reason, when the disk fails.
bool ReadsCleanly(const std::filesystem::path& path, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = fmt::format("cannot open {}: {}", path.string(), std::strerror(errno));
    return false;
  }
  std::array<char, 16384> buffer{};
  ssize_t n = 0;
  while ((n = ::read(fd, buffer.data(), buffer.size())) > 0 || (n < 0 && errno == EINTR)) {
  }
  const int readErrno = errno;
  const bool closed = ::close(fd) == 0;
  if (n < 0 || !closed) {
    error =
        fmt::format("cannot read {}: {}", path.string(), std::strerror(n < 0 ? readErrno : errno));
    return false;
  }
  return true;
}

bool IsDamage(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Runs sql; the first column of every row goes to rows when given.
int Exec(sqlite3* db, const char* sql, std::vector<std::string>* rows = nullptr) {
  auto collect = [](void* out, int columns, char** values, char**) {
    if (out != nullptr && columns > 0) {
      static_cast<std::vector<std::string>*>(out)->emplace_back(values[0] ? values[0] : "");
    }
    return 0;
  };
  return sqlite3_exec(db, sql, collect, rows, nullptr);
}

std::filesystem::path WithSuffix(const std::filesystem::path& file, std::string_view suffix) {
  std::filesystem::path out = file;
  out += suffix;
  return out;
}

bool Exists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

// The first "<file>.damaged-<n>" that neither exists nor has side files of its own.
std::filesystem::path FreeAsideName(const std::filesystem::path& file) {
  for (int n = 1;; ++n) {
    const std::filesystem::path candidate = WithSuffix(file, ".damaged-" + std::to_string(n));
    bool taken = Exists(candidate);
    for (const char* suffix : kSideSuffixes) {
      taken = taken || Exists(WithSuffix(candidate, suffix));
    }
    if (!taken) {
      return candidate;
    }
  }
}

}  // namespace

PrefsStore::PrefsStore(std::filesystem::path file) : file_(std::move(file)) {
  TryOpen();
}

PrefsStore::~PrefsStore() {
  Flush();
  Close();
}

// ---- values ----

std::int32_t PrefsStore::GetInt(std::string_view key, std::int32_t fallback) const {
  const auto it = values_.find(key);
  if (it == values_.end()) {
    return fallback;
  }
  const auto* value = std::get_if<std::int32_t>(&it->second);
  return value != nullptr ? *value : fallback;
}

float PrefsStore::GetFloat(std::string_view key, float fallback) const {
  const auto it = values_.find(key);
  if (it == values_.end()) {
    return fallback;
  }
  const auto* value = std::get_if<float>(&it->second);
  return value != nullptr ? *value : fallback;
}

std::string PrefsStore::GetString(std::string_view key, std::string_view fallback) const {
  const auto it = values_.find(key);
  if (it == values_.end()) {
    return std::string(fallback);
  }
  const auto* value = std::get_if<std::string>(&it->second);
  return value != nullptr ? *value : std::string(fallback);
}

void PrefsStore::SetInt(std::string_view key, std::int32_t value) {
  Set(key, value);
}

void PrefsStore::SetFloat(std::string_view key, float value) {
  Set(key, value);
}

void PrefsStore::SetString(std::string_view key, std::string_view value) {
  Set(key, std::string(value));
}

bool PrefsStore::HasKey(std::string_view key) const {
  return values_.contains(key);
}

void PrefsStore::DeleteKey(std::string_view key) {
  const auto it = values_.find(key);
  const bool known = it != values_.end();
  if (known) {
    values_.erase(it);
  }
  // Until the file has been read, a key missing here may still be in it.
  if ((known || db_ == nullptr) && !changed_.contains(key)) {
    changed_.emplace(key);
  }
}

void PrefsStore::DeleteAll() {
  values_.clear();
  changed_.clear();
  clearPending_ = true;
}

void PrefsStore::Set(std::string_view key, Value value) {
  const auto it = values_.find(key);
  if (it != values_.end()) {
    if (it->second == value) {
      return;  // unchanged: nothing to write
    }
    it->second = std::move(value);
  } else {
    values_.emplace(std::string(key), std::move(value));
  }
  if (!changed_.contains(key)) {
    changed_.emplace(key);
  }
}

// ---- file ----

bool PrefsStore::Flush() {
  if (!dirty()) {
    return true;
  }
  if (db_ == nullptr && !TryOpen()) {
    return false;
  }
  if (!WriteChanges()) {
    return false;
  }
  changed_.clear();
  clearPending_ = false;
  failureReported_ = false;
  return true;
}

bool PrefsStore::TryOpen() {
  std::string reason;
  OpenResult result = OpenFile(reason);
  if (result == OpenResult::Damaged) {
    result = ConfirmDamage(reason);
  }
  if (result == OpenResult::Damaged) {
    if (!MoveAside(reason)) {
      return false;
    }
    result = OpenFile(reason);
  }
  if (result != OpenResult::Opened) {
    ReportFailure(fmt::format("cannot open the prefs store {}: {}; settings are kept in memory",
                              file_.empty() ? "(no file)" : file_.string(), reason));
    return false;
  }
  return true;
}

PrefsStore::OpenResult PrefsStore::ConfirmDamage(std::string& reason) {
  // SQLite reports some failed reads as a malformed file. Only a store whose every byte
  // could be read, and that fails its check a second time, is damaged.
  for (const char* suffix : {"", "-wal"}) {
    const std::filesystem::path part = WithSuffix(file_, suffix);
    std::string readError;
    if ((*suffix == '\0' || Exists(part)) && !ReadsCleanly(part, readError)) {
      reason = readError;
      return OpenResult::Failed;
    }
  }
  std::string again;
  const OpenResult result = OpenFile(again);
  if (result != OpenResult::Damaged) {
    reason = result == OpenResult::Opened ? std::string() : again;
  }
  return result;
}

PrefsStore::OpenResult PrefsStore::OpenFile(std::string& reason) {
  if (file_.empty()) {
    reason = "there is no data folder";
    return OpenResult::Failed;
  }
  if (file_.has_parent_path()) {
    std::error_code error;
    std::filesystem::create_directories(file_.parent_path(), error);
    if (error) {
      reason = "cannot create its folder: " + error.message();
      return OpenResult::Failed;
    }
  }
  const int rc =
      sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    reason = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    Close();
    return OpenResult::Failed;
  }
  OpenResult result = Prepare(reason);
  if (result == OpenResult::Opened) {
    result = LoadRows(reason);
  }
  if (result != OpenResult::Opened) {
    Close();
  }
  return result;
}

PrefsStore::OpenResult PrefsStore::Prepare(std::string& reason) {
  std::vector<std::string> check;
  int rc = Exec(db_, "PRAGMA quick_check", &check);
  if (rc != SQLITE_OK) {
    reason = sqlite3_errmsg(db_);
    // SQLITE_ERROR here is a file SQLite will not take, such as an unknown format version:
    // left in place, it would keep every later setting from being saved.
    return IsDamage(rc) || rc == SQLITE_ERROR ? OpenResult::Damaged : OpenResult::Failed;
  }
  if (check.size() != 1 || check.front() != "ok") {
    reason = "integrity check failed: " + (check.empty() ? std::string("no answer") : check.back());
    return OpenResult::Damaged;
  }
  // A flush appends to the write-ahead log instead of rewriting pages, and NORMAL syncs only
  // at checkpoints: a power cut may lose the last flushes but never corrupts the file.
  Exec(db_, "PRAGMA journal_mode=WAL");
  Exec(db_, "PRAGMA synchronous=NORMAL");
  rc = Exec(db_, kSchema);
  if (rc == SQLITE_OK) {
    rc = sqlite3_prepare_v2(db_, kUpsert, -1, &upsert_, nullptr);
  }
  if (rc == SQLITE_OK) {
    rc = sqlite3_prepare_v2(db_, kDelete, -1, &remove_, nullptr);
  }
  if (rc != SQLITE_OK) {
    reason = sqlite3_errmsg(db_);
    // SQLITE_ERROR here means a "prefs" table of another shape: not a store of ours.
    return IsDamage(rc) || rc == SQLITE_ERROR ? OpenResult::Damaged : OpenResult::Failed;
  }
  return OpenResult::Opened;
}

PrefsStore::OpenResult PrefsStore::LoadRows(std::string& reason) {
  sqlite3_stmt* select = nullptr;
  int rc = sqlite3_prepare_v2(db_, kSelect, -1, &select, nullptr);
  while (rc == SQLITE_OK || rc == SQLITE_ROW) {
    rc = sqlite3_step(select);
    if (rc != SQLITE_ROW) {
      break;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
    std::string key(text != nullptr ? text : "", sqlite3_column_bytes(select, 0));
    if (clearPending_) {
      continue;  // cleared before the file could be read: nothing of it comes back
    }
    if (changed_.contains(key)) {
      if (!values_.contains(key)) {
        continue;  // deleted before the file could be read: the delete stands
      }
      // Set before the file could be read, so maybe from a default read in its place:
      // the stored value is the one the player had, and it stays.
      LogWarning(
          "prefs store {}: '{}' was set before the store could be read; the stored "
          "value is kept",
          file_.string(), key);
      changed_.erase(key);
      values_.erase(key);
    }
    switch (sqlite3_column_type(select, 1)) {
      case SQLITE_INTEGER: {
        const sqlite3_int64 value = sqlite3_column_int64(select, 1);
        if (value < std::numeric_limits<std::int32_t>::min() ||
            value > std::numeric_limits<std::int32_t>::max()) {
          LogWarning("prefs store {}: key '{}' holds {}, beyond a 32-bit integer; ignored",
                     file_.string(), key, value);
          break;
        }
        values_.insert_or_assign(std::move(key), static_cast<std::int32_t>(value));
        break;
      }
      case SQLITE_FLOAT:
        values_.insert_or_assign(std::move(key),
                                 static_cast<float>(sqlite3_column_double(select, 1)));
        break;
      case SQLITE_TEXT: {
        const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
        values_.insert_or_assign(std::move(key), std::string(chars != nullptr ? chars : "",
                                                             sqlite3_column_bytes(select, 1)));
        break;
      }
      default:
        LogWarning("prefs store {}: key '{}' holds no integer, float or string; ignored",
                   file_.string(), key);
        break;
    }
  }
  if (rc != SQLITE_DONE) {
    reason = sqlite3_errmsg(db_);
  }
  sqlite3_finalize(select);
  if (rc == SQLITE_DONE) {
    return OpenResult::Opened;
  }
  return IsDamage(rc) ? OpenResult::Damaged : OpenResult::Failed;
}

bool PrefsStore::MoveAside(const std::string& reason) {
  const std::filesystem::path aside = FreeAsideName(file_);
  std::error_code error;
  std::filesystem::rename(file_, aside, error);
  if (error) {
    ReportFailure(fmt::format("prefs store {} is damaged ({}) and cannot be moved aside: {}",
                              file_.string(), reason, error.message()));
    return false;
  }
  for (const char* suffix : kSideSuffixes) {
    const std::filesystem::path side = WithSuffix(file_, suffix);
    if (!Exists(side)) {
      continue;
    }
    std::filesystem::rename(side, WithSuffix(aside, suffix), error);
    // A stale log left behind would be replayed into the fresh store.
    if (error && !std::filesystem::remove(side, error)) {
      LogError("cannot move or remove {}: {}", side.string(), error.message());
    }
  }
  LogError("prefs store {} is damaged ({}); moved it to {} and started a fresh store",
           file_.string(), reason, aside.string());
  return true;
}

bool PrefsStore::WriteChanges() {
  bool ok = Exec(db_, "BEGIN IMMEDIATE") == SQLITE_OK;
  if (ok && clearPending_) {
    ok = Exec(db_, "DELETE FROM prefs") == SQLITE_OK;
  }
  for (auto key = changed_.begin(); ok && key != changed_.end(); ++key) {
    const auto value = values_.find(*key);
    ok = value != values_.end() ? WriteValue(*key, value->second) : DeleteRow(*key);
  }
  if (ok) {
    ok = Exec(db_, "COMMIT") == SQLITE_OK;
  }
  if (ok) {
    return true;
  }
  const std::string reason = sqlite3_errmsg(db_);
  if (sqlite3_get_autocommit(db_) == 0) {
    Exec(db_, "ROLLBACK");
  }
  ReportFailure(fmt::format("cannot write the prefs store {}: {}; changes are kept in memory",
                            file_.string(), reason));
  return false;
}

bool PrefsStore::WriteValue(const std::string& key, const Value& value) {
  sqlite3_reset(upsert_);
  sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  if (const auto* i = std::get_if<std::int32_t>(&value)) {
    sqlite3_bind_int(upsert_, 2, *i);
  } else if (const auto* f = std::get_if<float>(&value)) {
    sqlite3_bind_double(upsert_, 2, *f);
  } else {
    const std::string& s = std::get<std::string>(value);
    sqlite3_bind_text(upsert_, 2, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
  }
  const bool ok = sqlite3_step(upsert_) == SQLITE_DONE;
  sqlite3_reset(upsert_);
  return ok;
}

bool PrefsStore::DeleteRow(const std::string& key) {
  sqlite3_reset(remove_);
  sqlite3_bind_text(remove_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  const bool ok = sqlite3_step(remove_) == SQLITE_DONE;
  sqlite3_reset(remove_);
  return ok;
}

void PrefsStore::Close() {
  sqlite3_finalize(upsert_);
  sqlite3_finalize(remove_);
  upsert_ = nullptr;
  remove_ = nullptr;
  if (db_ != nullptr) {
    sqlite3_close(db_);
    db_ = nullptr;
  }
}

void PrefsStore::ReportFailure(const std::string& what) {
  if (failureReported_) {
    return;
  }
  failureReported_ = true;
  LogError(what);
}

}  // namespace engine
