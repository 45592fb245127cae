// Gate_Colored: one power-up gate across the squad's path. Each bullet that hits it adds Multiplier
// to Total_Count; the squad passing it changes one live firing value of the shooter by the count
// (a green range gate by twice the count), plays the good or bad sound, steps the shared colour and
// closes the gate (or the whole pair through its Gate holder).
// Guarantees: a gate takes effect at most once, however many squad colliders reach it in the same
// step; a closing gate counts no more hits; the labels always show the count with one decimal, "+"
// in front when green (a count of zero reads +0.0), and the body is green exactly when the count is
// zero or more.
#pragma once

#include <cstdint>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/tween/tween_animation.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/level/gate_powerup_type.h"

namespace sr {
class Collider;
}

namespace game {

class Gate_Colored : public sr::Component {
 public:
  static constexpr float CloseSeconds = 0.5f;
  static constexpr float RangeGateFactor = 2.0f;  // a green range gate raises range by twice its count
  static constexpr int MaxColorNumber = 3;
  static constexpr const char* PopTweenId = "Pop";

  // The shared colour step, 0..3, of every gate in the program.
  static inline std::int32_t ColorNumber = 0;

  // Set on the gate.
  game::Gate_Powerup_Type Gate_Powerup_Type = Gate_Powerup_Type::Power;
  float Multiplier = 1.0f;
  float Total_Count = 0.0f;
  sr::MaterialPtr Net_Material;
  glm::vec4 color1{1.0f}, color2{1.0f}, color3{1.0f}, color4{1.0f};
  sr::MaterialPtr GreenMaterial, RedMaterial;
  sr::Ref<sr::MeshRenderer> meshRenderer_1, meshRenderer_2;
  sr::Ref<sr::Image> image_1, image_2;
  sr::Ref<sr::Text> Text_Total_Count, Text_Multiplier, Text_Powerup_Type;

  void Start() override;
  void OnTriggerEnter(sr::Collider& other) override;

  // Read-outs for the bot, the tests and tools.
  bool IsGreen() const { return IsGreenGate; }
  // Not taken, not closing with its pair, and its collider on: the squad can still take it.
  bool IsOpen() const;
  // The squad has passed through this gate.
  bool Passed() const { return passed_; }
  // What passing the gate now would add to its firing value (negative for a red gate).
  float Effect() const;

 private:
  void Recolor();
  void RefreshLabels();
  void ApplySharedColor();
  void Pass();
  void TurnOffGate();

  bool IsGreenGate = true;
  sr::Ref<sr::TweenAnimation> gateTween;
  bool passed_ = false;
};

}  // namespace game
