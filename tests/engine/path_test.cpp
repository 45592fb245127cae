// Paths and the path mover: arc length, even spacing, the curve through its waypoints, and a root
// carried along it (speed, backwards clamp, pause, stop, speed changes, turn, the end event).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/path/path.h"
#include "engine/path/path_mover.h"

namespace {

using namespace sr;

constexpr float kFrame = 1.0f / 60.0f;

void Frames(Runtime& rt, int n) {
  for (int i = 0; i < n; ++i) rt.Step(kFrame);
}

float Dist(const glm::vec3& a, const glm::vec3& b) { return glm::distance(a, b); }

// A road: straight, a wide left-right bend, waypoints spaced very unevenly.
Path Road() {
  return Path({{0, 0, 0}, {0, 0, 1}, {0, 0, 12}, {3, 0, 20}, {4, 0, 21}, {10, 0, 30}, {10, 0, 60}});
}

TEST(PathTest, StraightPathLengthAndPoints) {
  const Path p({{1, 0, 2}, {1, 0, 12}});
  EXPECT_NEAR(p.length(), 10.0f, 1e-4f);
  EXPECT_NEAR(Dist(p.PointAt(2.5f), {1, 0, 4.5f}), 0.0f, 1e-3f);
  EXPECT_NEAR(Dist(p.TangentAt(7.0f), {0, 0, 1}), 0.0f, 1e-4f);
  // Distances are clamped to the path.
  EXPECT_NEAR(Dist(p.PointAt(-3.0f), {1, 0, 2}), 0.0f, 1e-5f);
  EXPECT_NEAR(Dist(p.PointAt(50.0f), {1, 0, 12}), 0.0f, 1e-5f);
}

TEST(PathTest, ArcLengthOfAQuarterCircle) {
  constexpr float r = 10.0f;
  std::vector<glm::vec3> pts;
  for (int i = 0; i <= 8; ++i) {
    const float a = std::numbers::pi_v<float> / 2 * static_cast<float>(i) / 8.0f;
    pts.push_back({r * std::cos(a), 0, r * std::sin(a)});
  }
  const Path p(pts);
  EXPECT_NEAR(p.length(), std::numbers::pi_v<float> * r / 2, 0.005f * p.length());
  // Half way along is the middle of the arc.
  const glm::vec3 mid = p.PointAt(p.length() / 2);
  EXPECT_NEAR(Dist(mid, {r * 0.7071f, 0, r * 0.7071f}), 0.0f, 0.02f);
}

TEST(PathTest, EqualDistancesGiveEvenlySpacedPoints) {
  const Path p = Road();
  const int n = 200;
  const float step = p.length() / n;
  glm::vec3 prev = p.PointAt(0);
  float walked = 0.0f;
  for (int i = 1; i <= n; ++i) {
    const glm::vec3 q = p.PointAt(step * static_cast<float>(i));
    const float chord = Dist(prev, q);
    EXPECT_NEAR(chord, step, 0.01f * step) << "at step " << i;
    walked += chord;
    prev = q;
  }
  EXPECT_NEAR(walked, p.length(), 0.005f * p.length());
}

TEST(PathTest, CurvePassesThroughEveryWaypointWithoutOvershooting) {
  const Path p = Road();
  for (std::size_t i = 0; i < p.waypoints().size(); ++i)
    EXPECT_NEAR(Dist(p.PointAt(p.DistanceAtWaypoint(i)), p.waypoints()[i]), 0.0f, 1e-3f) << i;
  // Around the close pair (3,20) and (4,21) the curve must not loop back: it moves forward along z
  // the whole way and bulges less than a unit beyond the waypoints' sides at the corners.
  float lastZ = -1.0f;
  for (float d = 0; d <= p.length(); d += 0.05f) {
    const glm::vec3 q = p.PointAt(d);
    EXPECT_GE(q.z, lastZ - 1e-4f) << d;
    EXPECT_GE(q.x, -0.3f);
    EXPECT_LE(q.x, 11.0f);
    lastZ = q.z;
  }
}

TEST(PathTest, DegeneratePaths) {
  const Path none;
  EXPECT_EQ(none.length(), 0.0f);
  EXPECT_EQ(none.PointAt(3), glm::vec3(0));
  const Path one({{2, 0, 3}});
  EXPECT_EQ(one.length(), 0.0f);
  EXPECT_EQ(one.PointAt(5), glm::vec3(2, 0, 3));
  EXPECT_EQ(one.TangentAt(0), glm::vec3(0, 0, 1));
  // Repeated waypoints are merged instead of making a zero-length, undefined segment.
  const Path twice({{0, 0, 0}, {0, 0, 0}, {0, 0, 5}, {0, 0, 5}});
  EXPECT_EQ(twice.waypoints().size(), 2u);
  EXPECT_NEAR(twice.length(), 5.0f, 1e-4f);
  EXPECT_NEAR(Dist(twice.TangentAt(0), {0, 0, 1}), 0.0f, 1e-4f);
}

// ---------------------------------------------------------------- the mover

struct MoverFixture : ::testing::Test {
  Runtime rt;
  GameObject& squad = rt.CreateGameObject("squad");
  PathMover& mover = squad.AddComponent<PathMover>();
  int ends = 0;
  void SetUp() override {
    mover.SetPath(Road());
    mover.onReachedEnd.AddUnowned([this] { ++ends; });
  }
  glm::vec3 pos() const { return squad.transform().position(); }
};

TEST_F(MoverFixture, MovesAtItsSpeedAlongTheCurve) {
  EXPECT_EQ(pos(), glm::vec3(0));  // binding puts it at the start
  mover.SetSpeed(6.0f);
  mover.StartMoving();
  Frames(rt, 60);
  EXPECT_NEAR(mover.distance(), 6.0f, 1e-3f);
  EXPECT_NEAR(Dist(pos(), mover.path().PointAt(6.0f)), 0.0f, 1e-4f);
  mover.SetSpeed(12.0f);  // a change of speed at any time
  Frames(rt, 30);
  EXPECT_NEAR(mover.distance(), 12.0f, 1e-3f);
  rt.time().timeScale = 0.5f;  // game time
  Frames(rt, 60);
  EXPECT_NEAR(mover.distance(), 18.0f, 1e-3f);
}

TEST_F(MoverFixture, TurnsAlongTheTangent) {
  mover.SetSpeed(10.0f);
  mover.StartMoving();
  for (int i = 0; i < 50; ++i) {
    Frames(rt, 10);
    const glm::vec3 t = mover.path().TangentAt(mover.distance());
    EXPECT_NEAR(Dist(squad.transform().forward(), t), 0.0f, 1e-3f) << mover.distance();
    EXPECT_NEAR(Dist(squad.transform().up(), {0, 1, 0}), 0.0f, 1e-3f);
  }
  // Somewhere in the bend the road heads to +x: the squad must have faced it.
  EXPECT_GT(mover.path().TangentAt(mover.path().DistanceAtWaypoint(4)).x, 0.5f);
}

TEST_F(MoverFixture, BackwardsHoldsAtTheStart) {
  mover.SetSpeed(5.0f);
  mover.StartMoving();
  Frames(rt, 60);  // 5 along
  mover.SetSpeed(-20.0f);
  Frames(rt, 60);
  EXPECT_EQ(mover.distance(), 0.0f);
  EXPECT_NEAR(Dist(pos(), {0, 0, 0}), 0.0f, 1e-5f);
  EXPECT_TRUE(mover.isMoving());
  EXPECT_EQ(ends, 0);
  // Still facing along the path while pushed back.
  EXPECT_NEAR(Dist(squad.transform().forward(), {0, 0, 1}), 0.0f, 1e-3f);
  mover.SetSpeed(5.0f);
  Frames(rt, 60);
  EXPECT_NEAR(mover.distance(), 5.0f, 1e-3f);
}

TEST_F(MoverFixture, PauseHoldsUntilResumeAndStopEndsWhereItStands) {
  mover.SetSpeed(5.0f);
  mover.StartMoving();
  Frames(rt, 60);
  mover.Pause();
  const glm::vec3 held = pos();
  Frames(rt, 600);  // no timed resume
  EXPECT_EQ(pos(), held);
  EXPECT_FALSE(mover.isMoving());
  mover.Resume();
  Frames(rt, 60);
  EXPECT_NEAR(mover.distance(), 10.0f, 1e-3f);

  mover.Stop();
  const glm::vec3 stopped = pos();
  mover.Resume();  // resuming does not undo a stop
  Frames(rt, 60);
  EXPECT_EQ(pos(), stopped);
  EXPECT_NEAR(mover.distance(), 10.0f, 1e-3f);
  mover.StartMoving();  // goes on from there
  Frames(rt, 60);
  EXPECT_NEAR(mover.distance(), 15.0f, 1e-3f);
}

TEST_F(MoverFixture, StopsAtTheEndAndSaysSoOnce) {
  const float len = mover.path().length();
  mover.SetSpeed(len / 2);  // two seconds to the end
  mover.StartMoving();
  Frames(rt, 119);
  EXPECT_EQ(ends, 0);
  Frames(rt, 2);
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(mover.isMoving());
  EXPECT_TRUE(mover.reachedEnd());
  EXPECT_EQ(mover.distance(), len);
  EXPECT_NEAR(Dist(pos(), {10, 0, 60}), 0.0f, 1e-3f);
  Frames(rt, 120);
  EXPECT_EQ(ends, 1);
  EXPECT_NEAR(Dist(pos(), {10, 0, 60}), 0.0f, 1e-3f);
}

}  // namespace
