// Demo scene. Small components of its own drive the motion; none of them is game code, they only
// make the picture move so the renderer can be seen and judged.
#include "content/demo_scene.h"

#include <glm/gtc/quaternion.hpp>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_effect.h"
#include "engine/render/trail_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace content {

namespace {

using sr::GameObject;
using sr::MeshKind;
using sr::MeshRenderer;
using sr::Runtime;

glm::vec4 Hex(std::uint32_t rgb, float a = 1.0f) {
  return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
          static_cast<float>(rgb & 0xFF) / 255.0f, a};
}

MeshRenderer& Part(Runtime& rt, GameObject& parent, const std::string& name, MeshKind mesh, glm::vec3 pos,
                   glm::vec3 scale, const sr::MaterialPtr& material, bool shadow = false) {
  GameObject& go = rt.CreateGameObject(name, &parent.transform());
  go.transform().localPosition = pos;
  go.transform().localScale = scale;
  auto& mr = go.AddComponent<MeshRenderer>();
  mr.mesh = mesh;
  mr.SetSharedMaterial(material);
  mr.castShadow = shadow;
  return mr;
}

// Scrolls the road texture towards the camera: the squad seems to run while it stands still.
class RoadScroll : public sr::Component {
 public:
  float unitsPerSecond = 6.0f;
  float tileLength = 4.0f;
  MeshRenderer* surface = nullptr;
  void Update() override {
    auto& m = surface->material();
    m.offset.y = std::fmod(m.offset.y + time().deltaTime * unitsPerSecond / tileLength, 1.0f);
  }
};

// Legs swing in pairs and the body bobs while the insect walks towards -Z; it loops back far ahead.
class DemoWalker : public sr::Component {
 public:
  float speed = 2.0f;
  float phase = 0.0f;
  float startZ = 34.0f, endZ = 6.0f;
  std::vector<sr::Transform*> legs;
  sr::Transform* body = nullptr;
  void Update() override {
    auto& p = transform().localPosition;
    p.z -= speed * time().deltaTime;
    if (p.z < endZ) p.z = startZ;
    const float t = time().time * 9.0f + phase;
    for (std::size_t i = 0; i < legs.size(); ++i) {
      const float side = (i % 2 == 0) ? 1.0f : -1.0f;
      const float swing = std::sin(t + static_cast<float>(i / 2) * 2.1f + (side > 0 ? 0.0f : 3.14159f)) * 25.0f;
      legs[i]->localRotation = glm::quat(glm::radians(glm::vec3(0.0f, swing, side * 35.0f)));
    }
    if (body) body->localPosition.y = 0.42f + std::abs(std::sin(t)) * 0.05f;
  }
};

// Fires pooled bullets forward from the squad; each bullet flies, then bursts.
class DemoShooter : public sr::Component {
 public:
  struct Bullet {
    GameObject* go;
    float age;
  };
  std::vector<Bullet> bullets;
  std::vector<GameObject*> bursts;
  std::vector<sr::Transform*> muzzles;
  float interval = 0.12f;
  float speed = 22.0f;
  float life = 0.75f;
  float clock = 0.0f;
  std::size_t next = 0, nextBurst = 0, nextMuzzle = 0;

  void Update() override {
    const float dt = time().deltaTime;
    clock += dt;
    while (clock >= interval) {
      clock -= interval;
      Bullet& b = bullets[next++ % bullets.size()];
      sr::Transform* m = muzzles[nextMuzzle++ % muzzles.size()];
      b.go->SetActive(false);
      b.go->transform().SetPosition(m->position());
      b.age = 0.0f;
      b.go->SetActive(true);
    }
    for (Bullet& b : bullets) {
      if (!b.go->activeSelf()) continue;
      b.age += dt;
      b.go->transform().localPosition.z += speed * dt;
      if (b.age >= life) {
        GameObject* fx = bursts[nextBurst++ % bursts.size()];
        fx->transform().SetPosition(b.go->transform().position());
        fx->SetActive(false);
        fx->SetActive(true);
        b.go->SetActive(false);
      }
    }
  }
};

// The number above the block counts down as if bullets chipped it, then the block "refills".
class DemoCounter : public sr::Component {
 public:
  sr::Text* label = nullptr;
  sr::Text* cash = nullptr;
  sr::Image* bar = nullptr;
  int value = 60;
  float clock = 0.0f;
  void Update() override {
    clock += time().deltaTime;
    while (clock >= 0.12f) {
      clock -= 0.12f;
      value = value > 1 ? value - 1 : 60;
    }
    label->text = std::to_string(value);
    cash->text = std::to_string(1250 + (60 - value) * 5);
    bar->fillAmount = 0.25f + 0.75f * static_cast<float>(60 - value) / 60.0f;
  }
};

class TapCounter : public sr::Component {
 public:
  sr::Text* text = nullptr;
  int taps = 0;
};

sr::RectTransform& Rect(GameObject& go, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size, glm::vec2 pivot = {0.5f, 0.5f}) {
  auto& r = go.AddComponent<sr::RectTransform>();
  r.anchorMin = r.anchorMax = anchor;
  r.pivot = pivot;
  r.anchoredPosition = pos;
  r.sizeDelta = size;
  return r;
}

sr::Text& AddText(Runtime& rt, GameObject& parent, const std::string& name, const std::string& s, float size,
                  glm::vec4 color, float outline) {
  GameObject& go = rt.CreateGameObject(name, &parent.transform());
  go.AddComponent<sr::RectTransform>().StretchToParent();
  auto& t = go.AddComponent<sr::Text>();
  t.text = s;
  t.fontSize = size;
  t.color = color;
  t.outlineWidth = outline;
  t.outlineColor = Hex(0x1B2A4A);
  return t;
}

void BuildInsect(Runtime& rt, GameObject& parent, glm::vec3 pos, glm::vec4 color, float size, float phase,
                 float speed) {
  GameObject& root = rt.CreateGameObject("Insect", &parent.transform());
  root.transform().localPosition = pos;
  root.transform().localScale = glm::vec3(size);
  root.transform().localRotation = glm::quat(glm::radians(glm::vec3(0.0f, 180.0f, 0.0f)));  // faces the squad
  auto& walker = root.AddComponent<DemoWalker>();
  walker.phase = phase;
  walker.speed = speed;
  walker.startZ = pos.z;
  const auto shell = sr::MakeMaterial(color);
  const auto dark = sr::MakeMaterial(Hex(0x2B2230));
  const auto eye = sr::MakeMaterial(Hex(0xFFFFFF));
  GameObject& body = rt.CreateGameObject("Body", &root.transform());
  body.transform().localPosition = {0.0f, 0.42f, 0.0f};
  walker.body = &body.transform();
  Part(rt, body, "Abdomen", MeshKind::Sphere, {0.0f, 0.08f, -0.55f}, {0.75f, 0.6f, 0.9f}, shell, true);
  Part(rt, body, "Thorax", MeshKind::Sphere, {0.0f, 0.0f, 0.0f}, {0.5f, 0.42f, 0.55f}, shell);
  Part(rt, body, "Head", MeshKind::Sphere, {0.0f, 0.06f, 0.45f}, {0.48f, 0.42f, 0.45f}, shell);
  for (float s : {-1.0f, 1.0f}) {
    Part(rt, body, "Eye", MeshKind::Sphere, {s * 0.13f, 0.16f, 0.62f}, glm::vec3(0.14f), eye);
    Part(rt, body, "Pupil", MeshKind::Sphere, {s * 0.14f, 0.17f, 0.68f}, glm::vec3(0.07f), dark);
    auto& ant = Part(rt, body, "Antenna", MeshKind::Cylinder, {s * 0.12f, 0.35f, 0.62f}, {0.04f, 0.35f, 0.04f}, dark);
    ant.transform().localRotation = glm::quat(glm::radians(glm::vec3(35.0f, 0.0f, -s * 25.0f)));
  }
  for (int i = 0; i < 6; ++i) {
    const float side = (i % 2 == 0) ? 1.0f : -1.0f;
    GameObject& hip = rt.CreateGameObject("Hip", &body.transform());
    hip.transform().localPosition = {side * 0.2f, -0.05f, 0.25f - static_cast<float>(i / 2) * 0.25f};
    Part(rt, hip, "Leg", MeshKind::Cylinder, {side * 0.25f, -0.05f, 0.0f}, {0.06f, 0.55f, 0.06f}, dark)
        .transform()
        .localRotation = glm::quat(glm::radians(glm::vec3(0.0f, 0.0f, side * 60.0f)));
    walker.legs.push_back(&hip.transform());
  }
}

}  // namespace

void RegisterDemoScene(Runtime& runtime, int buildIndex) {
  runtime.RegisterScene(buildIndex, kDemoSceneName, [](Runtime& rt) { BuildDemoScene(rt); });
}

void BuildDemoScene(Runtime& rt) {
  rt.BeginBatch();

  // Light: a warm sun from above, behind the camera's right shoulder.
  GameObject& sun = rt.CreateGameObject("Sun");
  sun.transform().LookAt(glm::vec3(-0.35f, -1.0f, 0.55f));
  auto& light = sun.AddComponent<sr::Light>();
  light.ambient = {0.55f, 0.58f, 0.66f};
  light.intensity = 0.85f;

  // The squad stands at the origin; the rig follows it from behind and above.
  GameObject& squad = rt.CreateGameObject("Squad");
  GameObject& camGo = rt.CreateGameObject("Main Camera");
  camGo.transform().localPosition = {0.0f, 9.0f, -9.0f};
  auto& cam = camGo.AddComponent<sr::Camera>();
  cam.backgroundColor = Hex(0x8ED3FF);
  GameObject& rigGo = rt.CreateGameObject("Follow Camera");
  auto& rig = rigGo.AddComponent<sr::VirtualCamera>();
  rig.follow = &squad.transform();
  rig.lookAt = &squad.transform();
  rig.offset = {0.0f, 8.5f, -8.0f};
  rig.lookAtOffset = {0.0f, 0.0f, 7.0f};
  rig.fieldOfView = 55.0f;

  // Ground: grass on both sides, the road between, kerbs along its edges.
  GameObject& world = rt.CreateGameObject("World");
  Part(rt, world, "Grass", MeshKind::Plane, {0.0f, -0.02f, 40.0f}, {120.0f, 1.0f, 140.0f},
       sr::MakeMaterial(Hex(0x7ED957)));
  auto& road = Part(rt, world, "Road", MeshKind::Plane, {0.0f, 0.0f, 40.0f}, {9.0f, 1.0f, 120.0f},
                    sr::MakeMaterial(Hex(0xFFFFFF), "road"));
  road.material().tiling = {1.0f, 30.0f};
  auto& scroll = world.AddComponent<RoadScroll>();
  scroll.surface = &road;
  const auto kerb = sr::MakeMaterial(Hex(0xFF6B6B));
  const auto kerbWhite = sr::MakeMaterial(Hex(0xFFFFFF));
  for (float s : {-1.0f, 1.0f})
    for (int i = 0; i < 30; ++i)
      Part(rt, world, "Kerb", MeshKind::RoundedBox, {s * 4.75f, 0.12f, -8.0f + static_cast<float>(i) * 4.0f},
           {0.5f, 0.3f, 2.0f}, (i % 2) ? kerb : kerbWhite);

  // Squad: four soldiers in blue, each with a muzzle.
  auto& shooter = squad.AddComponent<DemoShooter>();
  const auto suit = sr::MakeMaterial(Hex(0x3D7BFF));
  const auto skin = sr::MakeMaterial(Hex(0xFFD2A6));
  const auto gun = sr::MakeMaterial(Hex(0x33384A));
  const std::array<glm::vec3, 4> spots{{{-0.8f, 0, 0.4f}, {0.8f, 0, 0.4f}, {-0.3f, 0, -0.6f}, {0.5f, 0, -0.7f}}};
  for (const glm::vec3& s : spots) {
    GameObject& man = rt.CreateGameObject("Soldier", &squad.transform());
    man.transform().localPosition = s;
    Part(rt, man, "Body", MeshKind::Capsule, {0, 0.55f, 0}, {0.55f, 0.8f, 0.55f}, suit, true);
    Part(rt, man, "Head", MeshKind::Sphere, {0, 1.15f, 0}, glm::vec3(0.45f), skin);
    Part(rt, man, "Gun", MeshKind::Box, {0.22f, 0.6f, 0.3f}, {0.12f, 0.12f, 0.55f}, gun);
    GameObject& muzzle = rt.CreateGameObject("Muzzle", &man.transform());
    muzzle.transform().localPosition = {0.22f, 0.6f, 0.6f};
    shooter.muzzles.push_back(&muzzle.transform());
  }
  GameObject& pool = rt.CreateGameObject("Bullets");
  const auto bulletMat = sr::MakeMaterial(Hex(0xFFE14D));
  bulletMat->emission = glm::vec4(0.35f, 0.28f, 0.0f, 0.0f);
  for (int i = 0; i < 12; ++i) {
    GameObject& b = rt.CreateGameObject("Bullet", &pool.transform());
    auto& mr = b.AddComponent<MeshRenderer>();
    mr.mesh = MeshKind::Sphere;
    mr.SetSharedMaterial(bulletMat);
    b.transform().localScale = glm::vec3(0.22f);
    auto& trail = b.AddComponent<sr::TrailRenderer>();
    trail.color = Hex(0xFFD84D, 0.85f);
    trail.width = 0.26f;
    trail.time = 0.2f;
    b.SetActive(false);
    shooter.bullets.push_back({&b, 0.0f});
  }
  for (int i = 0; i < 4; ++i) {
    GameObject& fx = rt.CreateGameObject("Burst", &pool.transform());
    auto& p = fx.AddComponent<sr::ParticleEffect>();
    p.count = 14;
    p.duration = 0.6f;
    p.color = Hex(0xFFB020);
    p.colorB = Hex(0xFF4F7A);
    p.speed = 4.0f;
    p.size = 0.22f;
    fx.SetActive(false);
    shooter.bursts.push_back(&fx);
  }

  // Insects walking towards the squad.
  GameObject& insects = rt.CreateGameObject("Insects");
  const std::array<std::uint32_t, 3> colours{0xE84A5F, 0x9B5DE5, 0xFF9F1C};
  for (int i = 0; i < 5; ++i) {
    const float x = -3.0f + static_cast<float>(i) * 1.5f;
    BuildInsect(rt, insects, {x, 0.0f, 14.0f + static_cast<float>((i * 7) % 5) * 2.5f},
                Hex(colours[static_cast<std::size_t>(i) % colours.size()]), 1.1f + 0.15f * static_cast<float>(i % 2),
                static_cast<float>(i) * 1.3f, 1.2f + 0.2f * static_cast<float>(i % 3));
  }

  // A wooden block ahead with its number floating above it.
  GameObject& block = rt.CreateGameObject("Block");
  block.transform().localPosition = {1.8f, 0.9f, 19.0f};
  block.transform().localScale = {2.4f, 1.8f, 1.2f};
  auto& blockMr = block.AddComponent<MeshRenderer>();
  blockMr.mesh = MeshKind::RoundedBox;
  blockMr.SetSharedMaterial(sr::MakeMaterial(Hex(0xFFFFFF), "wood"));
  blockMr.castShadow = true;
  GameObject& labelGo = rt.CreateGameObject(kDemoLabelName);
  labelGo.transform().localPosition = {1.8f, 2.7f, 19.0f};
  auto& worldCanvas = labelGo.AddComponent<sr::Canvas>();
  worldCanvas.renderMode = sr::CanvasRenderMode::WorldSpace;
  worldCanvas.worldSize = {300.0f, 140.0f};
  worldCanvas.worldUnitsPerUnit = 0.012f;
  GameObject& labelTextGo = rt.CreateGameObject("Number", &labelGo.transform());
  labelTextGo.AddComponent<sr::RectTransform>().StretchToParent();
  auto& label = labelTextGo.AddComponent<sr::Text>();
  label.text = "60";
  label.fontSize = 130.0f;
  label.color = Hex(0xFFFFFF);
  label.outlineWidth = 14.0f;
  label.outlineColor = Hex(0x1B2A4A);

  // Screen HUD.
  GameObject& hud = rt.CreateGameObject("HUD");
  hud.AddComponent<sr::Canvas>();
  GameObject& cashPill = rt.CreateGameObject("CashPill", &hud.transform());
  Rect(cashPill, {1.0f, 1.0f}, {-40.0f, -60.0f}, {330.0f, 110.0f}, {1.0f, 1.0f});
  auto& pill = cashPill.AddComponent<sr::Image>();
  pill.shape = sr::ImageShape::RoundedRectangle;
  pill.cornerRadius = 55.0f;
  pill.color = Hex(0x1B2A4A, 0.55f);
  pill.raycastTarget = false;
  GameObject& coin = rt.CreateGameObject("Coin", &cashPill.transform());
  Rect(coin, {0.0f, 0.5f}, {58.0f, 0.0f}, {84.0f, 84.0f});
  auto& coinImg = coin.AddComponent<sr::Image>();
  coinImg.shape = sr::ImageShape::Circle;
  coinImg.sprite = "coin";
  coinImg.raycastTarget = false;
  GameObject& cashTextGo = rt.CreateGameObject("CashText", &cashPill.transform());
  auto& cashRect = cashTextGo.AddComponent<sr::RectTransform>();
  cashRect.anchorMin = {0.0f, 0.0f};
  cashRect.anchorMax = {1.0f, 1.0f};
  cashRect.sizeDelta = {-130.0f, 0.0f};
  cashRect.anchoredPosition = {45.0f, 0.0f};
  auto& cashText = cashTextGo.AddComponent<sr::Text>();
  cashText.fontSize = 68.0f;
  cashText.color = Hex(0xFFFFFF);
  cashText.alignment = sr::TextAlignment::MiddleLeft;
  cashText.text = "1250";

  GameObject& levelGo = rt.CreateGameObject("Level", &hud.transform());
  Rect(levelGo, {0.5f, 1.0f}, {0.0f, -250.0f}, {600.0f, 90.0f});
  AddText(rt, levelGo, "LevelText", "LEVEL 3", 84.0f, Hex(0xFFFFFF), 9.0f);
  GameObject& barBack = rt.CreateGameObject("ProgressBack", &hud.transform());
  Rect(barBack, {0.5f, 1.0f}, {0.0f, -340.0f}, {640.0f, 44.0f});
  auto& back = barBack.AddComponent<sr::Image>();
  back.shape = sr::ImageShape::RoundedRectangle;
  back.cornerRadius = 22.0f;
  back.color = Hex(0x1B2A4A, 0.45f);
  back.raycastTarget = false;
  GameObject& barFill = rt.CreateGameObject("ProgressFill", &barBack.transform());
  auto& fillRect = barFill.AddComponent<sr::RectTransform>();
  fillRect.StretchToParent();
  fillRect.sizeDelta = {-12.0f, -12.0f};
  auto& fill = barFill.AddComponent<sr::Image>();
  fill.shape = sr::ImageShape::RoundedRectangle;
  fill.cornerRadius = 16.0f;
  fill.color = Hex(0x4CD964);
  fill.fillAmount = 0.25f;
  fill.raycastTarget = false;

  GameObject& button = rt.CreateGameObject(kDemoButtonName, &hud.transform());
  Rect(button, {0.5f, 0.0f}, {0.0f, 230.0f}, {620.0f, 170.0f});
  auto& buttonImg = button.AddComponent<sr::Image>();
  buttonImg.shape = sr::ImageShape::RoundedRectangle;
  buttonImg.cornerRadius = 60.0f;
  buttonImg.color = Hex(0xFFC21A);
  auto& btn = button.AddComponent<sr::Button>();
  auto& tap = button.AddComponent<TapCounter>();
  tap.text = &AddText(rt, button, "Label", "TAP!", 88.0f, Hex(0xFFFFFF), 10.0f);
  btn.onClick += [&tap] {
    ++tap.taps;
    tap.text->text = "TAPS " + std::to_string(tap.taps);
  };

  auto& counter = hud.AddComponent<DemoCounter>();
  counter.label = &label;
  counter.cash = &cashText;
  counter.bar = &fill;

  rt.EndBatch();
}

}  // namespace content
