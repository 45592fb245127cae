// Camera switching: exactly one rig active per phase, pass/fail/new skin keep the last one, and the
// grid rig is re-aimed only at a registered grid area.
#include <gtest/gtest.h>

#include <string>

#include "squad_fixture.h"

namespace {

using namespace gametest;
using game::GameState;

class CameraSwitching : public SquadScene {
 protected:
  void SetUp() override {
    SquadScene::SetUp();
    LoadSquad();
  }
  // "H", "R", "G", "W" for each active rig, in that order.
  std::string Active() {
    std::string s;
    if (homeCam->activeSelf()) s += "H";
    if (runnerCam->activeSelf()) s += "R";
    if (gridCam->activeSelf()) s += "G";
    if (wallCam->activeSelf()) s += "W";
    return s;
  }
};

TEST_F(CameraSwitching, OneRigPerPhaseAndEndingsKeepTheLastOne) {
  EXPECT_EQ(Active(), "H") << "the first Home";
  struct Step {
    const char* what;
    std::function<void()> raise;
    const char* active;
  };
  const Step steps[] = {
      {"start", [&] { Ask(GameState::MissionStart); }, "R"},
      {"enter area", [&] { hub().EnterMergeArea({3, 0, -20}); }, "G"},
      {"exit area", [&] { hub().ExitMergeArea(); }, "R"},
      {"second area", [&] { hub().EnterMergeArea({3, 0, -60}); }, "G"},
      {"exit again", [&] { hub().ExitMergeArea(); }, "R"},
      {"new skin", [&] { Ask(GameState::NewSkin); }, "R"},
      {"wall smashing", [&] { Ask(GameState::WallSmashing); }, "W"},
      {"pass", [&] { Ask(GameState::MissionPass); }, "W"},
      {"fail", [&] { Ask(GameState::MissionFail); }, "W"},
      {"home", [&] { Ask(GameState::Home); }, "H"},
  };
  for (const Step& s : steps) {
    s.raise();
    EXPECT_EQ(Active(), s.active) << s.what;
  }
}

TEST_F(CameraSwitching, GridRigIsAimedOnlyAtARegisteredGridArea) {
  auto& controller = *rt.FindObjectOfType<game::Cameras_Controller>();
  auto& rig = *gridCam->GetComponent<sr::VirtualCamera>();
  // Nothing registered when the controller started: the rig keeps the targets of the scene.
  EXPECT_EQ(rig.follow.Get(), &root->transform());
  controller.SetGridAreaCam(nullptr);
  EXPECT_EQ(rig.follow.Get(), &root->transform());
  auto& area = rt.CreateGameObject("Grid_Area");
  controller.SetGridAreaCam(&area.transform());
  EXPECT_EQ(rig.follow.Get(), &area.transform());
  EXPECT_EQ(rig.lookAt.Get(), &area.transform());
}

}  // namespace
