// The squad's movement side: the path from the level clone, steering from the first touch or the
// keyboard within the clamp, control only while allowed, the knock-back and its real-clock restore,
// the merge area, the game-state reactions and the speed fields.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/ui/input_field.h"
#include "engine/ui_test_scene.h"
#include "game/player/change_states.h"
#include "squad_fixture.h"

namespace {

using namespace gametest;
using game::GameState;

class SquadMovement : public SquadScene {
 protected:
  void SetUp() override {
    SquadScene::SetUp();
    LoadSquad();
  }
  void StartMission() {
    Ask(GameState::MissionStart);
    Steps(1);
  }
};

TEST_F(SquadMovement, BindsThePathOfTheClonedLevelAndRunsAlongItOnStart) {
  ASSERT_NE(cc().path(), nullptr);
  // The path object is an inactive child of the clone Level_Manager placed below the container.
  EXPECT_EQ(&cc().path()->transform().parent()->gameObject(), levelManager().currentLevel());
  EXPECT_TRUE(mover().hasPath());
  EXPECT_FLOAT_EQ(mover().speed(), cc().CharacterSpeed);
  Steps(30);
  EXPECT_FLOAT_EQ(root->transform().position().z, 0.0f) << "the squad waits on the first waypoint";
  StartMission();
  Steps(59);
  // One second at CharacterSpeed (5) towards -Z.
  EXPECT_NEAR(root->transform().position().z, -5.0f, 0.1f);
  EXPECT_EQ(leaderAnimator().state(), "Walk");
}

struct DragCase {
  float dxPx;
  float expectedX;
};

class SquadSteering : public SquadMovement, public ::testing::WithParamInterface<DragCase> {};

// One frame's drag of dx pixels moves the squad by inputSpeed * -(dx / 1% of 1080 px) * dt, clamped.
TEST_P(SquadSteering, FirstTouchDragMovesAgainstTheDragWithinTheClamp) {
  StartMission();
  Press(0, {540, 400});
  DragBy(0, GetParam().dxPx);
  EXPECT_FLOAT_EQ(SquadX(), GetParam().expectedX);
  // Held still afterwards, the squad stays where the drag left it.
  Steps(10);
  EXPECT_FLOAT_EQ(SquadX(), GetParam().expectedX);
}

INSTANTIATE_TEST_SUITE_P(Cases, SquadSteering,
                         ::testing::Values(DragCase{108.0f, -5.0f * 10.0f / 60.0f},
                                           DragCase{-108.0f, 5.0f * 10.0f / 60.0f},
                                           DragCase{2160.0f, -4.5f},   // past minClampX: exactly at it
                                           DragCase{-2160.0f, 4.5f}));  // past maxClampX: exactly at it

TEST_F(SquadMovement, NoInputKeepsXAndTheKeyboardAxisSteersWhenNoFingerIsDown) {
  StartMission();
  Steps(30);
  EXPECT_FLOAT_EQ(SquadX(), 0.0f);
  EXPECT_LT(root->transform().position().z, -1.0f) << "running meanwhile";
  input().FeedAxis(1.0f);
  Steps(6);
  EXPECT_NEAR(SquadX(), -5.0f * 6.0f / 60.0f, 1e-4f);
  // A finger on the screen takes over from the axis: held still, it keeps x.
  Press(0, {540, 400});
  const float x = SquadX();
  Steps(5);
  EXPECT_FLOAT_EQ(SquadX(), x);
}

TEST_F(SquadMovement, OnlyTheFirstTouchSteers) {
  StartMission();
  Press(0, {300, 400});
  Press(1, {800, 400});
  DragBy(1, 300.0f);
  DragBy(1, -600.0f);
  EXPECT_FLOAT_EQ(SquadX(), 0.0f) << "the second finger does not steer";
  DragBy(0, 54.0f);
  EXPECT_FLOAT_EQ(SquadX(), -5.0f * 5.0f / 60.0f);
}

TEST_F(SquadMovement, ATouchThatBeganOnPlayNeverSteers) {
  auto& canvas = sr::test::MakeCanvas(rt);
  sr::test::MakeButton(rt, canvas, "Button_Play", {100, 100}, {400, 200});
  Press(0, {200, 150});  // the finger lands on Play ...
  StartMission();        // ... and the run starts while it is still down
  DragBy(0, 300.0f);
  DragBy(0, -600.0f);
  EXPECT_FLOAT_EQ(SquadX(), 0.0f) << "the UI owns that finger for its whole life";
  input().FeedTouchUp(0, input().FindTouch(0)->position);
  Steps(2);
  Press(0, {540, 1500});  // a fresh touch on open ground steers
  DragBy(0, 54.0f);
  EXPECT_FLOAT_EQ(SquadX(), -5.0f * 5.0f / 60.0f);
}

TEST_F(SquadMovement, TouchesDoNotMoveTheSquadWhileControlIsOff) {
  Press(0, {540, 400});
  DragBy(0, 200.0f);
  EXPECT_FLOAT_EQ(SquadX(), 0.0f) << "before the start";
  StartMission();
  Ask(GameState::MissionPass);
  DragBy(0, 200.0f);
  EXPECT_FLOAT_EQ(SquadX(), 0.0f) << "after the pass";
  EXPECT_FALSE(mover().isMoving());
}

class KnockBack : public SquadMovement, public ::testing::WithParamInterface<float> {};

// The restore runs on the real clock: with the game paused (timeScale 0) it still comes after 0.3 s.
TEST_P(KnockBack, BacksOffAtMinus20AndRestoresAfterPoint3RealSeconds) {
  StartMission();
  Steps(30);
  rt.time().timeScale = GetParam();
  const float before = mover().distance();
  cc().KnockBackCharacter();
  EXPECT_FLOAT_EQ(mover().speed(), -20.0f);
  EXPECT_FALSE(cc().isControllable());
  Press(0, {540, 400});
  DragBy(0, 300.0f);
  EXPECT_FLOAT_EQ(SquadX(), 0.0f) << "no steering while knocked back";
  Steps(14);  // 16 frames since the knock: 0.267 s
  EXPECT_FLOAT_EQ(mover().speed(), -20.0f);
  EXPECT_FALSE(cc().isControllable());
  if (GetParam() > 0.0f) {
    EXPECT_LT(mover().distance(), before) << "moving back along the path";
  }
  Steps(3);  // 19 frames: 0.317 s
  EXPECT_FLOAT_EQ(mover().speed(), cc().CharacterSpeed);
  EXPECT_TRUE(cc().isControllable());
}

INSTANTIATE_TEST_SUITE_P(TimeScales, KnockBack, ::testing::Values(1.0f, 0.0f));

TEST_F(SquadMovement, KnockBackJustBeforeAPassStillGivesControlBackOnThePassScreen) {
  StartMission();
  Steps(10);
  cc().KnockBackCharacter();
  Steps(3);
  Ask(GameState::MissionPass);
  Steps(20);
  EXPECT_TRUE(cc().isControllable());
  EXPECT_FLOAT_EQ(mover().speed(), cc().CharacterSpeed);
  EXPECT_FALSE(mover().isMoving()) << "the pass stopped the path for good";
  Press(0, {540, 400});
  DragBy(0, 108.0f);
  EXPECT_LT(SquadX(), 0.0f) << "steerable sideways again";
}

TEST_F(SquadMovement, MergeAreaPlacesTheSquadOutsideTheClampAndSlidesBackOnExit) {
  StartMission();
  Steps(20);
  const glm::vec3 cell = root->transform().position() + glm::vec3(7.5f, 0.0f, -1.0f);
  hub().EnterMergeArea(cell);
  EXPECT_EQ(squad->transform().position(), cell) << "placed exactly, not clamped";
  EXPECT_FALSE(cc().isControllable());
  EXPECT_TRUE(mover().isPaused());
  Press(0, {540, 400});
  DragBy(0, 500.0f);
  Steps(30);
  EXPECT_EQ(squad->transform().position(), cell) << "held in the area, path paused, no steering";

  hub().ExitMergeArea();
  EXPECT_TRUE(cc().isControllable());
  EXPECT_FALSE(mover().isPaused());
  rt.Step(kFrame);
  const float offset = glm::length(squad->transform().localPosition);
  EXPECT_GT(offset, 0.5f) << "sliding, not jumping";
  EXPECT_LT(offset, 7.5f);
  Steps(5);  // 6 frames: 0.1 s
  EXPECT_NEAR(glm::length(squad->transform().localPosition), 0.0f, 1e-4f);
  EXPECT_TRUE(mover().isMoving());
  EXPECT_EQ(leaderAnimator().state(), "Walk");
}

TEST_F(SquadMovement, FailStopsTheSquadPlaysTheDeathEffectThereAndHidesIt) {
  StartMission();
  Steps(20);
  const glm::vec3 at = squad->transform().position();
  Ask(GameState::MissionFail);
  EXPECT_FALSE(squad->activeSelf());
  EXPECT_FALSE(mover().isMoving());
  const auto deaths = PlayingEffects(rt, "Fx_Death");
  ASSERT_EQ(deaths.size(), 1u);
  EXPECT_EQ(deaths[0]->transform().position(), at);
}

TEST_F(SquadMovement, NewSkinStopsAndIdlesLikeAPass) {
  StartMission();
  Steps(10);
  EXPECT_EQ(leaderAnimator().state(), "Walk");
  Ask(GameState::NewSkin);
  EXPECT_FALSE(mover().isMoving());
  EXPECT_FALSE(cc().isControllable());
  EXPECT_EQ(leaderAnimator().state(), "Idle");
}

struct FieldCase {
  const char* text;
  float inputSpeed;   // after ChangeInputSpeed (starts at 5)
  float moverSpeed;   // after Change_States::ChangeSpeed (starts at 5)
};

TEST_F(SquadMovement, SpeedFieldsTakeNumbersAndIgnoreAnythingElse) {
  auto& go = rt.CreateGameObject("Tuning");
  auto& field = go.AddComponent<sr::InputField>();
  auto& tuner = go.AddComponent<game::Change_States>();
  tuner.PathMover = &mover();
  const FieldCase cases[] = {
      {"12", 12.0f, 12.0f},   {" 7 ", 7.0f, 7.0f},     {"abc", 7.0f, 7.0f},  {"3.5", 7.0f, 3.5f},
      {"", 7.0f, 3.5f},       {"+4", 4.0f, 4.0f},      {"-2", -2.0f, -2.0f}, {"9x", -2.0f, -2.0f},
      {"99999999999", -2.0f, 99999999999.0f},           {"nan", -2.0f, 99999999999.0f},
  };
  for (const FieldCase& c : cases) {
    field.SetText(c.text);
    cc().ChangeInputSpeed(field);
    tuner.ChangeSpeed(field);
    EXPECT_FLOAT_EQ(cc().steeringInput(), c.inputSpeed) << "'" << c.text << "'";
    EXPECT_FLOAT_EQ(mover().speed(), c.moverSpeed) << "'" << c.text << "'";
  }
}

}  // namespace
