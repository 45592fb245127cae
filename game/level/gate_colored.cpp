/*
 * Keeps a running count that bullets change and the squad collects. Each bullet adds Multiplier to
 * Total_Count, and the colour and labels are then derived again from the new count. The first
 * squad contact adds the resulting effect to one of the shooter's three stats, gives feedback and
 * closes the gate; passed_ then shuts out further contacts. Recolor sets IsGreenGate, which the
 * labels, Effect and Pass read, so it has to run first after any change of the count.
 */
#include "game/level/gate_colored.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/tween/tweens.h"
#include "game/combat/bullet.h"
#include "game/combat/shooting_mechanic.h"
#include "game/level/gate.h"
#include "game/level/health_text.h"
#include "game/ui/haptic_gate.h"
#include "game/ui/sound_manager.h"

namespace game {

namespace {

const glm::vec4 kGreenTint{0.0f, 1.0f, 0.0f, 1.0f};
const glm::vec4 kRedTint{1.0f, 0.0f, 0.0f, 1.0f};

// In the label's own string, so a hit allocates nothing once the label is warm.
void WriteNumber(sr::Text* text, float value, bool plus) {
  if (!text) return;
  // + 0.0f turns a negative zero into a plain zero, so a green gate never reads "+-0.0".
  ShowF1(text, value + 0.0f);
  // Goes in front of the number ShowF1 wrote; a negative count brings its own minus sign.
  if (plus) text->text.insert(text->text.begin(), '+');
}

}  // namespace

void Gate_Colored::Start() {
  Recolor();
  RefreshLabels();
  // From 0, a green pass steps on to color2, while a red pass is held at color1.
  ColorNumber = 0;
  ApplySharedColor();
  if (sr::Text* kind = Text_Powerup_Type.Get()) kind->text = GatePowerupName(Gate_Powerup_Type);
  gateTween = GetComponent<sr::TweenAnimation>();
}

// passed_ covers just this gate. When its partner is taken, the shared Gate switches the box
// colliders off, and the collider test makes this one read as closed too.
bool Gate_Colored::IsOpen() const {
  if (passed_ || !gameObject().activeInHierarchy()) return false;
  const sr::Collider* own = GetComponent<sr::Collider>();
  return own && own->enabled();
}

// RangeGateFactor scales green Range gates alone; a red Range gate applies its count in full.
float Gate_Colored::Effect() const {
  // A red gate lowers by the magnitude of its count, which is adding the (negative) count.
  if (IsGreenGate && Gate_Powerup_Type == Gate_Powerup_Type::Range) return RangeGateFactor * Total_Count;
  return Total_Count;
}

void Gate_Colored::Recolor() {
  // Zero counts as green: a gate at -1 with a Multiplier of 0.5 turns green on the second hit.
  IsGreenGate = Total_Count >= 0.0f;
  const sr::MaterialPtr& body = IsGreenGate ? GreenMaterial : RedMaterial;
  // Without a material for this colour the meshes keep their present one, but the images are still
  // tinted.
  if (body) {
    if (sr::MeshRenderer* r = meshRenderer_1.Get()) r->SetSharedMaterial(body);
    if (sr::MeshRenderer* r = meshRenderer_2.Get()) r->SetSharedMaterial(body);
  }
  const glm::vec4 tint = IsGreenGate ? kGreenTint : kRedTint;
  if (sr::Image* i = image_1.Get()) i->color = tint;
  if (sr::Image* i = image_2.Get()) i->color = tint;
}

void Gate_Colored::RefreshLabels() {
  WriteNumber(Text_Multiplier.Get(), Multiplier, false);
  WriteNumber(Text_Total_Count.Get(), Total_Count, IsGreenGate);
}

void Gate_Colored::ApplySharedColor() {
  glm::vec4* colors[4] = {&color1, &color2, &color3, &color4};
  // The clamp protects the array only while MaxColorNumber is at most 3, the last index of colors.
  glm::vec4& c = *colors[std::clamp(ColorNumber, 0, MaxColorNumber)];
  c.a = 1.0f;
  if (Net_Material) Net_Material->color = glm::vec4(glm::vec3(c), 1.0f);
}

void Gate_Colored::OnTriggerEnter(sr::Collider& other) {
  if (passed_) return;
  sr::GameObject& who = other.gameObject();
  if (who.GetComponent<Bullet>()) {
    Total_Count += Multiplier;
    if (sr::TweenAnimation* pop = gateTween.Get()) pop->Restart();
    Recolor();
    RefreshLabels();
    return;
  }
  if (who.CompareTag("Player") || who.CompareTag("Player_Insect")) Pass();
}

void Gate_Colored::Pass() {
  // Set before any effect, so the squad's other colliders cannot apply the gate a second time.
  passed_ = true;
  // Without a shooter no stat changes, but the gate still gives its feedback and closes.
  if (Shooting_Mechanic* shooter = Shooting_Mechanic::instance) {
    const float change = Effect();
    switch (Gate_Powerup_Type) {
      case Gate_Powerup_Type::FireRate: shooter->Shoot_FireRate += change; break;
      case Gate_Powerup_Type::Range: shooter->Shoot_Range += change; break;
      case Gate_Powerup_Type::Power: shooter->Shoot_Power += change; break;
    }
  }
  Sound_Manager* sound = Sound_Manager::instance;
  if (IsGreenGate) {
    if (sound) sound->PlayOneShot(sound->PositiveGate, 1.0f);
    ColorNumber = std::min(ColorNumber + 1, MaxColorNumber);
  } else {
    if (sound) sound->PlayOneShot(sound->NegativeGate, 1.0f);
    ColorNumber = std::max(ColorNumber - 1, 0);
  }
  HapticPulse(*this);
  ApplySharedColor();
  TurnOffGate();
}

void Gate_Colored::TurnOffGate() {
  // The pair's holder shrinks with both gates under it, so returning here avoids a second scale
  // tween on this gate.
  if (Gate* pair = GetComponentInParent<Gate>()) {
    pair->TurnOff();
    return;
  }
  // A gate without a holder closes by itself; its collider goes off before the shrink, not after
  // it.
  if (sr::Collider* own = GetComponent<sr::Collider>()) own->SetEnabled(false);
  sr::GameObject* self = &gameObject();
  sr::TweenScale(transform(), 0.0f, CloseSeconds).OnComplete([self] { self->SetActive(false); });
}

}  // namespace game
