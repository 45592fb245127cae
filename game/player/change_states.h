// Change_States: a tuning hook bound to a text field in the scene; the text, read as a decimal
// number, becomes the speed of the given path mover. A text that is no number changes nothing.
#pragma once

#include <optional>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/path/path_mover.h"
#include "engine/ui/input_field.h"

namespace game {

class Change_States : public sr::Component {
 public:
  sr::Ref<sr::PathMover> PathMover;  // set in the scene

  void ChangeSpeed(sr::InputField& field);
};

// The number a tuning field holds: surrounding blanks allowed, nothing else after the number.
std::optional<float> ParseFieldFloat(std::string_view text);
std::optional<int> ParseFieldInt(std::string_view text);

}  // namespace game
