// Demo scene. Small components of its own drive the motion; none of them is game code, they only
// make the picture move so the renderer can be seen and judged.
#include "content/demo_scene.h"

#include <glm/gtc/quaternion.hpp>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "content/models/insect_kind.h"
#include "content/models/insect_model.h"
#include "engine/anim/animator.h"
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

// Splits a 0xRRGGBB number into channels from 0 to 1; alpha is passed separately. For example
// 0xFFC21A gives 1.0, 194/255 = 0.76 and 26/255 = 0.10.
glm::vec4 Hex(std::uint32_t rgb, float a = 1.0f) {
  return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
          static_cast<float>(rgb & 0xFF) / 255.0f, a};
}

// Makes a child of `parent`, so `pos` and `scale` are in the parent's space. The material is
// shared, not copied: a change made through it later shows on every part given the same pointer,
// as with the two kerb materials.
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
  // Must match the road's tiling: 30 repeats over a length of 120 make one tile 4 units long. With
  // another value the texture would no longer pass at unitsPerSecond.
  float tileLength = 4.0f;
  MeshRenderer* surface = nullptr;
  void Update() override {
    auto& m = surface->material();
    // At 6 units a second and 4 units a tile the offset grows by 1.5 a second. The fmod drops
    // whole tiles, which look the same in a repeating texture, and keeps the offset small enough
    // to stay precise on a long run.
    m.offset.y = std::fmod(m.offset.y + time().deltaTime * unitsPerSecond / tileLength, 1.0f);
  }
};

// Walks the insect towards -Z (its model steps while its animator says "Walk"); loops back ahead.
class DemoWalker : public sr::Component {
 public:
  float speed = 2.0f;
  float startZ = 34.0f, endZ = 6.0f;
  void Update() override {
    auto& p = transform().localPosition;
    p.z -= speed * time().deltaTime;
    // The wrap returns the walker to its own startZ, which BuildDemoScene sets for each spider, so
    // the default of 34 is not what the demo uses.
    if (p.z < endZ) p.z = startZ;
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
    // A loop rather than an if, so a long frame fires every shot it owes: with clock at 0.30 two
    // bullets leave and 0.06 is carried over. This keeps the rate at one shot per 0.12 seconds
    // whatever the frame length.
    while (clock >= interval) {
      clock -= interval;
      Bullet& b = bullets[next++ % bullets.size()];
      sr::Transform* m = muzzles[nextMuzzle++ % muzzles.size()];
      // The ring may hand back a bullet that is still flying. Switching it off, moving it,
      // clearing its age and only then switching it on makes it a new shot.
      b.go->SetActive(false);
      b.go->transform().SetPosition(m->position());
      b.age = 0.0f;
      b.go->SetActive(true);
    }
    // Runs after the firing loop, so a bullet fired in this frame already moves by a full dt. Over
    // its life of 0.75 seconds a bullet covers about 22 * 0.75 = 16.5 units. It ends by age alone;
    // no hit is tested.
    for (Bullet& b : bullets) {
      if (!b.go->activeSelf()) continue;
      b.age += dt;
      // Local z serves as world forward because the pool object is left unmoved and unrotated.
      b.go->transform().localPosition.z += speed * dt;
      if (b.age >= life) {
        GameObject* fx = bursts[nextBurst++ % bursts.size()];
        fx->transform().SetPosition(b.go->transform().position());
        // Off and then on, because a burst taken again from the ring can still be active, and
        // switching on an active object would change nothing.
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
      // Goes from 1 straight back to 60, so zero is never shown. One round is 60 steps of 0.12
      // seconds, or 7.2 seconds.
      value = value > 1 ? value - 1 : 60;
    }
    label->text = std::to_string(value);
    // Cash and bar are both worked out from `value`, so they jump back with it. At 60 they read
    // 1250 and 0.25; at 1 they read 1545 and about 0.99.
    cash->text = std::to_string(1250 + (60 - value) * 5);
    bar->fillAmount = 0.25f + 0.75f * static_cast<float>(60 - value) / 60.0f;
  }
};

// Holds only the count and the label; the click handler added in BuildDemoScene does the counting.
class TapCounter : public sr::Component {
 public:
  sr::Text* text = nullptr;
  int taps = 0;
};

// Both anchors are the same point, so `size` is the full size and does not follow the parent's.
// `pos` runs from that anchor to the pivot: the cash pill, with both at the top right, has its
// corner 40 units in and 60 down.
sr::RectTransform& Rect(GameObject& go, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size, glm::vec2 pivot = {0.5f, 0.5f}) {
  auto& r = go.AddComponent<sr::RectTransform>();
  r.anchorMin = r.anchorMax = anchor;
  r.pivot = pivot;
  r.anchoredPosition = pos;
  r.sizeDelta = size;
  return r;
}

// The text gets its own child object stretched over the parent, so the parent's rectangle sets the
// area it is laid out in. The returned reference lets the caller change the text later, as the tap
// button does.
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

}  // namespace

void RegisterDemoScene(Runtime& runtime, int buildIndex) {
  runtime.RegisterScene(buildIndex, kDemoSceneName, [](Runtime& rt) { BuildDemoScene(rt); });
}

// Objects are made before whatever points at them: the squad before the camera rig, the muzzles,
// bullets and bursts as the shooter's lists are filled, and the label, cash text and bar before
// the counter that drives them. Keep that order when moving blocks. The batch opened here is
// closed on the last line, so an early return would leave it open.
void BuildDemoScene(Runtime& rt) {
  rt.BeginBatch();

  // Light: a warm sun from above, behind the camera's right shoulder.
  GameObject& sun = rt.CreateGameObject("Sun");
  // The sun stays at the origin, so this target point also serves as the light's direction: down,
  // forward and a little to the left. Moving the sun would change the angle.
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
  // Follow and aim use the same target with different offsets. With the squad at the origin the
  // rig sits at (0, 7, -9) and looks at (0, 0, 6), the road ahead of the squad.
  rig.follow = &squad.transform();
  rig.lookAt = &squad.transform();
  rig.offset = {0.0f, 7.0f, -9.0f};
  rig.lookAtOffset = {0.0f, 0.0f, 6.0f};
  rig.fieldOfView = 55.0f;

  // Ground: grass on both sides, the road between, kerbs along its edges.
  GameObject& world = rt.CreateGameObject("World");
  // Lies 0.02 below the road, since two planes at the same height would flicker where they
  // overlap.
  Part(rt, world, "Grass", MeshKind::Plane, {0.0f, -0.02f, 40.0f}, {120.0f, 1.0f, 140.0f},
       sr::MakeMaterial(Hex(0x7ED957)));
  auto& road = Part(rt, world, "Road", MeshKind::Plane, {0.0f, 0.0f, 40.0f}, {9.0f, 1.0f, 120.0f},
                    sr::MakeMaterial(Hex(0xFFFFFF), "road"));
  road.material().tiling = {1.0f, 30.0f};
  auto& scroll = world.AddComponent<RoadScroll>();
  scroll.surface = &road;
  const auto kerb = sr::MakeMaterial(Hex(0xFF6B6B));
  const auto kerbWhite = sr::MakeMaterial(Hex(0xFFFFFF));
  // The road is 9 wide, so its edge is at 4.5, and a kerb 0.5 wide centred on 4.75 just touches
  // it. Pieces 2 long stand every 4 units from z = -8 to 108, white for even i and red for odd.
  for (float s : {-1.0f, 1.0f})
    for (int i = 0; i < 30; ++i)
      Part(rt, world, "Kerb", MeshKind::RoundedBox, {s * 4.75f, 0.12f, -8.0f + static_cast<float>(i) * 4.0f},
           {0.5f, 0.3f, 2.0f}, (i % 2) ? kerb : kerbWhite);

  // Squad: four insects of the player's kinds, each with a muzzle at its head.
  auto& shooter = squad.AddComponent<DemoShooter>();
  const std::array<glm::vec3, 4> spots{{{-0.8f, 0, 0.4f}, {0.8f, 0, 0.4f}, {-0.3f, 0, -0.7f}, {0.6f, 0, -0.8f}}};
  // The same index reads kPlayerInsectKinds, so that list needs at least as many entries as there
  // are spots.
  for (std::size_t i = 0; i < spots.size(); ++i) {
    GameObject& ins = BuildInsect(rt, kPlayerInsectKinds[i], &squad.transform());
    ins.transform().localPosition = spots[i];
    ins.transform().localScale = glm::vec3(1.3f);
    if (auto* anim = ins.GetComponent<sr::Animator>()) anim->defaultState = "Walk";
    GameObject& muzzle = rt.CreateGameObject("Muzzle", &ins.transform());
    // Given in the insect's space, so its scale of 1.3 applies: the bullet starts about 0.59 above
    // and 0.91 ahead of the insect's origin.
    muzzle.transform().localPosition = {0.0f, 0.45f, 0.7f};
    shooter.muzzles.push_back(&muzzle.transform());
  }
  GameObject& pool = rt.CreateGameObject("Bullets");
  const auto bulletMat = sr::MakeMaterial(Hex(0xFFE14D));
  bulletMat->emission = glm::vec4(0.35f, 0.28f, 0.0f, 0.0f);
  // Twelve bullets at one shot per 0.12 seconds come round again after 1.44 seconds, well past the
  // life of 0.75. Keep the count above life / interval, here 6.25, or bullets vanish in flight.
  // They start inactive, which the shooter's Update skips.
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

  // Spiders walking towards the squad.
  GameObject& insects = rt.CreateGameObject("Insects");
  for (int i = 0; i < 5; ++i) {
    GameObject& spider = BuildInsect(rt, InsectKind::Spider, &insects.transform());
    // Multiplying by 7 modulo 5 shuffles the rows: i from 0 to 4 gives z = 14, 19, 24, 16.5 and
    // 21.5, while x rises evenly from -3 to 3. The spiders are spread out instead of forming a
    // slanted line.
    const float z = 14.0f + static_cast<float>((i * 7) % 5) * 2.5f;
    spider.transform().localPosition = {-3.0f + static_cast<float>(i) * 1.5f, 0.0f, z};
    spider.transform().localRotation = glm::quat(glm::radians(glm::vec3(0.0f, 180.0f, 0.0f)));  // faces the squad
    spider.transform().localScale = glm::vec3(1.2f + 0.15f * static_cast<float>(i % 2));
    auto& walker = spider.AddComponent<DemoWalker>();
    walker.speed = 1.2f + 0.2f * static_cast<float>(i % 3);
    walker.startZ = z;
    if (auto* anim = spider.GetComponent<sr::Animator>()) anim->defaultState = "Walk";
  }

  // A wooden block ahead with its number floating above it.
  GameObject& block = rt.CreateGameObject("Block");
  // The centre is at half the height of 1.8, so the block stands on the road.
  block.transform().localPosition = {2.3f, 0.9f, 12.0f};
  block.transform().localScale = {2.4f, 1.8f, 1.2f};
  auto& blockMr = block.AddComponent<MeshRenderer>();
  blockMr.mesh = MeshKind::RoundedBox;
  blockMr.SetSharedMaterial(sr::MakeMaterial(Hex(0xFFFFFF), "wood"));
  blockMr.castShadow = true;
  GameObject& labelGo = rt.CreateGameObject(kDemoLabelName);
  // The label is not a child of the block, so the block's uneven scale does not stretch the
  // number. The x and z are repeated by hand; move both together.
  labelGo.transform().localPosition = {2.3f, 2.7f, 12.0f};
  auto& worldCanvas = labelGo.AddComponent<sr::Canvas>();
  worldCanvas.renderMode = sr::CanvasRenderMode::WorldSpace;
  worldCanvas.worldSize = {300.0f, 140.0f};
  // Turns canvas units into world units: 300 by 140 becomes 3.6 by 1.68.
  worldCanvas.worldUnitsPerUnit = 0.012f;
  GameObject& labelTextGo = rt.CreateGameObject("Number", &labelGo.transform());
  labelTextGo.AddComponent<sr::RectTransform>().StretchToParent();
  auto& label = labelTextGo.AddComponent<sr::Text>();
  // This text, the cash text and the bar's fill start at what DemoCounter works out for 60, so
  // nothing jumps on its first update.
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
  // Half the height of 110, which makes the ends full half circles; the progress bar's 22 for a
  // height of 44 does the same.
  pill.cornerRadius = 55.0f;
  pill.color = Hex(0x1B2A4A, 0.55f);
  // Decoration takes no part in pointer hits; among the HUD images only the button's leaves this
  // setting alone.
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
  // The anchors span the pill, so this is relative to its width: 330 - 130 = 200. Shifted right by
  // 45, the text runs from 110 to 310, clear of the coin, which ends at 100.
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
  // Leaves a rim of 6 on each side: the fill is 628 by 32, and its corner radius of 16 is again
  // half the height.
  fillRect.sizeDelta = {-12.0f, -12.0f};
  auto& fill = barFill.AddComponent<sr::Image>();
  fill.shape = sr::ImageShape::RoundedRectangle;
  fill.cornerRadius = 16.0f;
  fill.color = Hex(0x4CD964);
  fill.fillAmount = 0.25f;
  fill.raycastTarget = false;

  GameObject& button = rt.CreateGameObject(kDemoButtonName, &hud.transform());
  Rect(button, {0.5f, 0.0f}, {0.0f, 150.0f}, {560.0f, 150.0f});
  auto& buttonImg = button.AddComponent<sr::Image>();
  buttonImg.shape = sr::ImageShape::RoundedRectangle;
  buttonImg.cornerRadius = 60.0f;
  buttonImg.color = Hex(0xFFC21A);
  auto& btn = button.AddComponent<sr::Button>();
  auto& tap = button.AddComponent<TapCounter>();
  tap.text = &AddText(rt, button, "Label", "TAP!", 88.0f, Hex(0xFFFFFF), 10.0f);
  // The handler keeps a reference to `tap`, not a copy, so the count lives in the component and
  // must not be used after it is gone. The first press replaces "TAP!" with "TAPS 1".
  btn.onClick.Add(tap, [&tap] {
    ++tap.taps;
    tap.text->text = "TAPS " + std::to_string(tap.taps);
  });

  auto& counter = hud.AddComponent<DemoCounter>();
  counter.label = &label;
  counter.cash = &cashText;
  counter.bar = &fill;

  rt.EndBatch();
}

}  // namespace content
