#pragma once

namespace LarkmoorSDK {

/// The platform questions of the cross-promotion SDK, answered for the Android build the
/// desktop stands in for.
class CrossPromoUtils {
 public:
  static constexpr bool IsCrossPromoEnabled = true;
  static constexpr bool IsRunningOnEditor = false;
  static constexpr bool IsRunningOnDevice = true;
  static constexpr bool IsRunningOnAndroid = true;
  static constexpr bool IsRunningOnIos = false;
  static constexpr bool IsAndroidTarget = true;
  static constexpr bool IsIosTarget = false;
};

}  // namespace LarkmoorSDK
