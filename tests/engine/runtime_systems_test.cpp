// Runtime systems: one may be added from inside another's phase (a button click that plays the
// first sound adds the audio system during the input phase) without upsetting the frame; a system
// hears of every object made after it joined, already in the scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"

namespace {

using namespace sr;

template <int N>
struct Late : RuntimeSystem {
  int frames = 0;
  void BeginFrame(Runtime&) override { ++frames; }
};

// Adds a handful of systems during its first BeginFrame, so the list grows (and moves) mid-phase.
struct Adder : RuntimeSystem {
  void BeginFrame(Runtime& rt) override {
    if (done_) return;
    done_ = true;
    rt.GetOrAddSystem<Late<0>>();
    rt.GetOrAddSystem<Late<1>>();
    rt.GetOrAddSystem<Late<2>>();
    rt.GetOrAddSystem<Late<3>>();
    rt.GetOrAddSystem<Late<4>>();
    rt.GetOrAddSystem<Late<5>>();
    rt.GetOrAddSystem<Late<6>>();
    rt.GetOrAddSystem<Late<7>>();
  }
  bool done_ = false;
};

TEST(RuntimeSystemsTest, ASystemAddedDuringBeginFrameJoinsTheFrameSafely) {
  Runtime rt(1);
  rt.GetOrAddSystem<Adder>();
  rt.Step(1.0f / 60.0f);
  rt.Step(1.0f / 60.0f);
  EXPECT_GE(rt.GetOrAddSystem<Late<0>>().frames, 1);
  EXPECT_EQ(rt.GetOrAddSystem<Late<7>>().frames, 2) << "added during the phase, it still runs in it";
}

struct Kind : RuntimeSystem {
  virtual int Id() const = 0;
};
struct KindA : Kind {
  int Id() const override { return 1; }
};
struct KindB : Kind {
  int Id() const override { return 2; }
};
struct Elsewhere {
  virtual ~Elsewhere() = default;
  int padding = 7;
};
struct SecondBase : Elsewhere, RuntimeSystem {};

TEST(RuntimeSystemsTest, SystemsAreFoundByTypeBeforeAndAfterOthersJoin) {
  Runtime rt(1);
  // Asked for before it exists: none, and it is found once it joins.
  EXPECT_EQ(rt.GetSystem<Late<9>>(), nullptr);
  EXPECT_EQ(rt.GetSystem<Kind>(), nullptr);
  auto& late = rt.AddSystem<Late<9>>();
  EXPECT_EQ(rt.GetSystem<Late<9>>(), &late);
  auto& a = rt.AddSystem<KindA>();
  auto& b = rt.AddSystem<KindB>();
  auto& second = rt.AddSystem<SecondBase>();
  for (int again = 0; again < 2; ++again) {  // the first answer and the remembered one agree
    EXPECT_EQ(rt.GetSystem<Kind>(), &a) << "the first added of its kind";
    EXPECT_EQ(rt.GetSystem<Kind>()->Id(), 1);
    EXPECT_EQ(rt.GetSystem<KindB>(), &b);
    EXPECT_EQ(rt.GetSystem<KindA>(), &a);
    EXPECT_EQ(rt.GetSystem<Late<9>>(), &late);
    EXPECT_EQ(rt.GetSystem<SecondBase>(), &second);
    EXPECT_EQ(rt.GetSystem<SecondBase>()->padding, 7);
  }
  EXPECT_EQ(&rt.GetOrAddSystem<KindB>(), &b);
  EXPECT_EQ(rt.GetSystem<Late<8>>(), nullptr);
}

// Notes each object it hears of, with whether a reference to it already holds and its parent.
struct Maker : RuntimeSystem {
  struct Heard {
    std::string name;
    bool held = false;
    const Transform* parent = nullptr;
  };
  std::vector<Heard> heard;
  void OnObjectCreated(Runtime&, GameObject& go) override {
    heard.push_back({go.name, Ref<GameObject>(go).Get() == &go, go.transform().parent()});
  }
};

TEST(RuntimeSystemsTest, ASystemHearsOfEveryObjectMadeAfterItJoined) {
  Runtime rt(1);
  rt.CreateGameObject("Before");
  Maker& maker = rt.GetOrAddSystem<Maker>();
  GameObject& root = rt.CreateGameObject("Root");
  rt.CreateGameObject("Child", &root.transform());
  rt.RegisterPrefab("Thing", [](Runtime& r) -> GameObject& {
    GameObject& go = r.CreateGameObject("Thing_Root");
    r.CreateGameObject("Thing_Part", &go.transform());
    return go;
  });
  rt.Instantiate("Thing");
  rt.Step(1.0f / 60.0f);

  std::vector<std::string> names;
  for (const Maker::Heard& h : maker.heard) {
    names.push_back(h.name);
    EXPECT_TRUE(h.held) << h.name << ": in the scene when heard of";
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Root", "Child", "Thing_Root", "Thing_Part"}));
  ASSERT_EQ(maker.heard.size(), 4u);
  EXPECT_EQ(maker.heard[0].parent, nullptr);
  EXPECT_EQ(maker.heard[1].parent, &root.transform()) << "a child is heard of under its parent";
}

}  // namespace
