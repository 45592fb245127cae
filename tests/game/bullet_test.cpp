// Bullets and their pool on a real scene: the flight time from the range (in game time), hits,
// pass-through, bullets that never stop bullets, thin targets at any distance, the pending end of
// an earlier flight, and the pool's size, tint and growth, also under steady firing.
#include <gtest/gtest.h>

#include "combat_fixture.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "game/level/spikes.h"
#include "game/level/wall_smashing.h"
#include "game/player/character_controller.h"
#include "game/player/player_additional_insect.h"

namespace {

using namespace gametest;
using game::GameState;

class BulletTest : public CombatScene {
 protected:
  sr::GameObject* ActiveHitEffect() {
    auto& pm = game::Particle_Manager::instance->gameObject();
    for (sr::Transform* child : pm.transform().children())
      if (child->gameObject().activeSelf()) return &child->gameObject();
    return nullptr;
  }
};

struct LifetimeCase {
  float range;
  float timeScale;
};

class LifetimeTest : public BulletTest, public ::testing::WithParamInterface<LifetimeCase> {};

TEST_P(LifetimeTest, AFlightThatHitsNothingEndsAfterRangeOverFiveGameSeconds) {
  const LifetimeCase c = GetParam();
  Load();
  rt.time().timeScale = c.timeScale;
  game::Bullet& b = Launch({0, 1, 0}, {0, 0, -1}, c.range);
  const float flightSeconds = c.range / 5.0f;
  float gameTime = 0.0f;
  while (gameTime + kFrame * c.timeScale < flightSeconds - 1e-4f) {
    rt.Step(kFrame);
    gameTime += kFrame * c.timeScale;
    ASSERT_TRUE(b.gameObject().activeSelf()) << "ended early at " << gameTime;
  }
  rt.Step(kFrame);
  rt.Step(kFrame);
  EXPECT_FALSE(b.gameObject().activeSelf());
  EXPECT_EQ(HitEffects(), 0);
  EXPECT_FALSE(b.TrailRenderer->enabled());
}

INSTANTIATE_TEST_SUITE_P(Ranges, LifetimeTest,
                         ::testing::Values(LifetimeCase{2.0f, 1.0f}, LifetimeCase{4.3f, 1.0f}, LifetimeCase{2.0f, 0.5f},
                                           LifetimeCase{1.0f, 2.0f}));

TEST_F(BulletTest, ABulletTurnedOrSpedUpInFlightFliesTheNewWay) {
  Load();
  game::Bullet& b = Launch({0, 1, 0}, {0, 0, -1});
  sr::Rigidbody* body = b.gameObject().GetComponent<sr::Rigidbody>();
  ASSERT_NE(body, nullptr);
  Steps(2);
  EXPECT_LT(glm::distance(body->velocity, glm::vec3(0, 0, -b.MoveSpeed)), 1e-4f);
  sr::Transform& t = b.transform();
  t.LookAt(t.position() + glm::vec3(1, 0, 0));
  Steps(1);
  EXPECT_LT(glm::distance(body->velocity, glm::vec3(b.MoveSpeed, 0, 0)), 1e-4f) << "turned";
  b.MoveSpeed = 20.0f;
  Steps(1);
  EXPECT_LT(glm::distance(body->velocity, glm::vec3(20, 0, 0)), 1e-4f) << "sped up";
}

TEST_F(BulletTest, AnEarlierFlightsPendingEndNeverCutsALaterFlightShort) {
  Load();
  game::Bullet& b = Launch({0, 1, 0}, {0, 0, -1}, 2.0f);  // would end at 0.4 s
  Steps(6);
  b.DisableObject();  // as a hit does
  Steps(6);
  b.TrailRenderer->points.push_back({{0, 1, -5}, 0.0f});
  // Same bullet again, from the pool, for a longer flight.
  sr::GameObject* again = nullptr;
  for (std::size_t i = 0; i < pool().BulletCount() && !again; ++i)
    if (pool().BulletAt(i) == &b.gameObject()) again = pool().BulletAt(i);
  ASSERT_NE(again, nullptr);
  b.Range = 4.0f;  // ends 0.8 s after its start, at 1.0 s
  again->transform().SetPosition({0, 1, 0});
  again->SetActive(true);
  EXPECT_TRUE(b.TrailRenderer->points.empty());  // no streak from where the last flight ended
  EXPECT_TRUE(b.TrailRenderer->enabled());
  Steps(30);  // 0.7 s after the first start: past the first flight's end
  EXPECT_TRUE(b.gameObject().activeSelf());
  Steps(17);
  EXPECT_TRUE(b.gameObject().activeSelf());
  Steps(3);
  EXPECT_FALSE(b.gameObject().activeSelf());
}

TEST_F(BulletTest, FirstSolidContactLeavesOneHitEffectOneUnitFurtherAlongZAndEndsTheFlight) {
  Load();
  Target& wall = AddTarget({0, 1, -10});
  game::Bullet& b = Launch({0, 1, 0}, {0, 0, -1}, 4.3f, 3.5f);
  Steps(20);
  EXPECT_FALSE(b.gameObject().activeSelf());
  ASSERT_EQ(wall.hits.size(), 1u);
  EXPECT_FLOAT_EQ(wall.hits[0].power, 3.5f);
  EXPECT_EQ(HitEffects(), 1);
  sr::GameObject* effect = ActiveHitEffect();
  ASSERT_NE(effect, nullptr);
  const glm::vec3 expected = wall.hits[0].bulletPosition + glm::vec3(0, 0, 1);
  EXPECT_LT(glm::distance(effect->transform().position(), expected), 1e-4f);
}

TEST_F(BulletTest, PassThroughCollidersNeitherStopABulletNorLeaveAnEffect) {
  Load();
  auto& squadCollider = AddTarget<PassThroughTarget>({0, 1, -0.2f}, {3, 3, 1});  // the bullet starts inside
  auto& pickup = AddTarget<PassThroughTarget>({0, 1, -6});
  auto& spikes = AddTarget<PassThroughTarget>({0, 1, -12}, {4, 1, 0.05f});
  auto& wall = AddTarget({0, 1, -20});
  game::Bullet& b = Launch({0, 1, 0}, {0, 0, -1});
  Steps(40);
  EXPECT_EQ(squadCollider.hits.size(), 1u);
  EXPECT_EQ(pickup.hits.size(), 1u);
  EXPECT_EQ(spikes.hits.size(), 1u);
  ASSERT_EQ(wall.hits.size(), 1u);
  EXPECT_LT(wall.hits[0].bulletPosition.z, -18.0f);
  EXPECT_EQ(HitEffects(), 1);
  EXPECT_FALSE(b.gameObject().activeSelf());
}

TEST_F(BulletTest, SpikesTheSmashingLineAndTheSquadLetBulletsThrough) {
  Load();
  // The squad's own collider carries only the squad component; an insect only its marker.
  auto& squad = rt.CreateGameObject("Player");
  squad.transform().SetLocalPosition({0, 1, -16});
  squad.AddComponent<sr::BoxCollider>().SetSize({3, 3, 1});
  squad.AddComponent<game::Character_Controller>();
  auto& insect = rt.CreateGameObject("Insect");
  insect.transform().SetLocalPosition({0, 1, -18});
  insect.AddComponent<sr::BoxCollider>().SetSize({3, 3, 1});
  insect.AddComponent<game::Player_Additional_Insect>();
  auto& spikes = rt.CreateGameObject("Spikes");
  spikes.transform().SetLocalPosition({0, 0.5f, -6});
  spikes.AddComponent<sr::BoxCollider>().SetSize({4, 1.5f, 0.3f});
  spikes.AddComponent<game::Spikes>();
  auto& line = rt.CreateGameObject("Wall_Smashing");
  line.transform().SetLocalPosition({0, 1, -12});
  line.AddComponent<sr::BoxCollider>().SetSize({6, 3, 0.1f});
  line.AddComponent<game::Wall_Smashing>();
  game::Bullet& b = Launch({0, 1, 0}, {0, 0, -1});
  Steps(30);
  EXPECT_EQ(HitEffects(), 0);
  EXPECT_TRUE(b.gameObject().activeSelf());
  EXPECT_LT(b.transform().position().z, -20.0f);
}

TEST_F(BulletTest, TargetsEnteredInTheHitStepAllSeeTheBulletButOnlyOneEffectPlays) {
  Load();
  // Two targets side by side where the bullet arrives: both are entered in the same physics step.
  auto& early = AddTarget({-0.4f, 1, -10}, {1, 2, 0.5f});
  auto& late = AddTarget({0.4f, 1, -10}, {1, 2, 0.5f});
  auto& behind = AddTarget({0, 1, -14});
  game::Bullet& b = Launch({0, 1, 0}, {0, 0, -1});
  Steps(30);
  EXPECT_EQ(early.hits.size(), 1u);
  EXPECT_EQ(late.hits.size(), 1u);
  EXPECT_TRUE(behind.hits.empty());
  EXPECT_EQ(HitEffects(), 1);
  EXPECT_FALSE(b.gameObject().activeSelf());
}

class ContactOrderTest : public BulletTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ContactOrderTest, TheTargetSeesTheBulletThatHitsItWhicheverColliderIsOlder) {
  // A contact is delivered to the older collider's object first. Level objects are older than the
  // pool's bullets; objects a level makes later (and bullets a grown pool adds) are not.
  const bool targetIsOlder = GetParam();
  Target* wall = nullptr;
  if (targetIsOlder) {
    auto build = extra;
    extra = [&, build](sr::Runtime& r) {
      auto& go = r.CreateGameObject("Wall");
      go.transform().SetLocalPosition({0, 1, -8});
      go.AddComponent<sr::BoxCollider>().SetSize({2, 2, 0.5f});
      wall = &go.AddComponent<Target>();
      build(r);
    };
  }
  Load();
  if (!targetIsOlder) wall = &AddTarget({0, 1, -8});
  game::Bullet& b = Launch({0, 1, 0}, {0, 0, -1}, 4.3f, 2.5f);
  Steps(20);
  ASSERT_EQ(wall->hits.size(), 1u);
  EXPECT_FLOAT_EQ(wall->hits[0].power, 2.5f);
  EXPECT_EQ(HitEffects(), 1);
  EXPECT_FALSE(b.gameObject().activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Orders, ContactOrderTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "TargetOlder" : "BulletOlder"; });

TEST_F(BulletTest, BulletsNeverStopBullets) {
  Load();
  // Head on, crossing, and one launched inside another.
  game::Bullet& a = Launch({0, 1, 0}, {0, 0, -1});
  game::Bullet& b = Launch({0, 1, -20}, {0, 0, 1});
  game::Bullet& c = Launch({-10, 1, -10}, {1, 0, 0});
  game::Bullet& d = Launch({0, 1, 0}, {0, 0, -1});
  Steps(30);  // 0.5 s: all paths have crossed, none has run out
  EXPECT_EQ(HitEffects(), 0);
  for (game::Bullet* x : {&a, &b, &c, &d}) EXPECT_TRUE(x->gameObject().activeSelf());
  EXPECT_EQ(a.gameObject().layer, game::Bullet::Layer);
  EXPECT_TRUE(rt.GetOrAddSystem<sr::Physics>().GetIgnoreLayerCollision(game::Bullet::Layer, game::Bullet::Layer));
}

struct ThinTargetCase {
  float distance;  // from the muzzle to the target's face
};

class ThinTargetTest : public BulletTest, public ::testing::WithParamInterface<ThinTargetCase> {};

TEST_P(ThinTargetTest, AThinGateIsHitWhereverItStandsAlongTheFlight) {
  // At 50 units per second a bullet moves a whole unit per physics step, twenty times the gate's
  // depth; the first step starts at the muzzle.
  Load();
  const float d = GetParam().distance;
  auto& gate = AddTarget({0, 1, -d}, {3, 3, 0.05f});
  game::Bullet& b = Launch({0, 1, 0}, {0, 0, -1});
  Steps(60);
  EXPECT_EQ(gate.hits.size(), 1u);
  EXPECT_EQ(HitEffects(), 1);
  EXPECT_FALSE(b.gameObject().activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Distances, ThinTargetTest,
                         ::testing::Values(ThinTargetCase{0.5f}, ThinTargetCase{0.95f}, ThinTargetCase{7.45f},
                                           ThinTargetCase{30.5f}, ThinTargetCase{42.5f}));

struct TintCase {
  int skin;
  glm::vec4 colour;
  int errors;
};

class TintTest : public BulletTest, public ::testing::WithParamInterface<TintCase> {};

TEST_P(TintTest, PoolFillsBeforeTheFirstFrameInTheSkinsColour) {
  const TintCase c = GetParam();
  store.SetInt("CurrentSpider", c.skin);
  sr::LogCapture log;
  Load();
  ASSERT_EQ(pool().BulletCount(), 100u);
  for (std::size_t i = 0; i < pool().BulletCount(); ++i) {
    sr::GameObject* b = pool().BulletAt(i);
    EXPECT_FALSE(b->activeSelf());
    EXPECT_EQ(b->transform().parent(), &pool().transform());
    EXPECT_EQ(b->GetComponentInChildren<sr::MeshRenderer>(true)->sharedMaterial()->color, c.colour);
    EXPECT_EQ(glm::vec3(b->GetComponent<sr::TrailRenderer>()->color), glm::vec3(c.colour));
  }
  EXPECT_EQ(log.ErrorCount(), c.errors);
}

INSTANTIATE_TEST_SUITE_P(Skins, TintTest,
                         ::testing::Values(TintCase{0, {1, 0, 0, 1}, 0}, TintCase{1, {0, 1, 0, 1}, 0},
                                           TintCase{2, {0, 0, 1, 1}, 0}, TintCase{7, {0, 0, 1, 1}, 1}));

TEST_F(BulletTest, AllBulletsInFlightGrowThePoolByTheBatchAndHandOutTheFirstNewOne) {
  store.SetInt("CurrentSpider", 1);
  Load();
  for (int i = 0; i < 100; ++i) {
    sr::GameObject* b = pool().GetBullet();
    ASSERT_EQ(b, pool().BulletAt(static_cast<std::size_t>(i)));  // in turn, from the start
    b->SetActive(true);
  }
  sr::GameObject* next = pool().GetBullet();
  EXPECT_EQ(pool().BulletCount(), 110u);
  EXPECT_EQ(next, pool().BulletAt(100));
  EXPECT_FALSE(next->activeSelf());
  EXPECT_EQ(next->transform().parent(), &pool().transform());
  // Grown bullets keep the template's colour; the first fill wears the skin's.
  EXPECT_EQ(next->GetComponentInChildren<sr::MeshRenderer>(true)->sharedMaterial()->color, glm::vec4(1, 1, 1, 1));
  EXPECT_EQ(pool().BulletAt(99)->GetComponentInChildren<sr::MeshRenderer>(true)->sharedMaterial()->color,
            glm::vec4(0, 1, 0, 1));
  // The bullet handed out is not active until its caller activates it: asking again gives the next,
  // with its own Bullet when asked for it (grown ones too).
  game::Bullet* behaviour = nullptr;
  EXPECT_EQ(pool().GetBullet(behaviour), pool().BulletAt(101));
  ASSERT_NE(behaviour, nullptr);
  EXPECT_EQ(behaviour, pool().BulletAt(101)->GetComponent<game::Bullet>());
  pool().BulletAt(101)->SetActive(true);
  EXPECT_EQ(pool().GetBullet(behaviour), pool().BulletAt(102));
  EXPECT_EQ(behaviour, pool().BulletAt(102)->GetComponent<game::Bullet>());
}

TEST_F(BulletTest, WithGrowthOffAnExhaustedPoolGivesNoneAndTheShooterSkipsThosePoints) {
  poolSize = 2;
  newBulletCount = 0;
  Load();
  Ask(GameState::MissionStart);
  rt.Step(kFrame);
  EXPECT_EQ(ShotSounds(), 2);  // three shoot points, two bullets
  EXPECT_EQ(pool().GetBullet(), nullptr);
  EXPECT_EQ(pool().BulletCount(), 2u);
  EXPECT_FALSE(shooter().canShoot);  // the cooldown started as usual
  Steps(30);                         // both bullets are back (range 2: 0.4 s)
  EXPECT_EQ(ShotSounds(), 2);        // the 0.5 s cooldown ends in frame 31, after its Update
  Steps(1);
  EXPECT_EQ(ShotSounds(), 4);
}

TEST_F(BulletTest, SteadyFiringNeverGrowsTheWarmPool) {
  store.SetInt("CurrentFirerateLevel", 2);  // the fastest row: a volley every 0.15 s
  store.SetInt("CurrentRangeLevel", 2);     // the longest flights (capped to 4.3)
  insects = 4;
  Load();
  AddTarget({0, 1, -25}, {20, 4, 0.5f});  // half the bullets end on a wall, the rest run out
  Ask(GameState::MissionStart);
  Steps(60 * 60);
  EXPECT_GT(ShotSounds(), 1400);  // a volley every 10 frames: 360 volleys of four
  EXPECT_GT(HitEffects(), 100);
  EXPECT_EQ(pool().BulletCount(), 100u);
  EXPECT_EQ(game::Particle_Manager::instance->HitPoolSize(), 10u);
}

}  // namespace
