#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace sdk {
class AndroidJavaClass;
}  // namespace sdk

/// Tells the maker's in-house analytics library, through its platform bridge class, a
/// game-start message when the run begins and a game-quit message with the seconds played
/// when it ends. The ids come from the build settings ("bridge" section); the secret is
/// handed to the library and never logged.
class ZephGAManager final : public engine::Component {
 public:
  /// Kinds of device the engine reports.
  enum class DeviceType { Handheld, Console, Desktop };

  /// The live manager; later copies destroy themselves.
  static inline engine::Ref<ZephGAManager> Instance;

  std::int64_t appId = 0;
  std::string appKey;
  std::string appSecret;
  /// The game's name, sent as "pack_name".
  std::string packName = "Doodle Guard";

  ZephGAManager();

  void InitSDK();
  void GameStart();
  void GameQuit();
  /// "phone", "tablet" or "pc" for the device this runs on (the desktop: "pc").
  std::string GetDeviceCate() const;
  /// The category of a device type and model name: handhelds whose model begins with
  /// "iPad" are tablets, other handhelds phones, everything else "pc".
  static std::string CategoryOf(DeviceType type, std::string_view model);
  /// Unix time stamp of the run's start (0 before InitSDK).
  std::int64_t startTime() const { return _startTime; }
  bool isInit() const { return _isInit; }

  void Awake() override;
  void OnApplicationQuit() override;

 private:
  /// Now as a Unix time stamp: the start's wall clock plus the engine's real time since,
  /// so the seconds played never jump with the wall clock.
  std::int64_t Now() const;
  /// Opens a message with the fields every message starts with, in their order.
  void StartMessage(sdk::AndroidJavaClass& bridge) const;

  bool _isInit = false;
  std::int64_t _startTime = 0;
  double startRealtime_ = 0.0;
};
