#pragma once

namespace engine {

/// How a tween's progress speeds up and slows down. In starts slow, Out ends slow; Back
/// overshoots, Elastic springs and Bounce bounces at the end they name.
enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InSine,
  OutSine,
  InOutSine,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};

/// The eased progress at t (0..1); may leave 0..1 in between for Back and Elastic.
float Evaluate(Ease ease, float t);

}  // namespace engine
