// Runtime: owns the scene's objects and runs the frame.
// Guarantees:
//  - Step(dt) runs, in order: input snapshot; pending Starts; zero or more fixed steps of
//    fixedDeltaTime game time (FixedUpdate, physics, trigger events); pending Starts; Update; timers
//    and tweens; LateUpdate; deferred destroys; a pending scene switch (with the new scene's Starts).
//  - Objects built inside a batch (a scene builder, a prefab builder) are woken together when the
//    batch ends, in execution order, so every value "set on the template" is in place before Awake.
//  - Destroy is deferred to the end of the frame; everything is deterministic for a given seed and
//    input.
#pragma once

#include <array>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/timers.h"

namespace sr {

class Runtime;

// The handle LoadSceneAsync gives back. The switch waits while allowSceneActivation is false.
struct AsyncOperation {
  bool allowSceneActivation = true;
  bool isDone = false;
  float progress = 0.0f;  // 0.9 while held, 1 when done
  int buildIndex = -1;
};

using PrefabBuilder = std::function<GameObject&(Runtime&)>;
using SceneBuilder = std::function<void(Runtime&)>;

// Systems that live beside the objects (physics, tweens, input, audio ...). Each is told about the
// frame's phases it cares about; the Runtime calls them in the order they were added.
class RuntimeSystem {
 public:
  virtual ~RuntimeSystem() = default;
  virtual void BeginFrame(Runtime&) {}             // before anything else (input snapshot)
  virtual void FixedStep(Runtime&, float) {}       // after FixedUpdate, each fixed step
  virtual void AfterUpdate(Runtime&, float, float) {}  // with timers: game dt, real dt
  virtual void EndFrame(Runtime&) {}               // after deferred destroys
  // Just made and in the scene (a Ref to it holds), before whoever made it has finished building
  // it: its name, components and children may still change. It must not make or destroy objects.
  virtual void OnObjectCreated(Runtime&, GameObject&) {}
  virtual void OnObjectDestroyed(Runtime&, GameObject&) {}
};

class Runtime {
 public:
  explicit Runtime(std::uint64_t seed = 1);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Objects.
  GameObject& CreateGameObject(std::string name, Transform* parent = nullptr);
  void Destroy(GameObject* object);
  void Destroy(Component* component);
  void DontDestroyOnLoad(GameObject& object);
  GameObject* Find(std::string_view name) const;  // first active root-or-child with that name
  GameObject* FindWithTag(std::string_view tag) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
  std::size_t objectCount() const { return objects_.size(); }
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

  // Templates.
  void RegisterPrefab(std::string name, PrefabBuilder builder);
  bool HasPrefab(std::string_view name) const;
  GameObject& Instantiate(std::string_view prefab, Transform* parent = nullptr);
  GameObject& Instantiate(std::string_view prefab, const glm::vec3& position, const glm::quat& rotation,
                          Transform* parent = nullptr);
  GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
  // Instantiates `prefab`, or, when no template has that name, logs one error line
  // "<who>: template <prefab> is not registered[; <consequence>]" and returns null.
  GameObject* TryInstantiate(std::string_view prefab, Transform* parent, std::string_view who,
                             std::string_view consequence = {});
  GameObject* TryInstantiate(std::string_view prefab, const glm::vec3& position, const glm::quat& rotation,
                             Transform* parent, std::string_view who, std::string_view consequence = {});

  // Scenes.
  void RegisterScene(int buildIndex, std::string name, SceneBuilder builder);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
  void LoadScene(int buildIndex) { LoadSceneAsync(buildIndex); }
  int activeSceneBuildIndex() const { return activeScene_; }
  std::string activeSceneName() const;
  int sceneLoadCount() const { return sceneLoads_; }

  // Build batches: everything created between Begin and End wakes together at End.
  void BeginBatch();
  void EndBatch();

  // Frame.
  void Step(float dt);
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Timers& timers() { return timers_; }
  Random& random() { return random_; }
  Registry& registry() { return registry_; }

  // Systems, owned by the runtime and reachable by type.
  template <class T, class... A>
  T& AddSystem(A&&... args);
  template <class T>
  T* GetSystem() const;
  template <class T>
  T& GetOrAddSystem() {
    if (T* t = GetSystem<T>()) return *t;
    return AddSystem<T>();
  }

  // Called by GameObject and Component when their activation may have changed.
  void RefreshActivation(GameObject& root);
  void RefreshComponent(Component& component);
  void OnComponentAttached(Component& component);

 private:
  void RunPendingStarts();
  // A component joins the phase lists of its class when it is started and enabled on an active
  // object, and leaves them the moment either stops (or it is destroyed).
  void Enlist(Component& component);
  void Delist(Component& component);
  // Calls fn on every component of phase list `phase` (0 fixed, 1 update, 2 late), in list order;
  // a component that joins during the walk runs in it when its place is after the current one.
  template <class Fn>
  void ForEachLive(std::size_t phase, Fn&& fn);
  void ProcessDestroys();
  void DestroyNow(GameObject& object);
  void DestroyComponentNow(Component& component);
  void ReleaseObject(GameObject& object);
  void PurgeDead();
  void SwitchScene();
  void WakeBatch(std::vector<Ref<Component>> batch);

  Registry registry_;
  Time time_;
  Timers timers_{time_, &registry_};  // reads time_ and registry_, declared above it
  Random random_;
  std::vector<std::unique_ptr<RuntimeSystem>> systems_;
  // GetSystem's answers so far: the type asked for and the system found for it.
  struct FoundSystem {
    const std::type_info* type;
    void* system;
  };
  mutable std::vector<FoundSystem> foundSystems_;

  std::vector<std::unique_ptr<GameObject>> objects_;
  // Per frame phase (FixedUpdate, Update, LateUpdate) the live components (started, enabled, on an
  // active object) whose class has code for it, sorted by place: a phase walks exactly the
  // components it calls, and what is disabled or inactive costs nothing per frame. A component that
  // leaves empties its entry (a hole, kept until the list's next walk starts, so leaving moves
  // nothing), and one that joins moves its neighbours up to a nearby hole, or makes room when there
  // is none; places are unique in a list, holes included.
  // A place is one number, execution order above creation sequence, kept in the entry: a search reads
  // one array and compares without a branch, so a pool's pattern cannot make it mispredict.
  __extension__ using Place = unsigned __int128;
  static Place PlaceOf(const Component& c) {
    const auto order = static_cast<std::uint64_t>(static_cast<std::int64_t>(c.order_) - INT32_MIN);
    return (static_cast<Place>(order) << 64) | c.sequence_;
  }
  struct Listed {
    Place place = 0;
    Component* component = nullptr;  // null: a hole
  };
  // How many entries of `v` have a place at or before `place` (its index if it is there).
  static std::size_t CountUpTo(const std::vector<Listed>& v, Place place);
  static constexpr std::size_t kHoleReach = 16;  // how far Enlist looks for a hole on each side
  struct PhaseList {
    std::vector<Listed> entries;
    std::size_t holes = 0;
  };
  std::array<PhaseList, 3> phaseLists_;
  // The walk in progress: its list, the index of the next entry to visit and the place of the one
  // being visited. Entries before walkNext_ are at or before that place, the rest after it; Enlist
  // keeps it so, which is what decides whether a component that joins runs in this walk.
  static constexpr std::size_t kNoWalk = 3;
  std::size_t walkPhase_ = kNoWalk;
  std::size_t walkNext_ = 0;
  Place walkPlace_ = 0;
  std::vector<Component*> pendingStart_;
  std::vector<Component*> startScratch_;  // the Starts being run; keeps its capacity
  std::vector<Ref<GameObject>> destroyQueue_;
  std::vector<Ref<Component>> componentDestroyQueue_;
  std::vector<Ref<GameObject>> destroyScratch_;  // the destroys being run; keeps its capacity
  std::vector<Ref<Component>> componentDestroyScratch_;
  std::vector<std::vector<Ref<Component>>> batches_;
  std::uint64_t nextSequence_ = 0;
  double fixedAccumulator_ = 0.0;
  std::vector<Component*> dead_;  // destroyed since the last sweep
  std::vector<std::unique_ptr<GameObject>> graveyard_;
  std::vector<std::unique_ptr<Component>> componentGraveyard_;

  std::map<std::string, PrefabBuilder, std::less<>> prefabs_;
  struct SceneEntry {
    std::string name;
    SceneBuilder builder;
  };
  std::map<int, SceneEntry> scenes_;
  int activeScene_ = -1;
  int sceneLoads_ = 0;
  std::shared_ptr<AsyncOperation> pendingLoad_;
  bool tearingDown_ = false;
};

template <class T, class... A>
T& Runtime::AddSystem(A&&... args) {
  auto owned = std::make_unique<T>(std::forward<A>(args)...);
  T& ref = *owned;
  systems_.push_back(std::move(owned));
  return ref;
}

template <class T>
T* Runtime::GetSystem() const {
  // Components reach their system on every enable (a pooled bullet's body and collider): the first
  // answer for each type is kept, which stays right because systems are only ever appended.
  const std::type_info* type = &typeid(T);
  for (const FoundSystem& f : foundSystems_)
    if (f.type == type) return static_cast<T*>(f.system);
  for (const auto& s : systems_)
    if (auto* t = dynamic_cast<T*>(s.get())) {
      foundSystems_.push_back({type, t});
      return t;
    }
  return nullptr;
}

template <class T>
T* Runtime::FindObjectOfType(bool includeInactive) const {
  for (const auto& o : objects_) {
    if (o->destroyQueued_ || (!includeInactive && !o->activeInHierarchy_)) continue;
    if (auto* c = o->GetComponent<T>()) return c;
  }
  return nullptr;
}

template <class T>
std::vector<T*> Runtime::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  for (const auto& o : objects_) {
    if (o->destroyQueued_ || (!includeInactive && !o->activeInHierarchy_)) continue;
    for (T* c : o->GetComponents<T>()) out.push_back(c);
  }
  return out;
}

}  // namespace sr
