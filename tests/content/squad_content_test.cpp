// The squad and camera content in a small game scene: the leader is a real insect of the stored
// skin, joined insects fire-through and belong to the squad's kinematic body, the "Player" trigger
// meets level triggers along the path, and the home rig is the one live at start.
#include <gtest/gtest.h>

#include <functional>

#include "content/camera_rig_builder.h"
#include "content/squad_builder.h"
#include "engine/anim/animator.h"
#include "engine/core/runtime.h"
#include "engine/path/path_mover.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/storage/key_value_store.h"
#include "game/combat/bullet_not_interactable.h"
#include "game/core/game_controller.h"
#include "game/core/global_events.h"
#include "game/core/level_manager.h"
#include "game/core/pp.h"
#include "game/core/reference_manager.h"
#include "game/level/path_manager.h"
#include "game/player/player_additional_insect.h"

#include "content/bullet_builder.h"
#include "content/effect_templates.h"
#include "game/combat/bullet_pooler.h"
#include "game/combat/particle_manager.h"
#include "game/combat/shooting_mechanic.h"

namespace {

// Builds a small game scene around the real squad and camera builders and steps it in fixed
// frames. Load registers the templates, a test level with a straight path and the scene, then
// loads it and runs two frames. The scene function reads the fixture's members as it runs, so
// stored values, withWall and extra must be set before Load. It fills squad and rigs, through
// which the tests look at the result; a change to MissionStart sets the squad running.
constexpr float kFrame = 1.0f / 60.0f;

// Counts "Player"-tagged colliders that enter its trigger.
struct PlayerProbe : sr::Component {
  // Counts entries, not frames of contact, so a squad that stays inside the trigger adds only one.
  int playerEnters = 0;
  void OnTriggerEnter(sr::Collider& other) override {
    if (other.gameObject().CompareTag("Player")) ++playerEnters;
  }
};

class SquadContent : public ::testing::Test {
 protected:
  // Declared before rt, so it is destroyed after the scene that uses it.
  sr::MemoryKeyValueStore store;
  sr::Runtime rt{5};
  content::Squad squad;
  content::CameraRigs rigs;
  // Set when the level is built with its wall. It stays empty if withWall is false, so it is
  // tested before use.
  sr::Ref<PlayerProbe> probe;
  // Called with the scene while it is built, after the squad (to add combat, say).
  std::function<void(sr::Runtime&)> extra;
  bool withWall = true;  // a trigger across the road 12 units ahead

  void SetUp() override { game::PP::SetStore(&store); }
  void TearDown() override { game::PP::SetStore(nullptr); }

  void Load() {
    rt.GetOrAddSystem<sr::Physics>();
    content::RegisterPlayerInsectTemplates(rt);
    // This only registers a builder under the name given to Level_Manager below; the level itself
    // is made later.
    rt.RegisterPrefab("Level_Test", [this](sr::Runtime& r) -> sr::GameObject& {
      auto& level = r.CreateGameObject("Level_Test");
      auto& path = r.CreateGameObject("Path", &level.transform());
      // The path runs 60 units towards -Z, and the wall at z = -12 lies across it.
      path.AddComponent<game::PathManager>().Waypoints = {{0, 0, 0}, {0, 0, -60}};
      if (!withWall) return level;
      auto& wall = r.CreateGameObject("Wall", &level.transform());
      wall.transform().SetLocalPosition({0, 0.5f, -12});
      // As a trigger the wall reports the squad without holding it back.
      wall.AddComponent<sr::BoxCollider>().SetIsTrigger(true);
      probe = &wall.AddComponent<PlayerProbe>();
      return level;
    });
    rt.RegisterScene(1, "Game", [this](sr::Runtime& r) {
      auto& levels = r.CreateGameObject("Levels");
      content::FillPlayerInsectTables(levels.AddComponent<game::Levels_Ref>());
      auto& managers = r.CreateGameObject("Managers");
      auto& refs = managers.AddComponent<game::Reference_Manager>();
      refs.Global_Events = &managers.AddComponent<game::Global_Events>();
      refs.Game_Controller = &managers.AddComponent<game::Game_Controller>();
      auto& lm = managers.AddComponent<game::Level_Manager>();
      lm.Levels_Transform = &levels.transform();
      lm.levels = {"Level_Test"};
      refs.Level_Manager = &lm;
      squad = content::BuildSquad(r, levels.transform());
      // The rigs need the squad's root, so the squad is built first. extra comes last and can use
      // both.
      rigs = content::BuildCameraRigs(r, squad.root->transform());
      if (extra) extra(r);
    });
    rt.LoadScene(1);
    rt.Step(kFrame);
    rt.Step(kFrame);
  }
};

TEST_F(SquadContent, LeaderIsTheInsectOfTheStoredSkin) {
  store.SetInt(game::PP::CurrentSpider_Key, 3);
  Load();
  sr::GameObject* leader = squad.controller->leader();
  ASSERT_NE(leader, nullptr);
  // The table row is the stored skin plus LeaderRowOffset, so skin 3 is not simply row 3 unless
  // that offset is 0.
  EXPECT_EQ(leader->prefabName(), content::PlayerInsectTemplate(3 + game::Levels_Ref::LeaderRowOffset));
  EXPECT_NE(leader->GetComponent<sr::Animator>(), nullptr);
  // The leader has a collider, but it is switched off; the insects that join later keep theirs on.
  EXPECT_FALSE(leader->GetComponent<sr::BoxCollider>()->enabled());
  for (int row = 0; row < content::kPlayerInsectRows; ++row) EXPECT_TRUE(rt.HasPrefab(content::PlayerInsectTemplate(row)));
}

TEST_F(SquadContent, JoinedInsectsBelongToTheSquadsKinematicBody) {
  Load();
  auto* body = squad.squad->GetComponent<sr::Rigidbody>();
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(body->isKinematic);
  EXPECT_EQ(squad.squad->tag, "Player");
  EXPECT_NE(squad.squad->GetComponent<game::Bullet_NotInteractable>(), nullptr) << "bullets fly through it";
  squad.controller->GenerateCharacter(1, 0);
  sr::Transform* insect = squad.controller->generatedInsects().at(0).Get();
  auto* collider = insect->gameObject().GetComponent<sr::BoxCollider>();
  ASSERT_NE(collider, nullptr);
  EXPECT_TRUE(collider->enabled());
  EXPECT_EQ(insect->gameObject().tag, "Player_Insect");
  // The insect's own collider answers to the squad's body, so it moves and reports contacts as
  // part of the squad.
  EXPECT_EQ(collider->attachedRigidbody(), body);
  EXPECT_NE(insect->gameObject().GetComponent<game::Player_Additional_Insect>(), nullptr);
  EXPECT_NE(insect->Find("Muzzle"), nullptr);
}

TEST_F(SquadContent, RunsTowardsMinusZIntoTheTriggersOfTheLevelAndTheHomeRigLeadsAtStart) {
  Load();
  EXPECT_TRUE(rigs.home->activeSelf());
  EXPECT_FALSE(rigs.runner->activeSelf());
  game::Game_Controller::Instance->changeGameState(game::GameState::MissionStart);
  // No frame is stepped in between, so the rigs have to switch within the change of state itself.
  EXPECT_TRUE(rigs.runner->activeSelf());
  EXPECT_FALSE(rigs.home->activeSelf());
  // The insects face the run: the root turned to look along -Z.
  for (int i = 0; i < 60; ++i) rt.Step(kFrame);
  // Below -0.99 means within about 8 degrees of straight along -Z.
  EXPECT_LT(squad.root->transform().forward().z, -0.99f);
  // 60 frames are one second, so this asks for more than 5 units a second on average.
  EXPECT_LT(squad.root->transform().position().z, -5.0f);
  // This makes 150 frames, or 2.5 s. At 5 units a second that is 12.5 units, just past the centre
  // of the wall.
  for (int i = 0; i < 90; ++i) rt.Step(kFrame);
  ASSERT_TRUE(probe);
  EXPECT_EQ(probe->playerEnters, 1) << "the Player trigger met the wall once";
}

// The squad's bullets leave from muzzles inside its own "Player" box and among its joined insects:
// none of them may count as a hit.
TEST_F(SquadContent, TheSquadsOwnBulletsFlyThroughItsBoxAndItsInsects) {
  // Shooting_Mechanic gets a pointer to this local table, so the firing frames must be stepped
  // inside this test body.
  game::Upgrade_Data table;
  table.UpgradeData = {{10.0f, 3.0f, 1.0f}};  // a volley every 0.5 s
  // Registered before Load, because the pool made during the scene build names the bullet
  // template.
  content::RegisterBulletTemplate(rt);
  content::RegisterEffectTemplates(rt);
  // With the wall gone the level holds only its path, so a hit effect would have to come from the
  // squad itself.
  withWall = false;
  extra = [&](sr::Runtime& r) {
    content::BuildParticleManager(r);
    auto& pool = r.CreateGameObject("Bullet_Pooler").AddComponent<game::Bullet_Pooler>();
    pool.bulletPrefab = content::kBulletTemplate;
    pool.PoolSize = 20;
    // squad is already filled here, since extra runs after BuildSquad.
    squad.squad->AddComponent<game::Shooting_Mechanic>().Upgrade_Data = &table;
  };
  Load();
  game::Game_Controller::Instance->changeGameState(game::GameState::MissionStart);
  squad.controller->GenerateCharacter(0, 0);
  squad.controller->GenerateCharacter(1, 0);
  // Adds one for each visible effect in each frame, so one effect seen for ten frames counts ten.
  // Only zero matters.
  int hitFrames = 0;
  // 120 frames are 2 s, time for about four volleys. The effects are looked for after each frame,
  // so a short one is not missed.
  for (int i = 0; i < 120; ++i) {
    rt.Step(kFrame);
    for (const auto& o : rt.objects())
      if (o->prefabName() == content::kHitEffect && o->activeInHierarchy()) ++hitFrames;
  }
  // Guards the check below: without the joined insects among the shoot points, zero hits would say
  // nothing about their bullets.
  EXPECT_EQ(game::Shooting_Mechanic::instance->shootPoints.size(), 3u) << "the leader and two joined insects";
  EXPECT_EQ(hitFrames, 0);
}

}  // namespace
