// The bullet template as the game scene uses it: cloned and tinted by the pool from the game's own
// colour sheet, it flies straight at its speed, passes the squad, stops at a thin gate with one hit
// effect and never stops another bullet.
#include <gtest/gtest.h>

#include "content/bullet_builder.h"
#include "content/effect_templates.h"
#include "engine/core/runtime.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_effect.h"
#include "engine/render/trail_renderer.h"
#include "engine/storage/key_value_store.h"
#include "game/combat/bullet.h"
#include "game/combat/bullet_not_interactable.h"
#include "game/combat/bullet_pooler.h"
#include "game/combat/particle_manager.h"
#include "game/core/pp.h"
#include "game/data/color_data_sheet.h"

namespace {

constexpr float kBulletFrame = 1.0f / 60.0f;

// It counts bullets only: the Bullet lookup on the other collider's object keeps any other
// collider that enters from adding to hits.
struct Gate : sr::Component {
  int hits = 0;
  void OnTriggerEnter(sr::Collider& other) override {
    if (other.gameObject().GetComponent<game::Bullet>()) ++hits;
  }
};
// It counts as Gate does, but carries the marker that bullets fly through, so a hit here shows
// contact and not a stop.
struct Squad : Gate, game::Bullet_NotInteractable {};

class BulletTemplateTest : public ::testing::Test {
 protected:
  sr::MemoryKeyValueStore store;
  sr::Runtime rt{11};
  game::ColorDataSheet colors = game::ColorDataSheet::Load(std::string(SQUADRUN_ASSET_DIR) + "/data/bullet_colors.json");

  void SetUp() override {
    game::PP::SetStore(&store);
    // Set before the pool exists, because the clones are tinted by the stored skin; the tint test
    // looks up the same 3 in the colour sheet.
    store.SetInt("CurrentSpider", 3);
    content::RegisterBulletTemplate(rt);
    content::RegisterEffectTemplates(rt);
    // The template names and the colour sheet are filled in before the batch closes. The one step
    // after it leaves the pool full, which both tests count on.
    rt.BeginBatch();
    auto& pm = rt.CreateGameObject("Particle_Manager").AddComponent<game::Particle_Manager>();
    pm.hit_Effect_Particle = content::kHitEffect;
    auto& pool = rt.CreateGameObject("Bullet_Pooler").AddComponent<game::Bullet_Pooler>();
    pool.bulletPrefab = content::kBulletTemplate;
    pool.ColorDataSheet = &colors;
    rt.EndBatch();
    rt.Step(kBulletFrame);
  }
  // The store is a member of the fixture, so the global pointer to it is cleared before the
  // members are destroyed.
  void TearDown() override { game::PP::SetStore(nullptr); }

  template <class T>
  T& Box(float z, glm::vec3 size) {
    auto& go = rt.CreateGameObject("Box");
    // Height 1 and x 0 are the line the test's bullets fly along, so each box is met at its
    // centre.
    go.transform().SetLocalPosition({0, 1, z});
    go.AddComponent<sr::BoxCollider>().SetSize(size);
    return go.AddComponent<T>();
  }

  game::Bullet& Fire(glm::vec3 from, glm::vec3 forward) {
    sr::GameObject* go = game::Bullet_Pooler::instance->GetBullet();
    go->transform().SetPosition(from);
    go->transform().LookAt(from + forward);
    auto* b = go->GetComponent<game::Bullet>();
    b->Range = 4.3f;
    // Activated last, so whatever runs on enabling already finds the position, heading and Range
    // in place.
    go->SetActive(true);
    return *b;
  }
};

TEST_F(BulletTemplateTest, ClonesAreTintedGlowingTriggerBallsOnAVelocityDrivenBody) {
  game::Bullet_Pooler& pool = *game::Bullet_Pooler::instance;
  ASSERT_EQ(pool.BulletCount(), 100u);
  sr::GameObject& b = *pool.BulletAt(0);
  const glm::vec4 skin = colors.ColorFor(3);
  auto* mesh = b.GetComponentInChildren<sr::MeshRenderer>(true);
  ASSERT_NE(mesh, nullptr);
  // Cast to vec3 so that only red, green and blue are compared; alpha may differ from the sheet.
  EXPECT_EQ(glm::vec3(mesh->sharedMaterial()->color), glm::vec3(skin));
  EXPECT_FALSE(mesh->sharedMaterial()->lit);
  EXPECT_EQ(glm::vec3(b.GetComponent<sr::TrailRenderer>()->color), glm::vec3(skin));
  // Each of the two clones has a material of its own, so recolouring one leaves the other as it
  // was.
  EXPECT_NE(pool.BulletAt(1)->GetComponentInChildren<sr::MeshRenderer>(true)->sharedMaterial(), mesh->sharedMaterial());
  auto* body = b.GetComponent<sr::Rigidbody>();
  ASSERT_NE(body, nullptr);
  EXPECT_FALSE(body->useGravity);
  EXPECT_FALSE(body->isKinematic);
  ASSERT_NE(b.GetComponent<sr::SphereCollider>(), nullptr);
  EXPECT_TRUE(b.GetComponent<sr::SphereCollider>()->isTrigger);
  EXPECT_EQ(b.layer, game::Bullet::Layer);
  // The reference must lead to the clone's own trail, not to the template's.
  EXPECT_EQ(b.GetComponent<game::Bullet>()->TrailRenderer.Get(), b.GetComponent<sr::TrailRenderer>());
}

TEST_F(BulletTemplateTest, FliesPastTheSquadAndStopsAtAThinGateWithOneHitEffect) {
  auto& squad = Box<Squad>(0.0f, {3, 3, 2});
  // The gate is 0.05 deep, from z -15.025 to -14.975. To cover about 15 units in the 30 steps a
  // bullet moves roughly half a unit a step, ten times that depth, so a check of end positions
  // alone could miss it.
  auto& gate = Box<Gate>(-15.0f, {4, 4, 0.05f});
  game::Bullet& b = Fire({0, 1, 0}, {0, 0, -1});
  game::Bullet& other = Fire({0, 1, -30}, {0, 0, 1});  // head on; bullets never stop bullets
  for (int i = 0; i < 30; ++i) rt.Step(kBulletFrame);
  // The first bullet starts inside the squad's box (z -1 to 1) and counts once; the other ends at
  // the gate and never gets this far.
  EXPECT_EQ(squad.hits, 1);
  // One hit from each side: both bullets start 15 units from the gate, so they also meet there.
  EXPECT_EQ(gate.hits, 2);
  EXPECT_FALSE(b.gameObject().activeSelf());
  EXPECT_FALSE(other.gameObject().activeSelf());
  int effects = 0;
  for (sr::Transform* t : game::Particle_Manager::instance->transform().children())
    if (t->gameObject().activeSelf()) ++effects;
  // One effect for each bullet the gate stopped; passing the squad adds none.
  EXPECT_EQ(effects, 2);
}

}  // namespace
