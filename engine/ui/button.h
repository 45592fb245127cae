// Button: runs its click handlers when a touch that began on it ends on it.
// Handlers run in the order they were added, during the Input phase of the frame. While held it
// reports `pressed`; the renderer shrinks it to pressedScale about its centre and tints its target
// graphic by the colour for its state (disabled when interactable is false).
#pragma once

#include <glm/glm.hpp>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

namespace sr {

class Button : public Selectable {
 public:
  Event<> onClick;

  // The graphic that tints; when left empty, the first Image on this object.
  Ref<Graphic> targetGraphic;
  glm::vec4 normalColor{1.0f};
  glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float pressedScale = 0.95f;

  // Multiplies the target graphic's colour.
  glm::vec4 CurrentTint() const;
  // The draw scale feedback: pressedScale while pressed, 1 otherwise.
  float CurrentScale() const { return pressed() && IsInteractable() ? pressedScale : 1.0f; }

  const Graphic* target() const;

 protected:
  void OnPointerUp(const PointerEvent& ev) override;
};

}  // namespace sr
