#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sdk {

/// An object of the platform's Java side, known here by its text form.
struct JavaObject {
  std::string text;
};

/// A value handed across the bridge: nothing, a boxed 32- or 64-bit integer, a string or an
/// object.
using JavaValue = std::variant<std::monostate, std::int32_t, std::int64_t, std::string, JavaObject>;

/// Static members of a Java class reached by name, as the platform bridge offers them. On
/// the desktop the maker's analytics class "com.larkmoor.zephinit.ZephSDKInit" is a
/// stand-in that appends every posted message, its fields in call order, as one JSON line
/// to "zeph_messages.jsonl" in the data folder:
///   {"msg_id": "10001", "sub_id": "101", "app_id": 42, "app_key": "...",
///    "app_secret_set": true, "initialised": true, "fields": [["game_id", ""], ...]}
/// The application secret is held as "set", never as its value. Any other class logs an
/// error per call and does nothing.
class AndroidJavaClass {
 public:
  /// The stand-in analytics class.
  static constexpr const char* kZephClass = "com.larkmoor.zephinit.ZephSDKInit";
  static constexpr const char* kMessagesFile = "zeph_messages.jsonl";

  explicit AndroidJavaClass(std::string className) : className_(std::move(className)) {}

  void SetStatic(std::string_view field, JavaValue value);
  /// The field's value; nothing for a field never set (and for the secret).
  JavaValue GetStatic(std::string_view field) const;
  void CallStatic(std::string_view method, std::vector<JavaValue> args = {});

  /// Where the stand-in writes its messages (the data folder unless set).
  static void SetMessagesFolder(std::filesystem::path folder);
  /// Forgets the stand-in's fields and message (a new run of the process, in tests).
  static void Reset();
  /// Messages kept in memory because there is no data folder.
  static std::size_t MessagesKeptInMemory();

 private:
  std::string className_;
};

/// The host application object: the engine's player activity, then its application. The
/// desktop host answers with its own process; nullopt where there is none.
std::optional<JavaObject> HostApplication();

}  // namespace sdk
