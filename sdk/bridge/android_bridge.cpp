/*
 * Imitates one Java analytics class on the desktop: static fields and methods are matched by name
 * and act on a single mutex-guarded state shared by every AndroidJavaClass object of that name. A
 * message is built by CreateMsg, then SetMsg or SetMsgInt for each field, then PostMsg, which
 * writes the line, and CompleteMsg, which drops the fields. Fields set through SetStatic, such as
 * AppId and AppKey, are read when a message is posted, so they must be set before it.
 */
#include "sdk/bridge/android_bridge.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <mutex>

#include "engine/core/log.h"
#include "engine/storage/data_folder.h"
#include "sdk/telemetry_table.h"

namespace sdk {
namespace {

using nlohmann::ordered_json;

constexpr const char* kSecretField = "AppSecret";

struct ZephState {
  std::mutex mutex;
  std::map<std::string, JavaValue, std::less<>> fields;
  bool secretSet = false;
  bool initialised = false;
  bool regionSet = false;
  bool composing = false;
  // The ordered JSON type keeps object keys in insertion order, so the keys of a posted line come
  // out in the order Post sets them.
  ordered_json message = ordered_json::array();
  std::filesystem::path folder;
  TelemetryTable table;
};

ZephState& Zeph() {
  static ZephState state;
  return state;
}

// Integers stay JSON numbers, an object is reduced to its text, and the empty alternative falls
// through to null.
ordered_json ToJson(const JavaValue& value) {
  if (const auto* i = std::get_if<std::int32_t>(&value)) {
    return *i;
  }
  if (const auto* l = std::get_if<std::int64_t>(&value)) {
    return *l;
  }
  if (const auto* s = std::get_if<std::string>(&value)) {
    return *s;
  }
  if (const auto* o = std::get_if<JavaObject>(&value)) {
    return o->text;
  }
  return nullptr;
}

// A missing argument and one that isn't a string both give an empty string, so callers needn't
// check the count or the types.
std::string Text(const std::vector<JavaValue>& args, std::size_t i) {
  if (i < args.size()) {
    if (const auto* s = std::get_if<std::string>(&args[i])) {
      return *s;
    }
  }
  return "";
}

// The caller must hold z.mutex, as CallStatic does. The collected fields are copied, not cleared:
// a second PostMsg before CompleteMsg writes them again.
void Post(ZephState& z, const std::vector<JavaValue>& args) {
  ordered_json line;
  line["msg_id"] = Text(args, 0);
  line["sub_id"] = Text(args, 1);
  const auto id = z.fields.find("AppId");
  // A field that was not set is written as null, which keeps it distinct from one set to an empty
  // string.
  line["app_id"] = id == z.fields.end() ? ordered_json(nullptr) : ToJson(id->second);
  const auto key = z.fields.find("AppKey");
  line["app_key"] = key == z.fields.end() ? ordered_json(nullptr) : ToJson(key->second);
  line["app_secret_set"] = z.secretSet;
  line["initialised"] = z.initialised;
  line["fields"] = z.message;
  const std::filesystem::path folder = z.folder.empty() ? engine::DataFolder::Path() : z.folder;
  std::string error;
  // The header is empty because each line is a complete JSON value.
  if (!z.table.Append(folder, AndroidJavaClass::kMessagesFile, "", line.dump() + '\n', error)) {
    engine::LogError("zeph bridge: {}", error);
  }
}

}  // namespace

void AndroidJavaClass::SetStatic(std::string_view field, JavaValue value) {
  if (className_ != kZephClass) {
    engine::LogError("bridge: class {} is not available here", className_);
    return;
  }
  ZephState& z = Zeph();
  std::lock_guard lock(z.mutex);
  // Handled before the general store, so the value doesn't reach the fields map. An empty string
  // or a value of another type turns the flag back to false.
  if (field == kSecretField) {
    const auto* text = std::get_if<std::string>(&value);
    z.secretSet = text != nullptr && !text->empty();
    return;  // the library keeps it; this stand-in only notes that it came
  }
  z.fields[std::string(field)] = std::move(value);
}

JavaValue AndroidJavaClass::GetStatic(std::string_view field) const {
  if (className_ != kZephClass || field == kSecretField) {
    return {};
  }
  ZephState& z = Zeph();
  std::lock_guard lock(z.mutex);
  const auto it = z.fields.find(field);
  return it == z.fields.end() ? JavaValue{} : it->second;
}

void AndroidJavaClass::CallStatic(std::string_view method, std::vector<JavaValue> args) {
  if (className_ != kZephClass) {
    engine::LogError("bridge: class {} is not available here", className_);
    return;
  }
  ZephState& z = Zeph();
  std::lock_guard lock(z.mutex);
  if (method == "SetDefaultRegion") {
    z.regionSet = true;
  } else if (method == "InitZephSDK") {
    z.initialised = true;
  } else if (method == "CreateMsg") {
    z.composing = true;
    z.message = ordered_json::array();
  } else if (method == "SetMsg" || method == "SetMsgInt") {
    // Fields are accepted only between CreateMsg and CompleteMsg; outside that span the call is
    // logged and ignored.
    if (!z.composing) {
      engine::LogError("zeph bridge: {} before CreateMsg", method);
      return;
    }
    // Each field is a pair, so repeated names and call order survive. Arguments "level" and 3 add
    // ["level", 3]; "level" alone adds ["level", null].
    z.message.push_back(
        ordered_json::array({Text(args, 0), args.size() > 1 ? ToJson(args[1]) : nullptr}));
  } else if (method == "PostMsg") {
    Post(z, args);
  } else if (method == "CompleteMsg") {
    z.composing = false;
    z.message = ordered_json::array();
  } else {
    engine::LogError("zeph bridge: no static method {}", method);
  }
}

void AndroidJavaClass::SetMessagesFolder(std::filesystem::path folder) {
  ZephState& z = Zeph();
  std::lock_guard lock(z.mutex);
  z.folder = std::move(folder);
}

void AndroidJavaClass::Reset() {
  ZephState& z = Zeph();
  std::lock_guard lock(z.mutex);
  z.fields.clear();
  z.secretSet = false;
  z.initialised = false;
  z.regionSet = false;
  z.composing = false;
  z.message = ordered_json::array();
  z.folder.clear();
  z.table.Clear();
}

std::size_t AndroidJavaClass::MessagesKeptInMemory() {
  ZephState& z = Zeph();
  std::lock_guard lock(z.mutex);
  return z.table.rowsInMemory().size();
}

std::optional<JavaObject> HostApplication() {
  return JavaObject{"DesktopApplication(doodle-guard)"};
}

}  // namespace sdk
