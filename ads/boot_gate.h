#pragma once

/// The boot scene's go-ahead as the ad adapter sees it: the game's boot component
/// implements it, and the adapter releases it when the app-open ad is done with.
class BootGate {
 public:
  virtual ~BootGate() = default;
  /// Lets the boot scene hand over to the game as soon as the game scene is loaded.
  virtual void AllowNext() = 0;
};
