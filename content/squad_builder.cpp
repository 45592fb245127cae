// Squad content. The leader's own trigger is switched off by the squad at set-up (the squad object's
// "Player" box stands for it); joined insects keep theirs, tagged "Player_Insect", which belong to
// the squad's kinematic body as its descendants.
#include "content/squad_builder.h"

#include <cstdio>

#include "content/models/insect_kind.h"
#include "content/models/insect_model.h"
#include "content/models/model_kit.h"
#include "engine/path/path_mover.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "game/player/player_additional_insect.h"

#include "game/combat/shoot_point.h"

namespace content {

namespace {

sr::GameObject& BuildPlayerInsect(sr::Runtime& rt, const std::string& name, InsectKind kind, float scale) {
  sr::GameObject& go = BuildInsect(rt, kind);
  go.name = name;
  go.tag = "Player_Insect";
  go.transform().SetLocalScale(glm::vec3(scale));
  const float size = GetInsectSpec(kind).size;
  auto& box = go.AddComponent<sr::BoxCollider>();
  box.SetIsTrigger(true);
  box.SetSize(glm::vec3(0.8f, 0.7f, 1.0f) * size);
  box.SetCenter(glm::vec3(0.0f, 0.35f * size, 0.0f));
  go.AddComponent<game::Player_Additional_Insect>();
  // Bullets leave a little ahead of the head, at chest height, along the insect's forward (+Z).
  sr::GameObject& muzzle = AddPivot(go, "Muzzle", {0.0f, 0.35f * size, 0.65f * size});
  muzzle.AddComponent<game::Shoot_Point>();
  return go;
}

}  // namespace

// Skins beyond the six kinds come round again a size larger, so every skin still looks new.
PlayerInsectLook LookOfRow(int row) {
  // Joining insects of levels 0 and 1 are the two smallest kinds; leaders start at the first kind.
  if (row < game::Levels_Ref::LeaderRowOffset) return {kPlayerInsectKinds[static_cast<std::size_t>(row)], 1.0f};
  const int skin = row - game::Levels_Ref::LeaderRowOffset;
  const int kinds = static_cast<int>(kPlayerInsectKinds.size());
  return {kPlayerInsectKinds[static_cast<std::size_t>(skin % kinds)], 1.0f + 0.12f * static_cast<float>(skin / kinds)};
}

std::string PlayerInsectTemplate(int row) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "Player_Insect_%02d", row);
  return buf;
}

void RegisterPlayerInsectTemplates(sr::Runtime& rt) {
  for (int row = 0; row < kPlayerInsectRows; ++row) {
    const std::string name = PlayerInsectTemplate(row);
    const PlayerInsectLook look = LookOfRow(row);
    rt.RegisterPrefab(name, [name, look](sr::Runtime& r) -> sr::GameObject& {
      return BuildPlayerInsect(r, name, look.kind, look.scale);
    });
  }
  rt.RegisterPrefab(kBonusLeaderTemplate, [](sr::Runtime& r) -> sr::GameObject& {
    return BuildPlayerInsect(r, kBonusLeaderTemplate, InsectKind::Leader, 1.0f);
  });
}

void FillPlayerInsectTables(game::Levels_Ref& levelsRef) {
  levelsRef.Insects_For_Player.clear();
  for (int row = 0; row < kPlayerInsectRows; ++row) levelsRef.Insects_For_Player.push_back(PlayerInsectTemplate(row));
  levelsRef.Insects_For_Player_BonusLevel = {kBonusLeaderTemplate};
}

Squad BuildSquad(sr::Runtime& rt, sr::Transform& levelsTransform, const SquadSettings& settings) {
  Squad s;
  s.root = &rt.CreateGameObject("Player_Root");
  s.root->AddComponent<sr::PathMover>();

  s.squad = &rt.CreateGameObject("Player", &s.root->transform());
  s.squad->tag = "Player";
  auto& body = s.squad->AddComponent<sr::Rigidbody>();
  body.isKinematic = true;
  body.useGravity = false;
  auto& box = s.squad->AddComponent<sr::BoxCollider>();
  box.SetIsTrigger(true);
  box.SetSize(glm::vec3(1.2f, 1.2f, 1.4f));
  box.SetCenter(glm::vec3(0.0f, 0.6f, 0.0f));
  // The box stands for the leader, whose own trigger is off. The squad's bullets, leaving from
  // muzzles inside it, fly through it: Character_Controller carries the pass-through marker.

  s.visual = &rt.CreateGameObject("Visual", &s.squad->transform());
  // Slots 0..2 (children 0..2, before the leader): flanking behind the leader, then straight behind.
  const glm::vec3 slots[3] = {{-0.95f, 0.0f, -0.7f}, {0.95f, 0.0f, -0.7f}, {0.0f, 0.0f, -1.4f}};
  for (int i = 0; i < 3; ++i) {
    auto& slot = rt.CreateGameObject("Slot_" + std::to_string(i), &s.visual->transform());
    slot.transform().SetLocalPosition(slots[i]);
  }

  auto& cc = s.squad->AddComponent<game::Character_Controller>();
  cc.Parent_Transform = &s.root->transform();
  cc.Levels_Transform = &levelsTransform;
  cc.Visual_Transform = &s.visual->transform();
  cc.inputSpeed = settings.inputSpeed;
  cc.minClampX = settings.minClampX;
  cc.maxClampX = settings.maxClampX;
  cc.CharacterSpeed = settings.CharacterSpeed;
  s.controller = &cc;
  return s;
}

}  // namespace content
