// The level objects of the gate family: power-up gates and gate pairs, wooden walls, the merge gate,
// the final-stage display, the bonus-run markers and the scenery that moves on its own (scrolling
// road strips, spinning decorations). Each type comes with its params check, the one rule
// check-content and the builder share; the level builder registers them with AddGateObjectTypes.
//
// "objects" entries (position = where the object stands on the road, level space):
//   "gate"        one gate on its own: {"kind": "power"|"range"|"fireRate", "count": -1000..1000,
//                 "multiplier": 0..100, "width": 1..10}; kind and count are required, multiplier 1,
//                 width 3.6 by default.
//   "gate_pair"   two gates side by side that close together: {"left": {gate params}, "right":
//                 {gate params}, "width": 1..10 (each gate), "gap": 0..4}; position = between them;
//                 left and right as the player sees them (left is +X, the camera looks along -Z).
//   "wood_wall"   a wooden wall (present from the fifth level on, on a coin toss): {"health":
//                 0.1..100000 | "wallGroup": 0..99 (the health of that entry of the level's
//                 "wallData"), "width": 1..10, "planks": 1..12}; health 4 by default.
//   "merge_gate"  the gate that melts the joined insects into the leader: {"width": 1..12}.
//   "final_stage" the podium that shows the player's insect (or a gift): {"scale": 0.2..5}.
//   "bonus_marker" a multiplier of the bonus run across the road: {"value": 1..100 (required),
//                 "width": 1..12}; the squad's last marker sets what Claim pays.
//   "road_strip"  a strip of road whose texture streams by on its own: {"length": 1..400,
//                 "width": 0.5..40}.
//   "spinner"     a decoration that turns: {"kind": "windmill"|"pinwheel"|"coin", "speed": -100..100,
//                 "eulerAngles": [x, y, z] degrees per second at speed 1, each -3600..3600,
//                 "scale": 0.1..10}.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/level_builder.h"
#include "engine/core/runtime.h"

namespace game {
class BonusChooser;
}

namespace content {

void AddGateObjectTypes(LevelBuilder& builder);

bool CheckGateParams(const nlohmann::json& params, std::string* error);
bool CheckGatePairParams(const nlohmann::json& params, std::string* error);
bool CheckWoodWallParams(const nlohmann::json& params, std::string* error);
bool CheckMergeGateParams(const nlohmann::json& params, std::string* error);
bool CheckFinalStageParams(const nlohmann::json& params, std::string* error);
bool CheckBonusMarkerParams(const nlohmann::json& params, std::string* error);
bool CheckRoadStripParams(const nlohmann::json& params, std::string* error);
bool CheckSpinnerParams(const nlohmann::json& params, std::string* error);

// What the params check cannot see: a wall's "wallGroup" past the end of the level's "wallData".
// One line per fault, for check-content.
std::vector<std::string> CheckGateObjectsInLevel(const LevelFile& level);

// The squad's BonusChooser (on the squad's own "Player" object, so it travels through the markers)
// with its reward label floating above the squad, empty until the first marker.
game::BonusChooser& AddBonusChooser(sr::Runtime& runtime, sr::GameObject& squad);

// The human figure an enemy insect may carry: a Level_Human with its struggling form (an Animator
// in state "Struggle") and its rest pose. Stands on y = 0, about 0.9 tall, facing -Z.
sr::GameObject& BuildHumanFigure(sr::Runtime& runtime, sr::Transform* parent);

// Registration of each part of the family (AddGateObjectTypes calls them all).
void AddPowerGateObjectTypes(LevelBuilder& builder);
void AddWallObjectTypes(LevelBuilder& builder);
void AddFinishObjectTypes(LevelBuilder& builder);
void AddSceneryObjectTypes(LevelBuilder& builder);

}  // namespace content
