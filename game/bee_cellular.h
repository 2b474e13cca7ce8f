#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/scene/prefab.h"

/// A hive: once play has started, releases beeTotalInCell bees at jittered intervals.
/// Pauses while the level is being drawn and after a game over.
class BeeCellular final : public engine::Component {
 public:
  /// The jitter added to genDelay is uniform in [-kDelayJitter, kDelayJitter] seconds.
  static constexpr float kDelayJitter = 0.5f;
  /// A new bee appears within this radius of the hive.
  static constexpr float kSpawnRadius = 0.5f;

  /// Bees this hive releases in total.
  int beeTotalInCell = 1;
  /// Mean interval between two bees (seconds).
  float genDelay = 1.0f;
  /// The current interval: genDelay plus a jitter (seconds).
  float currentGenDelay = 0.0f;
  /// Time since the last release, counted while the hive is active (seconds).
  float genTimer = 0.0f;
  /// Bees released so far.
  int currentBeeTotal = 0;
  /// The template of a bee (BeeController, rigid body, collider, tag "Bee").
  std::shared_ptr<engine::Prefab> bee;

  /// Releases one bee now.
  void CreateNewBee();

  void Start() override;
  void Update() override;

 private:
  void DrawNextDelay();
};
