// Road: scrolls the texture of a road surface so the ground streams past, whatever the game is doing.
// Guarantees: from the first frame the renderer's own material scrolls in negative v at a steady
// 2 texture lengths per second for as long as the object lives (the value is never wrapped, so the
// texture must repeat in v); tweens already running on that material are killed first, so two
// scrolls never add up.
#pragma once

#include "engine/core/component.h"
#include "engine/render/material.h"

namespace game {

class Road : public sr::Component {
 public:
  static constexpr float LoopSeconds = 0.5f;  // one texture length per loop

  void Start() override;
  void Start_Road_Moving();

  const sr::Material* Material() const { return material.get(); }

 private:
  sr::MaterialPtr material;
};

}  // namespace game
