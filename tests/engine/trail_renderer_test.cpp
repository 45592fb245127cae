// TrailRenderer: points follow the object on game time, fade out after `time`, stay bounded and
// vanish when the object is switched off (a pooled bullet must not streak across the level).
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/render/trail_renderer.h"

namespace sr {
namespace {

struct Mover : Component {
  glm::vec3 velocity{0.0f, 0.0f, 6.0f};
  void Update() override { transform().SetLocalPosition(transform().localPosition + velocity * time().deltaTime); }
};

TEST(TrailRendererTest, RecordsWhereTheObjectWentAndDropsFadedPoints) {
  Runtime rt(1);
  GameObject& go = rt.CreateGameObject("Bullet");
  auto& mover = go.AddComponent<Mover>();
  auto& trail = go.AddComponent<TrailRenderer>();
  trail.time = 0.25f;
  for (int i = 0; i < 10; ++i) rt.Step(1.0f / 60.0f);
  ASSERT_EQ(trail.points.size(), 10u);
  EXPECT_NEAR(trail.points.back().position.z, go.transform().position().z, 1e-5f) << "recorded after moving";
  EXPECT_FLOAT_EQ(trail.points.back().age, 0.0f);
  EXPECT_NEAR(trail.points.front().age, 9.0f / 60.0f, 1e-5f);
  for (std::size_t i = 1; i < trail.points.size(); ++i)
    EXPECT_GT(trail.points[i].position.z, trail.points[i - 1].position.z) << "oldest first";
  for (int i = 0; i < 20; ++i) rt.Step(1.0f / 60.0f);
  for (const auto& p : trail.points) EXPECT_LE(p.age, trail.time);
  EXPECT_EQ(trail.points.size(), 16u);  // ages 0 .. 15/60 are within 0.25 s
  mover.velocity = glm::vec3(0.0f);  // standing still adds nothing, the tail shrinks to the object
  for (int i = 0; i < 20; ++i) rt.Step(1.0f / 60.0f);
  ASSERT_LE(trail.points.size(), 1u);
  if (!trail.points.empty()) {
    EXPECT_EQ(trail.points[0].position, go.transform().position());
  }
}

TEST(TrailRendererTest, BoundedAndClearedWhenSwitchedOffOrNotEmitting) {
  Runtime rt(1);
  GameObject& go = rt.CreateGameObject("Bullet");
  go.AddComponent<Mover>();
  auto& trail = go.AddComponent<TrailRenderer>();
  trail.time = 10.0f;
  trail.maxPoints = 8;
  for (int i = 0; i < 30; ++i) rt.Step(1.0f / 60.0f);
  EXPECT_EQ(trail.points.size(), 8u);
  EXPECT_NEAR(trail.points.back().position.z, go.transform().position().z, 1e-5f);
  go.SetActive(false);
  EXPECT_TRUE(trail.points.empty());
  go.SetActive(true);
  trail.emitting = false;
  for (int i = 0; i < 5; ++i) rt.Step(1.0f / 60.0f);
  EXPECT_TRUE(trail.points.empty());
}

}  // namespace
}  // namespace sr
