/*
 * Keeps the music and sound switches in step with the stored preferences. Refresh and the toggles
 * both end in ShowMusic or ShowSound, which set the picture and label and then tell the audio
 * manager. Only the toggles write to the preferences; showing a switch never changes what is
 * stored.
 */
#include "ui/setting.h"

#include "engine/scene/type_registry.h"
#include "engine/storage/prefs.h"
#include "engine/ui/ui_event.h"
#include "game/audio_manager.h"

namespace {

constexpr int kStoredOn = 0;
constexpr int kStoredOff = 1;

void ShowSwitch(const engine::Ref<engine::Image>& image,
                const std::shared_ptr<engine::Sprite>& picture,
                const engine::Ref<engine::Text>& label, const char* text) {
  // Image and label are checked separately, so a switch lacking one still updates the other.
  if (engine::Image* i = image.Get()) {
    i->sprite = picture;
  }
  if (engine::Text* t = label.Get()) {
    t->text = text;
  }
}

bool StoredOn(const char* key) {
  return engine::Prefs::GetInt(key) == kStoredOn;
}

}  // namespace

DG_REGISTER_COMPONENT(Setting, "Setting") {
  type.Field("musicImage", &Setting::musicImage)
      .Field("soundImage", &Setting::soundImage)
      .Field("musicOn", &Setting::musicOn)
      .Field("musicOff", &Setting::musicOff)
      .Field("soundOn", &Setting::soundOn)
      .Field("soundOff", &Setting::soundOff)
      .Field("musicTxt", &Setting::musicTxt)
      .Field("soundTxt", &Setting::soundTxt);
}
DG_REGISTER_UI_METHOD(Setting, Refresh);
DG_REGISTER_UI_METHOD(Setting, ToggleMusic);
DG_REGISTER_UI_METHOD(Setting, ToggleSound);

void Setting::Start() {
  Refresh();
}

// Takes the state from the caller instead of reading it, so a toggle must store the new value
// itself. Without an audio manager the switch is still drawn.
void Setting::ShowMusic(bool on) {
  ShowSwitch(musicImage, on ? musicOn : musicOff, musicTxt, on ? kOnText : kOffText);
  if (AudioManager* audio = AudioManager::instance.Get()) {
    if (on) {
      audio->TurnMusicOn();
    } else {
      audio->TurnMusicOff();
    }
  }
}

void Setting::ShowSound(bool on) {
  ShowSwitch(soundImage, on ? soundOn : soundOff, soundTxt, on ? kOnText : kOffText);
  if (AudioManager* audio = AudioManager::instance.Get()) {
    if (on) {
      audio->TurnSoundOn();
    } else {
      audio->TurnSoundOff();
    }
  }
}

void Setting::Refresh() {
  ShowMusic(StoredOn(AudioManager::kMusicKey));
  ShowSound(StoredOn(AudioManager::kSoundKey));
}

void Setting::ToggleMusic() {
  // Works from the stored value, and anything but 0 reads as off: a stored 5 flips to on and is
  // written back as 0.
  const bool turnOn = !StoredOn(AudioManager::kMusicKey);
  engine::Prefs::SetInt(AudioManager::kMusicKey, turnOn ? kStoredOn : kStoredOff);
  ShowMusic(turnOn);
}

void Setting::ToggleSound() {
  const bool turnOn = !StoredOn(AudioManager::kSoundKey);
  // Written before the audio manager is looked up, so the choice is kept even when none is live.
  engine::Prefs::SetInt(AudioManager::kSoundKey, turnOn ? kStoredOn : kStoredOff);
  ShowSound(turnOn);
}
