// Level_Tower_Money: sizing, the three kinds of contact, shrinking and the collapse.
#include "game/level/level_tower_money.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "engine/tween/tweens.h"
#include "engine/ui/canvas.h"
#include "game/combat/bullet.h"
#include "game/combat/particle_manager.h"
#include "game/combat/shooting_mechanic.h"
#include "game/core/pp.h"
#include "game/level/health_text.h"
#include "game/level/level.h"
#include "game/player/character_controller.h"
#include "game/ui/haptic_gate.h"
#include "game/ui/sound_manager.h"

namespace game {

// The first threshold strictly above the level number wins, so the list must stay in ascending
// order. Level 4 gives band 0 and level 5 already gives band 1, because 5 is not above 5. From
// level 20 on nothing matches and the last band, 4, is returned.
int Level_Tower_Money::BandFor(int levelNumber) {
  for (int i = 0; i < static_cast<int>(BandThresholds.size()); ++i)
    if (BandThresholds[static_cast<std::size_t>(i)] > levelNumber) return i;
  return BandCount - 1;
}

// Every reference is looked up before Set_Health runs, since sizing uses the renderer and the
// label found here. The label search includes inactive children.
void Level_Tower_Money::Start() {
  Text = GetComponentInChildren<sr::Text>(true);
  if (Money_Model) BoxCollider = Money_Model->gameObject().GetComponent<sr::BoxCollider>();
  if (Tower_Model) MeshRenderer = Tower_Model->gameObject().GetComponentInChildren<sr::MeshRenderer>(true);
  // The reward cannot be picked up while the tower stands.
  if (BoxCollider) BoxCollider->SetEnabled(false);
  Set_Health();
}

void Level_Tower_Money::Set_Health() {
  const int band = BandFor(PP::CurrentLevelNumber());
  const Band range = Bands[static_cast<std::size_t>(band)];
  // The upper bound is exclusive, so band 1 (5 to 8) draws 5, 6 or 7. The offset from the lower
  // bound, 0 to 2, then becomes the size step.
  Health = static_cast<float>(runtime().random().Range(range.lowerBound, range.upperBound));
  // Each tower works on its own copy of the band's material: its tiling follows its own height.
  if (MeshRenderer && materials[static_cast<std::size_t>(band)])
    MeshRenderer->SetSharedMaterial(std::make_shared<sr::Material>(*materials[static_cast<std::size_t>(band)]));
  SizeTower(static_cast<int>(Health) - range.lowerBound);
}

void Level_Tower_Money::SizeTower(int step) {
  // Read after Set_Health has swapped in the copied material, so this is the band's untouched
  // tiling, the one that belongs to a full-height body.
  if (MeshRenderer) Initial_Tiling_Y = MeshRenderer->material().tiling.y;
  // The baseline for Shrink: every later size is a fraction of this health.
  totalHealth = Health;
  ShowF1(Text.Get(), Health);
  // Step 1 gives a = 8, so the body grows to 8/12 of full height and the tiling to 8/12 of its
  // initial value. Scaling both alike keeps the texture from stretching.
  const float a = static_cast<float>(step + 1) * 4.0f;
  if (MeshRenderer) {
    sr::MeshRenderer* body = MeshRenderer.Get();
    const float x = body->material().tiling.x;
    sr::TweenTiling(*body, {x, a * Initial_Tiling_Y / HeightSteps}, SizeSeconds).OnComplete([this, body] {
      Later_Tiling_Y = body->material().tiling.y;
    });
  }
  if (Tower_Model) {
    glm::vec3 scale = Tower_Model->localScale;
    scale.z = a / HeightSteps;
    // The end size is recorded and the reward placed only once the growth has finished, because
    // the top marker is read at its final height. Shrink multiplies its fraction by the values
    // stored by these two callbacks.
    sr::TweenScale(*Tower_Model, scale, SizeSeconds).OnComplete([this] {
      PutRewardOnTop();
      if (Tower_Model) InitialSize = Tower_Model->localScale.z;
    });
  }
}

void Level_Tower_Money::PutRewardOnTop() {
  if (Money_Model && Tower_Model_Top) Money_Model->SetPosition(Tower_Model_Top->position());
}

void Level_Tower_Money::OnTriggerEnter(sr::Collider& other) {
  sr::GameObject& who = other.gameObject();
  if (who.CompareTag("Player_Insect")) TakeInsect(who);
  if (Bullet* bullet = who.GetComponent<Bullet>()) {
    // Health drops first because both calls read it: Shrink sets the new height, then CheckHealth
    // updates the label or collapses the tower.
    Health -= bullet->Power;
    Shrink();
    CheckHealth();
  }
  // IsCollided is never cleared, so this tower pushes the squad back once. Insects are handled
  // above without that flag, and each one that touches is lost.
  if (who.CompareTag("Player") && who.GetComponent<Character_Controller>() && !IsCollided) {
    HapticPulse(*this);
    who.GetComponent<Character_Controller>()->KnockBackCharacter();
    if (Sound_Manager* sound = Sound_Manager::instance) sound->PlayOneShot(sound->Hurt, 1.0f);
    IsCollided = true;
  }
}

// The order matters: the position is copied for the death effect, and the insect is deactivated
// before the shoot points are rebuilt so that they leave it out. The squad count is held at zero
// or above.
void Level_Tower_Money::TakeInsect(sr::GameObject& insect) {
  HapticPulse(*this);
  const glm::vec3 at = insect.transform().position();
  insect.SetActive(false);
  if (Character_Controller* squad = Character_Controller::instance; squad && squad->GeneratedCharacters > 0)
    --squad->GeneratedCharacters;
  // The lost insect's muzzle must not fire in the next volley.
  if (Shooting_Mechanic::instance) Shooting_Mechanic::instance->UpdateShootPoints();
  if (Particle_Manager::instance) Particle_Manager::instance->Spawn_DeathEffectParticle(at);
}

void Level_Tower_Money::SetParticles(bool on) {
  for (const auto& fx : particle_Systems)
    if (fx) fx->SetActive(on);
}

void Level_Tower_Money::Shrink() {
  SetParticles(false);
  // Measured against the starting health, not the current size, so quick hits do not compound:
  // from 6, two hits of power 1 aim at 5/6 and then 4/6 of InitialSize. A starting health of zero
  // gives 0 instead of a division by zero.
  const float fraction = totalHealth != 0.0f ? Health / totalHealth : 0.0f;
  if (MeshRenderer) {
    const float x = MeshRenderer->material().tiling.x;
    sr::TweenTiling(*MeshRenderer, {x, Later_Tiling_Y * fraction}, SizeSeconds);
  }
  if (Tower_Model) {
    glm::vec3 scale = Tower_Model->localScale;
    scale.z = fraction * InitialSize;
    sr::TweenScale(*Tower_Model, scale, SizeSeconds).OnComplete([this] {
      // Down: the top comes to the foot of the body, so the reward rides all the way down.
      if (Health <= DownHealth && Tower_Model_Top) Tower_Model_Top->SetLocalPosition(glm::vec3(0.0f));
      PutRewardOnTop();
    });
  }
  SetParticles(true);  // the hit effects restart
}

void Level_Tower_Money::CheckHealth() {
  // With no label yet, the level's wall canvas is instantiated under this tower and searched
  // again. If that yields nothing the hit still counts, and the next check tries again.
  if (!Text) {
    if (const Level* level = GetComponentInParent<Level>(true);
        level && !level->CanvasObject_ForWalls.empty())
      runtime().TryInstantiate(level->CanvasObject_ForWalls, &transform(), "Level_Tower_Money " + gameObject().name);
    Text = GetComponentInChildren<sr::Text>(true);
  }
  // Compared in double precision: a health of exactly 0.1f lies just above one tenth and stands.
  if (static_cast<double>(Health) <= 0.1) {
    Collapse();
    return;
  }
  ShowF1(Text.Get(), Health);
}

void Level_Tower_Money::Collapse() {
  // Health stays at or below the limit after the fall, so a further CheckHealth would come back
  // here; the flag keeps the sound and the drop from repeating.
  if (collapsed_) return;
  collapsed_ = true;
  if (Tower_Model) Tower_Model->gameObject().SetActive(false);
  if (Text) {
    Text->SetEnabled(false);
    // The label's backing (its world-space canvas) goes with it, so no empty plate hangs in the air.
    if (auto* canvas = Text->GetComponentInParent<sr::Canvas>()) canvas->SetEnabled(false);
  }
  if (Money_Model) sr::TweenLocalPosition(*Money_Model, glm::vec3(0.0f), SizeSeconds);
  // Enabled as the drop begins, so the reward can be collected while it is still on its way down.
  if (BoxCollider) BoxCollider->SetEnabled(true);
  SetParticles(true);
  if (Sound_Manager* sound = Sound_Manager::instance) sound->PlayOneShot(sound->Wall_Smash, 1.0f);
  if (auto* own = GetComponent<sr::Collider>()) own->SetEnabled(false);
  if (Visual) Visual->SetActive(false);
}

}  // namespace game
