// Player_Additional_Insect: marks an insect of the squad. It has no behaviour of its own; it carries
// the bullet pass-through marker so the squad's own bullets fly through its insects.
#pragma once

#include "engine/core/component.h"

#if __has_include("game/combat/bullet_not_interactable.h")
#include "game/combat/bullet_not_interactable.h"
#define SQUADRUN_HAS_BULLET_MARKER 1
#endif

namespace game {

#ifdef SQUADRUN_HAS_BULLET_MARKER
class Player_Additional_Insect : public sr::Component, public Bullet_NotInteractable {};
#else
class Player_Additional_Insect : public sr::Component {};
#endif

}  // namespace game
