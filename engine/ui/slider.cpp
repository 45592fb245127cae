// Slider: clamping, notification only on change, drag mapping across the slider's screen rect.
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"

namespace sr {

float Slider::Clamp(float v) const {
  // std::clamp would let NaN through, since each of its comparisons is false.
  if (std::isnan(v)) v = min_;
  v = std::clamp(v, min_, max_);
  return wholeNumbers ? std::round(v) : v;
}

float Slider::normalizedValue() const { return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0f; }

void Slider::SetValueWithoutNotify(float v) {
  value_ = Clamp(v);
  UpdateVisuals();
}

void Slider::SetValue(float v) {
  const float before = value_;
  SetValueWithoutNotify(v);
  // Compares the stored value, so dragging past an end already reached raises nothing.
  if (value_ != before) onValueChanged.Raise(value_);
}

void Slider::SetRange(float minValue, float maxValue) {
  min_ = minValue;
  // std::clamp needs min <= max; SetRange(5, 2) becomes 5..5.
  max_ = std::max(minValue, maxValue);
  // Redraws even when the value stays: 1 in 0..1 widened to 0..2 moves the fill from 1 to 0.5
  // without an event.
  SetValue(value_);
}

void Slider::DragTo(const PointerEvent& ev) {
  const auto* rt = GetComponent<RectTransform>();
  if (!rt) return;
  const Rect r = rt->ComputeScreenRect(ev.screenSize);
  // With min.x 100 and width 400, a touch at x 300 gives 0.5.
  const float n = r.size.x > 0.0f ? std::clamp((ev.position.x - r.min.x) / r.size.x, 0.0f, 1.0f) : 0.0f;
  SetNormalizedValue(n);
}

void Slider::UpdateVisuals() {
  const float n = normalizedValue();
  if (RectTransform* f = fillRect.Get()) f->anchorMax.x = n;
  // Equal anchors leave the handle's width to its sizeDelta alone.
  if (RectTransform* h = handleRect.Get()) h->anchorMin.x = h->anchorMax.x = n;
}

}  // namespace sr
