// Money towers and cash pickups on a real scene with trigger physics: health bands by level number
// and the height they give, shrinking under fire, the collapse threshold, what the squad's root and
// its insects meet, pairs that never end equal, and a pickup that pays once.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/core/bitwise_equal.h"
#include "engine/core/log.h"
#include "engine/tween/tween_animation.h"
#include "game/core/pp.h"
#include "game/level/health_text.h"
#include "tower_fixture.h"

namespace {

using namespace gametest;

// Leaves loading to each test, since the level number has to be chosen first.
class MoneyTowerTest : public TowerScene {
 protected:
  void Start(int levelNumber = 0) {
    // The number is stored before the squad is loaded, so whatever reads the level during loading
    // or when a tower is made finds the intended one.
    game::PP::SetCurrentLevelNumber(levelNumber);
    LoadSquad();
  }
  // The model stands with its local z axis upright, so z is the scale that changes with health; 1
  // is the full height.
  float Height(const TestTower& t) const { return t.model->localScale.z; }
};

// A level number and the index into Level_Tower_Money::Bands that it must select.
struct BandCase {
  int level;
  int band;
};

class MoneyTowerBandTest : public MoneyTowerTest, public ::testing::WithParamInterface<BandCase> {};

TEST_P(MoneyTowerBandTest, HealthComesFromTheLevelsBandAndSetsOneOfThreeHeights) {
  const BandCase c = GetParam();
  Start(c.level);
  const auto band = game::Level_Tower_Money::Bands[static_cast<std::size_t>(c.band)];
  std::vector<TestTower> towers;
  // Twelve towers give enough draws to look at all three values of a band in one run. They stand 2
  // apart at z = -30, away from the squad.
  for (int i = 0; i < 12; ++i) towers.push_back(MakeTower({2.0f * static_cast<float>(i), 0.0f, -30.0f}));
  Steps(15);  // the 0.2 s sizing
  std::set<int> seen;
  for (const TestTower& t : towers) {
    // The cast and the comparison after it show that a draw is a whole number, and the upper bound
    // is exclusive.
    const int h = static_cast<int>(t->Health);
    EXPECT_EQ(t->Health, static_cast<float>(h));
    ASSERT_GE(h, band.lowerBound);
    ASSERT_LT(h, band.upperBound);
    seen.insert(h);
    // The three values of a band map to a third, two thirds and the full height. In band 0, whose
    // lowest value is 2, a draw of 2 gives 1/3 and a draw of 4 gives 3/3.
    const float fraction = static_cast<float>(h - band.lowerBound + 1) / 3.0f;
    EXPECT_NEAR(Height(t), fraction, 1e-5f);
    EXPECT_FLOAT_EQ(t->initialSize(), Height(t));
    // The texture keeps its proportions: tiling follows the height.
    EXPECT_NEAR(t.body->sharedMaterial()->tiling.y, kFullTilingY * fraction, 1e-4f);
    EXPECT_EQ(t.body->sharedMaterial()->color, BandColor(c.band));
    EXPECT_EQ(t.text->text, std::to_string(h) + ".0");
    // The reward sits on the top and cannot be taken yet.
    EXPECT_NEAR(glm::distance(t.reward->position(), t.top->position()), 0.0f, 1e-4f);
    EXPECT_FALSE(t.reward->gameObject().GetComponent<sr::BoxCollider>()->enabled());
  }
  EXPECT_EQ(seen.size(), 3u) << "twelve draws from three values show each";
}

// Both edges of each group of five levels are tested: 4 is still in band 0 and 5 already in band
// 1. Level 63 shows that numbers far past 20 stay in the last band.
INSTANTIATE_TEST_SUITE_P(Levels, MoneyTowerBandTest,
                         ::testing::Values(BandCase{0, 0}, BandCase{4, 0}, BandCase{5, 1}, BandCase{9, 1},
                                           BandCase{10, 2}, BandCase{14, 2}, BandCase{15, 3}, BandCase{19, 3},
                                           BandCase{20, 4}, BandCase{63, 4}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

TEST_F(MoneyTowerTest, EveryTowerSizesItsOwnCopyOfTheBandMaterial) {
  Start(0);
  TestTower a = MakeTower({0.0f, 0.0f, -30.0f});
  TestTower b = MakeTower({3.0f, 0.0f, -30.0f});
  // The two towers take the lowest and the highest draw of the band. If they shared a material,
  // the later sizing would overwrite the tiling of the earlier and one of the last two checks
  // would fail.
  DrawUntil(a, 2.0f);
  DrawUntil(b, 4.0f);
  EXPECT_NE(a.body->sharedMaterial(), b.body->sharedMaterial());
  EXPECT_NE(a.body->sharedMaterial(), a->materials[0]);
  EXPECT_FLOAT_EQ(a->materials[0]->tiling.y, kFullTilingY);  // the band's own material is untouched
  EXPECT_NEAR(a.body->sharedMaterial()->tiling.y, kFullTilingY / 3.0f, 1e-4f);
  EXPECT_NEAR(b.body->sharedMaterial()->tiling.y, kFullTilingY, 1e-4f);
}

TEST_F(MoneyTowerTest, AHitShrinksTheTowerInProportionAndTheRewardRidesDown) {
  Start(0);
  TestTower t = MakeTower({0.0f, 0.0f, -10.0f});
  DrawUntil(t, 4.0f);
  ASSERT_NEAR(Height(t), 1.0f, 1e-5f);
  Fire({0.0f, 1.0f, -5.0f}, 1.0f);
  Steps(20);
  EXPECT_FLOAT_EQ(t->Health, 3.0f);
  EXPECT_EQ(t.text->text, "3.0");
  // The height is the share of health left, 3 / 4 = 0.75 of the initial size. Sizing it anew from
  // the band would give (3 - 2 + 1) / 3, about 0.67, so the number tells the two rules apart.
  EXPECT_NEAR(Height(t), 0.75f, 1e-5f);
  EXPECT_NEAR(t.body->sharedMaterial()->tiling.y, kFullTilingY * 0.75f, 1e-4f);
  EXPECT_NEAR(glm::distance(t.reward->position(), t.top->position()), 0.0f, 1e-4f);
  EXPECT_NEAR(t.reward->position().y, kFullHeight * 0.75f, 1e-3f);
  EXPECT_TRUE(t.spray->activeSelf()) << "the hit effect restarts on every hit";
  EXPECT_FALSE(t->collapsed());
}

// A health value just around the threshold, and whether the tower must come down at it.
struct DownCase {
  const char* name;
  float health;
  bool collapses;
};

class MoneyTowerDownTest : public MoneyTowerTest, public ::testing::WithParamInterface<DownCase> {};

TEST_P(MoneyTowerDownTest, CollapsesAtOneTenthComparedInDoublePrecision) {
  const DownCase c = GetParam();
  Start(0);
  TestTower t = MakeTower({0.0f, 0.0f, -10.0f});
  Steps(15);
  // The health is written directly, after the 0.2 s sizing has run, and CheckHealth is called by
  // hand. This reaches exact values that bullets could not be relied on to produce.
  t->Health = c.health;
  t->CheckHealth();
  Steps(15);
  EXPECT_EQ(t->collapsed(), c.collapses);
  EXPECT_EQ(t.model->gameObject().activeSelf(), !c.collapses);
  EXPECT_EQ(t.visual->activeSelf(), !c.collapses);
  EXPECT_EQ(t.text->enabled(), !c.collapses);
  EXPECT_EQ(t.text->GetComponentInParent<sr::Canvas>()->enabled(), !c.collapses) << "the label's plate goes too";
  // The two colliders swap roles: the tower's goes off as the reward's comes on, so exactly one of
  // them can be touched at a time.
  EXPECT_EQ(t->GetComponent<sr::BoxCollider>()->enabled(), !c.collapses);
  EXPECT_EQ(t.reward->gameObject().GetComponent<sr::BoxCollider>()->enabled(), c.collapses);
  EXPECT_EQ(audio->CountPlays("Wall_Smash"), c.collapses ? 1 : 0);
  if (c.collapses) {
    // The reward has come down to the tower's foot, where the squad can run into it.
    EXPECT_NEAR(glm::length(t.reward->localPosition), 0.0f, 1e-5f);
  } else {
    EXPECT_EQ(t.text->text, game::FormatF1(c.health));
  }
}

// The float 0.1f is about 0.1000000015 when widened to double, slightly more than one tenth, so
// that tower must still stand. Zero and negative health collapse it like any other value below the
// threshold.
INSTANTIATE_TEST_SUITE_P(Thresholds, MoneyTowerDownTest,
                         ::testing::Values(DownCase{"JustAbove", 0.11f, false}, DownCase{"ExactlyTheFloatTenth", 0.1f, false},
                                           DownCase{"JustBelow", 0.09f, true}, DownCase{"Zero", 0.0f, true},
                                           DownCase{"Overkill", -3.5f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MoneyTowerTest, ShotDownTowerPaysItsRewardOnceWhenTheSquadRunsIntoIt) {
  Start(0);
  // The last argument is the reward: the 30 that must turn up in the player's cash and in the
  // label.
  TestTower t = MakeTower({0.0f, 0.0f, -12.0f}, nullptr, 30);
  DrawUntil(t, 2.0f);
  // Two bullets in the same step: the second finds the tower's collider off, and the collapse runs once.
  Fire({-0.2f, 1.0f, -7.0f}, 2.0f);
  // Either bullet alone is enough for a tower with health 2. One Wall_Smash sound in the end shows
  // that the second did not start another collapse.
  Fire({0.2f, 1.0f, -7.0f}, 2.0f);
  Steps(30);
  ASSERT_TRUE(t->collapsed());
  EXPECT_EQ(audio->CountPlays("Wall_Smash"), 1);
  Ask(game::GameState::MissionStart);
  // The reference to the reward turns empty when the object is destroyed, which ends the loop; 240
  // frames bound it if the squad never gets there.
  for (int i = 0; i < 240 && t.reward; ++i) rt.Step(kFrame);
  EXPECT_FALSE(t.reward) << "the pickup removes itself";
  EXPECT_EQ(game::PP::PlayerCash(), 30);
  EXPECT_EQ(cashText->text, "30");
  EXPECT_EQ(audio->CountPlays("MoneyCollect"), 1);
  EXPECT_EQ(audio->CountPlays("Hurt"), 0) << "a collapsed tower no longer pushes the squad back";
}

TEST_F(MoneyTowerTest, SquadRunningIntoAStandingTowerIsPushedBackOnce) {
  Start(0);
  MakeTower({0.0f, 0.0f, -4.0f});
  Ask(game::GameState::MissionStart);
  int pushes = 0;
  float lastSpeed = mover().speed();
  for (int i = 0; i < 300; ++i) {
    rt.Step(kFrame);
    // Counts changes from a forward or zero speed to a negative one, not frames with negative
    // speed, so a push that lasts many frames counts once.
    if (mover().speed() < 0.0f && lastSpeed >= 0.0f) ++pushes;
    lastSpeed = mover().speed();
  }
  EXPECT_EQ(pushes, 1);
  EXPECT_EQ(audio->CountPlays("Hurt"), 1);
}

TEST_F(MoneyTowerTest, AJoinedInsectWalkingIntoATowerIsLostAndTheNextVolleyHasOneBulletFewer) {
  Start(0);
  cc().GenerateCharacter(0, 0);
  cc().GenerateCharacter(0, 1);
  for (const auto& insect : cc().generatedInsects())
    rt.CreateGameObject("Muzzle", insect.Get()).AddComponent<game::Shoot_Point>();
  shooter().UpdateShootPoints();
  ASSERT_EQ(shooter().shootPoints.size(), 2u);
  sr::Transform& lost = *cc().generatedInsects()[0];
  lost.SetPosition({-1.0f, 0.0f, 0.0f});
  // A tower that only that insect's line meets (the squad's own box passes beside it).
  MakeTower({-2.2f, 0.0f, -3.0f});
  // The wait covers the tower's sizing. The two checks after it make sure that nothing has been
  // lost yet and that the insect has kept the x position it was given, or the walk would miss the
  // tower.
  Steps(20);
  ASSERT_EQ(cc().GeneratedCharacters, 2);
  ASSERT_NEAR(lost.position().x, -1.0f, 1e-4f);
  // The insect is moved alone while the squad stays put, so the loss can only come from its own
  // contact. Sixty steps of 0.2 are 12 units, far past the tower at z = -3.
  for (int i = 0; i < 60 && lost.gameObject().activeSelf(); ++i) {
    lost.SetPosition(lost.position() - glm::vec3(0.0f, 0.0f, 0.2f));
    rt.Step(kFrame);
  }
  EXPECT_FALSE(lost.gameObject().activeSelf());
  EXPECT_EQ(cc().GeneratedCharacters, 1);
  EXPECT_EQ(shooter().shootPoints.size(), 1u);
  EXPECT_EQ(PlayingEffects(rt, "Fx_Death").size(), 1u);
  EXPECT_EQ(audio->CountPlays("Hurt"), 0) << "only the squad's own collider is pushed back";
}

TEST_F(MoneyTowerTest, APairThatDrewEqualHealthDiffersOneSecondLater) {
  Start(0);
  rt.BeginBatch();
  auto& holder = rt.CreateGameObject("Pair");
  holder.transform().SetLocalPosition({0.0f, 0.0f, -40.0f});
  auto& pair = holder.AddComponent<game::Dual_Tower>();
  rt.EndBatch();
  TestTower a = MakeTower({-1.6f, 0.0f, 0.0f}, &holder.transform());
  TestTower b = MakeTower({1.6f, 0.0f, 0.0f}, &holder.transform());
  // The pair needs a moment to find its two towers. The assertion after it makes sure that both
  // are known before their health is forced to be equal.
  Steps(2);
  ASSERT_EQ(pair.towers().size(), 2u);
  DrawUntil(a, 3.0f);
  DrawUntil(b, 3.0f);
  Steps(50);  // past the second since the pair was prepared
  EXPECT_NE(a->Health, b->Health);
  EXPECT_FLOAT_EQ(b->Health, 3.0f) << "only the first tower draws again";
  // The redrawn health is sized after a delay of its own, so the height is checked only 15 frames,
  // a quarter of a second, later.
  Steps(15);
  EXPECT_NEAR(Height(a), (a->Health - 1.0f) / 3.0f, 1e-5f) << "the new draw is sized too";
  EXPECT_EQ(a.text->text, game::FormatF1(a->Health));
}

// The tags of the colliders that arrive together, and how many payments they may cause in total.
struct PickupCase {
  const char* name;
  std::vector<const char*> tags;  // colliders entering in the same step
  int paid;
};

class MoneyPickupTest : public MoneyTowerTest, public ::testing::WithParamInterface<PickupCase> {};

TEST_P(MoneyPickupTest, PaysOnceForTheSquadAndNeverForAnythingElse) {
  const PickupCase c = GetParam();
  game::PP::SetPlayerCash(100);
  Start(0);
  rt.BeginBatch();
  auto& go = rt.CreateGameObject("Cash");
  go.transform().SetLocalPosition({0.0f, 0.0f, -20.0f});
  go.AddComponent<sr::BoxCollider>().SetIsTrigger(true);
  go.AddComponent<game::Money>().CashValue = 15;
  std::vector<sr::GameObject*> runners;
  for (const char* tag : c.tags) {
    auto& r = rt.CreateGameObject(std::string("Runner_") + tag);
    r.tag = tag;
    // All runners start at the same spot and move in step, so they enter the pickup in the same
    // frame. That is the case in which a missing latch would pay several times.
    r.transform().SetLocalPosition({0.0f, 0.0f, -17.0f});
    r.AddComponent<sr::Rigidbody>().isKinematic = true;
    r.AddComponent<sr::BoxCollider>().SetSize(glm::vec3(0.8f));
    runners.push_back(&r);
  }
  rt.EndBatch();
  // A collected pickup destroys itself, after which the plain reference must not be used. The Ref
  // becomes empty instead and can be tested at the end.
  sr::Ref<sr::GameObject> cash(&go);
  for (int i = 0; i < 30; ++i) {
    for (sr::GameObject* r : runners) r->transform().SetLocalPosition(r->transform().localPosition - glm::vec3(0.0f, 0.0f, 0.25f));
    rt.Step(kFrame);
  }
  // Starting from 100 shows that the value is added and not simply written: one payment of 15
  // gives 115, none leaves 100.
  EXPECT_EQ(game::PP::PlayerCash(), 100 + 15 * c.paid);
  EXPECT_EQ(audio->CountPlays("MoneyCollect"), c.paid);
  EXPECT_EQ(static_cast<bool>(cash), c.paid == 0) << "a collected pickup removes itself";
  if (c.paid) {
    EXPECT_EQ(cashText->text, "115");
  }
}

// SquadAndInsectAtOnce sends three paying colliders and still expects a single payment.
INSTANTIATE_TEST_SUITE_P(Tags, MoneyPickupTest,
                         ::testing::Values(PickupCase{"Squad", {"Player"}, 1}, PickupCase{"Insect", {"Player_Insect"}, 1},
                                           PickupCase{"SquadAndInsectAtOnce", {"Player", "Player_Insect", "Player_Insect"}, 1},
                                           PickupCase{"Enemy", {"Untagged"}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- dropped cash

class DroppedCashTest : public MoneyTowerTest {
 protected:
  static constexpr const char* kDrop = "Test_Drop";
  // Registers a drop with a trigger, a value of 15 and a spinning child, then makes the scene's
  // Cash_Manager use it. This has to be in place before a test calls Start, which builds the
  // squad's scene.
  void SetUp() override {
    MoneyTowerTest::SetUp();
    rt.RegisterPrefab(kDrop, [](sr::Runtime& r) -> sr::GameObject& {
      auto& go = r.CreateGameObject(kDrop);
      auto& box = go.AddComponent<sr::BoxCollider>();
      box.SetIsTrigger(true);
      box.SetSize(glm::vec3(1.4f));
      go.AddComponent<game::Money>().CashValue = 15;
      auto& spin = r.CreateGameObject("Visual", &go.transform()).AddComponent<sr::TweenAnimation>();
      spin.preset = sr::TweenPreset::Spin;
      spin.value = {0.0f, 1.0f, 0.0f};
      spin.duration = 1.6f;
      return go;
    });
    // The previous hook is copied before it is replaced and the new one calls that copy. Calling
    // `extra` from inside the new hook would call itself without end.
    auto managers = extra;
    extra = [managers](sr::Runtime& r) {
      managers(r);
      r.FindObjectOfType<game::Cash_Manager>()->Cash_Prefab = kDrop;
    };
  }
  int Drops(bool idleToo) const {
    int n = 0;
    // With idleToo the count includes drops that are switched off, so comparing both counts tells
    // a waiting drop from one lying on the road.
    for (const auto& go : rt.objects())
      if (go->name == kDrop && (idleToo || go->activeSelf())) ++n;
    return n;
  }
  // Drops the cash 5 units behind a spot at z, as a kill there would.
  sr::GameObject* DropAt(float z) {
    auto& spot = rt.CreateGameObject("Spot");
    spot.transform().SetLocalPosition({0.0f, 0.0f, z});
    return game::Cash_Manager::instance->SpawnCash_Prefab(spot.transform());
  }
};

TEST_F(DroppedCashTest, ADropIsMadeAheadSwitchedOffWhenCollectedAndHandedOutFreshAgain) {
  game::PP::SetPlayerCash(100);
  Start(0);
  game::Cash_Manager& cash = *game::Cash_Manager::instance;
  cash.ReserveCashDrop();
  EXPECT_EQ(cash.CashDropPoolCount(), 1u);
  EXPECT_EQ(Drops(true), 1);
  EXPECT_EQ(Drops(false), 0) << "a drop made ahead waits switched off";
  // The search has to include inactive objects, since the spin is also inspected while its drop is
  // switched off.
  auto spinOf = [](sr::GameObject* drop) { return drop->GetComponentInChildren<sr::TweenAnimation>(true); };

  rt.BeginBatch();
  auto& runner = rt.CreateGameObject("Runner");
  runner.tag = "Player";
  runner.transform().SetLocalPosition({0.0f, 0.0f, -17.0f});
  runner.AddComponent<sr::Rigidbody>().isKinematic = true;
  runner.AddComponent<sr::BoxCollider>().SetSize(glm::vec3(0.8f));
  rt.EndBatch();
  // The runner keeps its position between calls. The first 30 steps take it from z = -17 to -24.5,
  // through the drop at -20; the next 30 take it to -32, through the one at -30.
  auto run = [&](int steps) {
    for (int i = 0; i < steps; ++i) {
      runner.transform().SetLocalPosition(runner.transform().localPosition - glm::vec3(0.0f, 0.0f, 0.25f));
      rt.Step(kFrame);
    }
  };

  sr::GameObject* first = DropAt(-15.0f);
  ASSERT_NE(first, nullptr);
  // Held as a Ref so that the check after the pickup can tell a drop that was switched off from
  // one that was destroyed.
  const sr::Ref<sr::GameObject> drop(first);
  EXPECT_EQ(Drops(true), 1) << "the drop made ahead is the one handed out";
  EXPECT_TRUE(spinOf(first)->IsPlaying());
  EXPECT_TRUE(first->activeSelf());
  EXPECT_NEAR(first->transform().position().z, -20.0f, 1e-4f);
  run(30);  // through it
  EXPECT_EQ(game::PP::PlayerCash(), 115);
  ASSERT_TRUE(drop) << "a pooled drop is never destroyed";
  EXPECT_FALSE(drop->activeSelf()) << "collected, it switches itself off";
  EXPECT_FALSE(spinOf(first)->IsActive()) << "and leaves no paused spin to be visited every frame";

  sr::GameObject* second = DropAt(-25.0f);
  EXPECT_EQ(second, first) << "the idle drop is handed out again";
  EXPECT_FALSE(second->GetComponent<game::Money>()->collected());
  EXPECT_TRUE(second->GetComponent<sr::Collider>()->enabled());
  EXPECT_NEAR(second->transform().position().z, -30.0f, 1e-4f);
  EXPECT_TRUE(spinOf(second)->IsPlaying()) << "it spins again, from its rest pose";
  // The comparison is exact, not approximate: a drop that resumed its spin from the angle where it
  // was collected would fail here.
  EXPECT_TRUE(sr::BitwiseEqual(spinOf(second)->transform().localRotation, glm::quat(1.0f, 0.0f, 0.0f, 0.0f)));
  // While that one lies on the road, another kill needs a clone of its own.
  sr::GameObject* third = DropAt(-60.0f);
  ASSERT_NE(third, nullptr);
  EXPECT_NE(third, second);
  EXPECT_EQ(Drops(true), 2);
  run(30);  // through the second
  EXPECT_EQ(game::PP::PlayerCash(), 130) << "the drop handed out again pays again";
  EXPECT_EQ(audio->CountPlays("MoneyCollect"), 2);
  EXPECT_FALSE(second->activeSelf());
  EXPECT_TRUE(third->activeSelf());
}

TEST_F(DroppedCashTest, AReservationBeforeTheManagerStartsIsKept) {
  rt.BeginBatch();
  auto& go = rt.CreateGameObject("Early_Cash");
  auto& early = go.AddComponent<game::Cash_Manager>();
  early.Cash_Prefab = kDrop;
  rt.EndBatch();
  // Both reservations are made before the first frame, that is before the manager's Start. A Start
  // that set up the pool from scratch would lose them and leave a count of 0.
  early.ReserveCashDrop();
  early.ReserveCashDrop();
  rt.Step(kFrame);  // its Start
  EXPECT_EQ(early.CashDropPoolCount(), 2u);
  EXPECT_EQ(Drops(true), 2);
  // Clones are looked up by name among all objects, because they are switched off and no kill has
  // handed one out.
  for (const auto& o : rt.objects()) {
    if (o->name != kDrop) continue;
    EXPECT_FALSE(o->GetComponentInChildren<sr::TweenAnimation>(true)->IsActive())
        << "a drop waiting in the pool holds no paused spin";
  }
}

}  // namespace
