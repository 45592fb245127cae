// Wood_Wall_Passage: marks the passage a broken wooden wall opens (its BoxCollider_Gate).
// Guarantees: bullets fly through it, so an opened wall never stops the squad's fire; it does
// nothing else.
#pragma once

#include "engine/core/component.h"
#include "game/combat/bullet_not_interactable.h"

namespace game {

class Wood_Wall_Passage : public sr::Component, public Bullet_NotInteractable {};

}  // namespace game
