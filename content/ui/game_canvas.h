// The game scene's screen-space UI, built in code: the main canvas with the home, in-level, mission
// passed, mission failed and new-skin panels, the bonus-level notice, confetti, the cash display,
// the reward flight, the upgrade shop and the settings panel, wired onto UI_Manager and Cash_Manager
// as the scene sets them.
// Object names (content/ui/ui_names.h) are stable: the autoplay bot clicks buttons by them.
#pragma once

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/render/particle_effect.h"
#include "game/ui/cash_manager.h"
#include "game/ui/image_mover.h"
#include "game/ui/main_canvas_controller.h"
#include "game/ui/settings_panel.h"
#include "game/ui/upgrade_manager.h"
#include "game/ui/ui_manager.h"

namespace content {

struct GameCanvasOptions {
  float panelActivationDelay = 1.2f;  // seconds before the pass panel; half of it before the fail panel
  // Cash_Manager's templates (registered prefab names), set by whoever registers them.
  std::string cashPrefab;
  std::string cashParticleSystem;
  // Adds a Main_Canvas_Controller on a canvas of its own (it would fight UI_Manager's delays on the
  // same panels). Off in the game scene.
  bool withMainCanvasController = false;
};

struct GameCanvas {
  sr::GameObject* canvas = nullptr;  // "Main_Canvas"
  game::UI_Manager* ui = nullptr;
  game::Cash_Manager* cash = nullptr;
  game::ImageMover* rewardFlight = nullptr;
  sr::ParticleEffect* confetti = nullptr;
  sr::GameObject* skinPreview = nullptr;  // where the new-skin screen shows the model
  game::Main_Canvas_Controller* canvasController = nullptr;
  game::Upgrade_Manager* shop = nullptr;  // on the home panel
  game::Settings_Panel* settings = nullptr;
};

// Builds the main canvas into the scene being built. UI_Manager.BonusChooser is left for the scene to
// set (the chooser travels with the squad); without one Claim pays the plain multiplier 1. When a
// Reference_Manager already exists in the scene, its UI_Manager reference is set too.
GameCanvas BuildGameCanvas(sr::Runtime& rt, const GameCanvasOptions& options = {});

}  // namespace content
