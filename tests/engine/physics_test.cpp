// Trigger physics: who gets an enter and when, swept tests for fast bodies, the layer matrix,
// delivery order, the world shapes of turned and scaled colliders, gravity, ground and impulses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/physics/world_shape.h"

namespace {

using namespace sr;
using Log = std::vector<std::string>;

constexpr float kStep = 0.02f;  // one fixed step per Step

// Writes "<own label><<other object's name>" for every enter it receives.
struct ContactListener : Component {
  Log* log = nullptr;
  std::string label;
  Collider* lastOther = nullptr;
  void OnTriggerEnter(Collider& other) override {
    lastOther = &other;
    log->push_back(label + "<" + other.gameObject().name);
  }
};

// Runs an action on its first enter.
struct Actor : Component {
  std::function<void()> action;
  void OnTriggerEnter(Collider&) override {
    if (action) std::exchange(action, nullptr)();
  }
};

// Moves its object by `step` in every Update, as game code moving a kinematic bullet does.
struct Mover : Component {
  glm::vec3 step{0.0f};
  void Update() override { transform().SetLocalPosition(transform().localPosition + step); }
};

enum class Body { None, Kinematic, Dynamic };

// "g3", "b31": appended piece by piece (prefix + std::string trips a false -Wrestrict at -O3).
std::string Name(char prefix, int i, int k = -1) {
  std::string s(1, prefix);
  s += std::to_string(i);
  if (k >= 0) s += std::to_string(k);
  return s;
}

ContactListener& Listen(GameObject& go, Log& log, std::string label = "") {
  auto& l = go.AddComponent<ContactListener>();
  l.log = &log;
  l.label = label.empty() ? go.name : std::move(label);
  return l;
}

Rigidbody* AddBody(GameObject& go, Body body) {
  if (body == Body::None) return nullptr;
  auto& rb = go.AddComponent<Rigidbody>();
  rb.isKinematic = body == Body::Kinematic;
  rb.useGravity = false;
  return &rb;
}

GameObject& Sphere(Runtime& rt, const std::string& name, glm::vec3 at, float radius, bool trigger, Body body,
                   Log& log) {
  auto& go = rt.CreateGameObject(name);
  go.transform().SetLocalPosition(at);
  auto& c = go.AddComponent<SphereCollider>();
  c.SetRadius(radius);
  c.SetIsTrigger(trigger);
  AddBody(go, body);
  Listen(go, log);
  return go;
}

GameObject& Box(Runtime& rt, const std::string& name, glm::vec3 at, glm::vec3 size, bool trigger, Body body,
                Log& log) {
  auto& go = rt.CreateGameObject(name);
  go.transform().SetLocalPosition(at);
  auto& c = go.AddComponent<BoxCollider>();
  c.SetSize(size);
  c.SetIsTrigger(trigger);
  AddBody(go, body);
  Listen(go, log);
  return go;
}

void Steps(Runtime& rt, int n) {
  for (int i = 0; i < n; ++i) rt.Step(kStep);
}

// ---------------------------------------------------------------- who gets an enter

TEST(PhysicsTest, EnterOncePerBeginningOverlapToBothSides) {
  Log log;
  Runtime rt;
  auto& gate = Box(rt, "gate", {0, 0, 0}, {2, 2, 2}, true, Body::None, log);
  auto& ball = Sphere(rt, "ball", {-5, 0, 0}, 0.5f, false, Body::Kinematic, log);
  Steps(rt, 3);
  EXPECT_TRUE(log.empty());

  ball.transform().SetLocalPosition({0, 0, 0});
  Steps(rt, 10);  // stays inside: still one enter
  EXPECT_EQ(log, (Log{"gate<ball", "ball<gate"}));
  EXPECT_EQ(gate.GetComponent<ContactListener>()->lastOther, ball.GetComponent<Collider>());
  EXPECT_EQ(ball.GetComponent<ContactListener>()->lastOther, gate.GetComponent<Collider>());

  ball.transform().SetLocalPosition({5, 0, 0});
  Steps(rt, 2);
  ball.GetComponent<Collider>()->ResetSweep();  // a jump, not a pass through the gate
  ball.transform().SetLocalPosition({0.5f, 0, 0});
  Steps(rt, 2);
  EXPECT_EQ(log, (Log{"gate<ball", "ball<gate", "gate<ball", "ball<gate"}));
}

TEST(PhysicsTest, EveryEnabledComponentOfBothObjectsReceivesTheOtherCollider) {
  Log log;
  Runtime rt;
  auto& gate = Box(rt, "gate", {0, 0, 0}, {2, 2, 2}, true, Body::None, log);
  Listen(gate, log, "gate2");
  Listen(gate, log, "gateOff").SetEnabled(false);
  auto& ball = Sphere(rt, "ball", {0, 0, 0}, 0.5f, false, Body::Dynamic, log);
  Steps(rt, 1);
  EXPECT_EQ(log, (Log{"gate<ball", "gate2<ball", "ball<gate"}));
  (void)ball;
}

struct PairCase {
  const char* name;
  bool aTrigger;
  Body aBody;
  bool bTrigger;
  Body bBody;
  bool enters;
};

TEST(PhysicsTest, PairsNeedATriggerAndABody) {
  const PairCase cases[] = {
      {"trigger+solid, no bodies", true, Body::None, false, Body::None, false},
      {"two triggers, no bodies", true, Body::None, true, Body::None, false},
      {"two solids on bodies", false, Body::Kinematic, false, Body::Dynamic, false},
      {"static trigger, kinematic solid", true, Body::None, false, Body::Kinematic, true},
      {"static trigger, dynamic solid", true, Body::None, false, Body::Dynamic, true},
      {"trigger on a body, static solid", true, Body::Kinematic, false, Body::None, true},
      {"two triggers on bodies", true, Body::Kinematic, true, Body::Kinematic, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Log log;
    Runtime rt;
    Box(rt, "a", {0, 0, 0}, {1, 1, 1}, c.aTrigger, c.aBody, log);
    Sphere(rt, "b", {0.6f, 0, 0}, 0.5f, c.bTrigger, c.bBody, log);
    Steps(rt, 2);
    EXPECT_EQ(log, c.enters ? (Log{"a<b", "b<a"}) : Log{});
  }
}

TEST(PhysicsTest, ColliderWithoutBodyBelongsToNearestAncestorsBody) {
  Log log;
  Runtime rt;
  Box(rt, "gate", {0, 0, 0}, {2, 2, 2}, true, Body::None, log);
  auto& squad = rt.CreateGameObject("squad");
  squad.transform().SetLocalPosition({-5, 0, 0});
  Listen(squad, log);
  auto& body = *AddBody(squad, Body::Kinematic);
  auto& mid = rt.CreateGameObject("mid", &squad.transform());
  auto& member = rt.CreateGameObject("member", &mid.transform());
  member.AddComponent<SphereCollider>();
  Listen(member, log);
  EXPECT_EQ(member.GetComponent<Collider>()->attachedRigidbody(), &body);

  squad.transform().SetLocalPosition({0, 0, 0});
  Steps(rt, 1);
  // The member's object is told, not the body's.
  EXPECT_EQ(log, (Log{"gate<member", "member<gate"}));

  // Without the body the member is a static collider: leaving and coming back reports nothing.
  log.clear();
  body.SetEnabled(false);
  EXPECT_EQ(member.GetComponent<Collider>()->attachedRigidbody(), nullptr);
  Steps(rt, 2);
  EXPECT_TRUE(log.empty());
  // The body comes back while overlapping: a new overlap begins.
  body.SetEnabled(true);
  Steps(rt, 1);
  EXPECT_EQ(log, (Log{"gate<member", "member<gate"}));

  // A loose collider put under a body while overlapping becomes part of it.
  log.clear();
  auto& loose = rt.CreateGameObject("loose");
  loose.AddComponent<SphereCollider>();
  Listen(loose, log);
  Steps(rt, 2);
  EXPECT_TRUE(log.empty());
  loose.transform().SetParent(&mid.transform());
  Steps(rt, 1);
  EXPECT_EQ(log, (Log{"gate<loose", "loose<gate"}));
}

TEST(PhysicsTest, CollidersOfOneBodyNeverPair) {
  Log log;
  Runtime rt;
  auto& squad = rt.CreateGameObject("squad");
  AddBody(squad, Body::Kinematic);
  auto& sensor = rt.CreateGameObject("sensor", &squad.transform());
  sensor.AddComponent<SphereCollider>().SetIsTrigger(true);
  Listen(sensor, log);
  auto& member = rt.CreateGameObject("member", &squad.transform());
  member.AddComponent<SphereCollider>();
  Listen(member, log);
  Steps(rt, 3);
  EXPECT_TRUE(log.empty());
}

// ---------------------------------------------------------------- checks before each delivery

// A pair's event, once begun, reaches both sides (the killing bullet sees its hit); a collider
// switched off by it gets none of its later pairs of the same step.
TEST(PhysicsTest, PairsAreCheckedAgainBeforeEachDelivery) {
  struct Case {
    const char* name;
    std::function<void(GameObject& gate, GameObject& b2)> action;
    Log expected;
  };
  const Case cases[] = {
      {"gate's collider disabled", [](GameObject& g, GameObject&) { g.GetComponent<Collider>()->SetEnabled(false); },
       {"gate<b1", "after<b1", "b1<gate"}},
      {"gate deactivated", [](GameObject& g, GameObject&) { g.SetActive(false); }, {"gate<b1", "b1<gate"}},
      {"second ball deactivated", [](GameObject&, GameObject& b2) { b2.SetActive(false); },
       {"gate<b1", "after<b1", "b1<gate"}},
      {"second ball's collider disabled",
       [](GameObject&, GameObject& b2) { b2.GetComponent<Collider>()->SetEnabled(false); },
       {"gate<b1", "after<b1", "b1<gate"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Log log;
    Runtime rt;
    // Created in this order, the pairs are delivered (gate, b1) then (gate, b2).
    auto& gate = Box(rt, "gate", {0, 0, 0}, {4, 2, 2}, true, Body::None, log);
    auto& actor = gate.AddComponent<Actor>();
    Listen(gate, log, "after");
    Sphere(rt, "b1", {-1, 0, 0}, 0.5f, false, Body::Kinematic, log);
    auto& b2 = Sphere(rt, "b2", {1, 0, 0}, 0.5f, false, Body::Kinematic, log);
    actor.action = [&] { c.action(gate, b2); };
    Steps(rt, 1);
    EXPECT_EQ(log, c.expected);
  }
}

TEST(PhysicsTest, EnablingAgainWhileOverlappingReportsANewEnter) {
  Log log;
  Runtime rt;
  auto& gate = Box(rt, "gate", {0, 0, 0}, {2, 2, 2}, true, Body::None, log);
  auto& ball = Sphere(rt, "ball", {0, 0, 0}, 0.5f, false, Body::Kinematic, log);
  Steps(rt, 2);
  ASSERT_EQ(log.size(), 2u);

  // Off for a step, then on.
  ball.GetComponent<Collider>()->SetEnabled(false);
  Steps(rt, 1);
  ball.GetComponent<Collider>()->SetEnabled(true);
  Steps(rt, 2);
  EXPECT_EQ(log.size(), 4u);

  // Off and on between two steps: the overlap is forgotten all the same.
  gate.SetActive(false);
  gate.SetActive(true);
  Steps(rt, 2);
  EXPECT_EQ(log.size(), 6u);

  // Turned off by a callback and on again later in the same run of deliveries.
  auto& other = rt.CreateGameObject("other");
  other.AddComponent<SphereCollider>().SetIsTrigger(true);
  auto& actor = other.AddComponent<Actor>();
  actor.action = [&] {
    ball.SetActive(false);
    ball.SetActive(true);
  };
  log.clear();
  Steps(rt, 1);  // (ball, other): the ball is off and on again inside the delivery
  EXPECT_EQ(log, (Log{"ball<other"}));
  Steps(rt, 1);  // both of the ball's overlaps start anew
  EXPECT_EQ(log, (Log{"ball<other", "gate<ball", "ball<gate", "ball<other"}));
}

// ---------------------------------------------------------------- resting colliders

Transform& Top(GameObject& gate) { return *gate.transform().parent()->parent(); }

// Still bodiless colliders are binned once; each of these changes, made long after the gate came to
// rest a little way from a still ball (under a holder under a top), must bring the gate onto the
// ball in the very next step: one enter, then quiet, and the gate rests again where it now stands.
TEST(PhysicsTest, ARestingColliderThatChangesIsFoundWhereItNowIs) {
  struct Case {
    const char* name;
    std::function<void(GameObject& gate)> change;
  };
  const std::vector<Case> cases = {
      {"moved", [](GameObject& g) { g.transform().SetLocalPosition({3, 0, 0}); }},
      {"grown", [](GameObject& g) { g.GetComponent<BoxCollider>()->SetSize({7, 2, 2}); }},
      {"turned", [](GameObject& g) { g.transform().SetEulerAngles({0, 90, 0}); }},
      {"its holder moved", [](GameObject& g) { g.transform().parent()->SetLocalPosition({3, 0, 0}); }},
      {"recentred", [](GameObject& g) { g.GetComponent<BoxCollider>()->SetCenter({3, 0, 0}); }},
      {"its holder's holder moved", [](GameObject& g) { Top(g).SetLocalPosition({3, 0, 0}); }},
      {"its holder's holder turned",
       [](GameObject& g) { Top(g).SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0))); }},
      {"its holder's holder widened", [](GameObject& g) { Top(g).SetLocalScale({14, 1, 1}); }},
      {"moved to a holder elsewhere, keeping its local place",
       [](GameObject& g) {
         GameObject& away = g.runtime().CreateGameObject("away");
         away.transform().SetLocalPosition({3, 0, 0});
         g.transform().SetParent(&away.transform(), false);
       }},
      {"moved while switched off",
       [](GameObject& g) {
         g.SetActive(false);
         g.transform().SetLocalPosition({3, 0, 0});
         g.SetActive(true);
       }},
      {"its holder's holder moved while switched off",
       [](GameObject& g) {
         Top(g).gameObject().SetActive(false);
         Top(g).SetLocalPosition({3, 0, 0});
         Top(g).gameObject().SetActive(true);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log log;
    Runtime rt;
    auto& top = rt.CreateGameObject("top");
    auto& holder = rt.CreateGameObject("holder", &top.transform());
    auto& gate = Box(rt, "gate", {0, 0, 0}, {0.4f, 2, 7}, true, Body::None, log);
    gate.transform().SetParent(&holder.transform(), false);
    Sphere(rt, "ball", {3, 0, 0}, 0.5f, false, Body::Kinematic, log);
    Steps(rt, 20);
    ASSERT_EQ(rt.GetOrAddSystem<Physics>().restingCount(), 1u);
    ASSERT_TRUE(log.empty());

    c.change(gate);
    Steps(rt, 1);
    EXPECT_EQ(log, (Log{"gate<ball", "ball<gate"}));
    Steps(rt, 20);  // rests again, still overlapping: no second enter
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(rt.GetOrAddSystem<Physics>().restingCount(), 1u);
  }
}

// A reparenting that keeps the world pose leaves a resting collider where it was, however the new
// holder stands; moving that holder afterwards carries the collider along.
TEST(PhysicsTest, ARestingColliderReparentedKeepingItsPlaceStaysThere) {
  Log log;
  Runtime rt;
  auto& gate = Box(rt, "gate", {0, 0, 0}, {0.4f, 2, 7}, true, Body::None, log);
  Sphere(rt, "ball", {3, 0, 0}, 0.5f, false, Body::Kinematic, log);
  auto& holder = rt.CreateGameObject("holder");
  holder.transform().SetLocalPosition({3, 0, 0});
  holder.transform().SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
  holder.transform().SetLocalScale({2, 2, 2});
  Steps(rt, 20);
  ASSERT_EQ(rt.GetOrAddSystem<Physics>().restingCount(), 1u);

  gate.transform().SetParent(&holder.transform(), true);
  Steps(rt, 20);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(rt.GetOrAddSystem<Physics>().restingCount(), 1u);

  holder.transform().SetLocalPosition({6, 0, 0});  // carries the gate onto the ball
  Steps(rt, 1);
  EXPECT_EQ(log, (Log{"gate<ball", "ball<gate"}));
}

// A resting solid box beside a solid ball pairs with nothing; made a trigger it pairs at the next
// step, and put under a body it becomes that body's and travels with it.
TEST(PhysicsTest, ARestingColliderMadeATriggerOrPutUnderABodyIsSeenAtOnce) {
  Log log;
  Runtime rt;
  auto& gate = Box(rt, "gate", {0, 0, 0}, {2, 2, 2}, false, Body::None, log);
  auto& ball = Sphere(rt, "ball", {0, 0, 0}, 0.5f, false, Body::Kinematic, log);
  auto& pickup = Sphere(rt, "pickup", {6, 0, 0}, 0.5f, true, Body::None, log);
  Physics& physics = rt.GetOrAddSystem<Physics>();
  Steps(rt, 20);
  ASSERT_EQ(physics.restingCount(), 2u);
  ASSERT_TRUE(log.empty());

  gate.GetComponent<Collider>()->SetIsTrigger(true);
  Steps(rt, 1);
  EXPECT_EQ(log, (Log{"gate<ball", "ball<gate"}));

  // The resting pickup is put under a body far away, then the body is carried onto the gate.
  log.clear();
  ball.transform().SetLocalPosition({0, 10, 0});
  auto& carrier = rt.CreateGameObject("carrier");
  carrier.transform().SetLocalPosition({20, 0, 0});
  AddBody(carrier, Body::Kinematic);
  Steps(rt, 20);
  ASSERT_EQ(physics.restingCount(), 2u);
  pickup.transform().SetParent(&carrier.transform(), false);  // now at x = 26
  Steps(rt, 1);
  EXPECT_EQ(physics.restingCount(), 1u) << "a body's collider never rests";
  carrier.transform().SetLocalPosition({-6, 0, 0});
  Steps(rt, 1);
  EXPECT_EQ(log, (Log{"gate<pickup", "pickup<gate"}));
}

TEST(PhysicsTest, ARestingColliderSwitchedOffIsGoneAndOnAgainIsFoundAnew) {
  Log log;
  Runtime rt;
  auto& gate = Box(rt, "gate", {0, 0, 0}, {2, 2, 2}, true, Body::None, log);
  auto& ball = Sphere(rt, "ball", {5, 0, 0}, 0.5f, false, Body::Kinematic, log);
  Physics& physics = rt.GetOrAddSystem<Physics>();
  Steps(rt, 20);
  ASSERT_EQ(physics.restingCount(), 1u);

  // Off: a ball arriving where it stood meets nothing, however long it stays.
  gate.GetComponent<Collider>()->SetEnabled(false);
  EXPECT_EQ(physics.restingCount(), 0u);
  ball.GetComponent<Collider>()->ResetSweep();
  ball.transform().SetLocalPosition({0, 0, 0});
  Steps(rt, 20);
  EXPECT_TRUE(log.empty());

  // On again while the ball is inside: one enter, and coming to rest again adds none.
  gate.GetComponent<Collider>()->SetEnabled(true);
  Steps(rt, 20);
  EXPECT_EQ(log, (Log{"gate<ball", "ball<gate"}));
  EXPECT_EQ(physics.restingCount(), 1u);

  // Off and on between two steps while resting: the overlap is forgotten all the same.
  gate.SetActive(false);
  gate.SetActive(true);
  Steps(rt, 1);
  EXPECT_EQ(log.size(), 4u);

  // A resting trigger put on a layer the ball's ignores stops pairing; back on its layer it pairs anew.
  Steps(rt, 20);
  physics.IgnoreLayerCollision(0, 5);
  gate.SetLayer(5);
  ball.transform().SetLocalPosition({5, 0, 0});
  ball.GetComponent<Collider>()->ResetSweep();
  Steps(rt, 2);
  ball.transform().SetLocalPosition({0, 0, 0});
  ball.GetComponent<Collider>()->ResetSweep();
  Steps(rt, 20);
  EXPECT_EQ(log.size(), 4u);
  gate.SetLayer(0);
  Steps(rt, 1);
  EXPECT_EQ(log.size(), 6u);
}

// A body coming above a resting collider makes it that body's: it leaves the still set, and pairs
// as the body's collider (two bodies' solid colliders never pair, so the solid ball stops meeting it).
TEST(PhysicsTest, ABodyComingAboveARestingColliderTakesItAlong) {
  Log log;
  Runtime rt;
  auto& holder = rt.CreateGameObject("holder");
  auto& gate = Box(rt, "gate", {0, 0, 0}, {2, 2, 2}, true, Body::None, log);
  gate.transform().SetParent(&holder.transform(), false);
  Sphere(rt, "ball", {5, 0, 0}, 0.5f, true, Body::None, log);  // a still trigger too: needs a body to pair
  Physics& physics = rt.GetOrAddSystem<Physics>();
  Steps(rt, 20);
  ASSERT_EQ(physics.restingCount(), 2u);

  AddBody(holder, Body::Kinematic);
  Steps(rt, 1);
  EXPECT_EQ(physics.restingCount(), 1u);
  holder.transform().SetLocalPosition({5, 0, 0});  // carried by the body onto the resting ball
  Steps(rt, 1);
  EXPECT_EQ(log, (Log{"gate<ball", "ball<gate"}));
}

// ---------------------------------------------------------------- fast bodies

TEST(PhysicsTest, FastBodiesNeverSkipAThinTrigger) {
  struct Case {
    const char* name;
    bool boxBullet;
    bool bulletIsTrigger;  // else the gate is
    bool movedByTransform;
    float gateYawDegrees;
    float lateral;  // bullet's x offset; the gate is 2 wide
    int enters;
  };
  const Case cases[] = {
      {"sphere, velocity", false, false, false, 0, 0, 1},
      {"sphere, transform", false, false, true, 0, 0, 1},
      {"trigger sphere into a solid gate", false, true, false, 0, 0, 1},
      {"box, velocity, turned gate", true, false, false, 30, 0, 1},
      {"box, transform, turned gate", true, false, true, 60, 0.3f, 1},
      {"sphere passing beside the gate", false, false, false, 0, 1.2f, 0},
      {"box passing beside the gate", true, false, true, 0, 1.2f, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Log log;
    Runtime rt;
    // 0.2 thick at z = 10; at 50 units per second the bullet stands at z = 1.5, 2.5 ... 9.5, 10.5:
    // never inside the gate at a step.
    auto& gate = Box(rt, "gate", {0, 0, 10}, {2, 2, 0.2f}, !c.bulletIsTrigger, Body::None, log);
    gate.transform().SetEulerAngles({0, c.gateYawDegrees, 0});
    const glm::vec3 start{c.lateral, 0, 0.5f};
    auto& bullet = c.boxBullet ? Box(rt, "bullet", start, glm::vec3(0.1f), c.bulletIsTrigger, Body::None, log)
                               : Sphere(rt, "bullet", start, 0.05f, c.bulletIsTrigger, Body::None, log);
    auto& body = *AddBody(bullet, c.movedByTransform ? Body::Kinematic : Body::Dynamic);
    const glm::vec3 velocity{0, 0, 50};
    if (c.movedByTransform)
      bullet.AddComponent<Mover>().step = velocity * kStep;
    else
      body.velocity = velocity;
    Steps(rt, 1);  // the first step sees the bullet where it was made
    bullet.GetComponent<Collider>()->ResetSweep();
    Steps(rt, 30);
    EXPECT_GT(bullet.transform().position().z, 20.0f);
    EXPECT_EQ(log.size(), static_cast<std::size_t>(2 * c.enters));
  }
}

TEST(PhysicsTest, AColliderEnabledAtANewPlaceIsNotSweptFromItsOldOne) {
  Log log;
  Runtime rt;
  Box(rt, "gate", {0, 0, 10}, {2, 2, 0.2f}, true, Body::None, log);
  auto& bullet = Sphere(rt, "bullet", {0, 0, 0}, 0.05f, false, Body::Kinematic, log);
  Steps(rt, 2);
  // Back to the pool, moved to the far side of the gate, handed out again.
  bullet.SetActive(false);
  Steps(rt, 1);
  bullet.transform().SetLocalPosition({0, 0, 20});
  bullet.SetActive(true);
  Steps(rt, 2);
  EXPECT_TRUE(log.empty());
}

// ---------------------------------------------------------------- layers

TEST(PhysicsTest, LayerMatrixKeepsBulletsFromTouchingBullets) {
  constexpr int kBullet = 8, kEnemy = 9;
  Log log;
  Runtime rt;
  auto& physics = rt.GetOrAddSystem<Physics>();
  physics.IgnoreLayerCollision(kBullet, kBullet);
  EXPECT_TRUE(physics.GetIgnoreLayerCollision(kBullet, kBullet));
  EXPECT_FALSE(physics.GetIgnoreLayerCollision(kBullet, kEnemy));

  // A clump of bullet triggers on bodies, all overlapping one another.
  for (int i = 0; i < 200; ++i) {
    auto& b = Sphere(rt, "bullet", {0.001f * static_cast<float>(i), 0, 0}, 0.5f, true, Body::Kinematic, log);
    b.SetLayer(kBullet);
  }
  Steps(rt, 2);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(physics.lastStep().candidatePairs, 0u);  // not even looked at

  auto& enemy = Sphere(rt, "enemy", {0, 0, 0}, 0.5f, false, Body::Kinematic, log);
  enemy.SetLayer(kEnemy);
  Steps(rt, 1);
  EXPECT_EQ(log.size(), 400u);

  log.clear();
  physics.IgnoreLayerCollision(kEnemy, kBullet);
  EXPECT_TRUE(physics.GetIgnoreLayerCollision(kBullet, kEnemy));
  Steps(rt, 2);
  EXPECT_TRUE(log.empty());
  physics.IgnoreLayerCollision(kBullet, kEnemy, false);
  Steps(rt, 1);
  EXPECT_EQ(log.size(), 400u);
}

// ---------------------------------------------------------------- order

// Builds a row of gates and balls that all begin to overlap in one step, with the colliders
// registered in a scrambled order, and returns what was delivered.
Log DeliveryLog(const std::vector<int>& reenableOrder) {
  Log log;
  Runtime rt;
  std::vector<Collider*> colliders;
  for (int i = 0; i < 6; ++i) {
    auto& gate = Box(rt, Name('g', i), {3.0f * static_cast<float>(i), 0, 0}, {2, 2, 2}, true, Body::None,
                     log);
    colliders.push_back(gate.GetComponent<Collider>());
  }
  for (int i = 0; i < 6; ++i) {
    for (int k = 0; k < 2; ++k) {
      auto& ball = Sphere(rt, Name('b', i, k),
                          {3.0f * static_cast<float>(i) + 0.4f * static_cast<float>(k), 0, 0}, 0.5f, false,
                          Body::Kinematic, log);
      colliders.push_back(ball.GetComponent<Collider>());
    }
  }
  for (int idx : reenableOrder) colliders[static_cast<std::size_t>(idx)]->SetEnabled(false);
  for (int idx : reenableOrder) colliders[static_cast<std::size_t>(idx)]->SetEnabled(true);
  Steps(rt, 1);
  Log copy = log;
  return copy;
}

TEST(PhysicsTest, DeliveryOrderFollowsCreationNotRegistration) {
  const Log plain = DeliveryLog({});
  Log expected;
  for (int i = 0; i < 6; ++i)
    for (int k = 0; k < 2; ++k) {
      const std::string g = Name('g', i), b = Name('b', i, k);
      expected.push_back(g + "<" + b);
      expected.push_back(b + "<" + g);
    }
  EXPECT_EQ(plain, expected);
  EXPECT_EQ(DeliveryLog({11, 3, 7, 0, 17, 5, 9, 1}), expected);
  EXPECT_EQ(DeliveryLog({17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}), expected);
}

// ---------------------------------------------------------------- shapes

TEST(PhysicsTest, WorldShapesFollowPositionRotationAndLossyScale) {
  struct Case {
    const char* name;
    glm::vec3 ballAt;
    float ballRadius;
    glm::vec3 ballScale;
    glm::vec3 boxEuler;
    float parentScale;  // uniform scale of the box's parent
    bool overlaps;
  };
  // A box of size 2 at the origin (half extent 1) and a ball.
  const Case cases[] = {
      {"face, touching", {1.4f, 0, 0}, 0.5f, {1, 1, 1}, {0, 0, 0}, 1, true},
      {"face, apart", {1.6f, 0, 0}, 0.5f, {1, 1, 1}, {0, 0, 0}, 1, false},
      {"near a corner", {1.3f, 1.3f, 0}, 0.5f, {1, 1, 1}, {0, 0, 0}, 1, true},
      {"beside a corner", {1.4f, 1.4f, 0}, 0.5f, {1, 1, 1}, {0, 0, 0}, 1, false},
      {"turned box reaches out", {1.8f, 0, 0}, 0.5f, {1, 1, 1}, {0, 0, 45}, 1, true},
      {"turned box misses the corner", {1.4f, 1.4f, 0}, 0.5f, {1, 1, 1}, {0, 0, 45}, 1, false},
      {"parent scale grows the box", {2.4f, 0, 0}, 0.5f, {1, 1, 1}, {0, 0, 0}, 2, true},
      {"parent scale shrinks the box", {1.0f, 0, 0}, 0.4f, {1, 1, 1}, {0, 0, 0}, 0.5f, false},
      {"ball stretched on y", {0, 2.4f, 0}, 0.5f, {1, 3, 1}, {0, 0, 0}, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Log log;
    Runtime rt;
    auto& holder = rt.CreateGameObject("holder");
    holder.transform().SetLocalScale(glm::vec3(c.parentScale));
    auto& box = rt.CreateGameObject("box", &holder.transform());
    box.transform().SetLocalEulerAngles(c.boxEuler);
    auto& bc = box.AddComponent<BoxCollider>();
    bc.SetSize(glm::vec3(2.0f));
    bc.SetIsTrigger(true);
    Listen(box, log);
    auto& ball = Sphere(rt, "ball", c.ballAt, c.ballRadius, false, Body::Kinematic, log);
    ball.transform().SetLocalScale(c.ballScale);
    Steps(rt, 1);
    EXPECT_EQ(!log.empty(), c.overlaps);
  }
}

TEST(PhysicsTest, BoxesTurnedAgainstEachOther) {
  // A unit box turned 45 degrees about z reaches 0.707 along x; the plain one reaches 0.5.
  for (float x : {1.15f, 1.25f}) {
    Log log;
    Runtime rt;
    Box(rt, "plain", {0, 0, 0}, {1, 1, 1}, true, Body::None, log);
    auto& turned = Box(rt, "turned", {x, 0, 0}, {1, 1, 1}, false, Body::Kinematic, log);
    turned.transform().SetEulerAngles({0, 0, 45});
    Steps(rt, 1);
    EXPECT_EQ(!log.empty(), x < 1.2f) << x;
  }
  // Edge against edge: a box turned about z beside one turned about y. Their nearest edges run along
  // z and y, so only the axis across both edges separates them: each reaches 0.707 along it, while
  // every face axis still overlaps up to 1.9 apart. The pair is turned as a whole (inside a turned
  // frame) so that the world bounds overlap too and only the exact test can tell.
  for (float d : {1.35f, 1.6f}) {
    Log log;
    Runtime rt;
    auto& frame = rt.CreateGameObject("frame");
    frame.transform().SetRotation(glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0)) *
                                  glm::angleAxis(glm::radians(20.0f), glm::vec3(1, 0, 0)));
    auto& a = rt.CreateGameObject("a", &frame.transform());
    a.transform().SetLocalRotation(glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 0, 1)));
    a.AddComponent<BoxCollider>().SetIsTrigger(true);
    Listen(a, log);
    auto& b = rt.CreateGameObject("b", &frame.transform());
    b.transform().SetLocalPosition({d, 0, 0});
    b.transform().SetLocalRotation(glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0)));
    b.AddComponent<BoxCollider>();
    AddBody(b, Body::Kinematic);
    Listen(b, log);
    Steps(rt, 1);
    EXPECT_EQ(!log.empty(), d < 1.414f) << d;
  }
}

TEST(PhysicsTest, SweepPastACornerUsesTheClosestApproach) {
  // In one step the ball crosses from (-0.5, 2.7) to (2.7, -0.5), passing 0.141 from the corner
  // (1, 1) of a box of size 2; at both ends and where it crosses the box's faces it stays 0.2 or
  // more away.
  for (float radius : {0.17f, 0.12f}) {
    Log log;
    Runtime rt;
    Box(rt, "box", {0, 0, 0}, {2, 2, 2}, true, Body::None, log);
    auto& ball = Sphere(rt, "ball", {-0.5f, 2.7f, 0}, radius, false, Body::Kinematic, log);
    Steps(rt, 1);
    ball.transform().SetLocalPosition({2.7f, -0.5f, 0});
    Steps(rt, 1);
    EXPECT_EQ(!log.empty(), radius > 0.141f) << radius;
  }
}

// A ball swept past, into, out of, through and alongside turned boxes, against a reference that
// samples the path finely in double precision: wherever the answer is clear by more than the
// sampling can miss, the swept test gives it. Covers the answers read off the two ends alone
// (an end inside, both ends beyond one face) as well as the full search between them.
TEST(PhysicsTest, SweptBallAgainstTurnedBoxesMatchesAFineSampling) {
  Random rnd(11);
  int clearTouches = 0, clearMisses = 0;
  for (int n = 0; n < 6000; ++n) {
    WorldShape box;
    box.kind = WorldShape::Kind::Box;
    const glm::quat turn = glm::normalize(glm::quat(rnd.Range(-1.0f, 1.0f), rnd.Range(-1.0f, 1.0f),
                                                    rnd.Range(-1.0f, 1.0f), rnd.Range(-1.0f, 1.0f)));
    for (int i = 0; i < 3; ++i) box.axis[i] = turn * glm::vec3(i == 0, i == 1, i == 2);
    box.half = {rnd.Range(0.05f, 1.5f), rnd.Range(0.05f, 1.5f), rnd.Range(0.05f, 1.5f)};
    box.center = {rnd.Range(-0.5f, 0.5f), rnd.Range(-0.5f, 0.5f), rnd.Range(-0.5f, 0.5f)};
    box.from = box.center - glm::vec3(rnd.Range(-0.3f, 0.3f), 0.0f, rnd.Range(-0.3f, 0.3f));
    WorldShape ball;
    ball.radius = rnd.Range(0.05f, 0.5f);
    ball.from = {rnd.Range(-3.0f, 3.0f), rnd.Range(-3.0f, 3.0f), rnd.Range(-3.0f, 3.0f)};
    ball.center = n % 3 == 0 ? ball.from + glm::vec3(rnd.Range(-0.2f, 0.2f), rnd.Range(-0.2f, 0.2f), 0.0f)
                             : glm::vec3(rnd.Range(-3.0f, 3.0f), rnd.Range(-3.0f, 3.0f), rnd.Range(-3.0f, 3.0f));
    // The ball relative to the box, in the box's frame, sampled along the step.
    const glm::dvec3 p0 = glm::dvec3(ball.from) - glm::dvec3(box.from);
    const glm::dvec3 p1 = glm::dvec3(ball.center) - glm::dvec3(box.center);
    constexpr int kSamples = 1500;
    double nearest = 1e30;
    for (int k = 0; k <= kSamples; ++k) {
      const glm::dvec3 q = p0 + (p1 - p0) * (static_cast<double>(k) / kSamples);
      double d2 = 0.0;
      for (int i = 0; i < 3; ++i) {
        const double e = std::max(std::abs(glm::dot(q, glm::dvec3(box.axis[i]))) - box.half[i], 0.0);
        d2 += e * e;
      }
      nearest = std::min(nearest, std::sqrt(d2));
    }
    const double slack = glm::length(p1 - p0) / kSamples + 1e-4;
    SCOPED_TRACE(n);
    if (nearest + slack < ball.radius) {
      ++clearTouches;
      EXPECT_TRUE(SweptOverlap(ball, box));
      EXPECT_TRUE(SweptOverlap(box, ball));
    } else if (nearest - slack > ball.radius) {
      ++clearMisses;
      EXPECT_FALSE(SweptOverlap(ball, box));
      EXPECT_FALSE(SweptOverlap(box, ball));
    }
  }
  EXPECT_GT(clearTouches, 600);
  EXPECT_GT(clearMisses, 600);
}

TEST(PhysicsTest, TriggerMuchLargerThanTheGridIsStillFound) {
  Log log;
  Runtime rt;
  Box(rt, "road", {0, 0, 200}, {8, 1, 400}, true, Body::None, log);  // thousands of grid cells
  for (int i = 0; i < 4; ++i)
    Sphere(rt, Name('b', i), {3.0f, 0, 100.0f * static_cast<float>(i) + 5}, 0.5f, false,
           Body::Kinematic, log);
  auto& wall = Box(rt, "wall", {0, 0, 300}, {8, 200, 1}, false, Body::Kinematic, log);  // large too
  Sphere(rt, "far", {30, 0, 100}, 0.5f, false, Body::Kinematic, log);
  Steps(rt, 1);
  EXPECT_EQ(log, (Log{"road<b0", "b0<road", "road<b1", "b1<road", "road<b2", "b2<road", "road<b3", "b3<road",
                      "road<wall", "wall<road"}));
  // Once the road rests, the small balls and the large wall still find it.
  Steps(rt, 20);
  ASSERT_EQ(rt.GetOrAddSystem<Physics>().restingCount(), 1u);
  const Log first = log;
  log.clear();
  for (const auto& o : rt.objects())
    if (o->name != "road") o->SetActive(false);
  for (const auto& o : rt.objects()) o->SetActive(true);
  Steps(rt, 1);
  EXPECT_EQ(log, first);
  (void)wall;
}

// ---------------------------------------------------------------- bodies

TEST(PhysicsTest, BodiesWithGravityFallLandAndRest) {
  Log log;
  Runtime rt;
  auto& ball = Sphere(rt, "ball", {0, 5, 0}, 0.5f, false, Body::Dynamic, log);
  auto& rb = *ball.GetComponent<Rigidbody>();
  rb.useGravity = true;
  auto& floating = Sphere(rt, "floating", {3, 5, 0}, 0.5f, false, Body::Dynamic, log);
  auto& kinematic = Sphere(rt, "kinematic", {6, 5, 0}, 0.5f, false, Body::Kinematic, log);
  kinematic.GetComponent<Rigidbody>()->useGravity = true;

  Steps(rt, 25);  // half a second: 5 - g t^2 / 2, within one step of integration error
  EXPECT_NEAR(ball.transform().position().y, 5.0f - 0.5f * 9.81f * 0.25f, 0.06f);
  EXPECT_FALSE(rb.isGrounded());

  Steps(rt, 50);
  EXPECT_NEAR(ball.transform().position().y, 0.5f, 1e-4f);  // resting on its collider's bottom
  EXPECT_EQ(rb.velocity.y, 0.0f);
  EXPECT_TRUE(rb.isGrounded());
  const float rest = ball.transform().position().y;
  Steps(rt, 100);
  EXPECT_EQ(ball.transform().position().y, rest);  // no sinking, no jitter

  EXPECT_EQ(floating.transform().position().y, 5.0f);
  EXPECT_EQ(kinematic.transform().position().y, 5.0f);

  // Kicked up, it leaves the ground and lands again; a raised ground holds it higher.
  rb.AddForce({0, 5, 0}, ForceMode::VelocityChange);
  Steps(rt, 5);
  EXPECT_GT(ball.transform().position().y, 0.6f);
  EXPECT_FALSE(rb.isGrounded());
  rt.GetOrAddSystem<Physics>().groundHeight = 2.0f;
  Steps(rt, 100);
  EXPECT_NEAR(ball.transform().position().y, 2.5f, 1e-4f);
  EXPECT_TRUE(rb.isGrounded());
}

TEST(PhysicsTest, BodyRestsOnItsLowestSolidCollider) {
  Runtime rt;
  auto& crate = rt.CreateGameObject("crate");
  crate.transform().SetLocalPosition({0, 3, 0});
  crate.AddComponent<Rigidbody>();
  auto& bottom = rt.CreateGameObject("bottom", &crate.transform());
  bottom.transform().SetLocalPosition({0, -1, 0});
  bottom.AddComponent<BoxCollider>().SetSize({1, 0.5f, 1});
  auto& sensor = rt.CreateGameObject("sensor", &crate.transform());
  sensor.transform().SetLocalPosition({0, -3, 0});
  auto& s = sensor.AddComponent<SphereCollider>();  // a trigger does not hold it up
  s.SetIsTrigger(true);
  Steps(rt, 100);
  EXPECT_NEAR(crate.transform().position().y, 1.25f, 1e-4f);

  auto& bare = rt.CreateGameObject("bare");  // no collider: its pivot rests on the ground
  bare.transform().SetLocalPosition({5, 1, 0});
  bare.AddComponent<Rigidbody>();
  Steps(rt, 50);
  EXPECT_NEAR(bare.transform().position().y, 0.0f, 1e-4f);
}

TEST(PhysicsTest, ForcesAndImpulses) {
  struct Case {
    const char* name;
    ForceMode mode;
    bool kinematic;
    glm::vec3 velocityAtOnce;
    glm::vec3 velocityAfterStep;
  };
  // mass 2, a push of 10 along z.
  const Case cases[] = {
      {"impulse", ForceMode::Impulse, false, {0, 0, 5}, {0, 0, 5}},
      {"velocity change", ForceMode::VelocityChange, false, {0, 0, 10}, {0, 0, 10}},
      {"force over one step", ForceMode::Force, false, {0, 0, 0}, {0, 0, 0.1f}},
      {"acceleration over one step", ForceMode::Acceleration, false, {0, 0, 0}, {0, 0, 0.2f}},
      {"kinematic ignores it", ForceMode::Impulse, true, {0, 0, 0}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Runtime rt;
    auto& go = rt.CreateGameObject("body");
    auto& rb = go.AddComponent<Rigidbody>();
    rb.mass = 2.0f;
    rb.useGravity = false;
    rb.isKinematic = c.kinematic;
    rb.AddForce({0, 0, 10}, c.mode);
    EXPECT_NEAR(glm::distance(rb.velocity, c.velocityAtOnce), 0.0f, 1e-5f);
    Steps(rt, 1);
    EXPECT_NEAR(glm::distance(rb.velocity, c.velocityAfterStep), 0.0f, 1e-5f);
    Steps(rt, 49);  // a push acts once
    EXPECT_NEAR(glm::distance(rb.velocity, c.velocityAfterStep), 0.0f, 1e-5f);
    EXPECT_NEAR(go.transform().position().z, c.velocityAfterStep.z * 1.0f, 1e-3f);
  }
}

TEST(PhysicsTest, AngularVelocityTurnsTheBody) {
  Runtime rt;
  auto& go = rt.CreateGameObject("spinner");
  auto& rb = go.AddComponent<Rigidbody>();
  rb.useGravity = false;
  rb.angularVelocity = {0, std::numbers::pi_v<float> / 2, 0};  // a quarter turn per second
  Steps(rt, 50);
  const glm::vec3 f = go.transform().forward();
  EXPECT_NEAR(f.x, 1.0f, 1e-3f);
  EXPECT_NEAR(f.z, 0.0f, 1e-3f);
}

}  // namespace
