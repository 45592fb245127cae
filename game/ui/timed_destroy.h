// Timed_Destroy: removes its object a set time after it first wakes. One-shot effect clones that
// nobody keeps (the burst of a collected pickup) carry it, so they never pile up in a level.
// Guarantees: the removal runs on game time and dies with the object, so a scene reload never
// finds a dangling call.
#pragma once

#include "engine/core/component.h"
#include "engine/core/runtime.h"

namespace game {

class Timed_Destroy : public sr::Component {
 public:
  float seconds = 1.0f;  // set on the template

  void Start() override {
    runtime().timers().GameTimeCall(seconds, [this] { runtime().Destroy(&gameObject()); }, this);
  }
};

}  // namespace game
