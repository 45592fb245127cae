// Objects, transforms, look-ups and references.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/core/bitwise_equal.h"
#include "engine/core/runtime.h"
#include "engine/heap_counter.h"

namespace {

using namespace sr;

// An interface outside the Component family: a look-up for it can succeed only through a component
// that also derives from it, as Tagged does.
struct Marker {
  virtual ~Marker() = default;
};
// With two bases, the Marker part of a Tagged may sit at another address than its Component part.
// A pointer found as Marker is therefore compared with the Tagged pointer cast to Marker*, not
// with a raw address.
struct Tagged : Component, Marker {
  int id = 0;
};
// Has no Marker base, so it serves as the component that a look-up for Marker or Tagged must pass
// over.
struct Other : Component {};

// An absolute tolerance. Near 10, the largest coordinates checked with it, neighbouring floats lie
// about 1e-6 apart, so this leaves room for roughly a hundred such steps of rounding from the
// sines and matrix products.
constexpr float kEps = 1e-4f;

// Checks each axis by itself, so a failure shows which one is off. A NaN on either side fails too,
// since no comparison with the tolerance holds for it.
void ExpectNear(const glm::vec3& a, const glm::vec3& b) {
  EXPECT_NEAR(a.x, b.x, kEps);
  EXPECT_NEAR(a.y, b.y, kEps);
  EXPECT_NEAR(a.z, b.z, kEps);
}

#if defined(__SANITIZE_ADDRESS__)
// A holder with one child that takes a second in the middle of play (a broken wall moved up to its
// level) grows no list: the children's list starts with room for a few.
TEST(TransformTest, ASecondChildJoiningAHolderAllocatesNothing) {
  test::HeapCounter heap;
  // A count of zero would prove nothing if the counter were not in place, so the test stops here
  // in that case.
  ASSERT_TRUE(heap.installed());
  Runtime rt;
  auto& level = rt.CreateGameObject("level");
  rt.CreateGameObject("wall", &level.transform());
  auto& holder = rt.CreateGameObject("holder", &level.transform());
  auto& board = rt.CreateGameObject("board", &holder.transform());
  board.transform().SetLocalPosition({1.0f, 2.0f, 3.0f});
  // The scene is complete before counting starts, so the count covers the reparenting alone. By
  // now level holds wall and holder, and board arrives as its third child.
  heap.Start();
  board.transform().SetParent(&level.transform(), /*keepWorld=*/true);
  EXPECT_EQ(heap.Stop(), 0u);
  EXPECT_EQ(level.transform().childCount(), 3);
  // Level and holder keep their starting poses, which leaves no rounding to allow for, so this
  // comparison is exact.
  EXPECT_EQ(board.transform().position(), glm::vec3(1.0f, 2.0f, 3.0f));
}
#endif

TEST(TransformTest, WorldPoseComposesThroughParents) {
  Runtime rt;
  auto& parent = rt.CreateGameObject("parent");
  auto& child = rt.CreateGameObject("child", &parent.transform());
  parent.transform().SetLocalPosition({1, 2, 3});
  parent.transform().SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
  parent.transform().SetLocalScale(glm::vec3(2.0f));
  child.transform().SetLocalPosition({0, 0, 1});

  // +Z of the parent turned 90 degrees about Y points at +X, doubled by the scale.
  ExpectNear(child.transform().position(), {3, 2, 3});
  ExpectNear(child.transform().lossyScale(), {2, 2, 2});
  ExpectNear(child.transform().forward(), {1, 0, 0});

  // A world position has to be turned into a local one through the parent. Less the parent's (1,
  // 2, 3) it is (0, 0, 2), turned back by 90 degrees about Y it is (-2, 0, 0), and halved for the
  // scale it is (-1, 0, 0). InverseTransformPoint must arrive at the same local value.
  child.transform().SetPosition({1, 2, 5});
  ExpectNear(child.transform().position(), {1, 2, 5});
  ExpectNear(parent.transform().InverseTransformPoint({1, 2, 5}), child.transform().localPosition);
}

// The world matrix as composed from scratch: T * R * S of every transform from the root down.
glm::mat4 Composed(const Transform& t) {
  // Works from the local fields alone, so a stale remembered world pose cannot leak into the
  // expected value. With column vectors the rightmost factor acts first: scale, then rotation,
  // then translation.
  const glm::mat4 local = glm::translate(glm::mat4(1.0f), t.localPosition) * glm::mat4_cast(t.localRotation) *
                          glm::scale(glm::mat4(1.0f), t.localScale);
  // The recursion ends at a root, whose local matrix already is its world matrix. The parent's
  // matrix stands on the left because it acts after the child's own.
  return t.parent() ? Composed(*t.parent()) * local : local;
}

// glm matrices are indexed by column first, so a[3] holds the translation; the message names the
// cell that differs.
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
  other.transform().SetLocalPosition({-4, 0, 7});
  Transform& leaf = rt.Instantiate("leaf", &mid.transform()).transform();
  leaf.SetLocalPosition({0, 1, 2});
  const std::uint64_t first = leaf.worldVersion();
  EXPECT_EQ(leaf.worldVersion(), first) << "nothing changed: the same pose";

  // Each change is made straight on the fields, after the leaf's pose was read once.
  const std::vector<std::function<void()>> changes = {
      [&] { top.transform().SetLocalScale({2, 1, 3}); },
      [&] { mid.transform().SetLocalRotation(glm::angleAxis(glm::radians(30.0f), glm::vec3(1, 0, 0))); },
      [&] { top.transform().SetLocalPosition(top.transform().localPosition + glm::vec3(0.0f, 0.0f, 5.0f)); },
      [&] { leaf.SetLocalRotation(glm::angleAxis(glm::radians(-60.0f), glm::vec3(0, 1, 0))); },
      [&] { mid.transform().SetParent(&other.transform(), false); },
      [&] { leaf.SetParent(&top.transform(), false); },
      [&] { rt.Instantiate("leaf", &leaf).transform().SetParent(nullptr); },  // an unrelated clone
  };
  std::uint64_t last = first;
  for (std::size_t i = 0; i < changes.size(); ++i) {
    SCOPED_TRACE(i);
    // This read comes before the change on purpose: it makes the leaf's pose a remembered one,
    // which the change then has to outdate. Without it the read after the change could be a first
    // composition and show nothing.
    ExpectSameMatrix(leaf.localToWorldMatrix(), Composed(leaf));
    changes[i]();
    ExpectSameMatrix(leaf.localToWorldMatrix(), Composed(leaf));
    ExpectNear(leaf.position(), glm::vec3(Composed(leaf)[3]));
    // The last entry touches only a clone, so no new version is asked of the leaf for it. The
    // entries before it alter the leaf, one of its ancestors or the chain between them.
    if (i + 1 < changes.size()) {
      EXPECT_NE(leaf.worldVersion(), last) << "the pose changed";
    }
    last = leaf.worldVersion();
  }
  EXPECT_EQ(leaf.worldVersion(), last) << "a clone elsewhere leaves the leaf's pose alone";
}

// Every world value read after a change is bit for bit the one a fresh scene with the same tree and
// local values composes on its first read: no write, at any depth, leaves a remembered pose stale.
TEST(TransformTest, RememberedWorldPoseIsExactlyAFreshComposition) {
  Runtime rt;
  auto& a = rt.CreateGameObject("a");
  auto& b = rt.CreateGameObject("b", &a.transform());
  auto& c = rt.CreateGameObject("c", &b.transform());
  auto& d = rt.CreateGameObject("d", &c.transform());
  auto& e = rt.CreateGameObject("e", &a.transform());
  auto& f = rt.CreateGameObject("f");
  // The position in this list ties an object to its twin further down. An object that a change
  // uses as a parent must be in it, or the search for that parent would give an index past the end
  // of twins.
  const std::vector<GameObject*> all = {&a, &b, &c, &d, &e, &f};
  for (std::size_t i = 0; i < all.size(); ++i) {
    // Gives each object its own pose, for example position (0.6, -1.4, 2.2) for b, where k is 2.
    // Uneven scales under rotated parents make the order of the matrix products matter, so a
    // shortcut that swaps them would show.
    const float k = static_cast<float>(i) + 1.0f;
    all[i]->transform().SetLocalPosition({0.3f * k, -0.7f * k, 1.1f * k});
    all[i]->transform().SetLocalRotation(glm::angleAxis(0.37f * k, glm::normalize(glm::vec3(1, k, 0.5f))));
    all[i]->transform().SetLocalScale({1.0f + 0.1f * k, 0.9f, 1.3f});
  }
  Transform& A = a.transform();
  Transform& B = b.transform();
  Transform& C = c.transform();
  Transform& D = d.transform();
  Transform& E = e.transform();
  // The changes run in this order on one scene, each starting from the tree the previous one left.
  // Once c is made a root it stays one, with d below it and f below d, so later changes to C reach
  // d and f but not the branch under a.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"grandparent moved", [&] { A.SetLocalPosition({4, 5, -6}); }},
      {"grandparent turned", [&] { A.SetLocalRotation(glm::angleAxis(1.2f, glm::vec3(0, 0, 1))); }},
      {"grandparent scaled", [&] { A.SetLocalScale({2.5f, 0.5f, 3.0f}); }},
      {"middle reparented keeping the world pose", [&] { C.SetParent(&E, true); }},
      {"middle reparented keeping the local pose", [&] { C.SetParent(&B, false); }},
      {"middle made a root", [&] { C.SetParent(nullptr, false); }},
      {"root put under a leaf", [&] { f.transform().SetParent(&D, true); }},
      {"leaf placed in world space", [&] { D.SetPosition({-3, 2, 8}); }},
      {"middle turned in world space", [&] { C.SetRotation(glm::angleAxis(0.4f, glm::vec3(1, 0, 0))); }},
      {"middle scaled in world space", [&] { B.SetLossyScale({2, 2, 2}); }},
      {"euler angles", [&] { C.SetEulerAngles({10, 20, 30}); }},
      {"local euler angles", [&] { B.SetLocalEulerAngles({-15, 45, 5}); }},
      {"look at", [&] { D.LookAt({10, 0, 10}); }},
      {"translated", [&] { C.Translate({0, 1, 0}); }},
      {"moved while switched off", [&] {
         // A pose must also be outdated when the write happens while the object is inactive;
         // otherwise switching it back on would bring the old pose with it.
         a.SetActive(false);
         A.SetLocalPosition({-1, -2, -3});
         a.SetActive(true);
       }},
      {"a negative zero", [&] { A.SetLocalPosition({-0.0f, 0.0f, 0.0f}); }},
      // Moves alone remake only the translation column: after a move, after a read, under a
      // turned and scaled chain, onto and off a holder's rest pose.
      {"middle moved", [&] { B.SetLocalPosition({0.37f, -1.9f, 2.3f}); }},
      {"leaf moved, read, moved again", [&] {
         // The read between the two moves makes the pose current again, so the second move has to
         // outdate a pose that was just composed.
         D.SetLocalPosition({-2.1f, 0.6f, 0.77f});
         (void)D.localToWorldMatrix();
         D.SetLocalPosition({-2.3f, 0.61f, 0.79f});
       }},
      {"leaf moved in world space after its parent moved", [&] {
         // Parent and child both change with no read by the test in between, so the poses compared
         // afterwards have two changes to take in.
         C.SetLocalPosition({1.3f, 0.2f, -0.4f});
         D.SetPosition({5.5f, -1.25f, 3.0f});
       }},
      {"a holder at rest", [&] {
         // This quaternion constructor takes w first, so these numbers mean no rotation.
         E.SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
         E.SetLocalScale(glm::vec3(1.0f));
         E.SetLocalPosition(glm::vec3(0.0f));
       }},
      {"the holder moved off its rest pose", [&] { E.SetLocalPosition({0.25f, 0.0f, -0.5f}); }},
      {"the holder moved back to rest", [&] { E.SetLocalPosition(glm::vec3(0.0f)); }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    // Objects the change does not name are read as well, since a descendant's remembered pose is
    // the one most easily left stale.
    for (GameObject* o : all) (void)o->transform().localToWorldMatrix();  // every pose remembered
    change();
    Runtime fresh;
    std::vector<GameObject*> twins;
    for (GameObject* o : all) {
      // The twins start as roots and get their parents in a second pass, because a parent can come
      // later in the list than its child: c is at index 2 when it hangs under e at index 4.
      GameObject& t = fresh.CreateGameObject(o->name);
      t.transform().SetLocalPosition(o->transform().localPosition);
      t.transform().SetLocalRotation(o->transform().localRotation);
      t.transform().SetLocalScale(o->transform().localScale);
      twins.push_back(&t);
    }
    for (std::size_t i = 0; i < all.size(); ++i) {
      const Transform* p = all[i]->transform().parent();
      if (!p) continue;
      const auto at = std::find(all.begin(), all.end(), &p->gameObject()) - all.begin();
      // The local values were just copied, so they must survive the attachment. Keeping the world
      // pose instead would rewrite them and the twin would no longer match its source.
      twins[i]->transform().SetParent(&twins[static_cast<std::size_t>(at)]->transform(), false);
    }
    for (std::size_t i = 0; i < all.size(); ++i) {
      SCOPED_TRACE(all[i]->name);
      const Transform& mine = all[i]->transform();
      const Transform& twin = twins[i]->transform();
      // An exact comparison is possible because both scenes hold identical local values and the
      // same tree. Plain == would not do as well, as it takes -0.0f for 0.0f.
      EXPECT_TRUE(BitwiseEqual(mine.localToWorldMatrix(), twin.localToWorldMatrix()));
      EXPECT_TRUE(BitwiseEqual(mine.rotation(), twin.rotation()));
      EXPECT_TRUE(BitwiseEqual(mine.lossyScale(), twin.lossyScale()));
      EXPECT_TRUE(BitwiseEqual(mine.position(), twin.position()));
    }
  }
}

// Writing the value a transform already holds changes nothing below it; a real change below a
// transform leaves it and its other branches alone.
TEST(TransformTest, OnlyRealChangesMakeAPoseAnew) {
  Runtime rt;
  auto& top = rt.CreateGameObject("top");
  auto& left = rt.CreateGameObject("left", &top.transform());
  auto& right = rt.CreateGameObject("right", &top.transform());
  top.transform().SetLocalPosition({1, 2, 3});
  left.transform().SetLocalScale({2, 2, 2});
  // The versions are taken after the set-up writes, so the comparisons below see only what
  // follows.
  const std::uint64_t topV = top.transform().worldVersion(), leftV = left.transform().worldVersion(),
                      rightV = right.transform().worldVersion();
  // Three writes that change nothing: an equal position, a scale read back from its own field, and
  // the parent it already has.
  top.transform().SetLocalPosition({1, 2, 3});
  left.transform().SetLocalScale(left.transform().localScale);
  left.transform().SetParent(&top.transform());
  EXPECT_EQ(top.transform().worldVersion(), topV);
  EXPECT_EQ(left.transform().worldVersion(), leftV);
  right.transform().SetLocalPosition({0, 1, 0});
  EXPECT_EQ(top.transform().worldVersion(), topV);
  EXPECT_EQ(left.transform().worldVersion(), leftV);
  EXPECT_NE(right.transform().worldVersion(), rightV);
  // Only z differs, 3 to 4, and left itself is not written; its version must still change because
  // its world pose depends on top.
  top.transform().SetLocalPosition({1, 2, 4});
  EXPECT_NE(left.transform().worldVersion(), leftV);
}

// A template whose builder already read its root's pose (placing a part in world space) still stands
// under the parent it is cloned into, and so does the part.
TEST(TransformTest, ACloneReadWhileBuiltStandsUnderItsNewParent) {
  Runtime rt;
  rt.RegisterPrefab("post", [](Runtime& r) -> GameObject& {
    GameObject& root = r.CreateGameObject("post");
    root.transform().SetLocalPosition({0, 0, 1});
    GameObject& cap = r.CreateGameObject("cap", &root.transform());
    cap.transform().SetPosition({0, 2, 1});  // reads the root's world pose
    return root;
  });
  auto& base = rt.CreateGameObject("base");
  base.transform().SetLocalPosition({10, 0, 0});
  // While the builder ran, post was a root at (0, 0, 1), and placing cap at (0, 2, 1) gave it the
  // local position (0, 2, 0). Under base at x = 10 they belong at (10, 0, 1) and (10, 2, 1); a
  // pose remembered from the build would leave them at x = 0.
  GameObject& post = rt.Instantiate("post", &base.transform());
  ExpectNear(post.transform().position(), {10, 0, 1});
  ExpectNear(post.transform().GetChild(0)->position(), {10, 2, 1});
}

TEST(TransformTest, SetParentKeepsWorldPoseOrLocalPose) {
  Runtime rt;
  auto& a = rt.CreateGameObject("a");
  auto& b = rt.CreateGameObject("b");
  auto& c = rt.CreateGameObject("c");
  a.transform().SetLocalPosition({10, 0, 0});
  a.transform().SetLocalRotation(glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 0, 1)));
  b.transform().SetLocalPosition({1, 1, 1});
  c.transform().SetLocalPosition({1, 1, 1});

  b.transform().SetParent(&a.transform(), true);
  ExpectNear(b.transform().position(), {1, 1, 1});
  c.transform().SetParent(&a.transform(), false);
  ExpectNear(c.transform().localPosition, {1, 1, 1});
  // Kept as a local value, (1, 1, 1) turned by 45 degrees about Z and moved by 10 along x lands
  // near (10, 1.41, 1), about 9 units from where c stood.
  EXPECT_GT(glm::length(c.transform().position() - glm::vec3(1, 1, 1)), 1.0f);

  // Children are numbered in the order they joined, and an index past the last one gives null. The
  // count is asserted first because the look-ups below rely on it.
  ASSERT_EQ(a.transform().childCount(), 2);
  EXPECT_EQ(a.transform().GetChild(0), &b.transform());
  EXPECT_EQ(a.transform().GetChild(1), &c.transform());
  EXPECT_EQ(a.transform().GetChild(2), nullptr);
  EXPECT_EQ(c.transform().GetSiblingIndex(), 1);

  // A cycle is refused.
  a.transform().SetParent(&b.transform());
  // b already stands under a, so accepting the call would leave neither with a root and a walk up
  // from either would never end. The refusal leaves a as it was, a root.
  EXPECT_EQ(a.transform().parent(), nullptr);
}

TEST(GameObjectTest, ActiveInHierarchyFollowsAncestors) {
  Runtime rt;
  auto& root = rt.CreateGameObject("root");
  auto& mid = rt.CreateGameObject("mid", &root.transform());
  auto& leaf = rt.CreateGameObject("leaf", &mid.transform());
  root.SetActive(false);
  EXPECT_FALSE(leaf.activeInHierarchy());
  // The object's own flag and its effective state are separate: switching off an ancestor leaves
  // the leaf's flag set, which is why the leaf comes back without a call of its own.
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
  // The ids follow pre-order, a1 before b. A breadth-first search would give 0, 1, 3, 2 and fail.
  root.AddComponent<Tagged>().id = 0;
  a.AddComponent<Tagged>().id = 1;
  a1.AddComponent<Tagged>().id = 2;
  b.AddComponent<Tagged>().id = 3;
  b.AddComponent<Other>();

  std::vector<int> ids;
  for (auto* t : root.GetComponentsInChildren<Tagged>()) ids.push_back(t->id);
  EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3}));

  // Hides a1 along with a, although a1's own flag stays on. Passing true to the look-up brings
  // both back in their usual places.
  a.SetActive(false);
  ids.clear();
  for (auto* t : root.GetComponentsInChildren<Tagged>()) ids.push_back(t->id);
  EXPECT_EQ(ids, (std::vector<int>{0, 3}));
  ids.clear();
  for (auto* t : root.GetComponentsInChildren<Tagged>(true)) ids.push_back(t->id);
  EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3}));

  EXPECT_EQ(root.GetComponentInChildren<Other>(), b.GetComponent<Other>());
  // The upward search begins at the object itself, hence a1's own id of 2. It passes true because
  // a1 is inactive through a. Other is not found this way, as b is a sibling of a and not an
  // ancestor of a1.
  EXPECT_EQ(a1.GetComponentInParent<Tagged>(true)->id, 2);
  EXPECT_EQ(a1.GetComponentInParent<Other>(true), nullptr);
  // Marker interfaces are found like any component.
  EXPECT_NE(b.GetComponent<Marker>(), nullptr);
  EXPECT_EQ(a1.GetComponent<Other>(), nullptr);
}

TEST(GameObjectTest, RememberedLookUpsFollowEveryAttachAndDestroy) {
  // Asked again and again, in turns of three types, while components come and go: every answer is
  // the one a fresh search would give.
  Runtime rt;
  auto& go = rt.CreateGameObject("go");
  // Both arguments are the expected answers, null where nothing should be found. Mixing the types
  // within a round keeps one answer from being repeated by chance for the next type, and the
  // further rounds ask again once answers may have been remembered.
  auto check = [&](Tagged* tagged, Other* other) {
    for (int again = 0; again < 3; ++again) {
      EXPECT_EQ(go.GetComponent<Tagged>(), tagged);
      EXPECT_EQ(go.GetComponent<Marker>(), tagged ? static_cast<Marker*>(tagged) : nullptr);
      EXPECT_EQ(go.GetComponent<Other>(), other);
      EXPECT_EQ(go.GetComponent<Marker>(), tagged ? static_cast<Marker*>(tagged) : nullptr);
    }
  };
  check(nullptr, nullptr);  // missing answers are remembered too, until the list changes
  Other& other = go.AddComponent<Other>();
  check(nullptr, &other);
  Tagged& first = go.AddComponent<Tagged>();
  check(&first, &other);
  Tagged& second = go.AddComponent<Tagged>();
  check(&first, &other);  // the first of its type
  rt.Destroy(&first);
  check(&first, &other);  // until the frame's end
  rt.Step(1.0f / 60);
  // The first Tagged is gone now, so the answer must move on to the second; a remembered pointer
  // to the first would point at a destroyed component.
  check(&second, &other);
  rt.Destroy(&second);
  rt.Destroy(&other);
  rt.Step(1.0f / 60);
  check(nullptr, nullptr);
  // The last answer for Other was null, so this attachment has to replace a remembered miss.
  Other& again = go.AddComponent<Other>();
  check(nullptr, &again);
}

TEST(RefTest, ReadsEmptyAfterDestroyAtEndOfFrame) {
  Runtime rt;
  auto& go = rt.CreateGameObject("victim");
  auto& child = rt.CreateGameObject("child", &go.transform());
  Tagged& comp = child.AddComponent<Tagged>();
  // One handle to the object, one to a component and one to a transform, the latter two on a
  // child, so destroying the parent has to empty handles throughout its subtree.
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
  // The new object's own handle works while the old one stays empty, so the two are told apart
  // even if they share a slot.
  EXPECT_EQ(Ref<GameObject>(fresh).Get(), &fresh);
}

TEST(RefTest, DestroyingAComponentLeavesTheObject) {
  Runtime rt;
  auto& go = rt.CreateGameObject("go");
  Ref<Tagged> t(go.AddComponent<Tagged>());
  // Stays on the object as the control: it must still be found after the Tagged is destroyed.
  go.AddComponent<Other>();
  rt.Destroy(t.Get());
  rt.Step(1.0f / 60);
  EXPECT_FALSE(t);
  EXPECT_EQ(go.GetComponent<Tagged>(), nullptr);
  EXPECT_NE(go.GetComponent<Other>(), nullptr);
}

}  // namespace
