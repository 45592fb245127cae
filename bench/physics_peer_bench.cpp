// Our trigger physics side by side with a dynamic-tree broad phase from an established physics
// library (btDbvtBroadphase), on the same workload: N moving spheres (radius 0.1, 10 to 50 units/s,
// turning back every 50 steps) among 500 static triggers (gates and pickups) on a 40 x 200 field,
// 0.02 s steps. Both sides run the same narrow phase (the swept shape test) and the same enter
// bookkeeping (sorted contacts compared with the previous step's). BM_OurTriggers is one full
// Runtime step; BM_BulletDbvt integrates, moves the proxies, collects the pairs and tests them.
// Both report enters_per_step, which must agree: the same work was done.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <glm/gtc/quaternion.hpp>

#include "bench/trigger_field.h"
#include "engine/core/runtime.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/physics/world_shape.h"

namespace {

using namespace sr;

constexpr float kStep = 0.02f;
constexpr float kBodyRadius = 0.1f;

// The field, drawn once from a seed so both sides get the very same one.
struct Field {
  struct Static {
    glm::vec3 position;
    float yawDegrees;
    bool gate;  // a 2 x 2 x 0.2 box; otherwise a sphere of radius 0.6
  };
  struct Body {
    glm::vec3 position, velocity;
  };
  std::vector<Static> statics;
  std::vector<Body> bodies;

  explicit Field(int bodyCount) {
    Random rnd(7);
    for (int i = 0; i < bench::kTriggers; ++i) {
      Static s;
      s.position = {rnd.Range(-bench::kFieldHalfWidth, bench::kFieldHalfWidth), rnd.Range(0.0f, 2.0f), rnd.Range(0.0f, bench::kFieldLength)};
      s.gate = i % 2 == 0;
      s.yawDegrees = s.gate ? rnd.Range(-30.0f, 30.0f) : 0.0f;
      statics.push_back(s);
    }
    for (int i = 0; i < bodyCount; ++i) {
      Body b;
      b.position = {rnd.Range(-bench::kFieldHalfWidth, bench::kFieldHalfWidth), rnd.Range(0.0f, 2.0f), rnd.Range(0.0f, bench::kFieldLength)};
      const float angle = rnd.Range(0.0f, 6.2831853f);
      const float speed = rnd.Range(10.0f, 50.0f);
      b.velocity = {speed * std::cos(angle), 0.0f, speed * std::sin(angle)};
      bodies.push_back(b);
    }
  }
};

struct EnterCounter : Component {
  std::uint64_t* count = nullptr;
  void OnTriggerEnter(Collider&) override { ++*count; }
};

void Report(benchmark::State& state, std::uint64_t enters) {
  state.counters["enters_per_step"] = static_cast<double>(enters) / static_cast<double>(state.iterations());
}

void BM_OurTriggers(benchmark::State& state) {
  const Field field(static_cast<int>(state.range(0)));
  std::uint64_t enters = 0;
  Runtime rt(7);
  auto& physics = rt.GetOrAddSystem<Physics>();
  physics.IgnoreLayerCollision(bench::kBodyLayer, bench::kBodyLayer);
  for (const Field::Static& s : field.statics) {
    auto& go = rt.CreateGameObject("trigger");
    go.transform().SetLocalPosition(s.position);
    go.transform().SetEulerAngles({0.0f, s.yawDegrees, 0.0f});
    if (s.gate) {
      auto& box = go.AddComponent<BoxCollider>();
      box.SetSize({2.0f, 2.0f, 0.2f});
      box.SetIsTrigger(true);
    } else {
      auto& ball = go.AddComponent<SphereCollider>();
      ball.SetRadius(0.6f);
      ball.SetIsTrigger(true);
    }
    go.AddComponent<EnterCounter>().count = &enters;
  }
  std::vector<Rigidbody*> moving;
  for (const Field::Body& b : field.bodies) {
    auto& go = rt.CreateGameObject("sphere");
    go.SetLayer(bench::kBodyLayer);
    go.transform().SetLocalPosition(b.position);
    go.AddComponent<SphereCollider>().SetRadius(kBodyRadius);
    auto& rb = go.AddComponent<Rigidbody>();
    rb.useGravity = false;
    rb.velocity = b.velocity;
    moving.push_back(&rb);
  }
  std::uint64_t frame = 0;
  auto step = [&] {
    rt.Step(kStep);
    if (++frame % 50 == 0)
      for (Rigidbody* rb : moving) rb->velocity = -rb->velocity;
  };
  for (int i = 0; i < 100; ++i) step();
  enters = 0;
  for (auto _ : state) step();
  Report(state, enters);
}

// The same step on the library's broad phase: statics inserted once, each body's swept box updated
// every step, pairs filtered by group so bodies never pair with bodies, as our layers do.
void BM_BulletDbvt(benchmark::State& state) {
  const Field field(static_cast<int>(state.range(0)));
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  constexpr int kStaticGroup = btBroadphaseProxy::StaticFilter;
  constexpr int kBodyGroup = btBroadphaseProxy::DefaultFilter;
  auto toBt = [](const glm::vec3& v) { return btVector3(v.x, v.y, v.z); };

  // Index i < kTriggers is a static, the rest are bodies; the proxy's user pointer carries it.
  std::vector<WorldShape> shapes(field.statics.size() + field.bodies.size());
  std::vector<btBroadphaseProxy*> proxies(shapes.size());
  for (std::size_t i = 0; i < field.statics.size(); ++i) {
    const Field::Static& s = field.statics[i];
    WorldShape& w = shapes[i];
    w.center = w.from = s.position;
    if (s.gate) {
      w.kind = WorldShape::Kind::Box;
      const glm::mat3 r = glm::mat3_cast(glm::quat(glm::radians(glm::vec3(0.0f, s.yawDegrees, 0.0f))));
      for (int a = 0; a < 3; ++a) w.axis[a] = r[a];
      w.half = {1.0f, 1.0f, 0.1f};
    } else {
      w.kind = WorldShape::Kind::Sphere;
      w.radius = 0.6f;
    }
    const Aabb box = w.SweptBounds();
    proxies[i] = broadphase.createProxy(toBt(box.min), toBt(box.max), 0, reinterpret_cast<void*>(i), kStaticGroup,
                                        kBodyGroup, &dispatcher);
  }
  std::vector<glm::vec3> velocity;
  for (std::size_t k = 0; k < field.bodies.size(); ++k) {
    const std::size_t i = field.statics.size() + k;
    WorldShape& w = shapes[i];
    w.kind = WorldShape::Kind::Sphere;
    w.radius = kBodyRadius;
    w.center = w.from = field.bodies[k].position;
    velocity.push_back(field.bodies[k].velocity);
    const Aabb box = w.SweptBounds();
    proxies[i] = broadphase.createProxy(toBt(box.min), toBt(box.max), 0, reinterpret_cast<void*>(i), kBodyGroup,
                                        kStaticGroup, &dispatcher);
  }

  struct Contact {
    std::uint32_t a, b;
    bool operator<(const Contact& o) const { return a != o.a ? a < o.a : b < o.b; }
    bool operator==(const Contact&) const = default;
  };
  std::vector<Contact> contacts, next;
  std::uint64_t enters = 0, frame = 0;
  auto step = [&] {
    for (std::size_t k = 0; k < velocity.size(); ++k) {
      const std::size_t i = field.statics.size() + k;
      WorldShape& w = shapes[i];
      w.from = w.center;
      w.center += velocity[k] * kStep;
      const Aabb box = w.SweptBounds();
      broadphase.setAabb(proxies[i], toBt(box.min), toBt(box.max), &dispatcher);
    }
    broadphase.calculateOverlappingPairs(&dispatcher);
    next.clear();
    btBroadphasePairArray& pairs = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
    for (int p = 0; p < pairs.size(); ++p) {
      const btBroadphaseProxy* pa = pairs[p].m_pProxy0;
      const btBroadphaseProxy* pb = pairs[p].m_pProxy1;
      // The cache drops pairs that drifted apart a few at a time: test the boxes as our grid does.
      if (!TestAabbAgainstAabb2(pa->m_aabbMin, pa->m_aabbMax, pb->m_aabbMin, pb->m_aabbMax)) continue;
      auto a = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pa->m_clientObject));
      auto b = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pb->m_clientObject));
      if (!SweptOverlap(shapes[a], shapes[b])) continue;
      next.push_back({std::min(a, b), std::max(a, b)});
    }
    std::sort(next.begin(), next.end());
    std::size_t old = 0;
    for (const Contact& c : next) {
      while (old < contacts.size() && contacts[old] < c) ++old;
      if (!(old < contacts.size() && contacts[old] == c)) ++enters;
    }
    contacts.swap(next);
    if (++frame % 50 == 0)
      for (glm::vec3& v : velocity) v = -v;
  };
  for (int i = 0; i < 100; ++i) step();
  enters = 0;
  for (auto _ : state) step();
  Report(state, enters);
  for (btBroadphaseProxy* p : proxies) broadphase.destroyProxy(p, &dispatcher);
}

BENCHMARK(BM_OurTriggers)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletDbvt)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
