/*
 * Plain string constants that are matched by spelling alone: a tag changed here must change in the
 * level data too, since a mismatch still compiles and just finds nothing.
 */
#pragma once

/// Tag names the game's code and its level templates agree on.
struct Tags {
  static constexpr const char* Dog = "Dog";
  static constexpr const char* Bee = "Bee";
  static constexpr const char* Line = "Line";
  static constexpr const char* Lava = "Lava";
  static constexpr const char* Water = "Water";
  static constexpr const char* Spike = "Spike";
  static constexpr const char* ThornBall = "ThornBall";
  static constexpr const char* Balloon = "Balloon";
  static constexpr const char* Spider = "Spider";
  static constexpr const char* Character = "Character";
  static constexpr const char* MainCamera = "MainCamera";
};
