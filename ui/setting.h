#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

/// The settings panel: the music and sound switches, stored under "Music" and "Sound"
/// (0 = on, anything else = off) and applied to the audio manager.
class Setting final : public engine::Component {
 public:
  /// Labels of a switch.
  static constexpr const char* kOnText = "ON";
  static constexpr const char* kOffText = "OFF";

  /// The two switches' images and their pictures.
  engine::Ref<engine::Image> musicImage;
  engine::Ref<engine::Image> soundImage;
  std::shared_ptr<engine::Sprite> musicOn;
  std::shared_ptr<engine::Sprite> musicOff;
  std::shared_ptr<engine::Sprite> soundOn;
  std::shared_ptr<engine::Sprite> soundOff;
  /// The two switches' labels.
  engine::Ref<engine::Text> musicTxt;
  engine::Ref<engine::Text> soundTxt;

  /// Shows the stored switches and applies them to the audio manager.
  void Refresh();
  /// Flips the stored music switch (whatever the picture shows) and applies it.
  void ToggleMusic();
  /// Flips the stored sound switch and applies it.
  void ToggleSound();

  void Start() override;

 private:
  void ShowMusic(bool on);
  void ShowSound(bool on);
};
