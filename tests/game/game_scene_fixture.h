// A small game scene for the flow tests: the hub objects, a level container with sixteen level
// templates, a memory store behind PP and test components added by the test. The scene is
// registered as build index 1 and loaded through the runtime, so reloads rebuild it like the game.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/storage/key_value_store.h"
#include "game/core/game_controller.h"
#include "game/core/global_events.h"
#include "game/core/level_manager.h"
#include "game/core/pp.h"
#include "game/core/reference_manager.h"

namespace gametest {

using Journal = std::vector<std::string>;

inline std::string LevelName(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "Level_%02d", i);
  return buf;
}

class GameScene : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  sr::MemoryKeyValueStore store;
  sr::Runtime rt{7};
  int templateCount = 16;
  // Adds the test's own components to a freshly built scene (called on every load).
  std::function<void(sr::Runtime&)> extra;

  void SetUp() override { game::PP::SetStore(&store); }
  void TearDown() override { game::PP::SetStore(nullptr); }

  // Registers the templates and the scene, loads it and runs its first frame (Awake, Start, Home).
  void Load() {
    for (int i = 0; i < 16; ++i)
      rt.RegisterPrefab(LevelName(i), [i](sr::Runtime& r) -> sr::GameObject& { return r.CreateGameObject(LevelName(i)); });
    rt.RegisterScene(1, "Game", [this](sr::Runtime& r) { BuildScene(r); });
    rt.LoadScene(1);
    rt.Step(kFrame);  // the switch happens at the end of this frame
    rt.Step(kFrame);  // Starts and the first Home
  }

  void Steps(int n) {
    for (int i = 0; i < n; ++i) rt.Step(kFrame);
  }

  game::Game_Controller& controller() { return *game::Game_Controller::Instance; }
  game::Global_Events& hub() { return *game::Reference_Manager::instance->Global_Events; }
  game::Level_Manager& levelManager() { return *game::Reference_Manager::instance->Level_Manager; }
  void Ask(game::GameState s) { controller().changeGameState(s); }

 private:
  void BuildScene(sr::Runtime& r) {
    auto& managers = r.CreateGameObject("Managers");
    auto& refs = managers.AddComponent<game::Reference_Manager>();
    auto& events = r.CreateGameObject("Global_Events", &managers.transform()).AddComponent<game::Global_Events>();
    auto& gc = r.CreateGameObject("Game_Controller", &managers.transform()).AddComponent<game::Game_Controller>();
    auto& container = r.CreateGameObject("Levels");
    auto& lm = r.CreateGameObject("Level_Manager", &managers.transform()).AddComponent<game::Level_Manager>();
    lm.Levels_Transform = &container.transform();
    for (int i = 0; i < templateCount; ++i) lm.levels.push_back(LevelName(i));
    refs.Game_Controller = &gc;
    refs.Global_Events = &events;
    refs.Level_Manager = &lm;
    if (extra) extra(r);
  }
};

// A component that runs its test code in Start at a given execution order.
struct Probe : sr::Component {
  Probe(int order, std::function<void(Probe&)> onStart, std::function<void(Probe&)> onAwake = {})
      : order_(order), onStart_(std::move(onStart)), onAwake_(std::move(onAwake)) {}
  int ExecutionOrder() const override { return order_; }
  void Awake() override {
    if (onAwake_) onAwake_(*this);
  }
  void Start() override {
    if (onStart_) onStart_(*this);
  }

 private:
  int order_;
  std::function<void(Probe&)> onStart_;
  std::function<void(Probe&)> onAwake_;
};

}  // namespace gametest
