// Objects, transforms, look-ups and references.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <functional>
#include <vector>

#include "engine/core/runtime.h"

namespace {

using namespace sr;

struct Marker {
  virtual ~Marker() = default;
};
struct Tagged : Component, Marker {
  int id = 0;
};
struct Other : Component {};

constexpr float kEps = 1e-4f;

void ExpectNear(const glm::vec3& a, const glm::vec3& b) {
  EXPECT_NEAR(a.x, b.x, kEps);
  EXPECT_NEAR(a.y, b.y, kEps);
  EXPECT_NEAR(a.z, b.z, kEps);
}

TEST(TransformTest, WorldPoseComposesThroughParents) {
  Runtime rt;
  auto& parent = rt.CreateGameObject("parent");
  auto& child = rt.CreateGameObject("child", &parent.transform());
  parent.transform().localPosition = {1, 2, 3};
  parent.transform().localRotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  parent.transform().localScale = glm::vec3(2.0f);
  child.transform().localPosition = {0, 0, 1};

  // +Z of the parent turned 90 degrees about Y points at +X, doubled by the scale.
  ExpectNear(child.transform().position(), {3, 2, 3});
  ExpectNear(child.transform().lossyScale(), {2, 2, 2});
  ExpectNear(child.transform().forward(), {1, 0, 0});

  child.transform().SetPosition({1, 2, 5});
  ExpectNear(child.transform().position(), {1, 2, 5});
  ExpectNear(parent.transform().InverseTransformPoint({1, 2, 5}), child.transform().localPosition);
}

// The world matrix as composed from scratch: T * R * S of every transform from the root down.
glm::mat4 Composed(const Transform& t) {
  const glm::mat4 local = glm::translate(glm::mat4(1.0f), t.localPosition) * glm::mat4_cast(t.localRotation) *
                          glm::scale(glm::mat4(1.0f), t.localScale);
  return t.parent() ? Composed(*t.parent()) * local : local;
}

void ExpectSameMatrix(const glm::mat4& a, const glm::mat4& b) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(a[c][r], b[c][r], kEps) << "column " << c << " row " << r;
}

TEST(TransformTest, RememberedWorldPoseFollowsEveryChangeAnywhereUpTheChain) {
  Runtime rt;
  rt.RegisterPrefab("leaf", [](Runtime& r) -> GameObject& { return r.CreateGameObject("leaf"); });
  auto& top = rt.CreateGameObject("top");
  auto& mid = rt.CreateGameObject("mid", &top.transform());
  auto& other = rt.CreateGameObject("other");
  other.transform().localPosition = {-4, 0, 7};
  Transform& leaf = rt.Instantiate("leaf", &mid.transform()).transform();
  leaf.localPosition = {0, 1, 2};
  const std::uint64_t first = leaf.worldVersion();
  EXPECT_EQ(leaf.worldVersion(), first) << "nothing changed: the same pose";

  // Each change is made straight on the fields, after the leaf's pose was read once.
  const std::vector<std::function<void()>> changes = {
      [&] { top.transform().localScale = {2, 1, 3}; },
      [&] { mid.transform().localRotation = glm::angleAxis(glm::radians(30.0f), glm::vec3(1, 0, 0)); },
      [&] { top.transform().localPosition.z += 5.0f; },
      [&] { leaf.localRotation = glm::angleAxis(glm::radians(-60.0f), glm::vec3(0, 1, 0)); },
      [&] { mid.transform().SetParent(&other.transform(), false); },
      [&] { leaf.SetParent(&top.transform(), false); },
      [&] { rt.Instantiate("leaf", &leaf).transform().SetParent(nullptr); },  // an unrelated clone
  };
  std::uint64_t last = first;
  for (std::size_t i = 0; i < changes.size(); ++i) {
    SCOPED_TRACE(i);
    ExpectSameMatrix(leaf.localToWorldMatrix(), Composed(leaf));
    changes[i]();
    ExpectSameMatrix(leaf.localToWorldMatrix(), Composed(leaf));
    ExpectNear(leaf.position(), glm::vec3(Composed(leaf)[3]));
    if (i + 1 < changes.size()) {
      EXPECT_NE(leaf.worldVersion(), last) << "the pose changed";
    }
    last = leaf.worldVersion();
  }
  EXPECT_EQ(leaf.worldVersion(), last) << "a clone elsewhere leaves the leaf's pose alone";
}

TEST(TransformTest, SetParentKeepsWorldPoseOrLocalPose) {
  Runtime rt;
  auto& a = rt.CreateGameObject("a");
  auto& b = rt.CreateGameObject("b");
  auto& c = rt.CreateGameObject("c");
  a.transform().localPosition = {10, 0, 0};
  a.transform().localRotation = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 0, 1));
  b.transform().localPosition = {1, 1, 1};
  c.transform().localPosition = {1, 1, 1};

  b.transform().SetParent(&a.transform(), true);
  ExpectNear(b.transform().position(), {1, 1, 1});
  c.transform().SetParent(&a.transform(), false);
  ExpectNear(c.transform().localPosition, {1, 1, 1});
  EXPECT_GT(glm::length(c.transform().position() - glm::vec3(1, 1, 1)), 1.0f);

  ASSERT_EQ(a.transform().childCount(), 2);
  EXPECT_EQ(a.transform().GetChild(0), &b.transform());
  EXPECT_EQ(a.transform().GetChild(1), &c.transform());
  EXPECT_EQ(a.transform().GetChild(2), nullptr);
  EXPECT_EQ(c.transform().GetSiblingIndex(), 1);

  // A cycle is refused.
  a.transform().SetParent(&b.transform());
  EXPECT_EQ(a.transform().parent(), nullptr);
}

TEST(GameObjectTest, ActiveInHierarchyFollowsAncestors) {
  Runtime rt;
  auto& root = rt.CreateGameObject("root");
  auto& mid = rt.CreateGameObject("mid", &root.transform());
  auto& leaf = rt.CreateGameObject("leaf", &mid.transform());
  root.SetActive(false);
  EXPECT_FALSE(leaf.activeInHierarchy());
  EXPECT_TRUE(leaf.activeSelf());
  root.SetActive(true);
  mid.SetActive(false);
  EXPECT_TRUE(root.activeInHierarchy());
  EXPECT_FALSE(leaf.activeInHierarchy());
  // Moving the leaf out from under the inactive parent activates it.
  leaf.transform().SetParent(&root.transform());
  EXPECT_TRUE(leaf.activeInHierarchy());
}

TEST(GameObjectTest, LookUpsVisitSelfThenChildrenPreOrder) {
  Runtime rt;
  auto& root = rt.CreateGameObject("root");
  auto& a = rt.CreateGameObject("a", &root.transform());
  auto& a1 = rt.CreateGameObject("a1", &a.transform());
  auto& b = rt.CreateGameObject("b", &root.transform());
  root.AddComponent<Tagged>().id = 0;
  a.AddComponent<Tagged>().id = 1;
  a1.AddComponent<Tagged>().id = 2;
  b.AddComponent<Tagged>().id = 3;
  b.AddComponent<Other>();

  std::vector<int> ids;
  for (auto* t : root.GetComponentsInChildren<Tagged>()) ids.push_back(t->id);
  EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3}));

  a.SetActive(false);
  ids.clear();
  for (auto* t : root.GetComponentsInChildren<Tagged>()) ids.push_back(t->id);
  EXPECT_EQ(ids, (std::vector<int>{0, 3}));
  ids.clear();
  for (auto* t : root.GetComponentsInChildren<Tagged>(true)) ids.push_back(t->id);
  EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3}));

  EXPECT_EQ(root.GetComponentInChildren<Other>(), b.GetComponent<Other>());
  EXPECT_EQ(a1.GetComponentInParent<Tagged>(true)->id, 2);
  EXPECT_EQ(a1.GetComponentInParent<Other>(true), nullptr);
  // Marker interfaces are found like any component.
  EXPECT_NE(b.GetComponent<Marker>(), nullptr);
  EXPECT_EQ(a1.GetComponent<Other>(), nullptr);
}

TEST(RefTest, ReadsEmptyAfterDestroyAtEndOfFrame) {
  Runtime rt;
  auto& go = rt.CreateGameObject("victim");
  auto& child = rt.CreateGameObject("child", &go.transform());
  Tagged& comp = child.AddComponent<Tagged>();
  Ref<GameObject> ref(go);
  Ref<Tagged> compRef(comp);
  Ref<Transform> tref(child.transform());

  rt.Destroy(&go);
  EXPECT_TRUE(ref);  // deferred to the end of the frame
  rt.Step(1.0f / 60);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(compRef);
  EXPECT_FALSE(tref);
  EXPECT_EQ(compRef.Get(), nullptr);
  EXPECT_EQ(rt.objectCount(), 0u);

  // A new object reusing the slot does not revive the old handle.
  auto& fresh = rt.CreateGameObject("fresh");
  EXPECT_FALSE(ref);
  EXPECT_EQ(Ref<GameObject>(fresh).Get(), &fresh);
}

TEST(RefTest, DestroyingAComponentLeavesTheObject) {
  Runtime rt;
  auto& go = rt.CreateGameObject("go");
  Ref<Tagged> t(go.AddComponent<Tagged>());
  go.AddComponent<Other>();
  rt.Destroy(t.Get());
  rt.Step(1.0f / 60);
  EXPECT_FALSE(t);
  EXPECT_EQ(go.GetComponent<Tagged>(), nullptr);
  EXPECT_NE(go.GetComponent<Other>(), nullptr);
}

}  // namespace
