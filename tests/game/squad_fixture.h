// A game scene with the squad: the flow hub of GameScene, a level template whose (inactive) path
// object runs 200 units towards -Z, a Levels_Ref with small insect templates, the squad (root with
// its path mover, the squad object, the visual root and its three slots), the cameras and the
// effect pools. Built by hand the way the scene content builds it, so the tests see what a level sees.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/input/input.h"
#include "engine/path/path_mover.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/particle_effect.h"
#include "game/combat/particle_manager.h"
#include "game/player/cameras_controller.h"
#include "game/player/character_controller.h"
#include "game/player/levels_ref.h"
#include "game/level/path_manager.h"
#include "game_scene_fixture.h"

namespace gametest {

inline std::string BugName(int i) { return "Bug_" + std::to_string(i); }

class SquadScene : public GameScene {
 protected:
  static constexpr int kBugRows = 6;  // rows 0, 1 join; skins 0..3 lead with rows 2..5

  // Set before Load(): whether the scene has the cameras.
  bool withCameras = true;
  // Called with the squad object while the scene is built (to add the shooter, say).
  std::function<void(sr::GameObject&)> addToSquad;
  // Filled on every load.
  sr::Ref<sr::GameObject> root, squad, visual;
  sr::Ref<sr::GameObject> homeCam, runnerCam, gridCam, wallCam;

  void LoadSquad() {
    for (int i = 0; i < kBugRows; ++i) RegisterBug(BugName(i));
    RegisterBug("Bug_Bonus");
    for (const char* fx : {"Fx_Hit", "Fx_Blood", "Fx_Upgrade", "Fx_Death"}) {
      rt.RegisterPrefab(fx, [fx](sr::Runtime& r) -> sr::GameObject& {
        auto& go = r.CreateGameObject(fx);
        go.AddComponent<sr::ParticleEffect>().duration = 0.4f;
        return go;
      });
    }
    auto prev = extra;
    extra = [this, prev](sr::Runtime& r) {
      if (prev) prev(r);
      BuildSquadScene(r);
    };
    Load();
  }

  game::Character_Controller& cc() { return *game::Character_Controller::instance; }
  sr::PathMover& mover() { return *root->GetComponent<sr::PathMover>(); }
  sr::Input& input() { return rt.GetOrAddSystem<sr::Input>(); }
  float SquadX() { return squad->transform().position().x; }
  sr::Animator& leaderAnimator() { return *cc().leader()->GetComponent<sr::Animator>(); }

  // One frame with finger `id` moved by dx pixels from where it is.
  void DragBy(int id, float dx) {
    const sr::Touch* t = input().FindTouch(id);
    ASSERT_NE(t, nullptr);
    input().FeedTouchMove(id, t->position + glm::vec2(dx, 0.0f));
    rt.Step(kFrame);
  }
  void Press(int id, glm::vec2 at) {
    input().FeedTouchDown(id, at);
    rt.Step(kFrame);
  }

 private:
  void RegisterBug(const std::string& name) {
    rt.RegisterPrefab(name, [name](sr::Runtime& r) -> sr::GameObject& {
      auto& go = r.CreateGameObject(name);
      go.tag = "Player_Insect";
      go.AddComponent<sr::Animator>();
      go.AddComponent<sr::BoxCollider>().SetIsTrigger(true);
      return go;
    });
  }

  void BuildSquadScene(sr::Runtime& r) {
    // The level template carries the path; Level_Manager clones it below the container.
    r.RegisterPrefab(LevelName(0), [](sr::Runtime& rr) -> sr::GameObject& {
      auto& level = rr.CreateGameObject(LevelName(0));
      auto& path = rr.CreateGameObject("Path", &level.transform());
      path.AddComponent<game::PathManager>().Waypoints = {{0, 0, 0}, {0, 0, -100}, {0, 0, -200}};
      path.SetActive(false);
      return level;
    });
    sr::GameObject* container = nullptr;
    for (const auto& o : r.objects())
      if (o->name == "Levels") container = o.get();
    auto& refs = container->AddComponent<game::Levels_Ref>();
    for (int i = 0; i < kBugRows; ++i) refs.Insects_For_Player.push_back(BugName(i));
    refs.Insects_For_Player_BonusLevel = {"Bug_Bonus"};

    auto& rootGo = r.CreateGameObject("Player_Root");
    rootGo.AddComponent<sr::PathMover>();
    auto& squadGo = r.CreateGameObject("Player", &rootGo.transform());
    squadGo.tag = "Player";
    auto& body = squadGo.AddComponent<sr::Rigidbody>();
    body.isKinematic = true;
    body.useGravity = false;
    squadGo.AddComponent<sr::BoxCollider>().SetIsTrigger(true);
    auto& visualGo = r.CreateGameObject("Visual", &squadGo.transform());
    for (int i = 0; i < 3; ++i) r.CreateGameObject("Slot_" + std::to_string(i), &visualGo.transform());
    auto& c = squadGo.AddComponent<game::Character_Controller>();
    c.Parent_Transform = &rootGo.transform();
    c.Levels_Transform = &container->transform();
    c.Visual_Transform = &visualGo.transform();
    if (addToSquad) addToSquad(squadGo);
    root = &rootGo;
    squad = &squadGo;
    visual = &visualGo;

    auto& pm = r.CreateGameObject("Particle_Manager").AddComponent<game::Particle_Manager>();
    pm.Pool_Size = 2;
    pm.hit_Effect_Particle = "Fx_Hit";
    pm.bloodParticleSystem = "Fx_Blood";
    pm.UpgradeParticleSystem = "Fx_Upgrade";
    pm.DeathParticleSystem = "Fx_Death";

    if (!withCameras) return;
    auto& cams = r.CreateGameObject("Cameras");
    auto rig = [&](const char* name) -> sr::GameObject& {
      auto& go = r.CreateGameObject(name, &cams.transform());
      go.AddComponent<sr::VirtualCamera>().follow = &rootGo.transform();
      return go;
    };
    homeCam = &rig("HomeCamera");
    runnerCam = &rig("RunnerCam");
    gridCam = &rig("GridAreaCam");
    wallCam = &rig("WallSmashingCam");
    auto& cc = cams.AddComponent<game::Cameras_Controller>();
    cc.HomeCamera = homeCam.Get();
    cc.RunnerCam = runnerCam.Get();
    cc.GridAreaCam = gridCam.Get();
    cc.WallSmashingCam = wallCam.Get();
  }
};

// The effects of one pool that are playing now.
inline std::vector<sr::GameObject*> PlayingEffects(sr::Runtime& rt, const std::string& templ) {
  std::vector<sr::GameObject*> out;
  for (const auto& o : rt.objects())
    if (o->prefabName() == templ && o->activeInHierarchy()) out.push_back(o.get());
  return out;
}

}  // namespace gametest
