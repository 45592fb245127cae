// Shooting_Mechanic on a real scene: volleys and their cooldown on the real clock, the range cap,
// when firing is allowed (mission, merge area, the end states), the value repairs, the table at the
// stored levels (also outside it) and the shoot points that follow the squad's active insects.
#include <gtest/gtest.h>

#include <cmath>

#include "combat_fixture.h"
#include "engine/core/log.h"

namespace {

using namespace gametest;
using game::GameState;

class ShootingTest : public CombatScene {
 protected:
  // Frames (counted from the call) in which a volley went out, and the bullets of each.
  struct Volleys {
    std::vector<int> frames;
    std::vector<int> sizes;
  };
  Volleys Record(int frames) {
    Volleys v;
    int before = ShotSounds();
    for (int f = 1; f <= frames; ++f) {
      rt.Step(kFrame);
      const int now = ShotSounds();
      if (now != before) {
        v.frames.push_back(f);
        v.sizes.push_back(now - before);
      }
      before = now;
    }
    return v;
  }
};

struct CooldownCase {
  int fireRateLevel;
  float timeScale;
  float cooldown;  // seconds of real time between volleys
};

class CooldownTest : public ShootingTest, public ::testing::WithParamInterface<CooldownCase> {};

TEST_P(CooldownTest, OneBulletPerShootPointEveryFiveOverFireRateRealSeconds) {
  const CooldownCase c = GetParam();
  store.SetInt("CurrentFirerateLevel", c.fireRateLevel);
  Load();
  rt.time().timeScale = c.timeScale;
  Ask(GameState::MissionStart);
  const Volleys v = Record(300);  // five real seconds
  ASSERT_GE(v.frames.size(), 5u);
  EXPECT_EQ(v.frames.front(), 1);  // the first frame of the mission fires
  for (int size : v.sizes) EXPECT_EQ(size, 3);
  // The cooldown ends in the first frame whose time has reached it (after that frame's Update), and
  // the next Update fires: never early, and at most one frame past the first frame it could.
  const int expectedGap = static_cast<int>(std::ceil(c.cooldown / kFrame - 1e-3f)) + 1;
  for (std::size_t i = 1; i < v.frames.size(); ++i) {
    EXPECT_EQ(v.frames[i] - v.frames[i - 1], expectedGap) << "volley " << i;
    EXPECT_GE(static_cast<float>(v.frames[i] - v.frames[i - 1]) * kFrame, c.cooldown) << "volley " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, CooldownTest,
                         ::testing::Values(CooldownCase{0, 1.0f, 0.5f}, CooldownCase{0, 0.5f, 0.5f},
                                           CooldownCase{0, 2.0f, 0.5f}, CooldownCase{1, 1.0f, 0.25f},
                                           CooldownCase{2, 1.0f, 5.0f / 34.0f}));

TEST_F(ShootingTest, EachBulletLeavesItsMuzzleAlongTheMuzzleForwardWithTheLiveValues) {
  Load();
  shooter().Shoot_Power = 7.5f;
  Ask(GameState::MissionStart);
  rt.Step(kFrame);
  const auto flying = Flying();
  ASSERT_EQ(flying.size(), 3u);
  const auto& points = shooter().shootPoints;
  for (std::size_t i = 0; i < flying.size(); ++i) {
    game::Bullet* b = flying[i];
    const glm::vec3 muzzle = points[i]->transform().position();
    // Not moved yet: bullets move in the physics step of the next frames.
    EXPECT_LT(glm::distance(b->transform().position(), muzzle), 1e-4f);
    EXPECT_LT(glm::distance(b->transform().forward(), glm::vec3(0, 0, -1)), 1e-4f);
    EXPECT_FLOAT_EQ(b->Power, 7.5f);
    EXPECT_FLOAT_EQ(b->Range, 2.0f);
  }
  const glm::vec3 start = flying[0]->transform().position();
  Steps(15);  // 0.25 s of game time
  const glm::vec3 moved = flying[0]->transform().position() - start;
  EXPECT_NEAR(moved.x, 0.0f, 1e-4f);
  EXPECT_NEAR(moved.y, 0.0f, 1e-4f);
  EXPECT_LT(moved.z, -10.0f);  // 50 units per second towards -Z, whole fixed steps only
  EXPECT_GT(moved.z, -13.5f);
}

TEST_F(ShootingTest, RangeAtOrAboveTheCapIsLoweredToTheCapOnTheLiveValueAndEveryBullet) {
  Load();
  shooter().Shoot_Range = 6.0f;
  Ask(GameState::MissionStart);
  rt.Step(kFrame);
  EXPECT_FLOAT_EQ(shooter().Shoot_Range, 4.3f);
  const auto flying = Flying();
  ASSERT_EQ(flying.size(), 3u);
  for (game::Bullet* b : flying) EXPECT_FLOAT_EQ(b->Range, 4.3f);
  // A range of 4.3 flies for 0.86 s of game time.
  Steps(50);
  EXPECT_EQ(flying[0]->gameObject().activeSelf(), true);
  Steps(3);
  EXPECT_EQ(flying[0]->gameObject().activeSelf(), false);

  shooter().Shoot_Range = 4.2f;  // below the cap: handed on untouched
  Steps(30);
  EXPECT_FLOAT_EQ(shooter().Shoot_Range, 4.2f);
  EXPECT_FLOAT_EQ(Flying().back()->Range, 4.2f);
}

TEST_F(ShootingTest, NothingFiresBeforeTheMissionStarts) {
  Load();
  Steps(120);
  EXPECT_EQ(ShotSounds(), 0);
  EXPECT_TRUE(shooter().canShoot);
  EXPECT_FALSE(shooter().IsMissionStarted);
  EXPECT_FALSE(shooter().IsInGameplay());
  Ask(GameState::MissionStart);
  EXPECT_TRUE(shooter().IsInGameplay());
  rt.Step(kFrame);
  EXPECT_EQ(ShotSounds(), 3);
}

class EndStateTest : public ShootingTest, public ::testing::WithParamInterface<GameState> {};

TEST_P(EndStateTest, FiringStopsForGoodAlthoughTheCooldownStillArrives) {
  Load();
  Ask(GameState::MissionStart);
  rt.Step(kFrame);
  ASSERT_EQ(ShotSounds(), 3);
  Ask(GetParam());
  EXPECT_FALSE(shooter().IsMissionStarted);
  EXPECT_FALSE(shooter().canShoot);
  Steps(180);
  EXPECT_EQ(ShotSounds(), 3);
  EXPECT_TRUE(shooter().canShoot);  // the last volley's cooldown call came, and changed nothing
}

INSTANTIATE_TEST_SUITE_P(States, EndStateTest,
                         ::testing::Values(GameState::MissionPass, GameState::MissionFail, GameState::NewSkin));

TEST_F(ShootingTest, MergeAreaHoldsFireUntilItIsLeftAndTheNextFrameFires) {
  Load();
  Ask(GameState::MissionStart);
  rt.Step(kFrame);
  ASSERT_EQ(ShotSounds(), 3);
  hub().EnterMergeArea({0.0f, 0.0f, -30.0f});
  EXPECT_FALSE(shooter().IsMissionStarted);
  EXPECT_FALSE(shooter().canShoot);
  Steps(120);  // the pending cooldown sets canShoot again; the mission flag still holds fire
  EXPECT_EQ(ShotSounds(), 3);
  hub().ExitMergeArea();
  EXPECT_TRUE(shooter().IsMissionStarted);
  EXPECT_TRUE(shooter().canShoot);
  rt.Step(kFrame);
  EXPECT_EQ(ShotSounds(), 6);
}

TEST_F(ShootingTest, ClearedCanShootHoldsFireUntilSetAgain) {
  // The squad clears canShoot itself on entering a merge area; Set_CanShoot is the scene's switch.
  Load();
  Ask(GameState::MissionStart);
  shooter().Set_CanShoot(false);
  Steps(10);
  EXPECT_EQ(ShotSounds(), 0);
  shooter().canShoot = true;
  rt.Step(kFrame);
  EXPECT_EQ(ShotSounds(), 3);
}

struct RepairCase {
  const char* what;
  float game::Shooting_Mechanic::*field;
  float tableValue;  // row 1 of the fixture's table
};

class RepairTest : public ShootingTest, public ::testing::WithParamInterface<RepairCase> {};

TEST_P(RepairTest, ValueAtOrBelowZeroIsReloadedFromTheTableBeforeTheNextVolley) {
  const RepairCase c = GetParam();
  store.SetInt("CurrentFirerateLevel", 1);
  store.SetInt("CurrentRangeLevel", 1);
  store.SetInt("CurrentPowerLevel", 1);
  Load();
  Ask(GameState::MissionStart);
  shooter().*c.field = -2.0f;
  rt.Step(kFrame);
  EXPECT_FLOAT_EQ(shooter().*c.field, c.tableValue);
  for (game::Bullet* b : Flying()) {
    EXPECT_GT(b->Power, 0.0f);
    EXPECT_GT(b->Range, 0.0f);
  }

  // The 0.1 s schedule repairs it also while the firing step does not run.
  shooter().SetEnabled(false);
  shooter().*c.field = 0.0f;
  Steps(7);
  EXPECT_FLOAT_EQ(shooter().*c.field, c.tableValue);

  // A value above zero is never touched.
  shooter().SetEnabled(true);
  shooter().*c.field = 0.01f;
  Steps(12);
  EXPECT_FLOAT_EQ(shooter().*c.field, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Values, RepairTest,
                         ::testing::Values(RepairCase{"power", &game::Shooting_Mechanic::Shoot_Power, 2.0f},
                                           RepairCase{"range", &game::Shooting_Mechanic::Shoot_Range, 3.0f},
                                           RepairCase{"fire rate", &game::Shooting_Mechanic::Shoot_FireRate, 20.0f}),
                         [](const auto& info) { return std::string(info.param.what == std::string("fire rate") ? "firerate" : info.param.what); });

TEST_F(ShootingTest, EachValueComesFromTheRowOfItsOwnStoredLevel) {
  store.SetInt("CurrentFirerateLevel", 2);
  store.SetInt("CurrentRangeLevel", 0);
  store.SetInt("CurrentPowerLevel", 1);
  Load();
  EXPECT_FLOAT_EQ(shooter().Shoot_FireRate, 34.0f);
  EXPECT_FLOAT_EQ(shooter().Shoot_Range, 2.0f);
  EXPECT_FLOAT_EQ(shooter().Shoot_Power, 2.0f);
}

TEST_F(ShootingTest, AnUpgradeReplacesWhatGatesAddedWithTheTableValues) {
  Load();
  Ask(GameState::MissionStart);
  shooter().Shoot_Power += 4.0f;  // a green gate
  shooter().Shoot_FireRate *= 1.5f;
  store.SetInt("CurrentPowerLevel", 2);  // the shop bought a level
  hub().CharacterUpgrade();
  EXPECT_FLOAT_EQ(shooter().Shoot_Power, 5.0f);
  EXPECT_FLOAT_EQ(shooter().Shoot_FireRate, 10.0f);
  EXPECT_FLOAT_EQ(shooter().Shoot_Range, 2.0f);
}

TEST_F(ShootingTest, StoredLevelsOutsideTheTableReadTheNearestRowWithOneErrorLineEach) {
  store.SetInt("CurrentFirerateLevel", -3);
  store.SetInt("CurrentRangeLevel", 2);
  store.SetInt("CurrentPowerLevel", 99);
  sr::LogCapture log;
  Load();
  EXPECT_FLOAT_EQ(shooter().Shoot_FireRate, 10.0f);
  EXPECT_FLOAT_EQ(shooter().Shoot_Range, 6.0f);
  EXPECT_FLOAT_EQ(shooter().Shoot_Power, 5.0f);
  Ask(GameState::MissionStart);
  for (int i = 0; i < 3; ++i) {
    hub().CharacterUpgrade();
    shooter().Shoot_Power = -1.0f;
    Steps(10);
  }
  EXPECT_FLOAT_EQ(shooter().Shoot_Power, 5.0f);
  EXPECT_EQ(log.ErrorCount(), 2);
  EXPECT_TRUE(log.Contains("Power level 99 is outside the table of 3 rows; using row 2"));
  EXPECT_TRUE(log.Contains("Fire-rate level -3 is outside the table of 3 rows; using row 0"));
}

TEST_F(ShootingTest, ShootPointsFollowTheSquadsActiveInsects) {
  Load();
  ASSERT_EQ(shooter().shootPoints.size(), 3u);
  // A new insect joins the squad and the squad says so.
  AddInsect(rt, 3);
  EXPECT_EQ(shooter().shootPoints.size(), 3u);
  hub().NewSpiderAdded();
  EXPECT_EQ(shooter().shootPoints.size(), 4u);

  // An insect lost to spikes is deactivated and the points rebuilt.
  squad().transform().GetChild(1)->gameObject().SetActive(false);
  shooter().UpdateShootPoints();
  ASSERT_EQ(shooter().shootPoints.size(), 3u);
  EXPECT_EQ(&shooter().shootPoints[1]->transform().parent()->gameObject(), &squad().transform().GetChild(2)->gameObject());

  // A point appended from outside the squad (the pet) fires with the volley until the next rebuild.
  auto& pet = rt.CreateGameObject("Pet");
  pet.transform().SetLocalPosition({-3.0f, 0.5f, 0.0f});
  shooter().shootPoints.emplace_back(&pet.AddComponent<game::Shoot_Point>());
  Ask(GameState::MissionStart);
  rt.Step(kFrame);
  EXPECT_EQ(ShotSounds(), 4);
  EXPECT_EQ(audio->plays().back().volumeScale, 0.8f);
  shooter().UpdateShootPoints();
  EXPECT_EQ(shooter().shootPoints.size(), 3u);
}

TEST_F(ShootingTest, AVolleyWithoutShootPointsStillStartsTheCooldown) {
  insects = 0;
  Load();
  Ask(GameState::MissionStart);
  rt.Step(kFrame);
  EXPECT_FALSE(shooter().canShoot);
  AddInsect(rt, 0);
  shooter().UpdateShootPoints();
  Steps(28);
  EXPECT_EQ(ShotSounds(), 0);
  Steps(3);
  EXPECT_EQ(ShotSounds(), 1);
}

}  // namespace
