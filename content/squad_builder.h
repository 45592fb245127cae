// The player's squad as scene content: the root the path mover carries, the squad object (its
// "Player" trigger on a kinematic body, Character_Controller), the visual root with its three slots,
// and the insect templates the squad is made of (one row per joining insect level and per skin).
// Levels run towards -Z: the path mover turns the root so the insects (built facing +Z) face the run.
#pragma once

#include <string>

#include "content/content_check.h"
#include "content/models/insect_kind.h"
#include "engine/core/runtime.h"
#include "game/player/character_controller.h"
#include "game/player/levels_ref.h"

namespace content {

// Rows of Insects_For_Player: two joining-insect rows, then one leader row per skin 0..19 (skin 19 is
// what a player has once the last skin on offer, 18, has been taken).
inline constexpr int kPlayerInsectRows = 22;
inline constexpr const char* kBonusLeaderTemplate = "Player_Insect_BonusLeader";
std::string PlayerInsectTemplate(int row);  // "Player_Insect_00" ...

// How the insect of a row looks (its kind and size), for the templates and for displays of a skin.
struct PlayerInsectLook {
  InsectKind kind;
  float scale;
};
PlayerInsectLook LookOfRow(int row);

// Registers every player insect template: each has the "Player_Insect" tag and a trigger box on its
// root, the pass-through marker, an Animator with its gait, and a "Muzzle" child ahead of its head.
void RegisterPlayerInsectTemplates(sr::Runtime& runtime);

// Fills the squad's two tables of the level container's Levels_Ref (the enemy tables are left to
// the level content).
void FillPlayerInsectTables(game::Levels_Ref& levelsRef);

struct SquadSettings {
  float inputSpeed = 5.0f;
  float minClampX = kSquadMinX;  // the range the level check plans lanes for
  float maxClampX = kSquadMaxX;
  float CharacterSpeed = 6.0f;
};

struct Squad {
  sr::GameObject* root = nullptr;       // "Player_Root": Parent_Transform, with the PathMover
  sr::GameObject* squad = nullptr;      // "Player": tag "Player", kinematic Rigidbody, trigger box
  sr::GameObject* visual = nullptr;     // "Visual": Slot_0, Slot_1, Slot_2, then the leader
  game::Character_Controller* controller = nullptr;
};

// Builds the squad in the scene being built. `levelsTransform` is the level container (it must hold
// Levels_Ref, and the level with its PathManager is cloned below it by Level_Manager). Shooting is
// added to `squad` by the combat content.
Squad BuildSquad(sr::Runtime& runtime, sr::Transform& levelsTransform, const SquadSettings& settings = {});

}  // namespace content
