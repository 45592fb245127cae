// The squad's composition side: the leader chosen by skin (clamped), insects joining the three
// slots, the merge-gate melt and its timing, and the order that lets the merge-area idle switch
// see the shooter still in the mission.
#include <gtest/gtest.h>

#include <climits>

#include "engine/core/log.h"
#include "game/core/execution_order.h"
#include "squad_fixture.h"

#include "game/combat/shooting_mechanic.h"

namespace {

using namespace gametest;
using game::GameState;

struct LeaderCase {
  int level;     // stored level number (3 is a bonus level)
  int skin;      // stored skin
  const char* leader;
  const char* errorLine;  // the one error line logged while the scene is built, or nullptr
};

class SquadLeader : public SquadScene, public ::testing::WithParamInterface<LeaderCase> {};

TEST_P(SquadLeader, IsTheTemplateOfTheSkinClampedToTheTable) {
  const LeaderCase c = GetParam();
  store.SetInt(game::PP::CurrentLevelNumber_Key, c.level);
  store.SetInt(game::PP::CurrentSpider_Key, c.skin);
  sr::LogCapture log;
  LoadSquad();
  ASSERT_NE(cc().leader(), nullptr);
  EXPECT_EQ(cc().leader()->prefabName(), c.leader);
  if (c.errorLine) {
    EXPECT_EQ(log.ErrorCount(), 1);
    EXPECT_TRUE(log.Contains(c.errorLine));
  } else {
    EXPECT_EQ(log.ErrorCount(), 0);
  }
  // Cloned under the visual root after the three slots, its own trigger off.
  EXPECT_EQ(visual->transform().childCount(), 4);
  EXPECT_EQ(&visual->transform().GetChild(3)->gameObject(), cc().leader());
  EXPECT_FALSE(cc().leader()->GetComponent<sr::BoxCollider>()->enabled());
}

INSTANTIATE_TEST_SUITE_P(Cases, SquadLeader,
                         ::testing::Values(
                             LeaderCase{0, 0, "Bug_2", nullptr}, LeaderCase{1, 3, "Bug_5", nullptr},
                             // One past the last skin, a huge one (no overflow on +2), a negative one.
                             LeaderCase{0, 4, "Bug_5", "Skin 4 is outside the table of 4 rows; using row 3"},
                             LeaderCase{0, INT_MAX, "Bug_5", "Skin 2147483647 is outside the table of 4 rows; using row 3"},
                             LeaderCase{0, -3, "Bug_2", "Skin -3 is outside the table of 4 rows; using row 0"},
                             // Bonus levels lead with the bonus leader whatever the skin.
                             LeaderCase{3, 2, "Bug_Bonus", nullptr}, LeaderCase{7, 99, "Bug_Bonus", nullptr}));

class SquadComposition : public SquadScene {
 protected:
  int spidersAdded = 0;
  void SetUp() override {
    SquadScene::SetUp();
    extra = [this](sr::Runtime& r) {
      r.CreateGameObject("counter").AddComponent<Probe>(game::order::Default, [this](Probe&) {
        hub().OnNewSpiderAdded.AddUnowned([this] { ++spidersAdded; });
      });
    };
    LoadSquad();
  }
  sr::Transform& slot(int i) { return *visual->transform().GetChild(i); }
  void StartMission() {
    Ask(GameState::MissionStart);
    Steps(1);
  }
};

TEST_F(SquadComposition, InsectsJoinTheNextSlotAndAFourthIsRefused) {
  cc().GenerateCharacter(0, 7);
  cc().GenerateCharacter(1, 0);
  cc().GenerateCharacter(0, 0);
  cc().GenerateCharacter(1, 0);
  EXPECT_EQ(cc().GeneratedCharacters, 3);
  EXPECT_EQ(spidersAdded, 3);
  ASSERT_EQ(cc().generatedInsects().size(), 3u);
  const char* expected[] = {"Bug_0", "Bug_1", "Bug_0"};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(slot(i).childCount(), 1) << "slot " << i;
    sr::GameObject& insect = slot(i).GetChild(0)->gameObject();
    EXPECT_EQ(insect.prefabName(), expected[i]);
    EXPECT_EQ(cc().generatedInsects()[static_cast<std::size_t>(i)].Get(), &insect.transform());
    EXPECT_TRUE(insect.GetComponent<sr::BoxCollider>()->enabled()) << "joined insects keep their trigger";
    EXPECT_EQ(insect.tag, "Player_Insect");
  }
  // The animators were refreshed on every join: the leader and three insects.
  EXPECT_EQ(cc().animators().size(), 4u);
}

TEST_F(SquadComposition, AfterATowerTakesAnInsectTheNextOneGoesIntoItsSlot) {
  for (int i = 0; i < 3; ++i) cc().GenerateCharacter(0, 0);
  cc().generatedInsects()[2]->gameObject().SetActive(false);
  cc().GeneratedCharacters -= 1;  // what the money tower does
  cc().GenerateCharacter(1, 0);
  EXPECT_EQ(slot(2).childCount(), 2);
  EXPECT_EQ(slot(2).GetChild(1)->gameObject().prefabName(), "Bug_1");
  EXPECT_EQ(cc().generatedInsects().size(), 4u);
}

TEST_F(SquadComposition, AnInsectLevelOutsideTheTableIsClampedWithOneErrorLine) {
  sr::LogCapture log;
  cc().GenerateCharacter(40, 0);
  EXPECT_EQ(log.ErrorCount(), 1);
  ASSERT_EQ(slot(0).childCount(), 1);
  EXPECT_EQ(slot(0).GetChild(0)->gameObject().prefabName(), BugName(kBugRows - 1));
}

TEST_F(SquadComposition, MergeGateWithoutActiveInsectsLetsTheSquadRunThrough) {
  StartMission();
  hub().EnterMergeGate();
  EXPECT_TRUE(mover().isMoving());
  EXPECT_TRUE(cc().isControllable());
  Steps(40);
  EXPECT_EQ(visual->transform().localScale, glm::vec3(1.0f));
  EXPECT_TRUE(PlayingEffects(rt, "Fx_Upgrade").empty());
  // Insects that joined and were all lost count as none.
  cc().GenerateCharacter(0, 0);
  cc().generatedInsects()[0]->gameObject().SetActive(false);
  hub().EnterMergeGate();
  EXPECT_TRUE(mover().isMoving());
}

TEST_F(SquadComposition, MergeGateMeltsTheInsectsIntoTheLeaderAndRunsOnAfterOneSecond) {
  cc().GenerateCharacter(0, 0);
  cc().GenerateCharacter(1, 0);
  cc().GenerateCharacter(0, 0);
  cc().generatedInsects()[1]->gameObject().SetActive(false);  // lost to a tower earlier
  StartMission();
  Steps(10);
  hub().EnterMergeGate();
  EXPECT_TRUE(mover().isPaused());
  EXPECT_FALSE(cc().isControllable());
  EXPECT_EQ(leaderAnimator().state(), "Idle");

  Steps(13);  // past 0.2 s: every insect, the lost one too, has slid in, gone, and flashed
  const glm::vec3 centre = squad->transform().position();
  for (const auto& insect : cc().generatedInsects()) {
    EXPECT_FALSE(insect->gameObject().activeSelf());
    EXPECT_NEAR(glm::distance(insect->position(), centre), 0.0f, 1e-4f);
  }
  EXPECT_EQ(PlayingEffects(rt, "Fx_Upgrade").size(), 3u);
  Steps(20);  // past 0.5 s: the leader has grown to 1.3 (absolute)
  EXPECT_NEAR(visual->transform().localScale.x, 1.3f, 1e-4f);
  EXPECT_TRUE(mover().isPaused());
  Steps(30);  // past 1 s
  EXPECT_TRUE(mover().isMoving());
  EXPECT_TRUE(cc().isControllable());
  EXPECT_EQ(leaderAnimator().state(), "Walk");
  // Still listed, and the count is not lowered by the gate.
  EXPECT_EQ(cc().generatedInsects().size(), 3u);
  EXPECT_EQ(cc().GeneratedCharacters, 3);
}

// The squad's Start runs before the shooter's, so its handlers come first on every shared event.
TEST_F(SquadComposition, SquadHandlersRunBeforeThoseAtTheShootersOrder) {
  // Reload with a probe at the shooter's order that looks at the squad when the area is entered.
  bool squadFirst = false;
  auto prev = extra;
  extra = [&, prev](sr::Runtime& r) {
    prev(r);
    r.CreateGameObject("shooter-order").AddComponent<Probe>(game::order::Shooting_Mechanic, [&](Probe&) {
      hub().OnEnterMergeArea.AddUnowned([&](glm::vec3) { squadFirst = !cc().isControllable(); });
    });
  };
  levelManager().ReloadLevel();
  Steps(70);
  StartMission();
  ASSERT_TRUE(cc().isControllable());
  hub().EnterMergeArea(glm::vec3(0.0f));
  EXPECT_TRUE(squadFirst);
  EXPECT_LT(game::order::Character_Controller, game::order::Shooting_Mechanic);
}

class SquadWithShooter : public SquadComposition {
 protected:
  void SetUp() override {
    SquadScene::SetUp();
    table.UpgradeData = {{2.0f, 3.0f, 1.0f}};
    addToSquad = [this](sr::GameObject& go) { go.AddComponent<game::Shooting_Mechanic>().Upgrade_Data = &table; };
    LoadSquad();
  }
  game::Shooting_Mechanic& shooter() { return *game::Shooting_Mechanic::instance; }
  game::Upgrade_Data table;
};

TEST_F(SquadWithShooter, EnteringTheMergeAreaIdlesTheInsectsBeforeTheShooterStops) {
  StartMission();
  ASSERT_TRUE(shooter().IsMissionStarted);
  EXPECT_EQ(leaderAnimator().state(), "Walk");
  hub().EnterMergeArea(squad->transform().position());
  EXPECT_EQ(leaderAnimator().state(), "Idle");
  EXPECT_FALSE(shooter().IsMissionStarted);
  EXPECT_FALSE(shooter().canShoot);
  hub().ExitMergeArea();
  EXPECT_TRUE(shooter().canShoot);
  EXPECT_EQ(leaderAnimator().state(), "Walk");
}

struct GateCase {
  int active;
  float factor;
};

class MergeGateFactor : public SquadWithShooter, public ::testing::WithParamInterface<GateCase> {};

TEST_P(MergeGateFactor, MultipliesPowerAndFireRateByHalfOfActivePlusTwo) {
  for (int i = 0; i < GetParam().active; ++i) cc().GenerateCharacter(0, 0);
  StartMission();
  shooter().Shoot_Power = 3.0f;
  shooter().Shoot_FireRate = 2.0f;
  hub().EnterMergeGate();
  EXPECT_FALSE(shooter().IsMissionStarted);
  EXPECT_FLOAT_EQ(shooter().Shoot_Power, 3.0f * GetParam().factor);
  EXPECT_FLOAT_EQ(shooter().Shoot_FireRate, 2.0f * GetParam().factor);
  Steps(62);
  EXPECT_TRUE(shooter().IsMissionStarted);
}

INSTANTIATE_TEST_SUITE_P(Cases, MergeGateFactor,
                         ::testing::Values(GateCase{1, 1.0f}, GateCase{2, 2.0f}, GateCase{3, 2.0f}));

}  // namespace
