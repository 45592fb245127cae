// Gate: the holder of a pair of power-up gates. Passing either gate closes both at once, so the
// squad takes one gate of a pair, never both.
// Guarantees: TurnOff switches off every box collider on the holder and its active descendants at
// once (no later contact of the same step reaches them), shrinks the holder to nothing over 0.5 s and
// then deactivates it; a second TurnOff changes nothing.
#pragma once

#include "engine/core/component.h"

namespace game {

class Gate : public sr::Component {
 public:
  static constexpr float CloseSeconds = 0.5f;

  void TurnOff();
  bool IsClosing() const { return closing_; }

 private:
  bool closing_ = false;
};

}  // namespace game
