#pragma once

#include <functional>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"

/// Half-width, design pixels, of the square around the start point a flying coin leaves from.
inline constexpr int kCoinScatter = 150;
/// Seconds a coin takes to reach the counter, and to shrink to its own size.
inline constexpr float kCoinFlightTime = 0.6f;
inline constexpr float kCoinShrinkTime = 0.7f;

/// Copies the coin near from (a random whole offset in [-kCoinScatter, kCoinScatter) on each
/// axis) under to, at twice its size, and flies it to where to is now, shrinking to its size;
/// the copy is destroyed when both moves end, and landed runs then. Returns the copy.
engine::GameObject& LaunchCoin(engine::GameObject& coin, const engine::Transform& from,
                               engine::Transform& to, std::function<void()> landed = {});
