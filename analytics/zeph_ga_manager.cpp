/*
 * Reports a run to the bridge class with a start message and a quit message. Awake claims the
 * single instance and calls InitSDK, which fixes the start time, passes the application and ids
 * over, initialises the library and sends the start message; OnApplicationQuit sends the other.
 * Each message is a series of static calls in one order: CreateMsg, the fields, PostMsg,
 * CompleteMsg. No handle to a message is kept, so one is completed before the next is created.
 */
#include "analytics/zeph_ga_manager.h"

#include <cmath>

#include "common/common_tools.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/scene/type_registry.h"
#include "engine/storage/build_settings.h"
#include "sdk/bridge/android_bridge.h"

using Assets::Scripts::Common::CommonTools;

namespace {

sdk::AndroidJavaClass Bridge() {
  return sdk::AndroidJavaClass(sdk::AndroidJavaClass::kZephClass);
}

void SetMsg(sdk::AndroidJavaClass& bridge, const char* key, std::string value) {
  bridge.CallStatic("SetMsg", {std::string(key), std::move(value)});
}

}  // namespace

DG_REGISTER_COMPONENT(ZephGAManager, "ZephGAManager") {
  type.Field("appId", &ZephGAManager::appId);
  type.Field("appKey", &ZephGAManager::appKey);
  type.Field("appSecret", &ZephGAManager::appSecret);
  type.Field("packName", &ZephGAManager::packName);
}

// A missing setting leaves 0 or an empty string, and InitSDK still passes those on.
ZephGAManager::ZephGAManager()
    : appId(engine::BuildSettings::Current().GetInt("bridge.appId", 0)),
      appKey(engine::BuildSettings::Current().Find("bridge.appKey").value_or("")),
      appSecret(engine::BuildSettings::Current().Find("bridge.appSecret").value_or("")) {}

void ZephGAManager::Awake() {
  if (Instance && Instance.Get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  if (Instance) {
    return;
  }
  Instance = this;
  InitSDK();
  engine::DontDestroyOnLoad(gameObject());
}

void ZephGAManager::OnApplicationQuit() {
  // A duplicate that is still alive at quit must not send a second quit message.
  if (Instance.Get() == this) {
    GameQuit();
  }
}

// Rounds the time played down to whole seconds: a start stamp of 1000 and 12.7 s played give 1012.
std::int64_t ZephGAManager::Now() const {
  const double played = engine::Time::realtimeSinceStartup() - startRealtime_;
  return _startTime + static_cast<std::int64_t>(std::floor(played));
}

void ZephGAManager::InitSDK() {
  if (_isInit) {
    return;
  }
  // Both clocks are read together and before GameStart, because Now() adds the time since the
  // second reading to the first.
  _startTime = CommonTools::ConvertTimeStamp(CommonTools::Now());
  startRealtime_ = engine::Time::realtimeSinceStartup();
  engine::Log("Game Start Time: {}", static_cast<std::int32_t>(_startTime));
  const std::optional<sdk::JavaObject> application = sdk::HostApplication();
  engine::Log("Zeph Application{}", application ? application->text : "");
  sdk::AndroidJavaClass bridge = Bridge();
  bridge.SetStatic("appIn", application ? sdk::JavaValue(*application) : sdk::JavaValue{});
  bridge.CallStatic("SetDefaultRegion");
  bridge.SetStatic("AppId", appId);
  const sdk::JavaValue readBack = bridge.GetStatic("AppId");
  const auto* id = std::get_if<std::int64_t>(&readBack);
  engine::Log("Zeph App Id: {}", id != nullptr ? *id : 0);
  bridge.SetStatic("AppKey", appKey);
  bridge.SetStatic("AppSecret", appSecret);
  bridge.CallStatic("InitZephSDK");
  GameStart();
  // From here a repeated call returns at the top, so the start time is not moved and no second
  // start message goes out.
  _isInit = true;
  engine::Log("Zeph GA Init Success!");
}

// Leaves the message open: the caller adds its own fields, then PostMsg and CompleteMsg.
void ZephGAManager::StartMessage(sdk::AndroidJavaClass& bridge) const {
  bridge.CallStatic("CreateMsg");
  SetMsg(bridge, "game_id", "");
  SetMsg(bridge, "pack_name", packName);
  SetMsg(bridge, "gaid", "");
  SetMsg(bridge, "device_category", GetDeviceCate());
}

void ZephGAManager::GameStart() {
  sdk::AndroidJavaClass bridge = Bridge();
  StartMessage(bridge);
  SetMsg(bridge, "enter_id", "");
  bridge.CallStatic("SetMsgInt", {std::string("client_time"), static_cast<std::int32_t>(Now())});
  bridge.CallStatic("PostMsg", {std::string("10001"), std::string("101")});
  bridge.CallStatic("CompleteMsg");
  engine::Log("========== Game Start Zeph");
}

void ZephGAManager::GameQuit() {
  // Read once so both time fields agree: a start at 1000 and a quit at 1090 send 90 seconds online
  // and a client time of 1090.
  const std::int64_t t = Now();
  sdk::AndroidJavaClass bridge = Bridge();
  StartMessage(bridge);
  SetMsg(bridge, "uin", "");
  SetMsg(bridge, "role_name", "");
  SetMsg(bridge, "role_id", "");
  bridge.CallStatic("SetMsgInt", {std::string("allonline_time"), std::int64_t{t - _startTime}});
  bridge.CallStatic("SetMsgInt", {std::string("client_time"), static_cast<std::int32_t>(t)});
  bridge.CallStatic("PostMsg", {std::string("60001"), std::string("601")});
  bridge.CallStatic("CompleteMsg");
  engine::Log("========== Game Quit Zeph");
}

std::string ZephGAManager::GetDeviceCate() const {
  // This build runs on desktops.
  return CategoryOf(DeviceType::Desktop, "");
}

// The type is tested first, so a desktop is "pc" whatever its model; the prefix match is
// case-sensitive.
std::string ZephGAManager::CategoryOf(DeviceType type, std::string_view model) {
  if (type != DeviceType::Handheld) {
    return "pc";
  }
  return model.starts_with("iPad") ? "tablet" : "phone";
}
