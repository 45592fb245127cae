// Power-up gates, wooden walls, the end-of-level pieces and the scenery motion on a real scene with
// trigger physics: bullets are real pooled bullets, the squad is a kinematic body run through the
// objects. Gates: counting hits, recolouring, what passing changes, pairs closing as one, the shared
// colour step. Walls: presence by level, the bar and the break, the single push-back. Then the
// finish pieces (merge gate, final stage, bonus markers, human figure) and road and rotation.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "combat_fixture.h"
#include "engine/core/bitwise_equal.h"
#include "engine/anim/animator.h"
#include "test_clip.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/tween/tween_animation.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/core/global_events.h"
#include "game/core/reference_manager.h"
#include "game/level/bonus_chooser.h"
#include "game/level/bonus_item.h"
#include "game/level/final_gate.h"
#include "game/level/final_stage.h"
#include "game/level/gate.h"
#include "game/level/gate_colored.h"
#include "game/level/level_human.h"
#include "game/level/road.h"
#include "game/level/rotate.h"
#include "game/level/wood_wall.h"
#include "game/level/wood_wall_passage.h"
#include "game/player/character_controller.h"

namespace {

using namespace gametest;
using game::Gate_Colored;
using game::Gate_Powerup_Type;

// Indexed by Gate_Colored::ColorNumber: MakeGate copies entry 0 to color1 and so on up to entry 3
// to color4, so at step 2 the net material must hold kSteps[2], (1, 1, 0, 1).
const glm::vec4 kSteps[4] = {{1, 1, 1, 1}, {0, 1, 1, 1}, {1, 1, 0, 1}, {1, 0, 1, 1}};

// Builds the gates and runners that the tests below push through real trigger physics. A test
// makes its objects with MakeGate or MakeRunner, drives them with Move and Shoot, which step the
// runtime themselves, and then reads the result from the shooter, the audio counter or the
// objects.
class GateObjectsTest : public CombatScene {
 protected:
  // One material shared by all gates of a test, so a colour written by one gate shows on it for
  // all of them. The starting grey equals none of the kSteps colours, so finding kSteps[0] later
  // proves that a gate wrote it.
  sr::MaterialPtr net = sr::MakeMaterial({0.5f, 0.5f, 0.5f, 1.0f});
  sr::MaterialPtr green = sr::MakeMaterial({0, 1, 0, 1});
  sr::MaterialPtr red = sr::MakeMaterial({1, 0, 0, 1});

  // The sound manager is fetched only after Load has built the scene. The clip names set here are
  // the strings the tests pass to CountPlays, so renaming one means changing those checks too.
  void SetUp() override {
    CombatScene::SetUp();
    Load();
    auto* sound = game::Sound_Manager::instance;
    sound->PositiveGate = game_test::TestClip("PositiveGate");
    sound->NegativeGate = game_test::TestClip("NegativeGate");
    sound->Hurt = game_test::TestClip("Hurt");
    sound->Wall_Smash = game_test::TestClip("Wall_Smash");
  }

  // A gate 3 wide across x at z, with its two body parts, two images and three labels.
  Gate_Colored& MakeGate(Gate_Powerup_Type kind, float count, float multiplier, float x = 0.0f, float z = -10.0f,
                         sr::Transform* parent = nullptr) {
    rt.BeginBatch();
    auto& go = rt.CreateGameObject("Gate", parent);
    // Relative to the parent when there is one. The pair tests leave their holder at the origin,
    // so x and z are world coordinates there as well.
    go.transform().SetLocalPosition({x, 0.0f, z});
    auto& box = go.AddComponent<sr::BoxCollider>();
    box.SetIsTrigger(true);
    box.SetSize({3.0f, 3.0f, 0.4f});
    // Raised by half its height, so the trigger spans y 0 to 3. Bullets from Shoot arrive at y 1
    // and runners are centred at y 0.5, so both meet it. In depth a gate at z -10 reaches from
    // -10.2 to -9.8.
    box.SetCenter({0.0f, 1.5f, 0.0f});
    auto& g = go.AddComponent<Gate_Colored>();
    g.Gate_Powerup_Type = kind;
    g.Total_Count = count;
    g.Multiplier = multiplier;
    g.Net_Material = net;
    g.color1 = kSteps[0];
    g.color2 = kSteps[1];
    g.color3 = kSteps[2];
    g.color4 = kSteps[3];
    g.GreenMaterial = green;
    g.RedMaterial = red;
    auto part = [&](const char* name) -> sr::MeshRenderer& { return rt.CreateGameObject(name, &go.transform()).AddComponent<sr::MeshRenderer>(); };
    g.meshRenderer_1 = &part("Panel");
    g.meshRenderer_2 = &part("Floor");
    auto child = [&](const char* name) -> sr::GameObject& { return rt.CreateGameObject(name, &go.transform()); };
    g.image_1 = &child("Image_1").AddComponent<sr::Image>();
    g.image_2 = &child("Image_2").AddComponent<sr::Image>();
    g.Text_Total_Count = &child("Count").AddComponent<sr::Text>();
    g.Text_Multiplier = &child("Multiplier").AddComponent<sr::Text>();
    g.Text_Powerup_Type = &child("Kind").AddComponent<sr::Text>();
    auto& pop = go.AddComponent<sr::TweenAnimation>();
    pop.id = "Pop";
    pop.preset = sr::TweenPreset::Punch;
    // Without autoplay the tween is idle until the gate plays it, which lets a test tell a hit
    // from a tween that was running anyway.
    pop.autoplay = false;
    rt.EndBatch();
    // The labels and colours are filled in by this step, so callers may read them at once. It also
    // sets the shared ColorNumber back to 0, so a test that follows the colour has to make its
    // gates before the squad takes the first one.
    rt.Step(kFrame);  // Start
    return g;
  }

  // The squad's own collider: tag "Player" on a kinematic body, 1.2 wide, at x on the start line.
  sr::GameObject& MakeRunner(const std::string& tag, float x = 0.0f, bool withController = false) {
    // No frame is run here, unlike in MakeGate: the runner first takes part in physics at the
    // caller's next step. Its 1.2 cube is centred at y 0.5 and so reaches from y -0.1 to 1.1.
    rt.BeginBatch();
    auto& go = rt.CreateGameObject("Runner_" + tag);
    go.tag = tag;
    go.transform().SetLocalPosition({x, 0.5f, 0.0f});
    go.AddComponent<sr::Rigidbody>().isKinematic = true;
    go.AddComponent<sr::BoxCollider>().SetSize(glm::vec3(1.2f));
    // Needed only where a wooden wall should be able to push the squad back; gates and finish
    // pieces go by the tag.
    if (withController) go.AddComponent<game::Character_Controller>();
    rt.EndBatch();
    return go;
  }

  // Walks towards negative z, one physics step per stride, until z is at or below toZ. From 0 to
  // -12 that is 48 strides of 0.25. The stride is much shorter than the runner's own depth of 1.2,
  // so no trigger on the way is jumped over. The position is read again in each round, so a runner
  // that is moved back meanwhile just needs more frames, and one already past toZ runs none.
  void Move(sr::GameObject& runner, float toZ, float perFrame = 0.25f) {
    while (runner.transform().localPosition.z > toZ) {
      runner.transform().SetLocalPosition(runner.transform().localPosition - glm::vec3(0.0f, 0.0f, perFrame));
      rt.Step(kFrame);
    }
  }

  // Real bullets, one after the other, from 1.5 units in front of the target; each has landed when
  // this returns.
  void Shoot(sr::Component& target, int hits, float power = 1.0f) {
    // The target's position is read once, before the first shot. One unit up lies inside both the
    // gate's trigger and the wall's, which is 2.4 high.
    const glm::vec3 at = target.transform().position() + glm::vec3(0.0f, 1.0f, 1.5f);
    for (int i = 0; i < hits; ++i) {
      Launch(at, {0.0f, 0.0f, -1.0f}, 4.3f, power);
      Steps(4);
    }
  }

  // Picks the shooter value a gate of this kind is meant to change, so one test body can cover all
  // three kinds. The last return is reached only by a value outside the three cases.
  float Live(Gate_Powerup_Type kind) {
    switch (kind) {
      case Gate_Powerup_Type::Power: return shooter().Shoot_Power;
      case Gate_Powerup_Type::Range: return shooter().Shoot_Range;
      case Gate_Powerup_Type::FireRate: return shooter().Shoot_FireRate;
    }
    return 0.0f;
  }
};

// ---------------------------------------------------------------- gates: counting hits

struct HitCase {
  // The count after the hits is start + multiplier * hits; the label and colour expected for it
  // are written out by hand.
  float start, multiplier;
  int hits;
  const char* count;  // the label after the hits
  bool green;
};

class GateHitTest : public GateObjectsTest, public ::testing::WithParamInterface<HitCase> {};

// Zero hits is a valid case and checks the look the gate has straight after its Start. Renderers
// are compared by material pointer, images by colour value.
TEST_P(GateHitTest, EachBulletAddsTheMultiplierAndTheGateRecolours) {
  const HitCase c = GetParam();
  Gate_Colored& gate = MakeGate(Gate_Powerup_Type::Power, c.start, c.multiplier);
  Shoot(gate, c.hits);
  EXPECT_FLOAT_EQ(gate.Total_Count, c.start + c.multiplier * static_cast<float>(c.hits));
  EXPECT_EQ(gate.Text_Total_Count->text, c.count);
  EXPECT_EQ(gate.IsGreen(), c.green);
  EXPECT_EQ(gate.meshRenderer_1->sharedMaterial(), c.green ? green : red);
  EXPECT_EQ(gate.meshRenderer_2->sharedMaterial(), c.green ? green : red);
  EXPECT_EQ(gate.image_1->color, c.green ? glm::vec4(0, 1, 0, 1) : glm::vec4(1, 0, 0, 1));
  EXPECT_EQ(gate.image_2->color, gate.image_1->color);
  EXPECT_EQ(gate.Text_Powerup_Type->text, "Power");
  EXPECT_EQ(HitEffects(), c.hits);  // every bullet stopped at the gate with a hit effect
}

// The cases sit around the change of colour. From -2 with 0.5 a hit, three hits leave -0.5 and
// red, while four reach exactly 0, which already counts as green and is written with a plus sign.
// A multiplier of 0 leaves the count at -2.5, and a negative one can turn a green gate red: 1 - 2
// * 0.75 = -0.5.
INSTANTIATE_TEST_SUITE_P(Counts, GateHitTest,
                         ::testing::Values(HitCase{-2.0f, 0.5f, 0, "-2.0", false}, HitCase{-2.0f, 0.5f, 3, "-0.5", false},
                                           HitCase{-2.0f, 0.5f, 4, "+0.0", true}, HitCase{-2.0f, 0.5f, 5, "+0.5", true},
                                           HitCase{3.0f, 1.0f, 0, "+3.0", true}, HitCase{-2.5f, 0.0f, 2, "-2.5", false},
                                           HitCase{1.0f, -0.75f, 2, "-0.5", false}));

TEST_F(GateObjectsTest, TheMultiplierLabelShowsOneDecimal) {
  Gate_Colored& gate = MakeGate(Gate_Powerup_Type::Range, -1.0f, 0.25f);
  // 0.25 is exact in binary, so cutting it to one decimal is a true tie between 0.2 and 0.3.
  EXPECT_EQ(gate.Text_Multiplier->text, "0.2");  // 0.25 rounds to even
  EXPECT_EQ(gate.Text_Powerup_Type->text, "Range");
}

TEST_F(GateObjectsTest, EveryHitRestartsThePop) {
  Gate_Colored& gate = MakeGate(Gate_Powerup_Type::Power, -2.0f, 0.5f);
  auto* pop = gate.GetComponent<sr::TweenAnimation>();
  EXPECT_FALSE(pop->IsPlaying());
  for (int i = 0; i < 3; ++i) {
    Launch(gate.transform().position() + glm::vec3(0, 1, 1.5f), {0, 0, -1});
    const float count = gate.Total_Count;
    // Steps one frame at a time and stops on the very frame the count changes, because the tween's
    // elapsed time is only meaningful right after the hit. The multiplier of 0.5 makes each hit
    // visible in the count; after ten frames without one the assertion below ends the test.
    for (int f = 0; f < 10 && gate.Total_Count == count; ++f) rt.Step(kFrame);
    ASSERT_NE(gate.Total_Count, count) << "hit " << i;
    EXPECT_TRUE(pop->IsPlaying()) << "hit " << i;
    // A pop that had merely carried on from the previous hit would have at least the five frames
    // stepped below behind it, far over this limit of one and a half.
    EXPECT_LT(pop->tween().Elapsed(), 1.5f * kFrame) << "hit " << i << " restarted the pop from the start";
    Steps(5);  // well into the pop before the next hit
  }
}

// ---------------------------------------------------------------- gates: passing

struct PassCase {
  Gate_Powerup_Type kind;
  float count;
  // Not always the count itself: a Range gate with a positive count gives twice that, see the
  // cases below.
  float change;  // of the gate's own value
  const char* sound;
};

class GatePassTest : public GateObjectsTest, public ::testing::WithParamInterface<PassCase> {};

// Effect is checked before the run and the shooter after it, so a wrong amount and an amount added
// to the wrong value fail at different checks.
TEST_P(GatePassTest, PassingChangesOneLiveValueByTheCount) {
  const PassCase c = GetParam();
  Gate_Colored& gate = MakeGate(c.kind, c.count, 1.0f);
  // Well above zero (the shooter reloads a value at zero or below from its table).
  shooter().Shoot_Power = shooter().Shoot_Range = shooter().Shoot_FireRate = 50.0f;
  // Taken after all three were set to 50, as these are the values the two unaffected ones must
  // still have at the end.
  const float power = shooter().Shoot_Power, range = shooter().Shoot_Range, rate = shooter().Shoot_FireRate;
  const float before = Live(c.kind);
  EXPECT_FLOAT_EQ(gate.Effect(), c.change);
  // The runner's front first touches the gate when its centre reaches about -9.2. At -12 its rear
  // edge is at -11.4, clear of the gate's back at -10.2, so the whole passage has been played.
  Move(MakeRunner("Player"), -12.0f);
  EXPECT_FLOAT_EQ(Live(c.kind), before + c.change);
  // The other two values are untouched.
  if (c.kind != Gate_Powerup_Type::Power) {
    EXPECT_FLOAT_EQ(shooter().Shoot_Power, power);
  }
  if (c.kind != Gate_Powerup_Type::Range) {
    EXPECT_FLOAT_EQ(shooter().Shoot_Range, range);
  }
  if (c.kind != Gate_Powerup_Type::FireRate) {
    EXPECT_FLOAT_EQ(shooter().Shoot_FireRate, rate);
  }
  EXPECT_EQ(audio->CountPlays(c.sound), 1);
  // Together with the check above, this shows that the opposite sound was not played as well.
  EXPECT_EQ(audio->CountPlays("PositiveGate") + audio->CountPlays("NegativeGate"), 1);
  EXPECT_FALSE(gate.IsOpen());
}

// A Range count of 1.5 adds 3, so 50 becomes 53, but -1.5 is taken as it is and gives 48.5. A
// count of 0 changes nothing and still plays the positive sound. The largest loss, 30, leaves 20,
// so no case brings a live value down to zero.
INSTANTIATE_TEST_SUITE_P(
    Kinds, GatePassTest,
    ::testing::Values(PassCase{Gate_Powerup_Type::Power, -2.0f, -2.0f, "NegativeGate"},
                      PassCase{Gate_Powerup_Type::Power, 0.0f, 0.0f, "PositiveGate"},
                      PassCase{Gate_Powerup_Type::Range, 1.5f, 3.0f, "PositiveGate"},
                      PassCase{Gate_Powerup_Type::Range, -1.5f, -1.5f, "NegativeGate"},
                      PassCase{Gate_Powerup_Type::FireRate, 4.0f, 4.0f, "PositiveGate"},
                      PassCase{Gate_Powerup_Type::FireRate, -30.0f, -30.0f, "NegativeGate"}));

// Four hits of 0.5 lift -2 to exactly 0. The unchanged power alone could also mean that the gate
// was missed, so the positive sound is the proof that it was taken, and taken as green.
TEST_F(GateObjectsTest, AGateShotGreenAddsItsNewCount) {
  Gate_Colored& gate = MakeGate(Gate_Powerup_Type::Power, -2.0f, 0.5f);
  Shoot(gate, 4);
  const float before = shooter().Shoot_Power;
  Move(MakeRunner("Player"), -12.0f);
  EXPECT_FLOAT_EQ(shooter().Shoot_Power, before);  // +0.0
  EXPECT_EQ(audio->CountPlays("PositiveGate"), 1);
}

TEST_F(GateObjectsTest, ASingleInsectTakesTheGateToo) {
  Gate_Colored& gate = MakeGate(Gate_Powerup_Type::FireRate, 2.0f, 1.0f);
  const float before = shooter().Shoot_FireRate;
  Move(MakeRunner("Player_Insect"), -12.0f);
  EXPECT_FLOAT_EQ(shooter().Shoot_FireRate, before + 2.0f);
  EXPECT_FALSE(gate.IsOpen());
}

TEST_F(GateObjectsTest, AnythingElseIsIgnored) {
  Gate_Colored& gate = MakeGate(Gate_Powerup_Type::FireRate, 2.0f, 1.0f);
  const float before = shooter().Shoot_FireRate;
  Move(MakeRunner("Untagged"), -12.0f);
  EXPECT_FLOAT_EQ(shooter().Shoot_FireRate, before);
  EXPECT_TRUE(gate.IsOpen());
  EXPECT_FLOAT_EQ(gate.Total_Count, 2.0f);
}

TEST_F(GateObjectsTest, AGateWithoutAHolderClosesAloneAndTakesEffectOnce) {
  Gate_Colored& gate = MakeGate(Gate_Powerup_Type::Power, 1.0f, 1.0f);
  // Stands at x 6 and so covers 4.5 to 7.5, well away from both runners. It shows that closing one
  // gate leaves an unrelated one alone.
  Gate_Colored& other = MakeGate(Gate_Powerup_Type::Power, 1.0f, 1.0f, 6.0f);
  const float before = shooter().Shoot_Power;
  // The squad's root and an insect reach the gate in the same step.
  auto& squad = MakeRunner("Player");
  auto& insect = MakeRunner("Player_Insect", 0.5f);
  // Both runners are moved by hand before each shared step; two calls of Move would send them
  // through one after the other. They touch the gate at frame 37 of 90, which leaves about 0.9 s
  // for it to shrink away.
  for (int i = 0; i < 90; ++i) {
    squad.transform().SetLocalPosition(squad.transform().localPosition - glm::vec3(0.0f, 0.0f, 0.25f));
    insect.transform().SetLocalPosition(insect.transform().localPosition - glm::vec3(0.0f, 0.0f, 0.25f));
    rt.Step(kFrame);
  }
  EXPECT_FLOAT_EQ(shooter().Shoot_Power, before + 1.0f);
  EXPECT_EQ(audio->CountPlays("PositiveGate"), 1);
  EXPECT_FALSE(gate.gameObject().activeSelf());  // shrunk away within the second
  EXPECT_TRUE(other.IsOpen());
  EXPECT_TRUE(other.gameObject().activeSelf());
}

TEST_F(GateObjectsTest, APairClosesAsOneAndItsOtherGateCanNoLongerBeTaken) {
  rt.BeginBatch();
  auto& holder = rt.CreateGameObject("Pair");
  auto& pair = holder.AddComponent<game::Gate>();
  rt.EndBatch();
  // The left gate covers x -3.1 to -0.1 and the right one 0.1 to 3.1. The runner at -1.6 covers
  // -2.2 to -1.0, so it can only touch the left.
  Gate_Colored& left = MakeGate(Gate_Powerup_Type::Power, 2.0f, 1.0f, -1.6f, -10.0f, &holder.transform());
  Gate_Colored& right = MakeGate(Gate_Powerup_Type::FireRate, 5.0f, 1.0f, 1.6f, -10.0f, &holder.transform());
  const float power = shooter().Shoot_Power, rate = shooter().Shoot_FireRate;
  auto& squad = MakeRunner("Player", -1.6f);
  Move(squad, -10.0f);
  EXPECT_TRUE(pair.IsClosing());
  EXPECT_FALSE(left.IsOpen());
  EXPECT_FALSE(right.IsOpen());
  // Steering across into the other gate while the pair shrinks changes nothing, nor do bullets.
  squad.transform().SetLocalPosition({1.6f, squad.transform().localPosition.y, squad.transform().localPosition.z});
  // Set back to -9, where the runner's front at -9.6 has not yet reached the gate's face at -9.8,
  // so the move below carries it into the right gate from the front.
  squad.transform().SetLocalPosition({squad.transform().localPosition.x, squad.transform().localPosition.y, -9.0f});
  Launch(right.transform().position() + glm::vec3(0, 1, 1.5f), {0, 0, -1});
  Move(squad, -12.0f);
  EXPECT_FLOAT_EQ(shooter().Shoot_Power, power + 2.0f);
  EXPECT_FLOAT_EQ(shooter().Shoot_FireRate, rate);
  EXPECT_FLOAT_EQ(right.Total_Count, 5.0f);
  Steps(40);
  // The holder is what shrinks and is switched off, taking both gates with it.
  EXPECT_FALSE(holder.activeSelf());
  EXPECT_FLOAT_EQ(holder.transform().localScale.x, 0.0f);
}

// The gates end 0.05 either side of the middle and the runner reaches 0.6 to each side, so both
// are touched in the same step. Which of them wins is left open: a gain of 2 or 3 passes, but 5
// would mean that both were taken.
TEST_F(GateObjectsTest, ASquadSpanningBothGatesOfAPairTakesOnlyOne) {
  rt.BeginBatch();
  auto& holder = rt.CreateGameObject("Pair");
  holder.AddComponent<game::Gate>();
  rt.EndBatch();
  MakeGate(Gate_Powerup_Type::Power, 2.0f, 1.0f, -1.55f, -10.0f, &holder.transform());
  MakeGate(Gate_Powerup_Type::Power, 3.0f, 1.0f, 1.55f, -10.0f, &holder.transform());
  const float before = shooter().Shoot_Power;
  Move(MakeRunner("Player"), -12.0f);  // the runner's box overlaps both gates at once
  const float gained = shooter().Shoot_Power - before;
  EXPECT_TRUE(gained == 2.0f || gained == 3.0f) << gained;
  EXPECT_EQ(audio->CountPlays("PositiveGate"), 1);
}

// ---------------------------------------------------------------- gates: the shared colour

TEST_F(GateObjectsTest, TheSharedColourStepsUpToThreeAndDownToZero) {
  // All seven gates, four positive and then three negative, are made before the squad moves, since
  // a gate that starts later would put the step back to 0 in the middle of the count.
  Gate_Colored& first = MakeGate(Gate_Powerup_Type::Power, 1.0f, 1.0f, 0.0f, -10.0f);
  EXPECT_EQ(Gate_Colored::ColorNumber, 0);
  EXPECT_EQ(net->color, kSteps[0]);
  (void)first;
  MakeGate(Gate_Powerup_Type::Power, 1.0f, 1.0f, 0.0f, -20.0f);
  MakeGate(Gate_Powerup_Type::Power, 1.0f, 1.0f, 0.0f, -30.0f);
  MakeGate(Gate_Powerup_Type::Power, 1.0f, 1.0f, 0.0f, -40.0f);
  MakeGate(Gate_Powerup_Type::Power, -1.0f, 1.0f, 0.0f, -50.0f);
  MakeGate(Gate_Powerup_Type::Power, -1.0f, 1.0f, 0.0f, -60.0f);
  MakeGate(Gate_Powerup_Type::Power, -1.0f, 1.0f, 0.0f, -70.0f);
  auto& squad = MakeRunner("Player");
  // The fourth positive gate finds the step at 3 and leaves it there; the three negative ones then
  // bring it down to 0.
  const int expected[] = {1, 2, 3, 3, 2, 1, 0};
  for (int i = 0; i < 7; ++i) {
    // Stops one unit behind each gate, at -11, -21 and so on, so exactly one more gate has been
    // taken at each check.
    Move(squad, -10.0f * static_cast<float>(i + 1) - 1.0f);
    EXPECT_EQ(Gate_Colored::ColorNumber, expected[i]) << "after gate " << i;
    EXPECT_EQ(net->color, kSteps[expected[i]]) << "after gate " << i;
  }
  // A red gate at step 0 stays at 0.
  MakeGate(Gate_Powerup_Type::Power, -1.0f, 1.0f, 0.0f, -75.0f);
  Move(squad, -77.0f);
  EXPECT_EQ(Gate_Colored::ColorNumber, 0);
}

TEST_F(GateObjectsTest, EveryGateThatStartsResetsTheSharedStep) {
  // The step is static and outlives a gate, so it is set by hand to a value that only the new
  // gate's Start can have cleared.
  Gate_Colored::ColorNumber = 3;
  MakeGate(Gate_Powerup_Type::Range, 1.0f, 1.0f);
  EXPECT_EQ(Gate_Colored::ColorNumber, 0);
  EXPECT_EQ(net->color, kSteps[0]);
}

// ---------------------------------------------------------------- wooden walls

class WoodWallTest : public GateObjectsTest {
 protected:
  // Pointers into the scene to the parts the tests look at; the scene owns the objects.
  struct Wall {
    game::Wood_Wall* wall;
    sr::Slider* bar;
    sr::GameObject* canvas;
    sr::BoxCollider* passage;
    std::vector<sr::Rigidbody*> planks;
    // Holds the container, which stands three levels above the wall: wall, holder, level,
    // container.
    sr::GameObject* grandparent;
  };

  // Container > level > holder > wall, like a level builds it; planks hang below the wall.
  Wall MakeWall(float health, float z = -10.0f, int planks = 3) {
    rt.BeginBatch();
    auto& container = rt.CreateGameObject("Levels");
    auto& level = rt.CreateGameObject("Level", &container.transform());
    auto& holder = rt.CreateGameObject("Holder", &level.transform());
    // The holder carries the position and the wall stays at its local origin, so Shoot has to aim
    // by the wall's world position.
    holder.transform().SetLocalPosition({0.0f, 0.0f, z});
    auto& go = rt.CreateGameObject("Wood_Wall", &holder.transform());
    auto& box = go.AddComponent<sr::BoxCollider>();
    box.SetIsTrigger(true);
    box.SetSize({4.0f, 2.4f, 0.6f});
    box.SetCenter({0.0f, 1.2f, 0.0f});
    auto& wall = go.AddComponent<game::Wood_Wall>();
    wall.health = health;
    Wall out{&wall, nullptr, nullptr, nullptr, {}, &container};
    for (int i = 0; i < planks; ++i) {
      auto& plank = rt.CreateGameObject("Plank_" + std::to_string(i), &go.transform());
      // The planks sit at heights 0.4, 1.2 and 2.0, spread over the wall's 2.4.
      plank.transform().SetLocalPosition({0.0f, 0.4f + 0.8f * static_cast<float>(i), 0.0f});
      out.planks.push_back(&plank.AddComponent<sr::Rigidbody>());
    }
    auto& canvas = rt.CreateGameObject("Canvas", &go.transform());
    out.bar = &canvas.AddComponent<sr::Slider>();
    out.canvas = &canvas;
    wall.Canvas = &canvas;
    auto& passage = rt.CreateGameObject("Passage", &go.transform());
    passage.AddComponent<game::Wood_Wall_Passage>();
    out.passage = &passage.AddComponent<sr::BoxCollider>();
    out.passage->SetIsTrigger(true);
    wall.BoxCollider_Gate = out.passage;
    rt.EndBatch();
    // Start decides in this step whether the wall stands. One that does not is switched off but
    // still returned, so a caller that needs a standing wall has to check activeSelf and try
    // again.
    rt.Step(kFrame);
    return out;
  }
};

struct PresenceCase {
  int level;
  int minPresent, maxPresent;  // of 40 walls
};

class WoodWallPresenceTest : public WoodWallTest, public ::testing::WithParamInterface<PresenceCase> {};

// The stored level counts from 0, so 4 is the fifth. With an even chance 40 walls give 20 on
// average with a spread of about 3, so the range 10 to 30 leaves wide room for luck and still
// rules out none or all.
TEST_P(WoodWallPresenceTest, WallsStandFromTheFifthLevelOnAboutHalfTheTime) {
  const PresenceCase c = GetParam();
  store.SetInt("CurrentLevel", c.level);
  int present = 0;
  for (int i = 0; i < 40; ++i) present += MakeWall(4.0f, -10.0f - static_cast<float>(i)).wall->gameObject().activeSelf();
  EXPECT_GE(present, c.minPresent);
  EXPECT_LE(present, c.maxPresent);
}

INSTANTIATE_TEST_SUITE_P(Levels, WoodWallPresenceTest,
                         ::testing::Values(PresenceCase{0, 0, 0}, PresenceCase{3, 0, 0}, PresenceCase{4, 10, 30},
                                           PresenceCase{9, 10, 30}));

TEST_F(WoodWallTest, EarlyLevelsDrawNoRandomNumber) {
  store.SetInt("CurrentLevel", 3);
  // A copy of the generator, not a reference. If the wall had drawn a number, the two would no
  // longer give the same next value.
  sr::Random before = rt.random();
  MakeWall(4.0f);
  EXPECT_EQ(rt.random().Range(0, 1000000), before.Range(0, 1000000));
}

struct WearCase {
  float health, power;
  int hitsToBreak;
  // In bar units, a quarter of the health that is left: (4 - 1.5) * 0.25 = 0.625.
  float barAfterFirstHit;
};

class WoodWallWearTest : public WoodWallTest, public ::testing::WithParamInterface<WearCase> {};

TEST_P(WoodWallWearTest, BulletsWearTheBarDownAndTheWallBreaksAtTheRightHit) {
  const WearCase c = GetParam();
  store.SetInt("CurrentLevel", 4);
  Wall w;
  // About half of the walls do not stand, so new ones are made until one does. This relies on the
  // level set above: below level 4 no wall stands and the loop would not end.
  do w = MakeWall(c.health); while (!w.wall->gameObject().activeSelf());
  w.bar->SetRange(0.0f, c.health * 0.25f);
  w.bar->SetValue(c.health * 0.25f);
  for (int hit = 1; hit <= c.hitsToBreak; ++hit) {
    // Checked before each hit, so a wall that breaks too early fails here and one that breaks too
    // late fails after the loop.
    EXPECT_FALSE(w.wall->IsBroken()) << "before hit " << hit;
    Shoot(*w.wall, 1, c.power);
    if (hit == 1) {
      Steps(15);  // the bar slides down over 0.2 s
      EXPECT_NEAR(w.bar->value(), c.barAfterFirstHit, 1e-5f);
    }
  }
  EXPECT_TRUE(w.wall->IsBroken());
}

// With 4 health and 1.5 a hit the wall goes through 2.5 and 1.0 to -0.5. In the last case 10 less
// three hits of 3.3 leaves a hair under 0.1, and that small rest already counts as broken.
INSTANTIATE_TEST_SUITE_P(Walls, WoodWallWearTest,
                         ::testing::Values(WearCase{4.0f, 1.5f, 3, 0.625f}, WearCase{4.0f, 4.0f, 1, 0.0f},
                                           WearCase{3.0f, 1.0f, 3, 0.5f}, WearCase{10.0f, 3.3f, 3, 1.675f}));

TEST_F(WoodWallTest, AHealthOfExactlyOneTenthInSinglePrecisionDoesNotBreak) {
  store.SetInt("CurrentLevel", 4);
  Wall w;
  do w = MakeWall(0.2f); while (!w.wall->gameObject().activeSelf());
  // 0.2f is exactly twice 0.1f, so the subtraction leaves 0.1f without rounding. In single
  // precision that is slightly more than one tenth, which is why the wall still stands; the next
  // hit takes it to about 0.09 and breaks it.
  Shoot(*w.wall, 1, 0.1f);
  EXPECT_FLOAT_EQ(w.wall->Health(), 0.1f);
  EXPECT_FALSE(w.wall->IsBroken());
  Shoot(*w.wall, 1, 0.01f);
  EXPECT_TRUE(w.wall->IsBroken());
}

TEST_F(WoodWallTest, TheBreakBlastsThePlanksUpOpensThePassageAndTheWallIsGoneFiveSecondsLater) {
  store.SetInt("CurrentLevel", 4);
  Wall w;
  do w = MakeWall(1.0f); while (!w.wall->gameObject().activeSelf());
  // While the wall stands its own trigger does the work: the passage is shut and the planks hang
  // without gravity. The break must turn all of this round.
  EXPECT_FALSE(w.passage->enabled());
  for (auto* plank : w.planks) EXPECT_FALSE(plank->useGravity);
  Shoot(*w.wall, 1);
  ASSERT_TRUE(w.wall->IsBroken());
  EXPECT_TRUE(w.passage->enabled());
  EXPECT_FALSE(w.wall->GetComponent<sr::BoxCollider>()->enabled());
  EXPECT_FALSE(w.canvas->activeSelf());
  EXPECT_EQ(w.wall->transform().parent(), &w.grandparent->transform());  // the great-grandparent
  EXPECT_EQ(audio->CountPlays("Wall_Smash"), 1);
  for (auto* plank : w.planks) {
    EXPECT_TRUE(plank->useGravity);
    // Each plank flies upwards, tilted at random, at 5 to 15 units per second.
    const float speed = glm::length(plank->velocity);
    EXPECT_GT(plank->velocity.y, 0.0f);
    // Gravity has been on since the break and a few frames may have passed, slowing a rising
    // plank, so the lower bound is 2.5 and not the full launch speed of 5.
    EXPECT_GE(speed, 5.0f * 0.5f);
    EXPECT_LE(speed, 15.0f);
  }
  // A later bullet flies through the passage and does not wear the broken wall.
  const int effects = HitEffects();
  Shoot(*w.wall, 1);
  EXPECT_EQ(HitEffects(), effects);
  // The two Shoot calls used at most 8 frames since the break. With about 288 more the wall is
  // still under 5 s, at roughly 4.93; the 30 frames after that take it past the limit.
  Steps(static_cast<int>(4.8f / kFrame));
  EXPECT_TRUE(w.wall->gameObject().activeSelf());
  Steps(30);
  EXPECT_FALSE(w.wall->gameObject().activeSelf());
}

TEST_F(WoodWallTest, TheSquadRunningIntoAStandingWallTwiceIsPushedBackOnce) {
  store.SetInt("CurrentLevel", 4);
  Wall w;
  do w = MakeWall(50.0f); while (!w.wall->gameObject().activeSelf());
  auto& squad = MakeRunner("Player", 0.0f, /*withController=*/true);
  Move(squad, -12.0f);
  squad.transform().SetLocalPosition({squad.transform().localPosition.x, squad.transform().localPosition.y, 0.0f});  // back, and into it again
  // Lets the physics see the runner outside the wall, so that the second run is a fresh entry.
  Steps(2);
  Move(squad, -12.0f);
  EXPECT_TRUE(w.wall->HasPushedBack());
  EXPECT_EQ(audio->CountPlays("Hurt"), 1);
  // Single insects and a "Player" without the squad's controller are not pushed back.
  Wall other;
  do other = MakeWall(50.0f, -20.0f); while (!other.wall->gameObject().activeSelf());
  // Both of these runners also cross the first wall on their way to -22. It has used up its single
  // push-back, so the Hurt count must stay at 1 there too.
  Move(MakeRunner("Player_Insect", 0.0f, true), -22.0f);
  Move(MakeRunner("Player", 0.0f, false), -22.0f);
  EXPECT_FALSE(other.wall->HasPushedBack());
  EXPECT_EQ(audio->CountPlays("Hurt"), 1);
}

// ---------------------------------------------------------------- the end of a level

class FinishPiecesTest : public GateObjectsTest {};

TEST_F(FinishPiecesTest, TheMergeGateActsOnceAndOnlyForTheSquadsOwnCollider) {
  int merges = 0;
  hub().OnEnterMergeGate.AddUnowned([&] { ++merges; });
  rt.BeginBatch();
  auto& go = rt.CreateGameObject("Final_Gate");
  go.transform().SetLocalPosition({0.0f, 0.0f, -10.0f});
  auto& box = go.AddComponent<sr::BoxCollider>();
  box.SetIsTrigger(true);
  box.SetSize({10.0f, 3.0f, 1.0f});
  auto& gate = go.AddComponent<game::Final_Gate>();
  rt.EndBatch();
  // The insect goes first, while the gate is unused; after the squad had passed, a count that does
  // not rise would prove nothing about the tag.
  Move(MakeRunner("Player_Insect"), -12.0f);
  EXPECT_EQ(merges, 0);
  auto& squad = MakeRunner("Player");
  Move(squad, -12.0f);
  squad.transform().SetLocalPosition({squad.transform().localPosition.x, squad.transform().localPosition.y, 0.0f});
  // Two frames away from the gate make the next run a new entry, so the single merge comes from
  // the gate's own memory and not from a contact that never ended.
  Steps(2);
  Move(squad, -12.0f);
  EXPECT_EQ(merges, 1);
  EXPECT_TRUE(gate.IsUsed());
  // Bullets fly through it.
  const int effects = HitEffects();
  Launch({3.0f, 1.0f, -7.0f}, {0, 0, -1});  // beside the runners standing behind it
  Steps(10);
  EXPECT_EQ(HitEffects(), effects);
}

struct StageCase {
  int skin;
  int shown;  // index into Spiders, or -1 for the gift
};

class FinalStageTest : public GateObjectsTest, public ::testing::WithParamInterface<StageCase> {};

TEST_P(FinalStageTest, ShowsTheCurrentSkinOrTheGift) {
  const StageCase c = GetParam();
  store.SetInt("CurrentSpider", c.skin);
  rt.BeginBatch();
  auto& go = rt.CreateGameObject("Final_Stage");
  auto& stage = go.AddComponent<game::Final_Stage>();
  std::vector<sr::GameObject*> spiders;
  for (int i = 0; i < 3; ++i) {
    spiders.push_back(&rt.CreateGameObject("Spider_" + std::to_string(i), &go.transform()));
    // Spiders and gift all start hidden, so whatever is active after the step was switched on by
    // the stage.
    spiders.back()->SetActive(false);
    stage.Spiders.emplace_back(spiders.back());
  }
  auto& gift = rt.CreateGameObject("Gift", &go.transform());
  gift.SetActive(false);
  stage.Gift = &gift;
  rt.EndBatch();
  rt.Step(kFrame);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(spiders[static_cast<std::size_t>(i)]->activeSelf(), i == c.shown) << i;
  EXPECT_EQ(gift.activeSelf(), c.shown < 0);
}

// There are three spiders, so 0 and 2 are the first and last valid skins. 3 is one past the end,
// and together with 19 and -1 it must fall back to the gift with no spider shown.
INSTANTIATE_TEST_SUITE_P(Skins, FinalStageTest,
                         ::testing::Values(StageCase{0, 0}, StageCase{2, 2}, StageCase{3, -1}, StageCase{19, -1},
                                           StageCase{-1, -1}));

TEST_F(FinishPiecesTest, TheLatestMarkerSetsTheBonusAndTheRewardText) {
  rt.BeginBatch();
  auto& squad = MakeRunner("Player");
  auto& chooser = squad.AddComponent<game::BonusChooser>();
  auto& text = rt.CreateGameObject("Reward_Text").AddComponent<sr::Text>();
  // A text the chooser would not write by itself, so an unwanted update is noticed.
  text.text = "start";
  chooser.Reward_Text = &text;
  rt.EndBatch();
  std::vector<sr::TweenAnimation*> pulses;
  auto marker = [&](int value, float z) {
    rt.BeginBatch();
    auto& go = rt.CreateGameObject("Marker_" + std::to_string(value));
    go.transform().SetLocalPosition({0.0f, 0.0f, z});
    auto& box = go.AddComponent<sr::BoxCollider>();
    box.SetIsTrigger(true);
    box.SetSize({10.0f, 2.0f, 0.6f});
    auto& pulse = go.AddComponent<sr::TweenAnimation>();
    pulse.id = "BIgSmall";
    pulse.preset = sr::TweenPreset::Pulse;
    pulse.loops = 1;
    pulse.autoplay = false;
    pulses.push_back(&pulse);
    go.AddComponent<game::BonusItem>().BonusValue = value;
    rt.EndBatch();
  };
  // The values are deliberately not in rising order: going from 5 to 3 shows that the last marker
  // counts, not the highest.
  marker(2, -5.0f);
  marker(5, -10.0f);
  marker(3, -15.0f);
  // A trigger without a marker changes nothing.
  rt.BeginBatch();
  auto& plain = rt.CreateGameObject("Plain");
  plain.transform().SetLocalPosition({0.0f, 0.0f, -2.0f});
  plain.AddComponent<sr::BoxCollider>().SetIsTrigger(true);
  rt.EndBatch();
  // At -3 the runner has met the plain trigger at -2, but its front at -3.6 is still short of the
  // first marker's face at -4.7. The bonus is therefore still its starting value of 1.
  Move(squad, -3.0f);
  EXPECT_EQ(chooser.Bonus, 1);
  EXPECT_EQ(text.text, "start");

  // Runs through the markers for 2 and 5 in one go; only the second may remain.
  Move(squad, -11.0f);
  EXPECT_EQ(chooser.Bonus, 5);
  // The reward is 150 times the bonus: 5 gives 750, and 3 gives 450 below.
  EXPECT_EQ(text.text, "750");
  EXPECT_TRUE(pulses[1]->IsPlaying());
  Move(squad, -16.0f);
  EXPECT_EQ(chooser.Bonus, 3);
  EXPECT_EQ(text.text, "450");
  EXPECT_TRUE(pulses[2]->IsPlaying());
}

TEST_F(FinishPiecesTest, TheHumanFigureSwitchesToItsRestPoseWhenReset) {
  rt.BeginBatch();
  auto& go = rt.CreateGameObject("Human");
  auto& human = go.AddComponent<game::Level_Human>();
  auto& figure = rt.CreateGameObject("Figure", &go.transform());
  auto& animator = figure.AddComponent<sr::Animator>();
  // Switched off beforehand, so finding it enabled after the first frame shows that the human
  // turned it on.
  animator.SetEnabled(false);
  auto& pose = rt.CreateGameObject("Pose", &go.transform());
  human.HumanPose = &pose;
  rt.EndBatch();
  rt.Step(kFrame);
  EXPECT_FALSE(pose.activeSelf());
  EXPECT_TRUE(animator.enabled());
  EXPECT_TRUE(figure.activeSelf());
  for (int i = 0; i < 2; ++i) {  // every damaging hit calls it; the picture stays the same
    human.ResetToInitialPositions();
    EXPECT_TRUE(pose.activeSelf());
    EXPECT_FALSE(animator.enabled());
    EXPECT_FALSE(figure.activeSelf());
  }
}

// ---------------------------------------------------------------- scenery

TEST_F(GateObjectsTest, TheRoadScrollsTwoTextureLengthsASecondInEveryState) {
  rt.BeginBatch();
  auto& go = rt.CreateGameObject("Road");
  auto& renderer = go.AddComponent<sr::MeshRenderer>();
  renderer.SetSharedMaterial(sr::MakeMaterial({1, 1, 1, 1}, "road"));
  renderer.sharedMaterial()->offset = {0.3f, 0.7f};
  // Kept before the first frame, so the test can still reach the original material after the road
  // has taken its own.
  const sr::MaterialPtr shared = renderer.sharedMaterial();
  auto& road = go.AddComponent<game::Road>();
  rt.EndBatch();
  Steps(30);
  ASSERT_NE(road.Material(), nullptr);
  EXPECT_NE(road.Material(), shared.get());  // its own instance: other roads are left alone
  EXPECT_EQ(shared->offset, glm::vec2(0.3f, 0.7f));
  // 30 frames are half a second, and at two lengths a second downwards that is -1. The offset
  // starts from zero and not from the material's 0.7, which would give -0.3. One frame is worth
  // about 0.033, so the tolerance allows for one frame more or less.
  EXPECT_NEAR(road.Material()->offset.y, -1.0f, 0.05f);
  EXPECT_EQ(road.Material()->offset.x, 0.0f);
  // On and on through the states, without wrapping.
  Ask(game::GameState::MissionStart);
  Steps(60);
  Ask(game::GameState::MissionFail);
  Steps(60);
  // 150 frames in all, or 2.5 s, make -5. An offset wrapped into one texture length could not get
  // there.
  EXPECT_NEAR(road.Material()->offset.y, -5.0f, 0.1f);
}

struct RotateCase {
  float speed;
  glm::vec3 angles;
  float seconds;
  glm::vec3 expectedDegrees;
};

class RotateTest : public GateObjectsTest, public ::testing::WithParamInterface<RotateCase> {};

TEST_P(RotateTest, TurnsByAnglesTimesSpeedTimesTime) {
  const RotateCase c = GetParam();
  rt.BeginBatch();
  auto& go = rt.CreateGameObject("Spinner");
  auto& spin = go.AddComponent<game::Rotate>();
  spin.speed = c.speed;
  spin.eulerAngles = c.angles;
  rt.EndBatch();
  rt.Step(kFrame);  // Start and the first turn
  // Read after the first frame, so only the turns of the counted frames are measured.
  const glm::quat start = go.transform().localRotation;
  // Rounded, because dividing by a frame time held in single precision can land just below the
  // whole number, and a plain cast would then lose a frame.
  Steps(static_cast<int>(std::lround(c.seconds / kFrame)));
  const glm::quat turned = glm::inverse(start) * go.transform().localRotation;
  const glm::quat expected = glm::quat(glm::radians(c.expectedDegrees));
  // A quaternion and its negative are the same rotation, so only the size of the dot product
  // matters; 1 means equal.
  EXPECT_NEAR(std::abs(glm::dot(turned, expected)), 1.0f, 1e-4f);
}

// The turn of a frame is kept while the step stays the same: it must still be exactly the turn worked
// out afresh, also when the frame time or the rate changes between frames.
TEST_F(GateObjectsTest, RotateTurnsTheSameBitsAsATurnWorkedOutEveryFrame) {
  rt.BeginBatch();
  auto& go = rt.CreateGameObject("Spinner");
  auto& spin = go.AddComponent<game::Rotate>();
  spin.speed = 1.5f;
  spin.eulerAngles = {10.0f, 120.0f, -35.0f};
  rt.EndBatch();
  rt.Step(kFrame);
  glm::quat expected = go.transform().localRotation;
  // Holds repeated frame times as well as changes in both directions, so a kept turn is both
  // reused and replaced within each round.
  const float frames[] = {kFrame, kFrame, 1.0f / 30.0f, kFrame, kFrame, 1.0f / 30.0f, 1.0f / 30.0f, kFrame};
  for (int round = 0; round < 3; ++round) {
    // Speed and angles change in separate rounds, while the frame time stays the same across the
    // boundary, so each of them must be enough to replace the kept turn.
    if (round == 1) spin.speed = -0.5f;
    if (round == 2) spin.eulerAngles = {0.0f, 60.0f, 0.0f};
    for (float dt : frames) {
      rt.Step(dt);
      // The order of the factors matters: float products round differently when regrouped, and the
      // comparison is bit for bit. The delta comes from the runtime's clock, not from dt, so both
      // sides use the same number.
      expected = expected * glm::quat(glm::radians(spin.eulerAngles * spin.speed * rt.time().deltaTime));
      ASSERT_TRUE(sr::BitwiseEqual(go.transform().localRotation, expected)) << "round " << round;
    }
  }
}

// The expected degrees are angles * speed * seconds, for example 90 * 1 * 0.5 = 45. Zero speed and
// zero angles must each leave the object still, and a negative speed turns it the other way.
INSTANTIATE_TEST_SUITE_P(Rates, RotateTest,
                         ::testing::Values(RotateCase{0.0f, {0, 90, 0}, 1.0f, {0, 0, 0}},
                                           RotateCase{3.0f, {0, 0, 0}, 1.0f, {0, 0, 0}},
                                           RotateCase{1.0f, {0, 90, 0}, 0.5f, {0, 45, 0}},
                                           RotateCase{2.0f, {0, 0, 30}, 1.0f, {0, 0, 60}},
                                           RotateCase{-1.0f, {0, 60, 0}, 1.0f, {0, -60, 0}}));

}  // namespace
