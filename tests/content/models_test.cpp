// Code-built models: insects of every kind, their gait, and the level-object models game code
// finds parts of by name.
#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "content/level_objects/enemies.h"
#include "content/models/chest_model.h"
#include "content/models/gate_model.h"
#include "content/models/grid_cell_model.h"
#include "content/models/insect_gait.h"
#include "content/models/insect_model.h"
#include "content/models/model_kit.h"
#include "content/models/money_models.h"
#include "content/models/obstacle_models.h"
#include "content/models/road_model.h"
#include "engine/anim/animator.h"
#include "engine/core/bitwise_equal.h"

namespace {

using namespace content;
using sr::GameObject;
using sr::MeshRenderer;

// Sixty steps of this length make one second of game time, the unit behind the step counts in the
// gait tests.
constexpr float kDt = 1.0f / 60.0f;

// Starts inside out, with min at the largest float and max at the lowest, so the first point added
// sets both. With no points added, min stays above max.
struct Bounds {
  glm::vec3 min{std::numeric_limits<float>::max()};
  glm::vec3 max{std::numeric_limits<float>::lowest()};
  glm::vec3 size() const { return max - min; }
};

// World bounds of every visible part: the corners of each unit mesh's box, carried to world space.
Bounds WorldBounds(GameObject& root) {
  Bounds b;
  for (MeshRenderer* r : root.GetComponentsInChildren<MeshRenderer>()) {
    const glm::mat4 m = r->transform().localToWorldMatrix();
    // Planes are flat in Y, quads in Z.
    const glm::vec3 half{0.5f, r->mesh == sr::MeshKind::Plane ? 0.0f : 0.5f, r->mesh == sr::MeshKind::Quad ? 0.0f : 0.5f};
    // The three low bits of i choose the sign on each axis: i = 5, binary 101, gives +x, -y, +z.
    // Flat meshes yield each corner twice, which does no harm. For round meshes the result can
    // exceed the visible shape: the box of a unit sphere turned 45 degrees reaches 0.71 from its
    // centre, the sphere itself 0.5.
    for (int i = 0; i < 8; ++i) {
      const glm::vec3 c{(i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z};
      const glm::vec3 w = glm::vec3(m * glm::vec4(c, 1.0f));
      b.min = glm::min(b.min, w);
      b.max = glm::max(b.max, w);
    }
  }
  return b;
}

// Walks the hierarchy depth first, parents before children, so the same insect gives its legs in
// the same order on each call. The pose comparisons match legs by index and depend on that.
std::vector<GameObject*> Legs(GameObject& root) {
  std::vector<GameObject*> legs;
  // A std::function rather than a plain lambda, because the body calls itself through the captured
  // name.
  std::function<void(GameObject&)> walk = [&](GameObject& go) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (go.name.rfind("Leg_", 0) == 0) legs.push_back(&go);
    for (sr::Transform* c : go.transform().children()) walk(c->gameObject());
  };
  walk(root);
  return legs;
}

// A missing part is recorded as a failure and the root is returned in its place, so the test
// carries on without a null reference. Checks on whether a part exists call FindPart directly.
GameObject& Part(GameObject& root, std::string_view name) {
  GameObject* p = FindPart(root, name);
  if (!p) ADD_FAILURE() << root.name << " has no part " << name;
  return p ? *p : root;
}

// The foot is searched for below the named leg, since each leg has a part called "Foot" and a
// search from the insect could not tell them apart.
glm::vec3 FootWorld(GameObject& insect, std::string_view leg) {
  return FindPart(Part(insect, leg), "Foot")->transform().position();
}

TEST(InsectModelTest, EveryKindBuildsAWholeInsect) {
  for (InsectKind kind : kAllInsectKinds) {
    SCOPED_TRACE(std::string(InsectKindName(kind)));
    sr::Runtime rt;
    GameObject& insect = BuildInsect(rt, kind, nullptr);
    const int expectedLegs = kind == InsectKind::Spider ? 8 : 6;
    const std::vector<GameObject*> legs = Legs(insect);
    EXPECT_EQ(static_cast<int>(legs.size()), expectedLegs);
    ASSERT_NE(insect.GetComponent<InsectGait>(), nullptr);
    EXPECT_EQ(insect.GetComponent<InsectGait>()->legCount(), expectedLegs);
    EXPECT_NE(insect.GetComponent<sr::Animator>(), nullptr);
    for (GameObject* leg : legs) {
      EXPECT_NE(FindPart(*leg, "Thigh"), nullptr) << leg->name;
      EXPECT_NE(FindPart(*leg, "Foot"), nullptr) << leg->name;
    }
    for (const char* name : {"Model", "Body", "Thorax", "Abdomen", "Head", "Eye_L", "Eye_R"})
      EXPECT_NE(FindPart(insect, name), nullptr) << name;
    // One kind of feeler is enough, and the left one stands for the pair.
    const bool feelers = FindPart(insect, "Antenna_L") || FindPart(insect, "Mandible_L") || FindPart(insect, "Fang_L");
    EXPECT_TRUE(feelers);

    // Feet on the ground, facing +Z: the head is ahead of the abdomen.
    const Bounds b = WorldBounds(insect);
    const float size = GetInsectSpec(kind).size;
    // The tolerance grows with the insect: a size of 2 allows the lowest point to be 0.12 off the
    // ground.
    EXPECT_NEAR(b.min.y, 0.0f, 0.06f * size);
    EXPECT_GT(Part(insect, "Head").transform().position().z, Part(insect, "Abdomen").transform().position().z);
    // Left legs on the left, right legs on the right.
    EXPECT_LT(FootWorld(insect, "Leg_L1").x, -0.1f * size);
    EXPECT_GT(FootWorld(insect, "Leg_R1").x, 0.1f * size);
  }
}

// Colour and size are both compared for each pair of kinds, so two kinds that share a colour fail
// even when their sizes differ.
TEST(InsectModelTest, KindsDifferInColourAndSize) {
  sr::Runtime rt;
  struct Built {
    InsectKind kind;
    glm::vec4 color;
    glm::vec3 extent;
  };
  std::vector<Built> built;
  for (InsectKind kind : kAllInsectKinds) {
    GameObject& insect = BuildInsect(rt, kind, nullptr);
    // Insects are set 10 units apart along X, the first at zero. Extents are differences of
    // bounds, so the shift doesn't affect the sizes compared below.
    insect.transform().SetLocalPosition({10.0f * static_cast<float>(built.size()), insect.transform().localPosition.y, insect.transform().localPosition.z});
    built.push_back({kind, FindRenderer(insect, "Thorax")->sharedMaterial()->color, WorldBounds(insect).size()});
  }
  // Starting j at i + 1 visits each pair once and never compares a kind with itself.
  for (std::size_t i = 0; i < built.size(); ++i)
    for (std::size_t j = i + 1; j < built.size(); ++j) {
      SCOPED_TRACE(std::string(InsectKindName(built[i].kind)) + " vs " + std::string(InsectKindName(built[j].kind)));
      EXPECT_GT(glm::length(glm::vec3(built[i].color - built[j].color)), 0.2f);
      // The difference is relative to the larger of the two on each axis: widths of 1.0 and 1.25
      // give 0.25 / 1.25 = 0.2. One axis above 3 percent is enough to tell the two apart.
      const glm::vec3 rel = glm::abs(built[i].extent - built[j].extent) / glm::max(built[i].extent, built[j].extent);
      EXPECT_GT(std::max({rel.x, rel.y, rel.z}), 0.03f) << "same silhouette size";
    }
  // The enemy and the bonus leader stand out from every player skin by size.
  auto volume = [&](InsectKind k) {
    for (const Built& b : built)
      if (b.kind == k) return b.extent.x * b.extent.y * b.extent.z;
    return 0.0f;
  };
  for (InsectKind player : kPlayerInsectKinds) {
    EXPECT_GT(volume(InsectKind::Spider), volume(player) * 1.3f) << InsectKindName(player);
    EXPECT_GT(volume(InsectKind::Leader), volume(player) * 1.5f) << InsectKindName(player);
  }
}

// The check is on whether two insects hold the same material object; equal colours in separate
// materials would not pass.
TEST(InsectModelTest, SameKindsShareMaterialsSoTheyBatch) {
  sr::Runtime rt;
  GameObject& a = BuildInsect(rt, InsectKind::Ant, nullptr);
  GameObject& b = BuildInsect(rt, InsectKind::Ant, nullptr);
  GameObject& c = BuildInsect(rt, InsectKind::Beetle, nullptr);
  EXPECT_EQ(FindRenderer(a, "Thorax")->sharedMaterial(), FindRenderer(b, "Thorax")->sharedMaterial());
  EXPECT_NE(FindRenderer(a, "Thorax")->sharedMaterial(), FindRenderer(c, "Thorax")->sharedMaterial());
}

// Everything that moves in an insect's pose, to compare whole poses between frames.
std::vector<glm::quat> Pose(GameObject& insect) {
  // Leg rotations come first, in the order of Legs, and the body's rotation is last. The body's
  // bob is a change of position, so it isn't in here and is checked through BodyHeight.
  std::vector<glm::quat> pose;
  for (GameObject* leg : Legs(insect)) pose.push_back(leg->transform().localRotation);
  pose.push_back(Part(insect, "Body").transform().localRotation);
  return pose;
}
float BodyHeight(GameObject& insect) { return Part(insect, "Body").transform().localPosition.y; }
// Compares component by component with a small tolerance. A quaternion and its negation count as
// different here although they describe the same turn, so a pose has to come back with the same
// signs.
bool SamePose(const std::vector<glm::quat>& a, const std::vector<glm::quat>& b) {
  for (std::size_t i = 0; i < a.size(); ++i)
    if (glm::length(glm::vec4(a[i].x - b[i].x, a[i].y - b[i].y, a[i].z - b[i].z, a[i].w - b[i].w)) > 1e-6f)
      return false;
  return a.size() == b.size();
}

TEST(InsectGaitTest, WalkStepsInTripodsAndIdleHoldsTheRestPose) {
  sr::Runtime rt;
  GameObject& ant = BuildInsect(rt, InsectKind::Ant, nullptr);
  auto& animator = *ant.GetComponent<sr::Animator>();
  // The rest pose and foot positions are taken before the first step, so they show the insect as
  // built, before its gait has had a chance to move anything.
  const std::vector<glm::quat> rest = Pose(ant);
  const float restBody = BodyHeight(ant);
  const glm::vec3 restL1 = FootWorld(ant, "Leg_L1");
  const glm::vec3 restR1 = FootWorld(ant, "Leg_R1");
  const glm::vec3 restR2 = FootWorld(ant, "Leg_R2");

  for (int i = 0; i < 20; ++i) rt.Step(kDt);
  EXPECT_TRUE(SamePose(Pose(ant), rest)) << "an idle insect must not move";

  animator.SetTrigger("Walk");
  // The extremes start far outside the reachable range so the first sample replaces them, while
  // bodyMax starts at rest because the bob is measured upwards from there.
  float l1Min = 1e9f, l1Max = -1e9f, bodyMax = restBody;
  int tripodAgree = 0, oppositeAgree = 0, samples = 0;
  std::vector<glm::quat> last = Pose(ant);
  int changedFrames = 0;
  for (int i = 0; i < 60; ++i) {
    rt.Step(kDt);
    const std::vector<glm::quat> now = Pose(ant);
    if (!SamePose(now, last)) ++changedFrames;
    last = now;
    // Swing is measured as the foot's distance along Z from its place at rest, positive being
    // forward, so legs mounted at different points on the body can be compared by sign.
    const float dL1 = FootWorld(ant, "Leg_L1").z - restL1.z;
    const float dR1 = FootWorld(ant, "Leg_R1").z - restR1.z;
    const float dR2 = FootWorld(ant, "Leg_R2").z - restR2.z;
    l1Min = std::min(l1Min, dL1);
    l1Max = std::max(l1Max, dL1);
    bodyMax = std::max(bodyMax, BodyHeight(ant));
    // Frames with a foot within 0.02 of its rest position are left out, since the sign there flips
    // as feet pass through the middle. With offsets of 0.1, -0.1 and 0.1 for L1, R1 and R2, both
    // counters go up.
    if (std::abs(dL1) > 0.02f && std::abs(dR1) > 0.02f && std::abs(dR2) > 0.02f) {
      ++samples;
      if ((dL1 > 0) == (dR2 > 0)) ++tripodAgree;     // L1 and R2 step together
      if ((dL1 > 0) != (dR1 > 0)) ++oppositeAgree;   // L1 and R1 step in turn
    }
  }
  EXPECT_TRUE(ant.GetComponent<InsectGait>()->walking());
  // Out of 60 steps, two may leave the pose unchanged.
  EXPECT_GE(changedFrames, 58) << "the legs move every frame of a walk";
  // The front-left foot swings both forward and back of where it stood.
  EXPECT_GT(l1Max, 0.05f);
  EXPECT_LT(l1Min, -0.05f);
  EXPECT_GT(bodyMax, restBody + 0.01f) << "the body bobs";
  // Without enough samples the two equalities below would hold emptily, as 0 equals 0.
  ASSERT_GT(samples, 20);
  EXPECT_EQ(tripodAgree, samples);
  EXPECT_EQ(oppositeAgree, samples);

  animator.SetTrigger("Idle");
  // A third of a second is allowed for the legs to settle back; the later 30 steps then show that
  // the pose doesn't drift.
  for (int i = 0; i < 20; ++i) rt.Step(kDt);
  EXPECT_FALSE(ant.GetComponent<InsectGait>()->walking());
  EXPECT_TRUE(SamePose(Pose(ant), rest)) << "idle returns to the pose it was built in";
  EXPECT_FLOAT_EQ(BodyHeight(ant), restBody);
  for (int i = 0; i < 30; ++i) rt.Step(kDt);
  EXPECT_TRUE(SamePose(Pose(ant), rest)) << "and holds it";
}

TEST(InsectGaitTest, SpiderAlternatesFourAndFourAndAPausedGameFreezesTheWalk) {
  sr::Runtime rt;
  GameObject& spider = BuildInsect(rt, InsectKind::Spider, nullptr);
  spider.GetComponent<sr::Animator>()->SetTrigger("Walk");
  std::vector<glm::vec3> rest;
  const std::vector<GameObject*> legs = Legs(spider);
  // The walk has been triggered but no step has run yet, so these are still the feet at rest. The
  // entries line up with legs by index.
  for (GameObject* leg : legs) rest.push_back(FindPart(*leg, "Foot")->transform().position());
  // 25 steps are about 0.42 seconds. The moment matters: the counts below need each of the eight
  // feet more than 0.01 away from rest.
  for (int i = 0; i < 25; ++i) rt.Step(kDt);  // well into the stride
  int forward = 0, back = 0;
  for (std::size_t i = 0; i < legs.size(); ++i) {
    const float dz = FindPart(*legs[i], "Foot")->transform().position().z - rest[i].z;
    if (dz > 0.01f) ++forward;
    if (dz < -0.01f) ++back;
  }
  EXPECT_EQ(forward, 4);
  EXPECT_EQ(back, 4);

  // Taken in mid-stride, so a gait that fell back to its rest pose while paused would fail the
  // comparison just as one that kept walking would.
  const std::vector<glm::quat> before = Pose(spider);
  // The runtime is still stepped while paused; zero time scale alone has to hold the legs still.
  rt.time().timeScale = 0.0f;
  for (int i = 0; i < 10; ++i) rt.Step(kDt);
  EXPECT_TRUE(SamePose(Pose(spider), before));
}

// Nothing walks an enemy, so its gait is off: it must stand exactly as an insect of its sheet entry
// whose gait is on and idle.
TEST(InsectGaitTest, AnEnemyStandsAsAnIdleInsectWithItsGaitOff) {
  sr::Runtime rt;
  // Templates have to be registered before Instantiate can create an enemy by name.
  RegisterEnemyTemplates(rt);
  const std::vector<std::pair<std::string, InsectKind>> enemies = {
      {EnemyTemplate(0), InsectKind::Spider},     {EnemyTemplate(1), InsectKind::Ant},
      {EnemyTemplate(2), InsectKind::Beetle},     {EnemyTemplate(3), InsectKind::StagBeetle},
      {BonusEnemyTemplate(0), InsectKind::Wasp},  {BonusEnemyTemplate(1), InsectKind::Ladybug},
      {BonusEnemyTemplate(2), InsectKind::Mantis}};
  for (const auto& [name, kind] : enemies) {
    SCOPED_TRACE(name);
    GameObject& enemy = rt.Instantiate(name, nullptr);
    // The gait is looked for among the children because the insect may sit below the enemy's root.
    // Pose and BodyHeight below are therefore taken from the gait's own object.
    InsectGait* gait = enemy.GetComponentInChildren<InsectGait>(true);
    ASSERT_NE(gait, nullptr);
    EXPECT_FALSE(gait->enabled());
    // Built from the enemy's spec rather than from the plain kind, so that both insects have the
    // same measurements and only the gait's state differs.
    GameObject& idle = BuildInsect(rt, EnemyInsectSpec(kind), nullptr);
    ASSERT_TRUE(idle.GetComponent<InsectGait>()->enabled());
    // Gives the enabled gait time to write its idle pose; comparing straight after building would
    // not test what that gait does.
    for (int i = 0; i < 10; ++i) rt.Step(kDt);
    EXPECT_TRUE(SamePose(Pose(gait->gameObject()), Pose(idle)));
    EXPECT_FLOAT_EQ(BodyHeight(gait->gameObject()), BodyHeight(idle));
  }
}

// Legs of one set share their wave: each must still get exactly the pose a gait moving that leg
// alone gives it, whatever the sets (two, or more than two phases).
TEST(InsectGaitTest, LegsSharingAPhaseGetThePoseEachWouldGetAlone) {
  sr::Runtime rt;
  struct LegSpec {
    float side, restYaw, phase, amount;
    bool lifts;
  };
  // The six legs use four phases: 0 and 0.5 twice each, 0.25 and 0.75 once. The two legs at phase
  // 0 differ in amount and in lifting, so a gait that shared the finished pose instead of just the
  // wave would be caught.
  const std::vector<LegSpec> legs = {{-1, 0.3f, 0.0f, 1.0f, true},  {-1, -0.1f, 0.5f, 1.0f, true},
                                     {-1, -0.4f, 0.0f, 0.35f, false}, {1, -0.3f, 0.5f, 1.0f, true},
                                     {1, 0.1f, 0.25f, 1.0f, true},   {1, 0.4f, 0.75f, 0.6f, true}};
  GameObject& all = rt.CreateGameObject("All");
  auto& gait = all.AddComponent<InsectGait>();
  std::vector<sr::Transform*> shared, alone;
  std::vector<InsectGait*> single;
  for (const LegSpec& l : legs) {
    // Each leg is made twice with the same settings, once under the common gait and once under a
    // gait of its own. Index i refers to the same settings in shared, alone and legs.
    sr::Transform& a = rt.CreateGameObject("Leg", &all.transform()).transform();
    gait.AddLeg(a, l.side, l.restYaw, l.phase, l.amount, l.lifts);
    shared.push_back(&a);
    GameObject& own = rt.CreateGameObject("Own");
    auto& g = own.AddComponent<InsectGait>();
    sr::Transform& b = rt.CreateGameObject("Leg", &own.transform()).transform();
    g.AddLeg(b, l.side, l.restYaw, l.phase, l.amount, l.lifts);
    alone.push_back(&b);
    single.push_back(&g);
  }
  // The cycles include the exact start, the half turn and a point just short of the wrap.
  for (float cycle : {0.0f, 0.13f, 0.5f, 0.77f, 0.999f}) {
    // The pose is applied directly, without stepping the runtime, so both gaits get exactly the
    // same cycle and strength.
    gait.ApplyPose(cycle, 0.8f);
    for (InsectGait* g : single) g->ApplyPose(cycle, 0.8f);
    for (std::size_t i = 0; i < legs.size(); ++i)
      EXPECT_TRUE(sr::BitwiseEqual(shared[i]->localRotation, alone[i]->localRotation)) << "leg " << i << " at " << cycle;
  }
}

// A leg's turn is written out rather than multiplied: it must equal the swing about Y followed by the
// lift about Z, value for value, planted (no lift) or lifting, on either side.
TEST(InsectGaitTest, ALegTurnsByItsSwingThenItsLift) {
  sr::Runtime rt;
  GameObject& go = rt.CreateGameObject("Gait");
  auto& gait = go.AddComponent<InsectGait>();
  // Set explicitly because the expected values below are worked out from the same 24 and 22
  // degrees.
  gait.swingDegrees = 24.0f;
  gait.liftDegrees = 22.0f;
  struct LegSpec {
    float side, restYaw, phase;
  };
  // One leg on each side, half a cycle apart, so both signs of side are tried and the legs don't
  // lift at the same time.
  const std::vector<LegSpec> legs = {{-1, 0.3f, 0.0f}, {1, -0.2f, 0.5f}};
  std::vector<sr::Transform*> pivots;
  for (const LegSpec& l : legs) {
    pivots.push_back(&rt.CreateGameObject("Leg", &go.transform()).transform());
    gait.AddLeg(*pivots.back(), l.side, l.restYaw, l.phase);
  }
  for (float cycle : {0.05f, 0.3f, 0.6f, 0.9f}) {
    gait.ApplyPose(cycle, 1.0f);
    for (std::size_t i = 0; i < legs.size(); ++i) {
      // Cycle and phase are in whole turns and are added before the change to radians: 0.6 + 0.5
      // is 1.1 turns, which has the same sine and cosine as 0.1 apart from rounding.
      const float p = (cycle + legs[i].phase) * glm::two_pi<float>();
      // For the first leg at cycle 0.3, sin(p) is about 0.95 and 24 degrees about 0.419 radians,
      // so the yaw is 0.3 + 0.398 = 0.698. The side factor mirrors the turn, which moves feet on
      // opposite sides the same way along Z for the same phase.
      const float yaw = legs[i].restYaw - legs[i].side * glm::radians(24.0f) * std::sin(p);
      // The negative half of the cosine is cut to zero, which keeps the foot planted for half the
      // cycle. At cycle 0.3 the first leg's cosine is -0.31, so it has no lift; at 0.05 it is 0.95
      // and the leg is raised.
      const float raise = legs[i].side * glm::radians(22.0f) * std::max(0.0f, std::cos(p));
      // The order of the product matters: the lift turns about the Z axis as already swung by the
      // yaw, so the leg rises in its own direction.
      const glm::quat expected = glm::angleAxis(yaw, glm::vec3(0, 1, 0)) * glm::angleAxis(raise, glm::vec3(0, 0, 1));
      const glm::quat got = pivots[i]->localRotation;
      // Plain equality accepts 0 and -0 as the same, which a bitwise check would not. A planted
      // left leg can produce -0, as its side of -1 multiplies a zero lift.
      EXPECT_TRUE(got.w == expected.w && got.x == expected.x && got.y == expected.y && got.z == expected.z)
          << "leg " << i << " at cycle " << cycle << (raise == 0.0f ? " (planted)" : " (lifting)");
    }
  }
}

// ---------------------------------------------------------------- level objects

TEST(LevelModelTest, NamedPartsExistWithTheirTextures) {
  // One row per model: how to build it, which parts must be found by name, and which of those
  // parts must carry a given texture.
  struct Case {
    const char* what;
    std::function<GameObject&(sr::Runtime&)> build;
    std::vector<std::string> parts;
    std::vector<std::pair<std::string, std::string>> textures;  // part -> texture
  };
  // Numbered parts count from zero, so the first and last names also check the count: 5 planks end
  // at Plank_4 and 7 spikes at Spike_6.
  const std::vector<Case> cases = {
      {"gate", [](sr::Runtime& rt) -> GameObject& { return BuildGate(rt, nullptr, Rgb(0x30FF60)); },
       {"Post_L", "Post_R", "Bar", "Panel", "LabelAnchor"}, {}},
      {"block", [](sr::Runtime& rt) -> GameObject& { return BuildBlock(rt, nullptr, Rgb(0xFF8030)); },
       {"Visual", "Body", "Money"}, {}},
      {"wall", [](sr::Runtime& rt) -> GameObject& { return BuildPlankWall(rt, nullptr, {4.0f, 2.4f, 5}); },
       {"Plank_0", "Plank_4", "Post_L", "Post_R"}, {{"Plank_0", "wood"}, {"Plank_4", "wood"}}},
      {"spikes", [](sr::Runtime& rt) -> GameObject& { return BuildSpikes(rt, nullptr, 4.0f, 7); },
       {"Base", "Spike_0", "Spike_6"}, {}},
      {"tower", [](sr::Runtime& rt) -> GameObject& { return BuildMoneyTower(rt, nullptr); },
       {"Visual", "Tower_Model", "Body", "Top", "Money_Model"}, {{"Body", "cash"}}},
      {"cash", [](sr::Runtime& rt) -> GameObject& { return BuildCashPickup(rt, nullptr); },
       {"Visual", "Note_0", "Coin"}, {{"Note_0", "cash"}}},
      {"chest", [](sr::Runtime& rt) -> GameObject& { return BuildChest(rt, nullptr); },
       {"Base", "Lid", "Inside", "Lock"}, {}},
      {"grid", [](sr::Runtime& rt) -> GameObject& { return BuildGridCell(rt, nullptr); }, {"Tile", "Slot"},
       {{"Tile", "grid"}}},
      {"road", [](sr::Runtime& rt) -> GameObject& { return BuildRoad(rt, nullptr, 40.0f, 10.0f); },
       {"Surface", "Edge_L", "Edge_R"}, {{"Surface", "road"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new runtime for each row keeps one model's objects and materials out of the next.
    sr::Runtime rt;
    GameObject& root = c.build(rt);
    for (const std::string& p : c.parts) EXPECT_NE(FindPart(root, p), nullptr) << p;
    for (const auto& [part, texture] : c.textures) {
      MeshRenderer* r = FindRenderer(root, part);
      // Stops the test before the null renderer would be used on the next line.
      ASSERT_NE(r, nullptr) << part;
      EXPECT_EQ(r->sharedMaterial()->texture, texture) << part;
    }
    // Every model stands on the ground and nothing in it is flat by accident (planes aside).
    EXPECT_NEAR(WorldBounds(root).min.y, 0.0f, 0.03f);
    for (MeshRenderer* r : root.GetComponentsInChildren<MeshRenderer>()) {
      ASSERT_TRUE(r->sharedMaterial());
      const glm::vec3 s = r->transform().lossyScale();
      const bool flat = r->mesh == sr::MeshKind::Plane || r->mesh == sr::MeshKind::Quad;
      // Flat meshes have 1 put in place of their Y scale, so just X and Z are judged for them. The
      // smallest scale must be above zero, which rejects mirrored parts as well as collapsed ones.
      EXPECT_GT(std::min({s.x, flat ? 1.0f : s.y, s.z}), 0.0f) << r->gameObject().name;
    }
  }
}

TEST(LevelModelTest, TowerHeightSetsScaleTilingAndTop) {
  sr::Runtime rt;
  const MoneyTowerSize size{6.0f, 1.5f};
  GameObject& tower = BuildMoneyTower(rt, nullptr, size);
  // This tower is never resized; it shows at the end that changing one tower's tiling leaves
  // another's alone.
  GameObject& other = BuildMoneyTower(rt, nullptr, size);
  // The number of cash tiles that fit the full height. Tiling has to shrink with the tower or the
  // notes would look squashed.
  const float fullTiling = size.fullHeight / kCashTileHeight;
  EXPECT_FLOAT_EQ(MoneyTowerFullTilingY(tower), fullTiling);
  EXPECT_FLOAT_EQ(FindRenderer(tower, "Body")->material().tiling.y, fullTiling);

  // At full height the body reaches the top point, and the reward sits on it.
  GameObject& body = Part(tower, "Body");
  // The body's base, not the ground, is the zero for all the heights below.
  const float base = WorldBounds(body).min.y;
  EXPECT_NEAR(WorldBounds(body).max.y, Part(tower, "Top").transform().position().y, 1e-4f);
  EXPECT_NEAR(Part(tower, "Money_Model").transform().position().y, Part(tower, "Top").transform().position().y, 1e-4f);

  // The fractions go down, up and then to zero, which shows that each is taken of the full height
  // and not of the current one: if they built on each other, 0.75 after a third would leave a
  // quarter.
  for (float fraction : {1.0f / 3.0f, 0.75f, 0.0f}) {
    SCOPED_TRACE(fraction);
    ASSERT_TRUE(SetMoneyTowerHeight(tower, fraction));
    // The height is the model's local Z, although the tower grows along world Y, so code that
    // scales Y here would change its width instead.
    EXPECT_FLOAT_EQ(Part(tower, "Tower_Model").transform().localScale.z, fraction);
    EXPECT_FLOAT_EQ(FindRenderer(tower, "Body")->material().tiling.y, fullTiling * fraction);
    // The body grows from its base: the bottom stays put, the top point rides with the height.
    EXPECT_NEAR(WorldBounds(body).min.y, base, 1e-4f);
    EXPECT_NEAR(Part(tower, "Top").transform().position().y, base + size.fullHeight * fraction, 1e-4f);
    EXPECT_NEAR(Part(tower, "Money_Model").transform().position().y, base + size.fullHeight * fraction, 1e-4f);
    EXPECT_NEAR(WorldBounds(body).size().x, size.diameter, 1e-4f) << "the width never changes";
  }
  EXPECT_FLOAT_EQ(FindRenderer(other, "Body")->material().tiling.y, fullTiling) << "towers own their tiling";
  GameObject& notATower = rt.CreateGameObject("plain");
  // An object without a tower's parts is refused with false.
  EXPECT_FALSE(SetMoneyTowerHeight(notATower, 0.5f));
}

TEST(LevelModelTest, GatePanelsRecolourOneAtATimeAndStayTranslucent) {
  sr::Runtime rt;
  GameObject& a = BuildGate(rt, nullptr, Rgb(0x30FF60));
  GameObject& b = BuildGate(rt, nullptr, Rgb(0x30FF60));
  // This reference is used only before the recolouring; afterwards the material is fetched again,
  // because the panel may hold a different one by then.
  const sr::Material& panelA = *FindRenderer(a, "Panel")->sharedMaterial();
  EXPECT_TRUE(panelA.transparent);
  EXPECT_FLOAT_EQ(panelA.color.a, kGatePanelAlpha);
  ASSERT_TRUE(SetGatePanelColor(a, Rgb(0xFF2020)));
  EXPECT_EQ(glm::vec3(FindRenderer(a, "Panel")->sharedMaterial()->color), glm::vec3(Rgb(0xFF2020)));
  // The new colour sets the red, green and blue parts, while the alpha has to stay at the panel's
  // own value or the gate would turn opaque.
  EXPECT_FLOAT_EQ(FindRenderer(a, "Panel")->sharedMaterial()->color.a, kGatePanelAlpha);
  EXPECT_EQ(glm::vec3(FindRenderer(b, "Panel")->sharedMaterial()->color), glm::vec3(Rgb(0x30FF60)));
  // The frame still shares one material across gates.
  EXPECT_EQ(FindRenderer(a, "Post_L")->sharedMaterial(), FindRenderer(b, "Post_R")->sharedMaterial());
}

TEST(LevelModelTest, ChestLidOpensUpwardsAboutItsBackHinge) {
  sr::Runtime rt;
  GameObject& chest = BuildChest(rt, nullptr);
  GameObject& slab = Part(chest, "Slab");
  const glm::vec3 closed = slab.transform().position();
  // The lid's own position is its pivot, so it serves as the hinge. The slab is the part that
  // moves around it.
  const glm::vec3 hinge = Part(chest, "Lid").transform().position();
  ASSERT_TRUE(SetChestOpen(chest, 1.0f));
  const glm::vec3 open = slab.transform().position();
  EXPECT_GT(open.y, closed.y + 0.2f);
  EXPECT_GT(open.z, closed.z) << "the lid swings back over the hinge";
  // A turn about the hinge keeps the slab's distance from it; a lid that slid or stretched would
  // pass the two checks above but not this one.
  EXPECT_NEAR(glm::length(open - hinge), glm::length(closed - hinge), 1e-4f) << "it turns about the hinge";
  ASSERT_TRUE(SetChestOpen(chest, 0.0f));
  // Closing again must bring the slab back to where it began, so the opening is set outright
  // rather than added to the last one.
  EXPECT_NEAR(glm::length(slab.transform().position() - closed), 0.0f, 1e-5f);
}

TEST(LevelModelTest, RoadTilesItsStripesAlongItsLength) {
  sr::Runtime rt;
  GameObject& road = BuildRoad(rt, nullptr, 60.0f, 8.0f);
  const Bounds b = WorldBounds(Part(road, "Surface"));
  // The road begins at its origin and runs towards +Z, rather than being centred on it.
  EXPECT_NEAR(b.min.z, 0.0f, 1e-4f);
  EXPECT_NEAR(b.max.z, 60.0f, 1e-4f);
  EXPECT_NEAR(b.size().x, 8.0f, 1e-4f);
  // Tiling follows the length, so a longer road shows more stripes instead of longer ones.
  EXPECT_FLOAT_EQ(FindRenderer(road, "Surface")->sharedMaterial()->tiling.y, 60.0f / kRoadTileLength);
  EXPECT_TRUE(FindRenderer(road, "Surface")->hasOwnMaterial()) << "scrolling one road must not move another";
}

}  // namespace
