// The game's camera rigs on a path that curves: the squad runs a fixture level whose path turns a
// quarter circle to -X, played by the bot in the real game scene, and the view the renderer's rig
// computes is checked every frame of the run: it stands behind the squad and looks along the path.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "content/autoplay_bot.h"
#include "content/content_library.h"
#include "content/game_scene.h"
#include "engine/core/runtime.h"
#include "engine/path/path_mover.h"
#include "engine/render/camera.h"
#include "engine/storage/key_value_store.h"
#include "game/core/game_controller.h"
#include "game/core/pp.h"
#include "platform/render/camera_rig.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

glm::vec3 Flat(glm::vec3 v) {
  v.y = 0.0f;
  const float len = glm::length(v);
  return len > 1e-6f ? v / len : v;
}

class CameraTurn : public ::testing::Test {
 protected:
  sr::MemoryKeyValueStore store;
  void SetUp() override { game::PP::SetStore(&store); }
  void TearDown() override { game::PP::SetStore(nullptr); }
};

TEST_F(CameraTurn, OnACurvedPathTheRunnerViewStaysBehindTheSquadLookingAlongThePath) {
  content::ContentLibrary lib = content::ContentLibrary::Load();
  lib.PlayOnly(content::ReadLevelFile(std::string(SQUADRUN_TEST_SOURCE_DIR) + "/content/fixtures/curved/level_curve.json"));
  sr::Runtime rt(7);
  content::RegisterScenes(rt, lib);
  rt.LoadScene(content::kGameScene);
  content::AutoplayBot bot(rt, 7);
  sr::gl::CameraRig rig;

  int checked = 0;
  float worstBehind = 1.0f, worstAlong = 1.0f;
  glm::vec3 firstTangent{0.0f}, lastTangent{0.0f};
  for (int frame = 0; frame < 60 * 40; ++frame) {
    bot.Tick();
    rt.Step(kStep);
    const sr::gl::ViewPose view = rig.Update(rt, kStep);
    auto* mover = rt.FindObjectOfType<sr::PathMover>();
    ASSERT_NE(mover, nullptr);
    const auto* live = rig.live();
    if (!mover->isMoving() || live == nullptr || live->gameObject().name != "RunnerCam" || rig.blending()) continue;
    if (mover->reachedEnd()) break;
    const glm::vec3 tangent = Flat(mover->path().TangentAt(mover->distance()));
    const glm::vec3 squad = mover->transform().position();
    const float behind = -glm::dot(Flat(view.position - squad), tangent);
    const float along = glm::dot(Flat(view.rotation * glm::vec3(0.0f, 0.0f, 1.0f)), tangent);
    worstBehind = std::min(worstBehind, behind);
    worstAlong = std::min(worstAlong, along);
    if (checked == 0) firstTangent = tangent;
    lastTangent = tangent;
    ++checked;
  }
  ASSERT_GT(checked, 120) << "the runner rig never drove a run";
  EXPECT_LT(glm::dot(firstTangent, lastTangent), 0.3f) << "the run never got round the curve";
  EXPECT_GT(worstBehind, 0.95f) << "the view left its place behind the squad";
  EXPECT_GT(worstAlong, 0.95f) << "the view stopped looking along the path";
}

// The rig's heading frame on its own: a target facing -Z (a straight level) turns the offsets half
// a turn, one facing -X a quarter turn, and world offsets stay as given.
TEST(CameraTurnFrame, FollowHeadingOffsetsTurnWithTheTargetAndWorldOffsetsDoNot) {
  sr::Runtime rt(1);
  rt.CreateGameObject("Camera").AddComponent<sr::Camera>();
  sr::GameObject& target = rt.CreateGameObject("Target");
  target.transform().SetLocalPosition({2.0f, 0.0f, -10.0f});
  auto& vc = rt.CreateGameObject("Rig").AddComponent<sr::VirtualCamera>();
  vc.follow = &target.transform();
  vc.lookAt = &target.transform();
  vc.offset = {0.0f, 5.0f, -7.0f};
  vc.lookAtOffset = {0.0f, 0.0f, 6.0f};
  vc.offsetSpace = sr::VirtualCamera::OffsetSpace::FollowHeading;
  struct Case {
    glm::vec3 facing;
    glm::vec3 stand;  // where the rig stands
    glm::vec3 looks;  // its view direction, flattened
  };
  const Case cases[] = {
      {{0.0f, 0.0f, -1.0f}, {2.0f, 5.0f, -3.0f}, {0.0f, 0.0f, -1.0f}},
      {{-1.0f, 0.0f, 0.0f}, {9.0f, 5.0f, -10.0f}, {-1.0f, 0.0f, 0.0f}},
      {{0.0f, 0.0f, 1.0f}, {2.0f, 5.0f, -17.0f}, {0.0f, 0.0f, 1.0f}},
  };
  for (const Case& c : cases) {
    target.transform().SetLocalRotation(sr::gl::LookRotation(c.facing));
    sr::gl::CameraRig rig;
    const sr::gl::ViewPose v = rig.Update(rt, kStep);
    EXPECT_NEAR(glm::distance(v.position, c.stand), 0.0f, 1e-4f) << c.facing.x << "," << c.facing.z;
    EXPECT_GT(glm::dot(Flat(v.rotation * glm::vec3(0, 0, 1)), c.looks), 0.999f);
  }
  vc.offsetSpace = sr::VirtualCamera::OffsetSpace::World;
  sr::gl::CameraRig rig;
  EXPECT_NEAR(glm::distance(rig.Update(rt, kStep).position, glm::vec3(2.0f, 5.0f, -17.0f)), 0.0f, 1e-4f);
}

}  // namespace
