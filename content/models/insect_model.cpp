// Insect models. Proportions are cartoon ones on purpose: a big head with big eyes, a round body
// and thick legs, so an insect a few dozen pixels tall on a phone still reads as "a little bug
// running", and its colour and outline say which kind it is.
#include "content/models/insect_model.h"

#include <cmath>
#include <string>

#include "content/models/insect_gait.h"
#include "content/models/model_kit.h"
#include "engine/anim/animator.h"

namespace content {

namespace {

using sr::MeshKind;

constexpr float kHipHeight = 0.27f;
constexpr glm::vec3 kThoraxCentre{0.0f, 0.30f, 0.0f};

PartLook BodyLook(const InsectSpec& spec) {
  PartLook look = Look(spec.body);
  if (spec.glow) look.emission = spec.body * 0.35f;
  return look;
}

// A point on the surface of the ellipsoid (centre, diameters `size`) in direction `dir`, and the
// rotation that stands a flat decal's +Y on the surface there.
PartPose OnEllipsoid(glm::vec3 centre, glm::vec3 size, glm::vec3 dir, glm::vec3 decalScale) {
  const glm::vec3 r = size * 0.5f;
  const glm::vec3 d = glm::normalize(dir);
  const glm::vec3 p = d * r;
  const glm::vec3 normal = glm::normalize(p / (r * r));
  PartPose pose;
  pose.position = centre + p;
  pose.scale = decalScale;
  pose.rotation = glm::quat(glm::vec3(0, 1, 0), normal);
  return pose;
}

void BuildEyes(sr::GameObject& head, const InsectSpec& spec, float hs) {
  const PartLook white = Look(Rgb(0xFFFFFF));
  PartLook pupil = Look(spec.pupil);
  if (spec.head == InsectHead::Fangs) {
    // A spider's cluster: two big glowing eyes and two small ones above them.
    pupil.emission = spec.pupil * 0.6f;
    for (int s = -1; s <= 1; s += 2) {
      const float x = static_cast<float>(s);
      AddPart(head, s < 0 ? "Eye_L" : "Eye_R", MeshKind::Sphere,
              {{x * hs * 0.2f, hs * 0.12f, hs * 0.4f}, glm::vec3(hs * 0.3f)}, pupil);
      AddPart(head, s < 0 ? "EyeSmall_L" : "EyeSmall_R", MeshKind::Sphere,
              {{x * hs * 0.3f, hs * 0.38f, hs * 0.3f}, glm::vec3(hs * 0.18f)}, pupil);
    }
    return;
  }
  // An enemy's eyes glow red on a dark red ground, so they read from far down the road.
  const PartLook eyeGround = spec.enemy ? PartLook{Rgb(0xFF5A3A), {}, glm::vec2(1.0f), true, false, Rgb(0xC01808)}
                                        : white;
  if (spec.enemy) pupil = {Rgb(0x2A0004)};
  for (int s = -1; s <= 1; s += 2) {
    const float x = static_cast<float>(s);
    sr::GameObject& eye = AddPivot(head, s < 0 ? "Eye_L" : "Eye_R", {x * hs * 0.27f, hs * 0.14f, hs * 0.32f});
    AddPart(eye, "White", MeshKind::Sphere, {{0, 0, 0}, glm::vec3(hs * 0.46f)}, eyeGround);
    AddPart(eye, "Pupil", MeshKind::Sphere, {{x * hs * 0.02f, hs * 0.02f, hs * 0.17f}, glm::vec3(hs * 0.24f)},
            pupil);
    AddPart(eye, "Shine", MeshKind::Sphere, {{x * hs * 0.06f, hs * 0.09f, hs * 0.26f}, glm::vec3(hs * 0.08f)},
            {Rgb(0xFFFFFF), {}, glm::vec2(1.0f), false});
  }
}

// Two dark bars slanting down towards the middle over the eyes: a frown.
void BuildBrows(sr::GameObject& head, const InsectSpec& spec, float hs) {
  const PartLook brow = Look(Rgb(0x0C0608));
  const bool spider = spec.head == InsectHead::Fangs;
  const float y = spider ? hs * 0.30f : hs * 0.40f;
  const float z = spider ? hs * 0.48f : hs * 0.46f;
  for (int s = -1; s <= 1; s += 2) {
    const float x = static_cast<float>(s);
    AddPart(head, s < 0 ? "Brow_L" : "Brow_R", MeshKind::Box,
            {{x * hs * 0.25f, y, z}, {hs * 0.42f, hs * 0.09f, hs * 0.12f}, Euler(0, 0, -x * 24.0f)}, brow);
  }
}

void BuildHeadFeature(sr::GameObject& head, const InsectSpec& spec, float hs) {
  const PartLook limb = Look(spec.limb);
  switch (spec.head) {
    case InsectHead::Antennae:
    case InsectHead::Horn:
      for (int s = -1; s <= 1; s += 2) {
        const float x = static_cast<float>(s);
        const std::string side = s < 0 ? "_L" : "_R";
        // Elbowed antennae: up, then out and forward, with a ball on the tip.
        const glm::vec3 base{x * hs * 0.16f, hs * 0.40f, hs * 0.18f};
        const glm::vec3 elbow{x * hs * 0.34f, hs * 0.95f, hs * 0.30f};
        const glm::vec3 tip{x * hs * 0.62f, hs * 1.15f, hs * 0.75f};
        AddSegment(head, "Antenna" + side, base, elbow, 0.035f, limb);
        AddPart(head, "AntennaElbow" + side, MeshKind::Sphere, {elbow, glm::vec3(0.04f)}, limb);
        AddSegment(head, "AntennaTip" + side, elbow, tip, 0.03f, limb);
        AddPart(head, "AntennaBall" + side, MeshKind::Sphere, {tip, glm::vec3(0.075f)}, Look(spec.accent));
      }
      if (spec.head == InsectHead::Horn)
        AddPart(head, "Horn", MeshKind::Cone, {{0, hs * 0.55f, hs * 0.28f}, {0.13f, 0.30f, 0.13f}, Euler(28, 0, 0)},
                limb);
      break;
    case InsectHead::Mandibles:
      for (int s = -1; s <= 1; s += 2) {
        const float x = static_cast<float>(s);
        const std::string side = s < 0 ? "_L" : "_R";
        // Big pincers: out and forward, then curving in towards each other.
        const glm::vec3 base{x * hs * 0.22f, -hs * 0.05f, hs * 0.38f};
        const glm::vec3 mid{x * hs * 0.55f, hs * 0.05f, hs * 0.95f};
        const glm::vec3 tip{x * hs * 0.18f, hs * 0.10f, hs * 1.45f};
        AddSegment(head, "Mandible" + side, base, mid, 0.085f, limb);
        AddPart(head, "MandibleJoint" + side, MeshKind::Sphere, {mid, glm::vec3(0.09f)}, limb);
        AddSegment(head, "MandibleTip" + side, mid, tip, 0.07f, limb);
        AddPart(head, "MandibleTooth" + side, MeshKind::Cone,
                {{x * hs * 0.48f, hs * 0.05f, hs * 1.0f}, {0.05f, 0.09f, 0.05f}, Euler(0, 0, x * 90.0f)}, limb);
      }
      break;
    case InsectHead::Fangs:
      for (int s = -1; s <= 1; s += 2) {
        const float x = static_cast<float>(s);
        AddPart(head, s < 0 ? "Fang_L" : "Fang_R", MeshKind::Cone,
                {{x * hs * 0.16f, -hs * 0.32f, hs * 0.36f}, {0.07f, 0.14f, 0.07f}, Euler(180, 0, 0)},
                Look(Rgb(0xF4F0E6)));
      }
      break;
  }
  if (spec.crown) {
    PartLook gold = Look(spec.accent);
    gold.emission = spec.accent * 0.4f;
    sr::GameObject& crown = AddPivot(head, "Crown", {0, hs * 0.5f, 0});
    AddPart(crown, "Band", MeshKind::Cylinder, {{0, 0, 0}, {hs * 0.62f, 0.07f, hs * 0.62f}}, gold);
    for (int i = 0; i < 5; ++i) {
      const float a = glm::radians(72.0f * static_cast<float>(i));
      AddPart(crown, "Point_" + std::to_string(i), MeshKind::Cone,
              {{std::sin(a) * hs * 0.25f, 0.08f, std::cos(a) * hs * 0.25f}, {0.08f, 0.12f, 0.08f}}, gold);
    }
    AddPart(crown, "Jewel", MeshKind::Sphere, {{0, 0.0f, hs * 0.31f}, glm::vec3(0.06f)},
            {Rgb(0xFF2A5A), {}, glm::vec2(1.0f), true, false, Rgb(0xFF2A5A) * 0.5f});
  }
}

void BuildAbdomen(sr::GameObject& body, InsectGait& gait, const InsectSpec& spec) {
  const glm::vec3 a = spec.abdomen;
  const bool spider = spec.legs == 8;
  // The abdomen hangs behind the thorax and rides a little higher, like a cartoon bug's.
  const glm::vec3 c{0.0f, kThoraxCentre.y + a.y * 0.12f, -(0.14f + a.z * 0.45f)};
  AddPart(body, "Abdomen", MeshKind::Sphere, {c, a}, BodyLook(spec));
  const PartLook accent = Look(spec.accent);
  if (spec.shellSeam)
    AddPart(body, "Seam", MeshKind::Sphere, {c, {0.03f, a.y * 1.03f, a.z * 1.03f}}, accent);
  if (spec.spots) {
    const glm::vec3 dirs[] = {{0.55f, 0.8f, 0.35f},  {-0.55f, 0.8f, 0.35f}, {0.7f, 0.55f, -0.35f},
                              {-0.7f, 0.55f, -0.35f}, {0.35f, 0.75f, -0.75f}, {-0.35f, 0.75f, -0.75f}};
    int i = 0;
    for (const glm::vec3& d : dirs)
      AddPart(body, "Spot_" + std::to_string(i++), MeshKind::Sphere, OnEllipsoid(c, a, d, {0.15f, 0.05f, 0.15f}),
              accent);
  }
  if (spec.stripes) {
    const float rz = a.z * 0.5f;
    for (int i = 0; i < 3; ++i) {
      const float dz = rz * (0.2f - 0.3f * static_cast<float>(i));
      const float k = std::sqrt(1.0f - (dz / rz) * (dz / rz));
      AddPart(body, "Stripe_" + std::to_string(i), MeshKind::Sphere,
              {c + glm::vec3(0, 0, dz), {a.x * k * 1.04f, a.y * k * 1.04f, 0.08f}}, accent);
    }
    AddPart(body, "Stinger", MeshKind::Cone, {c + glm::vec3(0, -0.02f, -rz - 0.05f), {0.08f, 0.14f, 0.08f},
                                              Euler(-90, 0, 0)},
            accent);
  }
  if (spider)
    AddPart(body, "Mark", MeshKind::Sphere, OnEllipsoid(c, a, {0, 1, -0.25f}, {0.18f, 0.05f, 0.26f}), accent);
  if (spec.wings) {
    const bool clear = !spec.raptorArms;  // a wasp's wings are clear; a mantis folds green ones
    PartLook wing = clear ? PartLook{Rgb(0xEAF6FF, 0.6f), {}, glm::vec2(1.0f), true, true} : Look(spec.accent);
    for (int s = -1; s <= 1; s += 2) {
      const float x = static_cast<float>(s);
      sr::GameObject& pivot = AddPivot(body, s < 0 ? "Wing_L" : "Wing_R", {x * 0.06f, 0.43f, -0.04f});
      const float spread = clear ? 22.0f : 6.0f;
      AddPart(pivot, "Blade", MeshKind::Sphere,
              {{x * (clear ? 0.12f : 0.05f), 0.0f, -0.2f}, {clear ? 0.24f : 0.16f, 0.025f, clear ? 0.46f : 0.6f},
               Euler(clear ? -8.0f : -4.0f, x * spread, 0)},
              wing);
      if (clear) gait.AddWing(pivot.transform(), x);
    }
  }
}

void BuildLegs(sr::GameObject& body, InsectGait& gait, const InsectSpec& spec) {
  const PartLook limb = Look(spec.limb);
  const bool spider = spec.legs == 8;
  const int perSide = spec.legs / 2;
  const float thick = spider ? 0.065f : 0.08f;
  const float kneeUp = spider ? 0.26f : 0.12f;
  for (int s = -1; s <= 1; s += 2) {
    const float side = static_cast<float>(s);
    for (int i = 0; i < perSide; ++i) {
      const float t = perSide > 1 ? static_cast<float>(i) / static_cast<float>(perSide - 1) : 0.5f;
      const float hipZ = (spider ? 0.13f : 0.10f) * (1.0f - 2.0f * t);
      const std::string name = std::string("Leg_") + (s < 0 ? "L" : "R") + std::to_string(i + 1);
      // Neighbouring legs and the same leg on the other side are in opposite sets: a tripod.
      const float phase = static_cast<float>((i + (s > 0 ? 1 : 0)) % 2) * 0.5f;
      const bool arm = spec.raptorArms && i == 0;
      // Front legs point forward, back legs back, as a bug stands.
      const float splay = arm ? 0.0f : glm::radians(38.0f - 76.0f * t);
      const float restYaw = -side * splay;
      sr::GameObject& pivot = AddPivot(body, name, {side * 0.13f, kHipHeight, hipZ},
                                       glm::angleAxis(restYaw, glm::vec3(0, 1, 0)));
      if (arm) {
        // A mantis holds its front legs up in front of it, folded.
        const glm::vec3 elbow{side * 0.08f, 0.20f, 0.20f};
        const glm::vec3 claw{side * 0.05f, 0.02f, 0.30f};
        AddSegment(pivot, "Thigh", {0, 0, 0}, elbow, 0.085f, limb);
        AddPart(pivot, "Knee", MeshKind::Sphere, {elbow, glm::vec3(0.1f)}, limb);
        AddSegment(pivot, "Shin", elbow, claw, 0.07f, limb);
        AddPart(pivot, "Foot", MeshKind::Sphere, {claw, glm::vec3(0.08f)}, limb);
        gait.AddLeg(pivot.transform(), side, restYaw, phase, 0.35f, false);
        continue;
      }
      const float reach = spec.legLength;
      const glm::vec3 knee{side * reach * 0.55f, kneeUp, 0.0f};
      const glm::vec3 foot{side * reach, -kHipHeight + 0.03f, 0.0f};
      AddPart(pivot, "Hip", MeshKind::Sphere, {{0, 0, 0}, glm::vec3(thick * 1.3f)}, limb);
      AddSegment(pivot, "Thigh", {0, 0, 0}, knee, thick, limb);
      AddPart(pivot, "Knee", MeshKind::Sphere, {knee, glm::vec3(thick * 1.25f)}, limb);
      AddSegment(pivot, "Shin", knee, foot, thick, limb);
      AddPart(pivot, "Foot", MeshKind::Sphere, {foot, glm::vec3(thick * 1.4f)}, limb);
      gait.AddLeg(pivot.transform(), side, restYaw, phase);
    }
  }
}

}  // namespace

sr::GameObject& BuildInsect(sr::Runtime& runtime, InsectKind kind, sr::Transform* parent) {
  return BuildInsect(runtime, GetInsectSpec(kind), parent);
}

sr::GameObject& BuildInsect(sr::Runtime& runtime, const InsectSpec& spec, sr::Transform* parent) {
  BuildScope scope(runtime);
  sr::GameObject& root = runtime.CreateGameObject(std::string(spec.name), parent);
  root.AddComponent<sr::Animator>();
  auto& gait = root.AddComponent<InsectGait>();
  gait.stepsPerSecond = spec.stepsPerSecond;
  if (spec.legs == 8) gait.swingDegrees = 20.0f;

  sr::GameObject& model = AddPivot(root, "Model");
  model.transform().SetLocalScale(glm::vec3(spec.size));
  sr::GameObject& body = AddPivot(model, "Body");
  gait.SetBody(body.transform());

  const bool spider = spec.legs == 8;
  const glm::vec3 thorax = spider ? glm::vec3(0.40f, 0.34f, 0.40f) : glm::vec3(0.34f, 0.28f, 0.36f);
  AddPart(body, "Thorax", MeshKind::Sphere, {kThoraxCentre, thorax}, BodyLook(spec), true);
  BuildAbdomen(body, gait, spec);

  const float hs = spec.headSize;
  // The head leans forward of the thorax and sits a little higher, so the eyes face the camera
  // over the shoulders of the squad in front.
  const glm::vec3 headAt{0.0f, spider ? 0.34f : 0.40f, thorax.z * 0.5f + hs * 0.32f};
  sr::GameObject& head = AddPivot(body, "Head", headAt);
  const bool darkHead = spec.spots;  // a ladybug's head is black
  AddPart(head, "Skull", MeshKind::Sphere, {{0, 0, 0}, {hs * 1.05f, hs * 0.95f, hs}},
          darkHead ? Look(spec.accent) : BodyLook(spec));
  BuildEyes(head, spec, hs);
  if (spec.enemy) BuildBrows(head, spec, hs);
  BuildHeadFeature(head, spec, hs);

  BuildLegs(body, gait, spec);
  return root;
}

}  // namespace content
