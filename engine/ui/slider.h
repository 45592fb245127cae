// Slider: a value between minValue and maxValue, set by code or by dragging left to right across
// its rect. The value is always clamped into [minValue, maxValue] (rounded when wholeNumbers);
// onValueChanged runs only when the value actually changes. fillRect and handleRect, when set,
// follow the value through their anchors, so the renderer only draws plain images.
#pragma once

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace sr {

class Slider : public Selectable {
 public:
  Event<float> onValueChanged;
  bool wholeNumbers = false;
  Ref<RectTransform> fillRect;    // anchorMax.x follows the normalised value
  Ref<RectTransform> handleRect;  // anchorMin.x = anchorMax.x = the normalised value

  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  float value() const { return value_; }
  float normalizedValue() const;

  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  void SetNormalizedValue(float n) { SetValue(min_ + (max_ - min_) * n); }
  // Keeps max >= min and re-clamps the value (notifying if it moved).
  void SetRange(float minValue, float maxValue);

  void Awake() override { UpdateVisuals(); }

 protected:
  void OnPointerDown(const PointerEvent& ev) override { DragTo(ev); }
  void OnPointerDrag(const PointerEvent& ev) override { DragTo(ev); }

 private:
  float Clamp(float v) const;
  void DragTo(const PointerEvent& ev);
  void UpdateVisuals();

  float min_ = 0.0f;
  float max_ = 1.0f;
  float value_ = 0.0f;
};

}  // namespace sr
