// Ease: the easing curves a tween can follow, evaluated through tweeny's equations.
// Guarantees: Evaluate(e, 0) == 0 and Evaluate(e, 1) == 1 for every curve; back and elastic curves
// overshoot in between (values outside [0, 1]), the rest stay inside. OutQuad is the default.
#pragma once

namespace sr {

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

// The eased fraction for a linear progress t (clamped to [0, 1]).
float Evaluate(Ease ease, float t);

}  // namespace sr
