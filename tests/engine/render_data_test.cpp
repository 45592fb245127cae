// Render data read by the platform: shared materials copied on first write, effects that end
// themselves.
#include <gtest/gtest.h>

#include "engine/core/runtime.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_effect.h"

namespace {

using namespace sr;

TEST(MeshRendererTest, SharedMaterialIsCopiedOnFirstWrite) {
  Runtime rt;
  auto shared = MakeMaterial({1, 0, 0, 1}, "wood");
  auto& a = rt.CreateGameObject("a").AddComponent<MeshRenderer>();
  auto& b = rt.CreateGameObject("b").AddComponent<MeshRenderer>();
  a.SetSharedMaterial(shared);
  b.SetSharedMaterial(shared);
  shared->tiling = {2, 2};
  EXPECT_EQ(b.sharedMaterial()->tiling, glm::vec2(2, 2));  // both see the shared change

  a.material().color = {0, 1, 0, 1};  // a's own copy from here on
  EXPECT_TRUE(a.hasOwnMaterial());
  EXPECT_EQ(shared->color, glm::vec4(1, 0, 0, 1));
  EXPECT_EQ(a.sharedMaterial()->texture, "wood");
  EXPECT_EQ(a.sharedMaterial()->tiling, glm::vec2(2, 2));
  EXPECT_NE(a.sharedMaterial(), b.sharedMaterial());
  Material* own = &a.material();
  EXPECT_EQ(&a.material(), own);  // copied once only
}

TEST(ParticleEffectTest, PlaysOnActivationAndSwitchesItselfOff) {
  Runtime rt;
  auto& go = rt.CreateGameObject("fx");
  go.SetActive(false);
  auto& fx = go.AddComponent<ParticleEffect>();
  fx.duration = 0.5f;
  EXPECT_FALSE(fx.isPlaying());
  go.SetActive(true);
  EXPECT_TRUE(fx.isPlaying());
  const unsigned firstSeed = fx.seed();
  for (int i = 0; i < 29; ++i) rt.Step(1.0f / 60);
  EXPECT_TRUE(go.activeSelf());
  for (int i = 0; i < 2; ++i) rt.Step(1.0f / 60);
  EXPECT_FALSE(go.activeSelf());
  EXPECT_FALSE(fx.isPlaying());
  go.SetActive(true);  // handed out again: plays from its start with a new burst
  EXPECT_TRUE(fx.isPlaying());
  EXPECT_EQ(fx.elapsed(), 0.0f);
  EXPECT_NE(fx.seed(), firstSeed);
}

}  // namespace
