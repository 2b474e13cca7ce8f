#pragma once

#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace samples {

/// Developer scene: no game screen uses the house ads, so this one does. It fetches the
/// house-ad configuration, shows the banner, then loads the interstitial and plays it as
/// soon as its video is prepared. Each step goes to the engine log ("house ads: ..."). Once
/// the end panel shows and the video is cached, or a step failed, it is done; a run on a
/// simulated clock then quits, so a headless run lasts as long as its downloads.
class HouseAdsDemo final : public engine::Component {
 public:
  /// Seconds the banner shows alone before the interstitial is loaded.
  float playDelay = 1.5f;

  void Start() override;

 private:
  engine::Routine Run();
  /// Logs the end and, with nobody watching, ends the run.
  void Finish();

  bool failed_ = false;  // the interstitial's video failed
  bool ended_ = false;   // the interstitial's end panel showed
};

}  // namespace samples
