// A squad scene with what money towers, pickups and merge grids touch: the sound manager on the
// recording backend, the cash manager with its text and burst template, the shooter, and helpers
// that build a tower or a grid by hand the way the level content does, and fire single bullets.
#pragma once

#include <array>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "test_clip.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "game/combat/bullet.h"
#include "game/combat/shoot_point.h"
#include "game/combat/shooting_mechanic.h"
#include "game/level/dual_tower.h"
#include "game/level/grid_area_manager.h"
#include "game/level/level_tower_money.h"
#include "game/level/money.h"
#include "game/ui/cash_manager.h"
#include "game/ui/sound_manager.h"
#include "squad_fixture.h"

namespace gametest {

struct TestTower {
  sr::Ref<game::Level_Tower_Money> tower;
  sr::Ref<sr::Transform> model, top, reward;
  sr::Ref<sr::MeshRenderer> body;
  sr::Ref<sr::Text> text;
  sr::Ref<sr::GameObject> visual, spray;
  game::Level_Tower_Money& operator*() const { return *tower; }
  game::Level_Tower_Money* operator->() const { return tower.Get(); }
};

struct TestGrid {
  sr::Ref<game::Grid_Area_Manager> grid;
  std::vector<sr::Ref<sr::MeshRenderer>> cells;
  game::Grid_Area_Manager& operator*() const { return *grid; }
  game::Grid_Area_Manager* operator->() const { return grid.Get(); }
  // Cells whose renderer shows the lit material, in order.
  std::vector<int> Lit() const {
    std::vector<int> out;
    for (std::size_t i = 0; i < cells.size(); ++i)
      if (cells[i]->sharedMaterial() == grid->_material_1) out.push_back(static_cast<int>(i));
    return out;
  }
};

class TowerScene : public SquadScene {
 protected:
  static constexpr float kFullTilingY = 7.5f;
  static constexpr float kFullHeight = 4.5f;
  sr::NullAudioBackend* audio = nullptr;
  game::Upgrade_Data table;
  sr::Ref<sr::Text> cashText;

  void SetUp() override {
    SquadScene::SetUp();
    audio = rt.GetOrAddSystem<sr::Audio>().BackendAs<sr::NullAudioBackend>();
    table.UpgradeData = {{10.0f, 4.3f, 1.0f}};
    rt.RegisterPrefab("Fx_Cash", [](sr::Runtime& r) -> sr::GameObject& {
      auto& go = r.CreateGameObject("Fx_Cash");
      go.AddComponent<sr::ParticleEffect>().duration = 0.4f;
      return go;
    });
    addToSquad = [this](sr::GameObject& squadObject) {
      squadObject.AddComponent<game::Shooting_Mechanic>().Upgrade_Data = &table;
    };
    extra = [this](sr::Runtime& r) { BuildManagers(r); };
  }

  static glm::vec4 BandColor(int band) { return {0.1f * static_cast<float>(band + 1), 1.0f, 0.5f, 1.0f}; }

  // A tower standing at `at`, built like the template: a pivot whose +Z is up, the body under it,
  // the top point, the reward with its pickup and trigger, the label and one hit effect.
  TestTower MakeTower(glm::vec3 at, sr::Transform* parent = nullptr, int reward = 25) {
    rt.BeginBatch();
    TestTower t;
    auto& root = rt.CreateGameObject("Tower", parent);
    root.transform().SetLocalPosition(at);
    auto& box = root.AddComponent<sr::BoxCollider>();
    box.SetIsTrigger(true);
    box.SetSize({1.8f, kFullHeight, 1.8f});
    box.SetCenter({0.0f, kFullHeight * 0.5f, 0.0f});
    auto& visual = rt.CreateGameObject("Visual", &root.transform());
    auto& model = rt.CreateGameObject("Tower_Model", &root.transform());
    model.transform().SetLocalRotation(glm::quat(glm::radians(glm::vec3(-90.0f, 0.0f, 0.0f))));
    auto& body = rt.CreateGameObject("Body", &model.transform());
    auto& mr = body.AddComponent<sr::MeshRenderer>();
    auto& top = rt.CreateGameObject("Top", &model.transform());
    top.transform().SetLocalPosition({0.0f, 0.0f, kFullHeight});
    auto& money = rt.CreateGameObject("Money_Model", &root.transform());
    auto& pickup = money.AddComponent<sr::BoxCollider>();
    pickup.SetIsTrigger(true);
    pickup.SetSize(glm::vec3(1.4f));
    pickup.SetCenter({0.0f, 0.7f, 0.0f});
    money.AddComponent<game::Money>().CashValue = reward;
    auto& label = rt.CreateGameObject("Label", &root.transform());
    label.AddComponent<sr::Canvas>().renderMode = sr::CanvasRenderMode::WorldSpace;
    auto& text = rt.CreateGameObject("Number", &label.transform()).AddComponent<sr::Text>();
    auto& spray = rt.CreateGameObject("Spray", &root.transform());
    spray.SetActive(false);
    auto& tower = root.AddComponent<game::Level_Tower_Money>();
    tower.Visual = &visual;
    tower.Tower_Model = &model.transform();
    tower.Tower_Model_Top = &top.transform();
    tower.Money_Model = &money.transform();
    tower.particle_Systems.emplace_back(&spray);
    for (int i = 0; i < game::Level_Tower_Money::BandCount; ++i) {
      tower.materials[static_cast<std::size_t>(i)] = sr::MakeMaterial(BandColor(i), "cash");
      tower.materials[static_cast<std::size_t>(i)]->tiling = {3.0f, kFullTilingY};
    }
    rt.EndBatch();
    t.tower = &tower;
    t.model = &model.transform();
    t.top = &top.transform();
    t.reward = &money.transform();
    t.body = &mr;
    t.text = &text;
    t.visual = &visual;
    t.spray = &spray;
    return t;
  }

  // Re-draws the tower until it has `health` (the draw is random), then lets the sizing finish.
  void DrawUntil(TestTower& t, float health) {
    if (!t->started()) Steps(1);  // its own first draw comes first
    for (int i = 0; i < 200 && t->Health != health; ++i) t->Set_Health();
    ASSERT_EQ(t->Health, health);
    Steps(15);
  }

  // One bullet of `power` fired from `from` towards -Z (where levels run).
  game::Bullet& Fire(glm::vec3 from, float power) {
    rt.BeginBatch();
    auto& go = rt.CreateGameObject("Bullet");
    go.SetActive(false);
    go.transform().SetLocalPosition(from);
    go.transform().LookAt(from + glm::vec3(0.0f, 0.0f, -1.0f));
    auto& body = go.AddComponent<sr::Rigidbody>();
    body.useGravity = false;
    go.AddComponent<sr::SphereCollider>().SetRadius(0.1f);
    go.GetComponent<sr::SphereCollider>()->SetIsTrigger(true);
    auto& b = go.AddComponent<game::Bullet>();
    b.Power = power;
    b.Range = 20.0f;
    rt.EndBatch();
    go.SetActive(true);
    return b;
  }

  // A grid at `at` (cell 0), with the side point, `stays` stay locations and `cells` cells laid out
  // the way the level content lays them out: cells in a row across, stays in a row beside the road.
  TestGrid MakeGrid(glm::vec3 at, glm::vec3 side = {6.0f, 0.0f, 3.0f}, int stays = 4, int cells = 7,
                    sr::Transform* parent = nullptr, bool active = true) {
    rt.BeginBatch();
    TestGrid g;
    auto& go = rt.CreateGameObject("Grid", parent);
    go.transform().SetLocalPosition(at);
    auto& box = go.AddComponent<sr::BoxCollider>();
    box.SetIsTrigger(true);
    box.SetSize({10.0f, 3.0f, 1.0f});
    box.SetCenter({0.0f, 1.5f, 1.2f});
    auto& grid = go.AddComponent<game::Grid_Area_Manager>();
    grid._material_1 = sr::MakeMaterial({1.0f, 1.0f, 0.0f, 1.0f});
    grid._material_2 = sr::MakeMaterial({0.0f, 0.0f, 1.0f, 1.0f});
    auto& sidePoint = rt.CreateGameObject("Side", &go.transform());
    sidePoint.transform().SetLocalPosition(side);
    grid.Side = &sidePoint.transform();
    for (int i = 0; i < stays; ++i) {
      auto& s = rt.CreateGameObject("Stay_" + std::to_string(i), &go.transform());
      s.transform().SetLocalPosition({7.0f, 0.0f, -1.5f * static_cast<float>(i)});
      grid.InsectStayLocations.emplace_back(&s.transform());
    }
    for (int i = 0; i < cells; ++i) {
      auto& c = rt.CreateGameObject("Cell_" + std::to_string(i), &go.transform());
      c.transform().SetLocalPosition({1.3f * static_cast<float>(i), 0.0f, 0.0f});
      g.cells.emplace_back(&c.AddComponent<sr::MeshRenderer>());
      grid.GridLocations.emplace_back(&c.transform());
    }
    if (!active) go.SetActive(false);
    rt.EndBatch();
    g.grid = &grid;
    return g;
  }

  // A killed enemy standing in for the enemy insect: just a transform where it went down.
  sr::Transform& Corpse(glm::vec3 at) {
    auto& go = rt.CreateGameObject("Corpse");
    go.transform().SetLocalPosition(at);
    return go.transform();
  }

  game::Shooting_Mechanic& shooter() { return *game::Shooting_Mechanic::instance; }

 private:
  void BuildManagers(sr::Runtime& r) {
    auto& soundObject = r.CreateGameObject("Sound_Manager");
    auto& sound = soundObject.AddComponent<game::Sound_Manager>();
    sound.effectSource = &r.CreateGameObject("Effects", &soundObject.transform()).AddComponent<sr::AudioSource>();
    for (auto [clip, name] : {std::pair{&sound.Hurt, "Hurt"}, {&sound.Wall_Smash, "Wall_Smash"},
                              {&sound.MoneyCollect, "MoneyCollect"}, {&sound.GridPlacing, "GridPlacing"}})
      *clip = game_test::TestClip(name);
    auto& canvas = r.CreateGameObject("Canvas");
    auto& cash = canvas.AddComponent<game::Cash_Manager>();
    auto& text = r.CreateGameObject("Cash_Text", &canvas.transform()).AddComponent<sr::Text>();
    cash.Cash_Text = &text;
    cash.Cash_ParticleSystem = "Fx_Cash";
    cashText = &text;
  }
};

}  // namespace gametest
