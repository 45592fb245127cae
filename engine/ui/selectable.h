// Selectable: a widget that reacts to touches (Button, Slider, InputField).
// Input routes a touch to the nearest enabled Selectable at or above the graphic it began on; the
// widget hears about that touch only while it stays active, enabled and interactable. `pressed`
// is true while a touch that began on the widget is held over it.
#pragma once

#include <glm/glm.hpp>

#include <string>

#include "engine/core/component.h"

namespace sr {

class Input;

// One touch as the widget sees it.
struct PointerEvent {
  int fingerId = 0;
  glm::vec2 position{0.0f};  // pixels, origin bottom-left
  glm::ivec2 screenSize{0};
  bool over = false;  // the touch is over this widget right now (topmost hit resolves to it)
};

class Selectable : public Component {
 public:
  bool interactable = true;

  bool pressed() const { return pressed_; }
  bool IsInteractable() const { return interactable && isActiveAndEnabled(); }

  void OnDisable() override { pressed_ = false; }

 protected:
  friend class Input;
  virtual void OnPointerDown(const PointerEvent&) {}
  virtual void OnPointerDrag(const PointerEvent&) {}     // each frame the touch moved
  virtual void OnPointerUp(const PointerEvent&) {}       // ev.over tells whether it ended on the widget
  virtual bool WantsSelection() const { return false; }  // keeps focus after a tap (text fields)
  virtual void OnSelect() {}
  virtual void OnDeselect() {}
  virtual void OnTextInput(const std::string&) {}
  virtual void OnBackspace() {}
  virtual void OnSubmit() {}

 private:
  bool pressed_ = false;
};

}  // namespace sr
