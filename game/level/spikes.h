// Spikes: a hazard across part of the road. A squad insect ("Player_Insect") touching them is lost;
// the squad itself ("Player") touching them fails the level.
// Guarantees: on a "Player" contact the spikes' own motion (a TweenAnimation on their object) is
// paused before MissionFail is asked for, so they freeze where they hit; a lost insect's object is
// deactivated, the squad's shoot points are rebuilt without it and a death effect plays where it
// stood; anything else is ignored. Spikes keep working for the whole level (the state machine acts
// on the first fail only).
#pragma once

#include "engine/core/component.h"
#include "game/combat/bullet_not_interactable.h"

namespace sr {
class Collider;
}

namespace game {

// Bullets fly through it.
class Spikes : public sr::Component, public Bullet_NotInteractable {
 public:
  void OnTriggerEnter(sr::Collider& other) override;
};

}  // namespace game
