#include "content/bullet_builder.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/trail_renderer.h"
#include "game/combat/bullet.h"

namespace content {

void RegisterBulletTemplate(sr::Runtime& rt) {
  rt.RegisterPrefab(kBulletTemplate, [](sr::Runtime& r) -> sr::GameObject& {
    auto& go = r.CreateGameObject(kBulletTemplate);
    go.SetLayer(game::Bullet::Layer);

    // The capsule mesh stands along Y; lying it along Z points it the way the bullet flies.
    auto& visual = r.CreateGameObject("Visual", &go.transform());
    visual.transform().SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)));
    visual.transform().SetLocalScale({0.22f, 0.5f, 0.22f});
    auto& mesh = visual.AddComponent<sr::MeshRenderer>();
    mesh.mesh = sr::MeshKind::Capsule;
    auto material = sr::MakeMaterial({1.0f, 1.0f, 1.0f, 1.0f});
    material->name = "Bullet";
    material->lit = false;  // full colour whatever the light: it reads as glowing
    material->emission = {1.0f, 1.0f, 1.0f, 0.8f};
    mesh.SetSharedMaterial(material);

    auto& trail = go.AddComponent<sr::TrailRenderer>();
    trail.time = 0.12f;
    trail.width = 0.14f;
    trail.color = {1.0f, 1.0f, 1.0f, 0.7f};
    trail.points.reserve(32);

    auto& body = go.AddComponent<sr::Rigidbody>();
    body.useGravity = false;
    body.isKinematic = false;  // moved by its velocity, swept along each step

    auto& collider = go.AddComponent<sr::SphereCollider>();
    collider.SetIsTrigger(true);
    collider.SetRadius(0.2f);

    auto& bullet = go.AddComponent<game::Bullet>();
    bullet.MoveSpeed = 50.0f;
    bullet.TrailRenderer = &trail;
    return go;
  });
}

}  // namespace content
