// Feeds the settings store files it did not write: stores holding rows of any SQLite type
// under any key, and raw bytes in place of the file. Nothing may crash or trip a sanitizer;
// a value of a kind the store keeps must read back as stored, every other row must read as
// absent, and what the store then writes must read back the same after a reopen.
//
// Input: the first byte picks the form. Odd: the rest is the file itself. Even: rows, each
// [kind][key length][key][value], where kind 0 is a 64-bit integer, 1 a double (8 bytes
// each, little end first), 2 text and 3 a blob (a length byte, then the bytes), 4 NULL.
#include <sqlite3.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/core/log.h"
#include "engine/storage/prefs_store.h"
#include "engine/testing/temp_data_folder.h"

namespace {

using Value = engine::PrefsStore::Value;

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  std::optional<std::uint8_t> Byte() {
    if (at_ >= size_) {
      return std::nullopt;
    }
    return data_[at_++];
  }
  std::optional<std::string> Bytes(std::size_t n) {
    if (size_ - at_ < n) {
      return std::nullopt;
    }
    std::string out(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return out;
  }
  std::optional<std::uint64_t> Word() {
    const std::optional<std::string> bytes = Bytes(8);
    if (!bytes) {
      return std::nullopt;
    }
    std::uint64_t out = 0;
    for (int i = 7; i >= 0; --i) {
      out = out << 8 | static_cast<std::uint8_t>((*bytes)[static_cast<std::size_t>(i)]);
    }
    return out;
  }
  std::optional<std::string> Sized() {
    const std::optional<std::uint8_t> n = Byte();
    return n ? Bytes(*n) : std::nullopt;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// What a reader of the store must see under each key; nullopt for rows it must ignore.
using Expected = std::map<std::string, std::optional<Value>>;

bool BindRow(sqlite3_stmt* insert, Reader& in, Expected& expected) {
  const std::optional<std::uint8_t> kind = in.Byte();
  const std::optional<std::string> key = in.Sized();
  if (!kind || !key) {
    return false;
  }
  sqlite3_reset(insert);
  sqlite3_bind_text(insert, 1, key->data(), static_cast<int>(key->size()), SQLITE_TRANSIENT);
  std::optional<Value> value;
  switch (*kind % 5) {
    case 0: {
      const std::optional<std::uint64_t> word = in.Word();
      if (!word) {
        return false;
      }
      const auto number = static_cast<std::int64_t>(*word);
      sqlite3_bind_int64(insert, 2, number);
      if (number >= std::numeric_limits<std::int32_t>::min() &&
          number <= std::numeric_limits<std::int32_t>::max()) {
        value = static_cast<std::int32_t>(number);
      }
      break;
    }
    case 1: {
      const std::optional<std::uint64_t> word = in.Word();
      if (!word) {
        return false;
      }
      double number = 0.0;
      std::memcpy(&number, &*word, sizeof number);
      sqlite3_bind_double(insert, 2, number);
      if (!std::isnan(number)) {  // SQLite keeps NaN as NULL
        value = static_cast<float>(number);
      }
      break;
    }
    case 2:
    case 3: {
      const std::optional<std::string> bytes = in.Sized();
      if (!bytes) {
        return false;
      }
      if (*kind % 5 == 2) {
        sqlite3_bind_text(insert, 2, bytes->data(), static_cast<int>(bytes->size()),
                          SQLITE_TRANSIENT);
        value = *bytes;
      } else {
        sqlite3_bind_blob(insert, 2, bytes->data(), static_cast<int>(bytes->size()),
                          SQLITE_TRANSIENT);
      }
      break;
    }
    default:
      sqlite3_bind_null(insert, 2);
      break;
  }
  if (sqlite3_step(insert) != SQLITE_DONE) {
    __builtin_trap();  // the fuzzer's own file could not be written
  }
  expected.insert_or_assign(*key, value);
  return true;
}

Expected WriteRows(const std::filesystem::path& file, Reader& in) {
  Expected expected;
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
    __builtin_trap();
  }
  sqlite3_exec(db,
               "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
               "BEGIN",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)", -1, &insert,
                     nullptr);
  while (!in.empty() && BindRow(insert, in, expected)) {
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return expected;
}

bool SameFloat(float a, float b) {
  return a == b || (std::isnan(a) && std::isnan(b));
}

// Whether the store shows exactly the value expected under key.
bool Shows(const engine::PrefsStore& store, const std::string& key,
           const std::optional<Value>& value) {
  if (!value) {
    return !store.HasKey(key);
  }
  if (const auto* number = std::get_if<std::int32_t>(&*value)) {
    return store.GetInt(key, ~*number) == *number;
  }
  if (const auto* number = std::get_if<float>(&*value)) {
    return SameFloat(store.GetFloat(key, std::numeric_limits<float>::quiet_NaN()), *number) &&
           store.HasKey(key);
  }
  const std::string& text = std::get<std::string>(*value);
  return store.GetString(key, text + "?") == text;
}

// The row the harness itself writes once the input's rows are read back.
constexpr const char* kWrittenKey = "fuzz-written";

void CheckRows(const std::filesystem::path& file, const Expected& expected) {
  {
    engine::PrefsStore store(file);
    for (const auto& [key, value] : expected) {
      if (!Shows(store, key, value)) {
        __builtin_trap();  // a stored value read back differently, or an ignored row showed
      }
    }
    store.SetString(kWrittenKey, "after reading");
  }
  engine::PrefsStore reopened(file);
  for (const auto& [key, value] : expected) {
    // An input may name the harness's own row; that one was just written over.
    if (value && key != kWrittenKey && !Shows(reopened, key, value)) {
      __builtin_trap();  // a value did not survive the store's own write
    }
  }
  if (reopened.GetString(kWrittenKey) != "after reading") {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    engine::Logger::SetPrinting(false);
    return true;
  }();
  (void)quiet;
  if (size == 0) {
    return 0;
  }
  const engine::testing::TempDataFolder folder("fuzz-prefs");
  const std::filesystem::path file = folder / "prefs.db";
  if (data[0] % 2 == 1) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    {
      engine::PrefsStore store(file);
      store.SetInt(kWrittenKey, 1);
    }
    // Whatever the file held, the store ends up with one it can write and read again.
    if (engine::PrefsStore(file).GetInt(kWrittenKey) != 1) {
      __builtin_trap();
    }
    return 0;
  }
  Reader in(data + 1, size - 1);
  CheckRows(file, WriteRows(file, in));
  return 0;
}
