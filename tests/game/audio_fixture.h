#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/scene/prefab.h"
#include "engine/storage/prefs_system.h"
#include "engine/testing/play_harness.h"
#include "engine/testing/temp_data_folder.h"
#include "game/audio_manager.h"

namespace game_test {

/// An audio manager object as the boot scene holds it: six sources on children.
inline engine::Json AudioManagerObject() {
  const auto source = [](int id, const char* name, const char* clip, bool music) {
    return engine::Json{
        {"id", id},
        {"name", name},
        {"components",
         {{{"type", "AudioSource"}, {"clip", clip}, {"loop", music}, {"playOnAwake", music}}}}};
  };
  return engine::Json{
      {"name", "AudioManager"},
      {"components",
       {{{"type", "AudioManager"},
         {"musicSource", {{"ref", 50}}},
         {"failAudio", {{"ref", 51}}},
         {"winAudio", {{"ref", 52}}},
         {"dogAudio", {{"ref", 53}}},
         {"buttonAudio", {{"ref", 54}}},
         {"breakAudio", {{"ref", 55}}}}}},
      {"children",
       {source(50, "Music", "sound/music.wav", true), source(51, "Fail", "sound/fail.wav", false),
        source(52, "Win", "sound/win.wav", false), source(53, "DogCry", "sound/dog_cry.wav", false),
        source(54, "Button", "sound/click.wav", false),
        source(55, "GlassBreak", "sound/glass_break.wav", false)}}};
}

/// A headless engine with a settings store in a data folder of the test's own, which
/// survives Restart (the app run again).
class AudioFixture : public ::testing::Test {
 protected:
  void SetUp() override { Restart(); }

  void TearDown() override { harness.reset(); }

  /// A fresh engine on the same data folder.
  void Restart() {
    harness.reset();
    engine::testing::PlayOptions options;
    options.setup = [dir = dataDir](engine::Engine& e) { e.AddSystem<engine::PrefsSystem>(dir); };
    harness = std::make_unique<engine::testing::PlayHarness>(std::move(options));
  }

  /// Creates an audio manager; it applies the stored switches at once.
  AudioManager& CreateAudioManager() {
    static const auto prefab = engine::Prefab::FromJson(AudioManagerObject(), "audio manager");
    engine::GameObject* object = engine::Instantiate(*prefab);
    EXPECT_NE(object, nullptr);
    return *object->GetComponent<AudioManager>();
  }

  engine::testing::PlayHarness& h() { return *harness; }

  engine::testing::TempDataFolder dataDirOwner{"audio"};
  std::filesystem::path dataDir = dataDirOwner.path();
  std::unique_ptr<engine::testing::PlayHarness> harness;
};

}  // namespace game_test
