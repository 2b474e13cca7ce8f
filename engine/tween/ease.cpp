/*
 * Maps each easing name to the tweeny function that computes it, run from 0 to 1 so that the
 * result is the eased progress itself, ready to serve as an interpolation factor.
 */
#include "engine/tween/ease.h"

// tweeny's headers use the fixed-width integer types without including their header.
#include <cstdint>

#include <tweeny/tweeny.h>

namespace engine {

// t is passed on without clamping, so keeping it in 0..1 is up to the caller.
float Evaluate(Ease ease, float t) {
  using E = tweeny::easing;
  switch (ease) {
    case Ease::Linear:
      // The bounds are floats on purpose: tweeny takes its value type from them, and integer
      // bounds would give whole numbers.
      return E::linearEasing::run(t, 0.0f, 1.0f);
    case Ease::InQuad:
      // At t = 0.5 this gives 0.25, and OutQuad gives 0.75; InOutQuad at 0.25 gives 0.125.
      return E::quadraticInEasing::run(t, 0.0f, 1.0f);
    case Ease::OutQuad:
      return E::quadraticOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InOutQuad:
      return E::quadraticInOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InCubic:
      return E::cubicInEasing::run(t, 0.0f, 1.0f);
    case Ease::OutCubic:
      return E::cubicOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InOutCubic:
      return E::cubicInOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InSine:
      return E::sinusoidalInEasing::run(t, 0.0f, 1.0f);
    case Ease::OutSine:
      return E::sinusoidalOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InOutSine:
      return E::sinusoidalInOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InExpo:
      return E::exponentialInEasing::run(t, 0.0f, 1.0f);
    case Ease::OutExpo:
      return E::exponentialOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InOutExpo:
      return E::exponentialInOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InCirc:
      return E::circularInEasing::run(t, 0.0f, 1.0f);
    case Ease::OutCirc:
      return E::circularOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InOutCirc:
      return E::circularInOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InBack:
      // Dips below zero first: at t = 0.5 the result is about -0.09.
      return E::backInEasing::run(t, 0.0f, 1.0f);
    case Ease::OutBack:
      return E::backOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InOutBack:
      return E::backInOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InElastic:
      return E::elasticInEasing::run(t, 0.0f, 1.0f);
    case Ease::OutElastic:
      return E::elasticOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InOutElastic:
      return E::elasticInOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InBounce:
      return E::bounceInEasing::run(t, 0.0f, 1.0f);
    case Ease::OutBounce:
      return E::bounceOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InOutBounce:
      return E::bounceInOutEasing::run(t, 0.0f, 1.0f);
  }
  // Reached for a value outside the enumerators, which then acts as linear. Without a default
  // label, compilers can warn when a new enumerator lacks its case.
  return t;
}

}  // namespace engine
