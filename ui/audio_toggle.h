#pragma once

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/toggle.h"

/// A mute switch for one audio source: the toggle's on state means muted.
class AudioToggle final : public engine::Component {
 public:
  /// The switch.
  engine::Ref<engine::Toggle> toggle;
  /// The source it mutes.
  engine::Ref<engine::AudioSource> player;

  /// Subscribes to the toggle's changes.
  void Start() override;

 private:
  void OnToggle(bool on);
};
