// Player_Additional_Insect: marks an insect of the squad. It has no behaviour of its own; it carries
// the bullet pass-through marker so the squad's own bullets fly through its insects.
#pragma once

#include "engine/core/component.h"

#include "game/combat/bullet_not_interactable.h"

namespace game {

class Player_Additional_Insect : public sr::Component, public Bullet_NotInteractable {};

}  // namespace game
