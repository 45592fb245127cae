// Templates and scenes: Instantiate, cloning, LoadSceneAsync with held activation, survivors.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/log.h"
#include "engine/core/runtime.h"

namespace {

using namespace sr;

// Checks how a Runtime builds objects from registered templates and scenes, and what survives a
// scene switch. Builders are registered under a name or a build index; Instantiate returns the
// built object directly, while a scene load is only a request that a later Step carries out.
// Counter is the witness: a builder's value shows whether a component was built anew, and its
// static members record wakes and the latest instance. Those statics are shared by all tests here
// and outlive each Runtime.
struct Counter : Component {
  static inline int awakes = 0;
  static inline Counter* instance = nullptr;
  int value = 0;
  void Awake() override {
    ++awakes;
    instance = this;
  }
  void OnDestroy() override {
    // Only the current holder clears the pointer, so destroying an older Counter after a newer one
    // has woken leaves the newer one's entry in place.
    if (instance == this) instance = nullptr;
  }
};

struct Ticker : Component {
  int updates = 0;
  void Update() override { ++updates; }
};

void RegisterBox(Runtime& rt) {
  rt.RegisterPrefab("Box", [](Runtime& r) -> GameObject& {
    auto& root = r.CreateGameObject("Box");
    root.transform().SetLocalPosition({0, 1, 2});
    root.transform().SetLocalScale(glm::vec3(3.0f));
    root.AddComponent<Counter>().value = 42;  // "set on the template"
    r.CreateGameObject("Lid", &root.transform()).transform().SetLocalPosition({0, 0.5f, 0});
    return root;
  });
}

TEST(PrefabTest, InstantiateKeepsTemplatePoseRelativeToParent) {
  Runtime rt;
  RegisterBox(rt);
  auto& parent = rt.CreateGameObject("parent");
  parent.transform().SetLocalPosition({10, 0, 0});
  parent.transform().SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
  // The static count carries over from earlier tests, so it is zeroed just before the one
  // Instantiate being measured.
  Counter::awakes = 0;
  GameObject& box = rt.Instantiate("Box", &parent.transform());
  EXPECT_EQ(box.transform().parent(), &parent.transform());
  EXPECT_EQ(box.transform().localPosition, glm::vec3(0, 1, 2));
  EXPECT_EQ(box.transform().localScale, glm::vec3(3.0f));
  // The local offset (0, 1, 2) turned 90 degrees about Y becomes (2, 1, 0); adding the parent's 10
  // gives x = 12.
  EXPECT_NEAR(box.transform().position().x, 12.0f, 1e-4f);  // +Z of the parent is +X
  EXPECT_EQ(Counter::awakes, 1);
  EXPECT_EQ(box.GetComponent<Counter>()->value, 42);
  EXPECT_EQ(box.prefabName(), "Box");
  ASSERT_NE(box.transform().Find("Lid"), nullptr);
}

TEST(PrefabTest, CloningAnObjectBuildsItsTemplateAfresh) {
  Runtime rt;
  RegisterBox(rt);
  GameObject& a = rt.Instantiate("Box");
  // Changes the source only. The clone's 42 shows that the builder ran again instead of this 7
  // being copied.
  a.GetComponent<Counter>()->value = 7;
  GameObject& b = rt.Instantiate(a);
  EXPECT_NE(&a, &b);
  EXPECT_EQ(b.GetComponent<Counter>()->value, 42);
  auto& handMade = rt.CreateGameObject("hand made");
  // An object made by hand has no template to build again, so cloning it throws, just as an
  // unregistered name does.
  EXPECT_THROW(rt.Instantiate(handMade), std::runtime_error);
  EXPECT_THROW(rt.Instantiate("Missing"), std::runtime_error);
}

TEST(PrefabTest, TryInstantiateBuildsOrSaysInOneLineWhyNot) {
  Runtime rt;
  rt.RegisterPrefab("crate", [](Runtime& r) -> GameObject& { return r.CreateGameObject("Crate"); });
  auto& parent = rt.CreateGameObject("parent");
  LogCapture log;
  GameObject* crate = rt.TryInstantiate("crate", &parent.transform(), "Shelf");
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(crate->transform().parent(), &parent.transform());
  EXPECT_EQ(log.ErrorCount(), 0);
  // Taken after the successful build, so an equal count later proves that the failed calls left no
  // object behind.
  const std::size_t before = rt.objectCount();
  EXPECT_EQ(rt.TryInstantiate("barrel", &parent.transform(), "Shelf", "the shelf stays empty"), nullptr);
  // The overload with a pose and no parent; the quaternion is the identity, w first. Without a
  // consequence text the log line ends after "registered".
  EXPECT_EQ(rt.TryInstantiate("barrel", glm::vec3(1.0f), glm::quat(1, 0, 0, 0), nullptr, "Dock"), nullptr);
  EXPECT_EQ(rt.objectCount(), before);
  ASSERT_EQ(log.ErrorCount(), 2);
  EXPECT_TRUE(log.Contains("Shelf: template barrel is not registered; the shelf stays empty"));
  EXPECT_TRUE(log.Contains("Dock: template barrel is not registered"));
}

TEST(SceneTest, HeldLoadKeepsTheCurrentSceneRunningUntilAllowed) {
  Runtime rt;
  int builds1 = 0;
  rt.RegisterScene(0, "Splash", [](Runtime& r) { r.CreateGameObject("splash").AddComponent<Ticker>(); });
  rt.RegisterScene(1, "Game", [&](Runtime& r) {
    ++builds1;
    r.CreateGameObject("game").AddComponent<Counter>();
  });
  rt.LoadScene(0);
  rt.Step(1.0f / 60);
  ASSERT_EQ(rt.activeSceneBuildIndex(), 0);
  // The scene was built after that frame's updates, so the ticker still stands at 0 and ten more
  // steps give exactly 10.
  Ref<Ticker> ticker(rt.FindObjectOfType<Ticker>());

  auto op = rt.LoadSceneAsync(1);
  ASSERT_TRUE(op);
  // Has to be cleared before the next Step, which would otherwise finish the load.
  op->allowSceneActivation = false;
  for (int i = 0; i < 10; ++i) rt.Step(1.0f / 60);
  EXPECT_EQ(rt.activeSceneBuildIndex(), 0);
  EXPECT_FALSE(op->isDone);
  EXPECT_EQ(ticker->updates, 10);  // the splash kept running while the load was held
  EXPECT_EQ(builds1, 0);

  op->allowSceneActivation = true;
  rt.Step(1.0f / 60);
  // The switch comes at the end of the frame in which it was allowed.
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(rt.activeSceneBuildIndex(), 1);
  // The Ref turns false once its component is destroyed with the old scene; a raw pointer would
  // dangle here.
  EXPECT_FALSE(ticker);
  EXPECT_EQ(builds1, 1);
  EXPECT_EQ(rt.activeSceneName(), "Game");
}

TEST(SceneTest, ReloadRecreatesObjectsAndKeepsSurvivors) {
  Runtime rt;
  rt.RegisterScene(1, "Game", [](Runtime& r) { r.CreateGameObject("manager").AddComponent<Counter>(); });
  rt.LoadScene(1);
  rt.Step(1.0f / 60);
  auto& keeper = rt.CreateGameObject("service");
  auto& keeperChild = rt.CreateGameObject("child", &keeper.transform());
  rt.DontDestroyOnLoad(keeperChild);  // survival belongs to the root
  Ref<GameObject> keeperRef(keeper);
  Counter* first = Counter::instance;
  ASSERT_NE(first, nullptr);
  first->value = 99;
  // From the reload on, the old component may be asked about only through this Ref, because first
  // then points at a destroyed object.
  Ref<Counter> firstRef(first);

  rt.LoadScene(1);
  rt.Step(1.0f / 60);
  EXPECT_FALSE(firstRef);
  ASSERT_NE(Counter::instance, nullptr);
  EXPECT_EQ(Counter::instance->value, 0);  // a fresh component
  EXPECT_TRUE(keeperRef);
  // Marking the child kept its root, and the child is still attached to it.
  EXPECT_EQ(keeper.transform().childCount(), 1);
  EXPECT_EQ(rt.sceneLoadCount(), 2);
}

TEST(SceneTest, StaticInstanceIsClearedWhenItsComponentIsDestroyed) {
  Runtime rt;
  auto& go = rt.CreateGameObject("m");
  go.AddComponent<Counter>();
  ASSERT_NE(Counter::instance, nullptr);
  rt.Destroy(&go);
  // Destroy is a request; the test relies on OnDestroy having run only once this Step returns.
  rt.Step(1.0f / 60);
  EXPECT_EQ(Counter::instance, nullptr);
}

TEST(SceneTest, UnknownSceneIsRefusedWithAnError) {
  Runtime rt;
  EXPECT_EQ(rt.LoadSceneAsync(5), nullptr);
  rt.Step(1.0f / 60);
  // The refused load returned no operation and left nothing pending, so the index still has its
  // value for no scene, -1.
  EXPECT_EQ(rt.activeSceneBuildIndex(), -1);
}

}  // namespace

namespace {

struct StartFlag : sr::Component {
  bool started = false;
  void Start() override { started = true; }
};

TEST(SceneTest, NewSceneIsStartedBeforeTheFrameThatSwitchedEnds) {
  sr::Runtime rt;
  rt.RegisterScene(1, "Game", [](sr::Runtime& r) { r.CreateGameObject("m").AddComponent<StartFlag>(); });
  rt.LoadScene(1);
  // One Step has to do both: switch to the scene at its end and then call Start on the new
  // components.
  rt.Step(1.0f / 60);
  // The window draws right after Step: the first picture of a scene must be its started state.
  auto* flag = rt.FindObjectOfType<StartFlag>();
  ASSERT_NE(flag, nullptr);
  EXPECT_TRUE(flag->started);
}

}  // namespace
