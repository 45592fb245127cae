// InputField: a one-line text entry. A tap on it focuses it; typed text (Input::FeedText) goes to
// the focused field; Submit, a touch that begins anywhere else, or DeactivateInputField ends the
// edit and runs onEndEdit with the field itself, in the order the handlers were added.
#pragma once

#include <string>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace sr {

class InputField : public Selectable {
 public:
  Event<InputField&> onEndEdit;
  Event<InputField&> onValueChanged;
  Ref<Text> textComponent;  // shows the text; kept in step by every change
  int characterLimit = 0;   // bytes; 0 means no limit

  const std::string& text() const { return text_; }
  void SetText(std::string text);
  bool isFocused() const { return focused_; }

  void ActivateInputField() { focused_ = true; }
  // Ends the edit (running onEndEdit) if the field was focused.
  void DeactivateInputField();

  void OnDisable() override;

 protected:
  bool WantsSelection() const override { return true; }
  void OnSelect() override { ActivateInputField(); }
  void OnDeselect() override { DeactivateInputField(); }
  void OnTextInput(const std::string& utf8) override;
  void OnBackspace() override;
  void OnSubmit() override { DeactivateInputField(); }

 private:
  void Changed();
  std::string text_;
  bool focused_ = false;
};

}  // namespace sr
