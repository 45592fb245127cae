// Button: click on release over the button; tint by state.
#include "engine/ui/button.h"

#include "engine/core/game_object.h"
#include "engine/ui/image.h"

namespace sr {

const Graphic* Button::target() const {
  if (const Graphic* g = targetGraphic.Get()) return g;
  return GetComponent<Image>();
}

glm::vec4 Button::CurrentTint() const {
  if (!interactable) return disabledColor;
  return pressed() ? pressedColor : normalColor;
}

void Button::OnPointerUp(const PointerEvent& ev) {
  if (ev.over) onClick.Raise();
}

}  // namespace sr
