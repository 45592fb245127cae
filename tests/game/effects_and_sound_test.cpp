// Effect pools, the sound manager and the haptic gate, on a real runtime with the recording backend.
#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "test_clip.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/haptics/haptics.h"
#include "engine/render/particle_effect.h"
#include "engine/storage/key_value_store.h"
#include "game/combat/particle_manager.h"
#include "game/core/pp.h"
#include "game/ui/haptic_gate.h"
#include "game/ui/sound_manager.h"

namespace {

using namespace sr;
using game::Particle_Manager;
using game::Sound_Manager;

constexpr float kFrame = 1.0f / 60.0f;

// Googletest builds a new fixture for each test, so the stored keys, the pools and the recorded
// plays start fresh every time. A test calls MakeSoundManager or MakeParticles only for the parts
// it needs.
class EffectsTest : public ::testing::Test {
 protected:
  MemoryKeyValueStore store;
  Runtime rt{3};
  NullAudioBackend* audio = nullptr;

  void SetUp() override {
    // PP keeps this pointer beyond the fixture's own scope, so TearDown must reset it before the
    // store member is destroyed.
    game::PP::SetStore(&store);
    audio = rt.GetOrAddSystem<Audio>().BackendAs<NullAudioBackend>();
    for (const char* name : {"Hit", "Blood", "Upgrade", "Death"}) {
      // The name is captured by value: the loop variable is gone when the prefab is built, while
      // the string literal it points to lives on. MakeParticles must use these same four names.
      rt.RegisterPrefab(name, [name](Runtime& r) -> GameObject& {
        auto& go = r.CreateGameObject(name);
        go.AddComponent<ParticleEffect>().duration = 0.5f;
        return go;
      });
    }
  }
  void TearDown() override { game::PP::SetStore(nullptr); }

  // Sources and clips are assigned inside the batch, before EndBatch. ButtonPressed stays unset on
  // purpose, as the silent-play test needs a missing clip.
  Sound_Manager& MakeSoundManager() {
    rt.BeginBatch();
    auto& go = rt.CreateGameObject("Sound_Manager");
    auto& sm = go.AddComponent<Sound_Manager>();
    sm.effectSource = &rt.CreateGameObject("Effects", &go.transform()).AddComponent<AudioSource>();
    sm.bgSoundSource = &rt.CreateGameObject("Music", &go.transform()).AddComponent<AudioSource>();
    sm.Hit_Effect_Sound = game_test::TestClip("Hit_Effect_Sound");
    sm.NegativeGate = game_test::TestClip("NegativeGate");
    sm.Upgrade = game_test::TestClip("Upgrade");
    rt.EndBatch();
    return sm;
  }

  // The one size applies to all four pools. The fields have to be set before the step at the end,
  // because that is when the pools are filled.
  Particle_Manager& MakeParticles(int poolSize = 10) {
    rt.BeginBatch();
    auto& pm = rt.CreateGameObject("Particle_Manager").AddComponent<Particle_Manager>();
    pm.Pool_Size = poolSize;
    pm.hit_Effect_Particle = "Hit";
    pm.bloodParticleSystem = "Blood";
    pm.UpgradeParticleSystem = "Upgrade";
    pm.DeathParticleSystem = "Death";
    rt.EndBatch();
    rt.Step(kFrame);  // pools are filled before the first frame
    return pm;
  }
};

TEST_F(EffectsTest, PoolsFillAtStartAndOnlyTheExhaustedPoolGrows) {
  MakeSoundManager();
  auto& pm = MakeParticles();
  EXPECT_EQ(pm.HitPoolSize(), 10u);
  // No step runs between these requests, so no effect can finish. Ten use up the pool and the
  // eleventh forces it to grow by one.
  for (int i = 0; i < 11; ++i) pm.Spawn_HitEffectParticle({0, 0, static_cast<float>(i)});
  EXPECT_EQ(pm.HitPoolSize(), 11u);
  EXPECT_EQ(pm.BloodPoolSize(), 10u);
  EXPECT_EQ(pm.UpgradePoolSize(), 10u);
  EXPECT_EQ(pm.DeathPoolSize(), 10u);
  EXPECT_EQ(audio->CountPlays("Hit_Effect_Sound"), 11);

  // Once the effects have finished they are reused: no further growth.
  for (int i = 0; i < 40; ++i) rt.Step(kFrame);
  // The 40 frames above last about 0.67 s, longer than the 0.5 s effect duration, so all eleven
  // effects are free and exactly cover these eleven requests.
  for (int i = 0; i < 11; ++i) pm.Spawn_HitEffectParticle({});
  EXPECT_EQ(pm.HitPoolSize(), 11u);
}

TEST_F(EffectsTest, ConsecutiveRequestsGetDifferentEffectsAtTheirPositions) {
  auto& pm = MakeParticles(3);
  pm.Spawn_UpgradeParticleSystem({1, 2, 3});
  pm.Spawn_UpgradeParticleSystem({4, 5, 6});
  auto active = rt.FindObjectsOfType<ParticleEffect>();
  // The pool holds three effects, but only the two spawned ones are expected in the search. The
  // assert also guards the indexing below.
  ASSERT_EQ(active.size(), 2u);
  EXPECT_NE(active[0], active[1]);
  EXPECT_EQ(active[0]->transform().position(), glm::vec3(1, 2, 3));
  EXPECT_EQ(active[1]->transform().position(), glm::vec3(4, 5, 6));
  EXPECT_TRUE(active[0]->isPlaying());
  // No sound manager in this scene: spawning stays silent and safe.
  EXPECT_TRUE(audio->plays().empty());
}

TEST_F(EffectsTest, BloodBurstGoesWhereTheInsectWasEvenIfItDiesThisStep) {
  MakeSoundManager();
  auto& pm = MakeParticles();
  auto& insect = rt.CreateGameObject("insect");
  insect.transform().SetLocalPosition({2, 0, 9});
  rt.Destroy(&insect);
  // The insect is read after Destroy but before the next step, so the position must be taken
  // during this call and not looked up later.
  pm.Spawn_BloodParticle(insect.transform());
  rt.Step(kFrame);
  auto active = rt.FindObjectsOfType<ParticleEffect>();
  ASSERT_EQ(active.size(), 1u);
  EXPECT_EQ(active[0]->transform().position(), glm::vec3(2, 0, 9));
  EXPECT_EQ(audio->CountPlays("NegativeGate"), 1);
}

TEST_F(EffectsTest, PoolSizeBelowOneIsRaisedToOneWithAnError) {
  // The capture has to exist before the pools are built, since the error is logged during that
  // setup.
  LogCapture log;
  auto& pm = MakeParticles(0);
  EXPECT_EQ(pm.DeathPoolSize(), 1u);
  // One error is expected for the manager as a whole, not one for each of its four pools.
  EXPECT_EQ(log.ErrorCount(), 1);
  pm.Spawn_DeathEffectParticle({});
  // The only effect is still playing because no step has run, so the second request grows the pool
  // from 1 to 2.
  pm.Spawn_DeathEffectParticle({});
  EXPECT_EQ(pm.DeathPoolSize(), 2u);
}

TEST_F(EffectsTest, SoundOffOrMissingClipPlaysNothingAndLogsNothing) {
  LogCapture log;
  auto& sm = MakeSoundManager();
  // This audible play sets the baseline of one, so the unchanged count further down shows that the
  // three silent calls added nothing.
  sm.PlayOneShot(sm.Hit_Effect_Sound, 0.8f);
  ASSERT_EQ(audio->plays().size(), 1u);
  EXPECT_FLOAT_EQ(audio->plays()[0].volumeScale, 0.8f);
  sm.PlayOneShot(nullptr, 1.0f);   // a clip that is not set
  sm.PlayButtonClickSound();       // ButtonPressed is not set either
  sm.TurnSoundOn(false);
  sm.PlayOneShot(sm.Upgrade, 1.0f);
  EXPECT_EQ(audio->plays().size(), 1u);
  sm.TurnSoundOn(true);
  sm.PlayOneShot(sm.Upgrade, 1.0f);
  EXPECT_EQ(audio->plays().size(), 2u);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(EffectsTest, SecondSoundManagerLeavesTheFirstRegistered) {
  auto& first = MakeSoundManager();
  MakeSoundManager();
  rt.Step(kFrame);
  EXPECT_EQ(Sound_Manager::instance, &first);
  EXPECT_EQ(rt.FindObjectsOfType<Sound_Manager>().size(), 1u);
  Sound_Manager::instance->PlayOneShot(first.Upgrade, 1.0f);
  EXPECT_EQ(audio->CountPlays("Upgrade"), 1);
}

TEST_F(EffectsTest, HapticPulseOnlyWhileTheStoredCounterIsOdd) {
  auto& caller = rt.CreateGameObject("caller").AddComponent<ParticleEffect>();
  auto& haptics = rt.GetOrAddSystem<Haptics>();
  struct Case {
    int stored;
    bool set;
    int pulses;
  };
  // Running total, because the haptics system keeps earlier pulses: over the cases it goes 0, 0,
  // 1, 1, 2, 2.
  int expected = 0;
  // The unset case must come first, as later cases leave a value in the store. The -1 case expects
  // no pulse although the number is odd; in C++ -1 % 2 is -1, not 1.
  for (const Case& c : {Case{0, false, 0}, Case{0, true, 0}, Case{1, true, 1}, Case{2, true, 0}, Case{7, true, 1},
                        Case{-1, true, 0}}) {
    if (c.set) store.SetInt(game::PP::PlayerVibrationState_Key, c.stored);
    game::HapticPulse(caller);
    expected += c.pulses;
    EXPECT_EQ(haptics.CountPulses(HapticKind::Success), expected) << "stored " << c.stored;
  }
  ASSERT_FALSE(haptics.pulses().empty());
  EXPECT_EQ(haptics.pulses().back().controllerNumber, -1);
}

}  // namespace
