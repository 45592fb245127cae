// Merge grids on a real scene: registration, the three-leg capture path at the grid's speed, the
// capacity, the stop at cell 0 and the one-by-one hand-over to the squad, the cells that light up,
// the camera, a second grid taking over, and arrays too short for the insects a level sends.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "game/level/level.h"
#include "game/level/level_insect.h"
#include "tower_fixture.h"

namespace {

using namespace gametest;
using game::Grid_Area_Manager;

// Starts each test with the squad loaded but no grid, because the grid's place, its array sizes
// and the moment it registers are what the tests vary.
class MergeGridTest : public TowerScene {
 protected:
  void SetUp() override {
    TowerScene::SetUp();
    LoadSquad();
  }

  // Captures a corpse at `at` and lets every capture path run to its end.
  sr::Transform& CaptureAndWait(TestGrid& g, glm::vec3 at, int level) {
    sr::Transform& corpse = Corpse(at);
    // Ninety frames are 1.5 s. From around z = -3 the path to the side, along it and over to the
    // stay takes well under a second at 20 units per second.
    g->MoveToMergeArea(corpse, level);
    Steps(90);
    return corpse;
  }

  static void ExpectAt(const sr::Transform& t, glm::vec3 where, const char* what) {
    EXPECT_NEAR(glm::distance(t.position(), where), 0.0f, 1e-3f) << what;
  }
};

// Lighting and registration happen at different times. After one frame the cells are lit but
// Instance is still null; after 13 frames, about 0.217 s, the delay of 0.2 s has passed.
TEST_F(MergeGridTest, RegistersAFifthOfASecondAfterCreationWithCellsZeroToThreeLit) {
  TestGrid g = MakeGrid({0.0f, 0.0f, -10.0f});
  Steps(1);
  EXPECT_EQ(g.Lit(), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(Grid_Area_Manager::Instance, nullptr);
  Steps(12);
  EXPECT_EQ(Grid_Area_Manager::Instance, g.grid.Get());
}

TEST_F(MergeGridTest, ACaptureGoesSidewaysThenAlongTheSideThenToItsStayAtTheGridsSpeed) {
  TestGrid g = MakeGrid({0.0f, 0.0f, -10.0f}, {6.0f, 0.0f, 3.0f});
  Steps(13);
  // Starting at z = 50 makes the second leg 57 units long, so that a wrong speed shows up as a
  // clear miss at the exact frame checked below.
  sr::Transform& corpse = Corpse({0.0f, 0.0f, 50.0f});
  g->MoveToMergeArea(corpse, 1);
  // The level is recorded at the moment of capture, whereas EmptyPoint moves only on arrival. The
  // two may differ while an insect is on its way.
  EXPECT_EQ(g->Insect_Levels, std::vector<int>{1});
  Steps(17);
  EXPECT_LT(corpse.position().x, 6.0f);
  Steps(1);  // 0.3 s: 6 units at 20 per second
  ExpectAt(corpse, {6.0f, 0.0f, 50.0f}, "end of leg 1");
  Steps(171);  // 57 units along the side: 2.85 s
  ExpectAt(corpse, {6.0f, 0.0f, -7.0f}, "the collection point");
  EXPECT_EQ(g->EmptyPoint, 0) << "an insect on its way has not arrived";
  // The last leg runs from (6, -7) to (7, -10), about 3.16 units or 0.16 s, which is just under
  // ten frames; twelve leave a little slack.
  Steps(12);
  ExpectAt(corpse, {7.0f, 0.0f, -10.0f}, "stay location 0");
  EXPECT_EQ(g->EmptyPoint, 1);
}

TEST_F(MergeGridTest, FourArrivalsFillStaysZeroToThreeAndAFifthKillIsIgnored) {
  TestGrid g = MakeGrid({0.0f, 0.0f, -10.0f});
  Steps(13);
  // Each capture is finished before the next begins, so EmptyPoint has counted the earlier
  // arrivals and insect i must end at stay i.
  for (int i = 0; i < 4; ++i) {
    sr::Transform& c = CaptureAndWait(g, {static_cast<float>(i) - 2.0f, 0.0f, -3.0f}, 0);
    ExpectAt(c, g->InsectStayLocations[static_cast<std::size_t>(i)]->position(), "its stay location");
  }
  EXPECT_EQ(g->EmptyPoint, 4);
  sr::Transform& fifth = CaptureAndWait(g, {1.0f, 0.0f, -3.0f}, 0);
  EXPECT_EQ(g->Insect_Levels.size(), 4u);
  EXPECT_EQ(g->Insect_Transforms.size(), 4u);
  ExpectAt(fifth, {1.0f, 0.0f, -3.0f}, "the fifth stays where it went down");
}

// Before the first arrival every enemy of the level may be captured: the grid has room for all of
// them from the start, so no capture grows its lists mid-run.
TEST_F(MergeGridTest, AGridHasRoomForEveryEnemyOfItsLevelBeforeTheFirstCapture) {
  constexpr int kEnemies = 40;
  rt.BeginBatch();
  auto& root = rt.CreateGameObject("Level");
  root.AddComponent<game::Level>();
  for (int i = 0; i < kEnemies; ++i) {
    auto& enemy = rt.CreateGameObject("Enemy", &root.transform());
    enemy.transform().SetLocalPosition({0.0f, 0.0f, -20.0f - static_cast<float>(i)});
    enemy.AddComponent<game::Level_Insect>();
  }
  rt.EndBatch();
  // The grid is placed under the level's root, next to the forty enemies it has to make room for.
  TestGrid g = MakeGrid({0.0f, 0.0f, -10.0f}, {6.0f, 0.0f, 3.0f}, 4, 7, &root.transform());
  Steps(13);
  ASSERT_EQ(Grid_Area_Manager::Instance, g.grid.Get());
  // A vector that outgrows its capacity moves its storage, so an unchanged data() pointer after
  // forty captures shows that the room was reserved beforehand.
  const auto* transforms = g->Insect_Transforms.data();
  const auto* levels = g->Insect_Levels.data();
  int n = 0;
  // The grid is a child of the root as well, so the loop picks out the children that are enemies.
  // No frame passes between the captures; none has arrived, and the capacity test does not turn
  // any away.
  for (sr::Transform* child : root.transform().children())
    if (child->gameObject().GetComponent<game::Level_Insect>()) g->MoveToMergeArea(*child, n++ % 2);
  ASSERT_EQ(g->Insect_Transforms.size(), static_cast<std::size_t>(kEnemies));
  EXPECT_EQ(g->Insect_Transforms.data(), transforms) << "a capture moved the list";
  EXPECT_EQ(g->Insect_Levels.data(), levels) << "a capture moved the list";
}

TEST_F(MergeGridTest, AnInsectReportedDownByTwoHitsAtOnceIsCapturedOnce) {
  TestGrid g = MakeGrid({0.0f, 0.0f, -10.0f});
  Steps(13);
  sr::Transform& corpse = Corpse({0.0f, 0.0f, -3.0f});
  // Both calls come in the same frame, before the first capture has moved the corpse, and the
  // second must add neither a list entry nor an arrival.
  g->MoveToMergeArea(corpse, 0);
  g->MoveToMergeArea(corpse, 0);
  Steps(90);
  EXPECT_EQ(g->Insect_Levels.size(), 1u);
  EXPECT_EQ(g->EmptyPoint, 1);
}

TEST_F(MergeGridTest, TheSquadStopsOnCellZeroAndTheCapturedInsectsJoinItOneByOne) {
  TestGrid g = MakeGrid({0.0f, 0.0f, -10.0f});
  Steps(13);
  // The mixed levels make the order of the hand-over visible: the prefab names checked at the end
  // must follow 0, 1, 0.
  const int levels[3] = {0, 1, 0};
  std::vector<sr::Transform*> captured;
  for (int i = 0; i < 3; ++i) captured.push_back(&CaptureAndWait(g, {static_cast<float>(i), 0.0f, -3.0f}, levels[i]));

  double enteredAt = -1.0, exitedAt = -1.0;
  glm::vec3 enteredPos{0.0f};
  bool gridCamOnEnter = false, runnerCamOnExit = false;
  hub().OnEnterMergeArea.AddUnowned([&](glm::vec3 p) {
    enteredAt = rt.time().unscaledTime;
    enteredPos = p;
  });
  hub().OnExitMergeArea.AddUnowned([&] { exitedAt = rt.time().unscaledTime; });
  Ask(game::GameState::MissionStart);
  // Steps frame by frame and stops right after the event, so the checks below see the state of
  // that frame. The limit of 240 frames, 4 s, ends the test if the squad never arrives.
  for (int i = 0; i < 240 && enteredAt < 0.0; ++i) rt.Step(kFrame);
  ASSERT_GE(enteredAt, 0.0);
  gridCamOnEnter = gridCam->activeSelf() && !runnerCam->activeSelf();
  EXPECT_TRUE(gridCamOnEnter);
  EXPECT_EQ(gridCam->GetComponent<sr::VirtualCamera>()->follow.Get(), &g->transform());
  ExpectAt(*g->GridLocations[0], enteredPos, "the event carries cell 0");
  ExpectAt(squad->transform(), enteredPos, "the squad stands on cell 0");
  EXPECT_FALSE(cc().isControllable());
  EXPECT_FALSE(g->GetComponent<sr::BoxCollider>()->enabled()) << "the contact happens once";

  // Half a second of waiting, then one insect every 0.2 s: each lands on its cell and joins. (The
  // delayed call and the tweens both count the frame they start in, hence the few frames' slack.)
  double lastJoin = 0.0;
  // Insect number `joined` is due at 0.5 + 0.2 * joined seconds after entry: 0.7, 0.9 and 1.1. It
  // lands on the cell with that same number, as cell 0 belongs to the squad.
  for (int joined = 1; joined <= 3; ++joined) {
    while (cc().GeneratedCharacters < joined && rt.time().unscaledTime - enteredAt < 3.0) rt.Step(kFrame);
    const double at = rt.time().unscaledTime - enteredAt;
    EXPECT_NEAR(at, 0.5 + 0.2 * joined, 2.5 * kFrame) << "insect " << joined - 1;
    if (joined > 1) {
      EXPECT_NEAR(at - lastJoin, 0.2, 0.5 * kFrame) << "one after the other";
    }
    lastJoin = at;
    EXPECT_FALSE(captured[static_cast<std::size_t>(joined - 1)]->gameObject().activeSelf());
    ExpectAt(*captured[static_cast<std::size_t>(joined - 1)], g->GridLocations[static_cast<std::size_t>(joined)]->position(),
             "its cell");
  }
  ASSERT_GE(exitedAt, 0.0);
  EXPECT_NEAR(exitedAt - enteredAt, 1.1, 2.5 * kFrame);
  EXPECT_NEAR(exitedAt - enteredAt, lastJoin, 0.5 * kFrame) << "the squad resumes as the last insect lands";
  runnerCamOnExit = runnerCam->activeSelf() && !gridCam->activeSelf();
  EXPECT_TRUE(runnerCamOnExit);
  ASSERT_EQ(cc().generatedInsects().size(), 3u);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(cc().generatedInsects()[static_cast<std::size_t>(i)]->gameObject().prefabName(), BugName(levels[i]));
  // Four cells were lit at the start, and the three placed insects have extended that to seven.
  EXPECT_EQ(g.Lit(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(audio->CountPlays("GridPlacing"), 3);
  EXPECT_EQ(Grid_Area_Manager::Instance, nullptr);
  EXPECT_FALSE(g->enabled());
  EXPECT_TRUE(cc().isControllable());
  const float z = root->transform().position().z;
  Steps(30);
  EXPECT_LT(root->transform().position().z, z - 1.0f) << "the squad runs on";
}

TEST_F(MergeGridTest, AnEmptyGridLetsTheSquadThroughAndKeepsWaiting) {
  TestGrid g = MakeGrid({0.0f, 0.0f, -10.0f});
  int entered = 0;
  hub().OnEnterMergeArea.AddUnowned([&](glm::vec3) { ++entered; });
  Ask(game::GameState::MissionStart);
  // At 5 units per second the squad covers about 12.5 units, which takes it across the grid at z =
  // -10. With nothing captured, the grid must stay registered and keep its collider for a later
  // capture.
  Steps(150);  // 2.5 s at 5 per second: well past the grid
  EXPECT_LT(root->transform().position().z, -11.0f);
  EXPECT_EQ(entered, 0);
  EXPECT_EQ(Grid_Area_Manager::Instance, g.grid.Get());
  EXPECT_TRUE(g->GetComponent<sr::BoxCollider>()->enabled());
  g->MoveToMergeArea(Corpse({0.0f, 0.0f, -20.0f}), 0);
  EXPECT_EQ(g->Insect_Levels.size(), 1u);
}

TEST_F(MergeGridTest, ASecondGridWakesWhenTheFirstIsDoneAndCapturesFromAFifthOfASecondLater) {
  TestGrid first = MakeGrid({0.0f, 0.0f, -10.0f});
  TestGrid second = MakeGrid({0.0f, 0.0f, -40.0f}, {6.0f, 0.0f, 3.0f}, 4, 7, nullptr, /*active=*/false);
  first->Second_Grid_Area_Manager = second.grid.Get();
  Steps(13);
  // One captured insect is needed here, because an empty grid lets the squad pass and would never
  // hand over to the second.
  CaptureAndWait(first, {0.0f, 0.0f, -3.0f}, 0);
  bool exited = false;
  hub().OnExitMergeArea.AddUnowned([&] { exited = true; });
  Ask(game::GameState::MissionStart);
  for (int i = 0; i < 400 && !exited; ++i) rt.Step(kFrame);
  ASSERT_TRUE(exited);
  EXPECT_TRUE(second->gameObject().activeSelf());
  EXPECT_EQ(Grid_Area_Manager::Instance, nullptr) << "between two grids kills drop cash";
  // Six frames are 0.1 s, short of the registration delay; the next eight bring it to 14 frames,
  // about 0.23 s, just past it.
  Steps(6);
  EXPECT_EQ(Grid_Area_Manager::Instance, nullptr);
  Steps(8);
  EXPECT_EQ(Grid_Area_Manager::Instance, second.grid.Get());
  EXPECT_EQ(second.Lit(), (std::vector<int>{0, 1, 2, 3}));
}

// Sizes of the two arrays, the number of insects sent, and the error lines expected over capture
// and placement together.
struct ShortCase {
  const char* name;
  int stays, cells, captured;
  bool oneAtATime;  // each arrives before the next is captured; else all are on their way at once
  int errors;
};

class MergeGridShortArrayTest : public MergeGridTest, public ::testing::WithParamInterface<ShortCase> {};

TEST_P(MergeGridShortArrayTest, AnIndexPastTheEndUsesTheLastEntryWithOneErrorLine) {
  const ShortCase c = GetParam();
  TestGrid g = MakeGrid({0.0f, 0.0f, -10.0f}, {6.0f, 0.0f, 3.0f}, c.stays, c.cells);
  Steps(13);
  // Capturing begins after the grid has registered, so the count covers only what the captures and
  // the placement report.
  sr::LogCapture log;
  for (int i = 0; i < c.captured; ++i) {
    g->MoveToMergeArea(Corpse({static_cast<float>(i), 0.0f, -3.0f}), 0);
    // Without this wait all captures fall in one frame while EmptyPoint is still 0, which is how
    // six insects get past a capacity of four.
    if (c.oneAtATime) Steps(90);
  }
  Steps(90);
  EXPECT_EQ(g->EmptyPoint, c.captured);
  bool exited = false;
  hub().OnExitMergeArea.AddUnowned([&] { exited = true; });
  Ask(game::GameState::MissionStart);
  for (int i = 0; i < 400 && !exited; ++i) rt.Step(kFrame);
  EXPECT_TRUE(exited) << "the squad is never left standing";
  // The squad's count stops at 3 even when six insects are placed.
  EXPECT_EQ(cc().GeneratedCharacters, std::min(c.captured, 3));
  EXPECT_EQ(log.ErrorCount(), c.errors);
}

// FewCells has cells 0 and 1 for insects that need 1, 2 and 3: two lookups miss, yet one line is
// expected. SixOnTheirWayFewCells likewise misses cells 5 and 6 and reports once.
INSTANTIATE_TEST_SUITE_P(Arrays, MergeGridShortArrayTest,
                         ::testing::Values(ShortCase{"FewStayLocations", 2, 7, 3, true, 1},
                                           ShortCase{"FewCells", 4, 2, 3, true, 1},
                                           // Insects on their way pass the capacity test; all six join
                                           // the placement, which needs cell 6.
                                           ShortCase{"SixOnTheirWay", 4, 7, 6, false, 0},
                                           ShortCase{"SixOnTheirWayFewCells", 4, 5, 6, false, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
