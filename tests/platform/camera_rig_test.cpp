// CameraRig: which virtual camera drives the view, where it stands and looks, and the blend when
// the live one changes. Headless: the rig only reads the scene.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/render/camera.h"
#include "platform/render/camera_rig.h"

namespace sr::gl {
namespace {

// Runs CameraRig against small scenes built afresh for each test, changing priorities, enabled
// flags or lifetimes and then reading the pose that Update returns and the camera that live()
// names. The rig carries its live camera and blend from one Update to the next, so the calls
// inside a test build on each other and their order matters. Most tests share this scene: two
// virtual cameras on one target, where A outranks B by 10 to 5.
struct RigScene {
  Runtime rt{1};
  GameObject* target = nullptr;
  VirtualCamera* a = nullptr;
  VirtualCamera* b = nullptr;
  RigScene() {
    GameObject& cam = rt.CreateGameObject("Camera");
    cam.AddComponent<Camera>().blendSeconds = 0.5f;
    target = &rt.CreateGameObject("Target");
    target->transform().SetLocalPosition({1.0f, 0.0f, 5.0f});
    a = &Rig("A", {0.0f, 8.0f, -10.0f}, 10);
    b = &Rig("B", {6.0f, 3.0f, 0.0f}, 5);
  }
  VirtualCamera& Rig(const char* name, glm::vec3 offset, int priority) {
    auto& v = rt.CreateGameObject(name).AddComponent<VirtualCamera>();
    // Following and looking at the same target makes the offset set both: the eye stands at target
    // + offset and looks along -offset.
    v.follow = &target->transform();
    v.lookAt = &target->transform();
    v.offset = offset;
    v.priority = priority;
    return v;
  }
};

TEST(CameraRigTest, HighestPriorityRigStandsAtFollowPlusOffsetAndLooksAtItsTarget) {
  RigScene s;
  CameraRig rig;
  const ViewPose v = rig.Update(s.rt, 1.0f / 60.0f);
  EXPECT_EQ(rig.live(), s.a);
  EXPECT_FALSE(rig.blending()) << "the first view snaps";
  // Target (1, 0, 5) plus A's offset (0, 8, -10).
  EXPECT_NEAR(glm::distance(v.position, glm::vec3(1.0f, 8.0f, -5.0f)), 0.0f, 1e-4f);
  const glm::vec3 forward = v.rotation * glm::vec3(0, 0, 1);
  EXPECT_NEAR(glm::dot(forward, glm::normalize(glm::vec3(0.0f, -8.0f, 10.0f))), 1.0f, 1e-4f);
  const glm::vec3 right = v.rotation * glm::vec3(1, 0, 0);
  // Near 1 also rules out a rolled view, which the forward check alone would let through.
  EXPECT_NEAR(right.x, 1.0f, 1e-4f) << "looking along +Z, +X is on the right";
}

TEST(CameraRigTest, SwitchingRigsBlendsOverBlendSeconds) {
  RigScene s;
  CameraRig rig;
  const ViewPose fromA = rig.Update(s.rt, 1.0f / 60.0f);
  s.b->priority = 20;
  // Target (1, 0, 5) plus B's offset (6, 3, 0).
  const glm::vec3 atB(7.0f, 3.0f, 5.0f);
  ViewPose v = rig.Update(s.rt, 1.0f / 60.0f);
  EXPECT_EQ(rig.live(), s.b);
  EXPECT_TRUE(rig.blending());
  // The switching frame shows the blend's start even though it was given 1/60 s; a linear step of
  // that length would already move about 0.42 of the 12.7 units.
  EXPECT_NEAR(glm::distance(v.position, fromA.position), 0.0f, 1e-3f) << "no jump on the switch";
  for (int i = 0; i < 15; ++i) v = rig.Update(s.rt, 1.0f / 60.0f);  // 0.25 s in
  const float total = glm::distance(fromA.position, atB);
  const float done = glm::distance(fromA.position, v.position);
  // Half the time has passed; the wide band leaves the easing curve free.
  EXPECT_GT(done, total * 0.3f);
  EXPECT_LT(done, total * 0.7f);
  // 31 frames in all, one more than the 30 that make 0.5 s, so rounding cannot leave the blend
  // unfinished.
  for (int i = 0; i < 16; ++i) v = rig.Update(s.rt, 1.0f / 60.0f);  // past 0.5 s
  EXPECT_FALSE(rig.blending());
  EXPECT_NEAR(glm::distance(v.position, atB), 0.0f, 1e-3f);
}

TEST(CameraRigTest, DisabledRigsAndInactiveObjectsDoNotCountAndTiesGoToTheNewest) {
  RigScene s;
  CameraRig rig;
  s.a->SetEnabled(false);
  rig.Update(s.rt, 0.0f);
  EXPECT_EQ(rig.live(), s.b);
  s.a->SetEnabled(true);
  // A is enabled again first, so only its inactive object can rule it out here.
  s.a->gameObject().SetActive(false);
  rig.Update(s.rt, 0.0f);
  EXPECT_EQ(rig.live(), s.b);
  s.a->gameObject().SetActive(true);
  s.a->priority = 7;
  s.b->priority = 7;
  rig.Update(s.rt, 0.0f);
  EXPECT_EQ(rig.live(), s.b) << "B was made after A";
}

TEST(CameraRigTest, RigsMadeLaterOrOnObjectsActivatedLaterTakeOverAndDestroyedOnesGiveWay) {
  RigScene s;
  CameraRig rig;
  rig.Update(s.rt, 0.0f);
  ASSERT_EQ(rig.live(), s.a);
  // A rig on an object that starts inactive counts once the object is shown.
  GameObject& hidden = s.rt.CreateGameObject("Hidden");
  hidden.SetActive(false);
  auto& late = hidden.AddComponent<VirtualCamera>();
  late.priority = 30;
  rig.Update(s.rt, 0.0f);
  EXPECT_EQ(rig.live(), s.a);
  hidden.SetActive(true);
  rig.Update(s.rt, 0.0f);
  EXPECT_EQ(rig.live(), &late);
  // Destroyed the moment the frame ends: the next best rig drives the view again.
  s.rt.Destroy(&hidden);
  // No Step has run since Destroy, so the object is still only queued.
  rig.Update(s.rt, 0.0f);
  EXPECT_EQ(rig.live(), s.a) << "an object queued for destruction no longer counts";
  // This step carries out the destruction; late must not be used after it.
  s.rt.Step(1.0f / 60.0f);
  rig.Update(s.rt, 0.0f);
  EXPECT_EQ(rig.live(), s.a);
  // Only the component goes this time; its object stays.
  s.rt.Destroy(s.a);
  s.rt.Step(1.0f / 60.0f);
  rig.Update(s.rt, 0.0f);
  EXPECT_EQ(rig.live(), s.b) << "a destroyed rig component gives way";
}

TEST(CameraRigTest, WithoutRigsTheCameraTransformIsTheView) {
  Runtime rt(1);
  GameObject& cam = rt.CreateGameObject("Camera");
  cam.transform().SetLocalPosition({0.0f, 5.0f, -5.0f});
  cam.transform().LookAt({0.0f, 0.0f, 0.0f});
  cam.AddComponent<Camera>().fieldOfView = 40.0f;
  CameraRig rig;
  const ViewPose v = rig.Update(rt, 0.0f);
  EXPECT_EQ(rig.live(), nullptr);
  EXPECT_NEAR(glm::distance(v.position, glm::vec3(0.0f, 5.0f, -5.0f)), 0.0f, 1e-5f);
  EXPECT_FLOAT_EQ(v.fieldOfView, 40.0f);
  const glm::vec3 forward = v.rotation * glm::vec3(0, 0, 1);
  // From (0, 5, -5) to the origin the unit direction is (0, -0.707, 0.707).
  EXPECT_NEAR(forward.y, -std::sqrt(0.5f), 1e-4f);
}

}  // namespace
}  // namespace sr::gl
