/*
 * Checks the settings panel and the audio switch by comparing label text, icon name, stored
 * preference and source volume after each step. A test that needs sound creates the audio manager
 * first, then opens a panel built by hand, and one frame runs before anything is read. Stored
 * values run opposite to the manager's state fields: 0 or a missing key means on with state 1, and
 * 1 means off with state 0. The preferences carry the choice across a restart.
 */
#include "ui/setting.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/sprite.h"
#include "engine/storage/prefs.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "tests/game/audio_fixture.h"
#include "ui/audio_toggle.h"

namespace game_test {
namespace {

/// The settings panel built in code, with the icons of the generated UI atlas.
class SettingPanel : public AudioFixture {
 protected:
  // These pointers are borrowed from engine objects, so the restart test takes a new Panel before
  // it reads again.
  struct Panel {
    Setting* setting = nullptr;
    engine::Image* musicImage = nullptr;
    engine::Image* soundImage = nullptr;
    engine::Text* musicTxt = nullptr;
    engine::Text* soundTxt = nullptr;
  };

  /// A panel whose first frame (Refresh) has run.
  Panel OpenPanel() {
    engine::Engine& e = h().engine();
    Panel p;
    engine::GameObject& root = e.CreateGameObject("Setting");
    p.musicImage = &e.CreateGameObject("MusicImage").AddComponent<engine::Image>();
    p.soundImage = &e.CreateGameObject("SoundImage").AddComponent<engine::Image>();
    p.musicTxt = &e.CreateGameObject("MusicTxt").AddComponent<engine::Text>();
    p.soundTxt = &e.CreateGameObject("SoundTxt").AddComponent<engine::Text>();
    // The references are filled in after AddComponent, which is early enough because the panel
    // first refreshes in the frame run below.
    p.setting = &root.AddComponent<Setting>();
    p.setting->musicImage = p.musicImage;
    p.setting->soundImage = p.soundImage;
    p.setting->musicTxt = p.musicTxt;
    p.setting->soundTxt = p.soundTxt;
    p.setting->musicOn = Icon("music");
    p.setting->musicOff = Icon("music_off");
    p.setting->soundOn = Icon("sound");
    p.setting->soundOff = Icon("sound_off");
    h().RunFrames(1);
    return p;
  }

  // Icon("music") asks the atlas for art/ui.json#icon/music, and the sprite's own name is then
  // icon/music, which the tests compare. A missing icon records a failure but still returns null.
  std::shared_ptr<engine::Sprite> Icon(const std::string& name) {
    auto sprite = engine::Assets(h().engine()).Load<engine::Sprite>("art/ui.json#icon/" + name);
    EXPECT_NE(sprite, nullptr) << name;
    return sprite;
  }

  // An image without a sprite gives an empty string, so a comparison fails readably instead of
  // dereferencing null.
  static std::string Shown(const engine::Image* image) {
    return image->sprite ? image->sprite->name() : "";
  }
};

TEST_F(SettingPanel, AFreshInstallShowsBothSwitchesOnAtFullVolume) {
  AudioManager& audio = CreateAudioManager();
  const Panel p = OpenPanel();
  EXPECT_EQ(p.musicTxt->text, "ON");
  EXPECT_EQ(p.soundTxt->text, "ON");
  EXPECT_EQ(Shown(p.musicImage), "icon/music");
  EXPECT_EQ(Shown(p.soundImage), "icon/sound");
  EXPECT_EQ(audio.musicSource->volume, 1.0f);
  EXPECT_EQ(audio.dogAudio->volume, 1.0f);
  EXPECT_FALSE(engine::Prefs::HasKey(AudioManager::kMusicKey)) << "showing stores nothing";
}

// After the restart the volume is checked before a panel exists, so it has to be the audio manager
// that applies the stored setting.
TEST_F(SettingPanel, MusicTurnedOffStaysOffAfterARestart) {
  CreateAudioManager();
  Panel p = OpenPanel();
  p.setting->ToggleMusic();
  EXPECT_EQ(engine::Prefs::GetInt(AudioManager::kMusicKey), 1);
  EXPECT_EQ(p.musicTxt->text, "OFF");
  EXPECT_EQ(Shown(p.musicImage), "icon/music_off");
  EXPECT_EQ(AudioManager::instance->musicSource->volume, 0.0f);
  EXPECT_EQ(AudioManager::instance->musicState, 0);
  EXPECT_EQ(p.soundTxt->text, "ON") << "the other switch is untouched";
  h().RunFrames(1);  // the store writes at the frame's end

  Restart();
  AudioManager& audio = CreateAudioManager();
  EXPECT_EQ(audio.musicSource->volume, 0.0f);
  p = OpenPanel();
  EXPECT_EQ(p.musicTxt->text, "OFF");
  EXPECT_EQ(Shown(p.musicImage), "icon/music_off");
  EXPECT_EQ(audio.musicSource->volume, 0.0f);
  EXPECT_EQ(audio.soundState, 1);
}

// A stored 7 reads as off, and the toggle must write 0. Flipping by subtraction would store 1 - 7
// = -6 and leave the sound off.
TEST_F(SettingPanel, AStoredSoundOfSevenCountsAsOffAndOneToggleTurnsSoundOn) {
  engine::Prefs::SetInt(AudioManager::kSoundKey, 7);
  AudioManager& audio = CreateAudioManager();
  Panel p = OpenPanel();
  EXPECT_EQ(p.soundTxt->text, "OFF");
  EXPECT_EQ(Shown(p.soundImage), "icon/sound_off");
  EXPECT_EQ(audio.soundState, 0);
  EXPECT_EQ(audio.failAudio->volume, 0.0f);

  p.setting->ToggleSound();
  // The default of -1 makes a missing key fail, so the 0 must really have been written.
  EXPECT_EQ(engine::Prefs::GetInt(AudioManager::kSoundKey, -1), 0);
  EXPECT_EQ(p.soundTxt->text, "ON");
  EXPECT_EQ(Shown(p.soundImage), "icon/sound");
  EXPECT_EQ(audio.soundState, 1);
  EXPECT_EQ(audio.failAudio->volume, 1.0f);
  EXPECT_EQ(audio.buttonAudio->volume, 1.0f);
  EXPECT_EQ(p.musicTxt->text, "ON");
}

// The label says ON while the store now says off. The toggle turns the stored 1 into 0, so the
// label still reads ON; a flip based on the label would have stored 1.
TEST_F(SettingPanel, AToggleFlipsWhatIsStoredWhateverThePictureShows) {
  AudioManager& audio = CreateAudioManager();
  Panel p = OpenPanel();
  ASSERT_EQ(p.musicTxt->text, "ON");
  engine::Prefs::SetInt(AudioManager::kMusicKey, 1);  // changed behind the panel's back
  p.setting->ToggleMusic();
  EXPECT_EQ(engine::Prefs::GetInt(AudioManager::kMusicKey, -1), 0);
  EXPECT_EQ(p.musicTxt->text, "ON");
  EXPECT_EQ(audio.musicState, 1);

  p.setting->ToggleSound();
  p.setting->ToggleSound();
  EXPECT_EQ(engine::Prefs::GetInt(AudioManager::kSoundKey, -1), 0);
  EXPECT_EQ(audio.soundState, 1);
}

TEST_F(SettingPanel, ClearedSettingsTurnMusicAndSoundBackOnAtTheNextRefresh) {
  AudioManager& audio = CreateAudioManager();
  Panel p = OpenPanel();
  p.setting->ToggleMusic();
  p.setting->ToggleSound();
  ASSERT_EQ(audio.musicState, 0);
  ASSERT_EQ(audio.soundState, 0);
  engine::Prefs::DeleteAll();
  // Deleting the keys alone is not expected to change the sound; Refresh rereads them and passes
  // the defaults to the audio manager.
  p.setting->Refresh();
  EXPECT_EQ(audio.musicState, 1);
  EXPECT_EQ(audio.soundState, 1);
  EXPECT_EQ(p.musicTxt->text, "ON");
  EXPECT_EQ(p.soundTxt->text, "ON");
}

TEST_F(SettingPanel, WithoutAnAudioManagerThePanelStillShowsTheSwitches) {
  engine::Prefs::SetInt(AudioManager::kMusicKey, 1);
  const Panel p = OpenPanel();
  EXPECT_EQ(p.musicTxt->text, "OFF");
  EXPECT_EQ(p.soundTxt->text, "ON");
}

class AudioToggleSwitch : public AudioFixture {};

TEST_F(AudioToggleSwitch, OnMutesTheSourceAndOffRestoresIt) {
  engine::Engine& e = h().engine();
  auto& toggle = e.CreateGameObject("Toggle").AddComponent<engine::Toggle>();
  auto& player = e.CreateGameObject("Player").AddComponent<engine::AudioSource>();
  auto& mute = e.CreateGameObject("AudioToggle").AddComponent<AudioToggle>();
  mute.toggle = &toggle;
  mute.player = &player;
  h().RunFrames(1);

  toggle.SetIsOn(true);
  EXPECT_EQ(player.volume, 0.0f);
  toggle.SetIsOn(false);
  EXPECT_EQ(player.volume, 1.0f);
  player.volume = 0.4f;
  // Switching off sets the volume to 1, so 0.4 surviving shows that the handler did not run.
  toggle.SetIsOn(false);  // no change, no call
  EXPECT_EQ(player.volume, 0.4f);
}

}  // namespace
}  // namespace game_test
