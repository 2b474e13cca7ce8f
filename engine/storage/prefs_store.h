#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

/// The key-value settings of one store file. Values are read and written in memory; Flush
/// writes every change since the last flush to the SQLite file in one transaction. A file
/// that read cleanly and still is not a healthy store is moved aside (never over an earlier
/// one) and a fresh store takes its place; a file that cannot be read is kept, and the
/// settings live in memory until it can. A key set before the file could be read gives way
/// to the stored value. Main thread only.
class PrefsStore {
 public:
  /// A stored value: 32-bit integer, 32-bit float or UTF-8 string.
  using Value = std::variant<std::int32_t, float, std::string>;

  /// Opens the store file (creating it and its folder when missing) and reads every value.
  /// An empty path keeps the settings in memory only, with an error logged.
  explicit PrefsStore(std::filesystem::path file);
  /// Flushes what is still pending, then closes the file.
  ~PrefsStore();
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  /// The value under key, or fallback when there is none or it holds another type.
  std::int32_t GetInt(std::string_view key, std::int32_t fallback = 0) const;
  float GetFloat(std::string_view key, float fallback = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view fallback = {}) const;
  /// Stores value under key, replacing a value of any type.
  void SetInt(std::string_view key, std::int32_t value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  /// Writes the pending changes in one transaction. On failure the changes stay pending for
  /// the next flush and one error is logged until a flush succeeds again.
  bool Flush();
  /// True when changes wait for a flush.
  bool dirty() const { return clearPending_ || !changed_.empty(); }
  /// True while the store file is open; false after it could not be opened (retried by Flush).
  bool open() const { return db_ != nullptr; }
  const std::filesystem::path& file() const { return file_; }

 private:
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const {
      return std::hash<std::string_view>{}(key);
    }
  };
  using ValueMap = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;
  using KeySet = std::unordered_set<std::string, KeyHash, std::equal_to<>>;
  enum class OpenResult { Opened, Damaged, Failed };

  bool TryOpen();
  OpenResult OpenFile(std::string& reason);
  OpenResult ConfirmDamage(std::string& reason);
  OpenResult Prepare(std::string& reason);
  OpenResult LoadRows(std::string& reason);
  bool MoveAside(const std::string& reason);
  bool WriteChanges();
  bool WriteValue(const std::string& key, const Value& value);
  bool DeleteRow(const std::string& key);
  void Close();
  void Set(std::string_view key, Value value);
  void ReportFailure(const std::string& what);

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* remove_ = nullptr;
  ValueMap values_;
  KeySet changed_;  // set or deleted since the last successful flush
  bool clearPending_ = false;
  bool failureReported_ = false;
};

}  // namespace engine
