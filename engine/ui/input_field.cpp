// InputField: editing keeps UTF-8 whole (backspace removes one code point, the limit never splits one).
#include "engine/ui/input_field.h"

namespace sr {

namespace {
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Longest prefix of s no longer than limit bytes that ends on a code point boundary.
std::size_t CutPoint(const std::string& s, std::size_t limit) {
  if (s.size() <= limit) return s.size();
  std::size_t n = limit;
  while (n > 0 && IsContinuation(s[n])) --n;
  return n;
}
}  // namespace

void InputField::SetText(std::string text) {
  if (characterLimit > 0) text.resize(CutPoint(text, static_cast<std::size_t>(characterLimit)));
  if (text == text_) {
    if (Text* t = textComponent.Get()) t->text = text_;
    return;
  }
  text_ = std::move(text);
  Changed();
}

void InputField::Changed() {
  if (Text* t = textComponent.Get()) t->text = text_;
  onValueChanged.Raise(*this);
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  focused_ = false;
  onEndEdit.Raise(*this);
}

void InputField::OnDisable() {
  Selectable::OnDisable();
  focused_ = false;  // a hidden field ends silently: nobody saw the edit finish
}

void InputField::OnTextInput(const std::string& utf8) {
  if (!focused_ || !interactable) return;
  SetText(text_ + utf8);
}

void InputField::OnBackspace() {
  if (!focused_ || !interactable || text_.empty()) return;
  std::size_t n = text_.size() - 1;
  while (n > 0 && IsContinuation(text_[n])) --n;
  text_.resize(n);
  Changed();
}

}  // namespace sr
