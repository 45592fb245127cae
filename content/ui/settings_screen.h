// The settings panel and the gear that opens it: a card over a dimmer with three switches (music,
// sound, vibration) and a close button, wired onto a Settings_Panel as the scene sets it. The gear
// sits at the top left of the home screen.
// The Settings_Panel component lives on an object that is active when the scene is created, so the
// stored settings reach the sound sources at once; only the card under it opens and closes.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "game/ui/settings_panel.h"

namespace content {

// Builds the panel into `canvas` and the gear into `home`; returns the panel's component.
game::Settings_Panel& BuildSettingsScreen(sr::Runtime& rt, sr::GameObject& canvas, sr::GameObject& home);

}  // namespace content
