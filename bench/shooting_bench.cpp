// Steady firing with warm pools: a squad facing -Z fires volleys from N shoot points at a fast
// rate; about half the lanes end on a wall (hit effects, hit sounds), the rest run out of range.
// One iteration is one 1/60 s frame of the real runtime (shooter, bullets, physics, effects,
// timers). Reports heap allocations per frame once warm (must be 0), bullets in flight and the
// pool sizes, which must stay put once every bullet has flown.
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.h"
#include "engine/audio/silent_audio_backend.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "content/bullet_builder.h"
#include "content/effect_templates.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "content/sound_recipes.h"
#include "engine/core/runtime.h"
#include "engine/physics/box_collider.h"
#include "engine/storage/key_value_store.h"
#include "game/combat/bullet_pooler.h"
#include "game/combat/particle_manager.h"
#include "game/combat/shoot_point.h"
#include "game/combat/shooting_mechanic.h"
#include "game/core/game_controller.h"
#include "game/core/global_events.h"
#include "game/core/pp.h"
#include "game/core/reference_manager.h"
#include "game/data/color_data_sheet.h"
#include "game/data/upgrade_data.h"
#include "game/ui/sound_manager.h"


namespace {

constexpr float kFrame = 1.0f / 60.0f;


void BM_SteadyFiring(benchmark::State& state) {
  const int shootPoints = static_cast<int>(state.range(0));
  const float fireRate = static_cast<float>(state.range(1));  // volleys per 5 s

  sr::MemoryKeyValueStore store;
  game::PP::SetStore(&store);
  const game::Upgrade_Data table = game::Upgrade_Data::BuiltIn();
  const game::ColorDataSheet colors = game::ColorDataSheet::BuiltIn();
  {
    sr::Runtime rt(5);
    auto& silent = static_cast<sr::SilentAudioBackend&>(
        rt.GetOrAddSystem<sr::Audio>().SetBackend(std::make_unique<sr::SilentAudioBackend>()));
    content::RegisterBulletTemplate(rt);
    content::RegisterEffectTemplates(rt);

    rt.BeginBatch();
    auto& managers = rt.CreateGameObject("Managers");
    auto& refs = managers.AddComponent<game::Reference_Manager>();
    auto& hub = managers.AddComponent<game::Global_Events>();
    auto& controller = managers.AddComponent<game::Game_Controller>();
    refs.Game_Controller = &controller;
    refs.Global_Events = &hub;

    auto& soundObject = rt.CreateGameObject("Sound_Manager");
    auto& sound = soundObject.AddComponent<game::Sound_Manager>();
    sound.effectSource = &rt.CreateGameObject("Effects", &soundObject.transform()).AddComponent<sr::AudioSource>();
    sound.Shoot_Sound = content::SoundRecipes::Make("Shoot_Sound");
    sound.Hit_Effect_Sound = content::SoundRecipes::Make("Hit_Effect_Sound");

    auto& particles = content::BuildParticleManager(rt);

    auto& pool = rt.CreateGameObject("Bullet_Pooler").AddComponent<game::Bullet_Pooler>();
    pool.bulletPrefab = content::kBulletTemplate;
    pool.ColorDataSheet = &colors;

    auto& squad = rt.CreateGameObject("Squad");
    squad.transform().SetLocalRotation(glm::angleAxis(glm::pi<float>(), glm::vec3(0, 1, 0)));  // faces -Z
    auto& shooter = squad.AddComponent<game::Shooting_Mechanic>();
    shooter.Upgrade_Data = &table;
    for (int i = 0; i < shootPoints; ++i) {
      auto& insect = rt.CreateGameObject("Insect_" + std::to_string(i), &squad.transform());
      insect.transform().SetLocalPosition({0.8f * static_cast<float>(i - shootPoints / 2), 0.0f, 0.0f});
      auto& muzzle = rt.CreateGameObject("Muzzle", &insect.transform());
      muzzle.transform().SetLocalPosition({0.0f, 0.5f, 0.6f});
      muzzle.AddComponent<game::Shoot_Point>();
    }
    // A wall across the left half of the lanes, 25 units ahead.
    auto& wall = rt.CreateGameObject("Wall");
    wall.transform().SetLocalPosition({-0.4f * static_cast<float>(shootPoints) / 2.0f, 1.0f, -25.0f});
    wall.AddComponent<sr::BoxCollider>().SetSize({0.4f * static_cast<float>(shootPoints) + 0.4f, 3.0f, 0.5f});
    rt.EndBatch();

    rt.Step(kFrame);  // Starts, the first Home
    controller.changeGameState(game::GameState::MissionStart);
    shooter.Shoot_Range = 6.0f;  // the longest flights: lowered to the cap by the first volley

    // Warm: the pools have reached the size this rate needs and the runtime's and physics' lists
    // have grown. It need not wait for every pooled bullet to have flown: a first flight (which
    // runs the bullet's Starts) allocates nothing either; at 1 point and 10 volleys per 5 s most of
    // the pool flies for the first time inside the measured frames.
    for (int i = 0; i < 60 * 20; ++i) {
      shooter.Shoot_FireRate = fireRate;
      rt.Step(kFrame);
    }
    const std::size_t warmPool = pool.BulletCount();
    const std::size_t warmHits = particles.HitPoolSize();
    const std::uint64_t playsBefore = silent.plays();

    std::uint64_t inFlight = 0;
    const std::uint64_t allocationsBefore = bench::gAllocations.load();
    for (auto _ : state) {
      rt.Step(kFrame);
      for (std::size_t i = 0; i < pool.BulletCount(); ++i) inFlight += pool.BulletAt(i)->activeSelf() ? 1u : 0u;
    }
    const std::uint64_t allocations = bench::gAllocations.load() - allocationsBefore;

    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    state.counters["bullets_in_flight"] = static_cast<double>(inFlight) / frames;
    state.counters["sounds_per_frame"] = static_cast<double>(silent.plays() - playsBefore) / frames;
    state.counters["pool_warm"] = static_cast<double>(warmPool);
    state.counters["pool_growth"] = static_cast<double>(pool.BulletCount() - warmPool);
    state.counters["hit_pool_growth"] = static_cast<double>(particles.HitPoolSize() - warmHits);
    state.counters["allocs_total"] = static_cast<double>(allocations);
    if (allocations != 0 || pool.BulletCount() != warmPool)
      state.SkipWithError("steady firing allocated or grew a pool once warm");
  }
  game::PP::SetStore(nullptr);
}

// Shoot points, fire rate (volleys per 5 s): the start of a run, a full squad at the top of the
// table, and a squad after the merge gate with the pet, well past what the default pool holds.
BENCHMARK(BM_SteadyFiring)->Args({1, 10})->Args({4, 34})->Args({16, 60})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
