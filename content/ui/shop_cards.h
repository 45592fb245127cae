// The upgrade shop of the home screen: three big cards along the bottom (power, fire rate, range),
// each with its icon, level and price, wired onto an Upgrade_Manager as the scene sets it.
// Each card is its cash button; the ad overlay (dimmed card with an AD badge, while the cash is
// short) and the MAX cover are children of it, so the press and the purchase pulse move them too.
// The cover takes the touches that land on it, so a maxed card cannot be bought through it.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "game/ui/upgrade_manager.h"

namespace content {

// Builds the shop into `home` (the home panel) and returns its manager.
game::Upgrade_Manager& BuildShopCards(sr::Runtime& rt, sr::GameObject& home);

}  // namespace content
