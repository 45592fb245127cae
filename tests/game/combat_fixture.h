// A game scene with the combat pieces: the sound manager on the recording backend, a hit-effect
// pool, the bullet pool with a small bullet template, and a squad of insects facing -Z (the way
// levels run) with a shoot point at each muzzle. Targets are boxes placed by the test; each records
// the power and position of every bullet that enters it.
#pragma once

#include <glm/gtc/quaternion.hpp>

#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "test_clip.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_effect.h"
#include "engine/render/trail_renderer.h"
#include "game/combat/bullet.h"
#include "game/combat/bullet_not_interactable.h"
#include "game/combat/bullet_pooler.h"
#include "game/combat/particle_manager.h"
#include "game/combat/shoot_point.h"
#include "game/combat/shooting_mechanic.h"
#include "game/ui/sound_manager.h"
#include "game_scene_fixture.h"

namespace gametest {

struct Target : sr::Component {
  struct Hit {
    float power;
    glm::vec3 bulletPosition;
  };
  std::vector<Hit> hits;
  void OnTriggerEnter(sr::Collider& other) override {
    if (auto* b = other.gameObject().GetComponent<game::Bullet>()) hits.push_back({b->Power, b->transform().position()});
  }
};

// A target bullets fly through (spikes, pickups, the squad).
struct PassThroughTarget : Target, game::Bullet_NotInteractable {};

class CombatScene : public GameScene {
 protected:
  static constexpr const char* kBullet = "TestBullet";
  static constexpr const char* kHit = "TestHit";

  sr::NullAudioBackend* audio = nullptr;
  game::Upgrade_Data table;
  game::ColorDataSheet colors;
  int insects = 3;
  int poolSize = 100;
  int newBulletCount = 10;

  void SetUp() override {
    GameScene::SetUp();
    audio = rt.GetOrAddSystem<sr::Audio>().BackendAs<sr::NullAudioBackend>();
    //                 fire rate, range, power
    table.UpgradeData = {{10.0f, 2.0f, 1.0f}, {20.0f, 3.0f, 2.0f}, {34.0f, 6.0f, 5.0f}};
    colors.WebColors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    rt.RegisterPrefab(kBullet, [](sr::Runtime& r) -> sr::GameObject& {
      auto& go = r.CreateGameObject(kBullet);
      auto& visual = r.CreateGameObject("Visual", &go.transform());
      visual.AddComponent<sr::MeshRenderer>().SetSharedMaterial(sr::MakeMaterial({1, 1, 1, 1}));
      auto& trail = go.AddComponent<sr::TrailRenderer>();
      auto& body = go.AddComponent<sr::Rigidbody>();
      body.useGravity = false;
      go.AddComponent<sr::SphereCollider>().SetIsTrigger(true);
      go.GetComponent<sr::SphereCollider>()->SetRadius(0.1f);
      go.AddComponent<game::Bullet>().TrailRenderer = &trail;
      return go;
    });
    rt.RegisterPrefab(kHit, [](sr::Runtime& r) -> sr::GameObject& {
      auto& go = r.CreateGameObject(kHit);
      go.AddComponent<sr::ParticleEffect>().duration = 0.3f;
      return go;
    });
    extra = [this](sr::Runtime& r) { BuildCombat(r); };
  }

  game::Shooting_Mechanic& shooter() { return *game::Shooting_Mechanic::instance; }
  game::Bullet_Pooler& pool() { return *game::Bullet_Pooler::instance; }
  sr::GameObject& squad() { return shooter().gameObject(); }

  int ShotSounds() const { return audio->CountPlays("Shoot_Sound"); }
  int HitEffects() const { return audio->CountPlays("Hit_Effect_Sound"); }

  std::vector<game::Bullet*> Flying() {
    std::vector<game::Bullet*> out;
    for (std::size_t i = 0; i < pool().BulletCount(); ++i)
      if (sr::GameObject* b = pool().BulletAt(i); b && b->activeInHierarchy()) out.push_back(b->GetComponent<game::Bullet>());
    return out;
  }

  // Adds an insect with its muzzle to the squad (the way the squad grows).
  sr::GameObject& AddInsect(sr::Runtime& r, int i) {
    auto& insect = r.CreateGameObject("Insect_" + std::to_string(i), &squad().transform());
    insect.transform().SetLocalPosition({1.2f * static_cast<float>(i), 0.0f, 0.0f});
    auto& muzzle = r.CreateGameObject("Muzzle", &insect.transform());
    muzzle.transform().SetLocalPosition({0.0f, 0.5f, 0.6f});
    muzzle.AddComponent<game::Shoot_Point>();
    return insect;
  }

  // A box target of `size` centred at `at`; solid unless it is a pass-through target.
  template <class T = Target>
  T& AddTarget(glm::vec3 at, glm::vec3 size = {2.0f, 2.0f, 0.5f}) {
    auto& go = rt.CreateGameObject("Target");
    go.transform().SetLocalPosition(at);
    go.AddComponent<sr::BoxCollider>().SetSize(size);
    return go.AddComponent<T>();
  }

  // Fires one pooled bullet by hand, the way the shooter does.
  game::Bullet& Launch(glm::vec3 from, glm::vec3 forward, float range = 4.3f, float power = 1.0f) {
    sr::GameObject* go = pool().GetBullet();
    EXPECT_NE(go, nullptr);
    go->transform().SetPosition(from);
    go->transform().LookAt(from + forward);
    auto* b = go->GetComponent<game::Bullet>();
    b->Power = power;
    b->Range = range;
    go->SetActive(true);
    return *b;
  }

 private:
  void BuildCombat(sr::Runtime& r) {
    auto& soundObject = r.CreateGameObject("Sound_Manager");
    auto& sound = soundObject.AddComponent<game::Sound_Manager>();
    sound.effectSource = &r.CreateGameObject("Effects", &soundObject.transform()).AddComponent<sr::AudioSource>();
    sound.Shoot_Sound = game_test::TestClip("Shoot_Sound");
    sound.Hit_Effect_Sound = game_test::TestClip("Hit_Effect_Sound");

    auto& particles = r.CreateGameObject("Particle_Manager").AddComponent<game::Particle_Manager>();
    particles.hit_Effect_Particle = kHit;

    auto& pooler = r.CreateGameObject("Bullet_Pooler").AddComponent<game::Bullet_Pooler>();
    pooler.bulletPrefab = kBullet;
    pooler.ColorDataSheet = &colors;
    pooler.PoolSize = poolSize;
    pooler.NewBulletCount = newBulletCount;

    auto& squadObject = r.CreateGameObject("Squad");
    squadObject.transform().SetLocalRotation(glm::angleAxis(glm::pi<float>(), glm::vec3(0, 1, 0)));  // faces -Z
    squadObject.AddComponent<game::Shooting_Mechanic>().Upgrade_Data = &table;
    for (int i = 0; i < insects; ++i) {
      auto& insect = r.CreateGameObject("Insect_" + std::to_string(i), &squadObject.transform());
      insect.transform().SetLocalPosition({1.2f * static_cast<float>(i), 0.0f, 0.0f});
      auto& muzzle = r.CreateGameObject("Muzzle", &insect.transform());
      muzzle.transform().SetLocalPosition({0.0f, 0.5f, 0.6f});
      muzzle.AddComponent<game::Shoot_Point>();
    }
  }
};

}  // namespace gametest
