// Ease: the easing curves a tween can follow, evaluated through tweeny's equations, with the ends
// pinned so a finished tween lands exactly on its target whatever the curve's rounding.
// Guarantees: Evaluate(e, 0) == 0 and Evaluate(e, 1) == 1 for every curve; back and elastic curves
// overshoot in between (values outside [0, 1]), the rest stay inside. OutQuad is the default.
#pragma once

#include <tweeny/easing.h>

#include <algorithm>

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

// The eased fraction on the curve for a progress strictly inside (0, 1): every curve, out of line.
float EvaluateCurve(Ease ease, float t);

// The eased fraction for a linear progress t (clamped to [0, 1]). The ends and the two curves
// nearly every running tween follows (the even spin, the default) are worked out inline, by the very
// equations EvaluateCurve uses, since every running tween asks once a frame.
inline float Evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  if (ease == Ease::Linear) return tweeny::easing::linear.run(t, 0.0f, 1.0f);
  if (ease == Ease::OutQuad) return tweeny::easing::quadraticOut.run(t, 0.0f, 1.0f);
  return EvaluateCurve(ease, t);
}

}  // namespace sr
