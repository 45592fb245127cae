// Runtime: the object store, the lifecycle and the frame.
// Algorithm: each per-frame phase keeps a list of the live components whose class overrides it (started,
// enabled, on an active object), sorted by (ExecutionOrder, creation sequence). A component joins its
// lists at its first Start or when it is enabled again, and leaves them the moment it is disabled, its
// object deactivated or it is destroyed, so a frame never visits what does not run. Both are a binary
// search in a list of live ones: leaving empties the entry (holes are swept when the list's next walk
// starts), joining takes a hole beside its place or makes room with a short move, so a pool can switch
// hundreds of objects a frame. A phase walk follows those joins and leaves: what joins at a place after
// the component being run runs in the same walk, what leaves before its turn does not. Destroyed
// components keep their memory until the sweep after the frame's destroys. Activation is recomputed
// top-down for a subtree whenever an object's active flag, a parent or a component's enabled flag changes.
#include "engine/core/runtime.h"

#include <algorithm>
#include <cassert>
#include <stdexcept>

#include "engine/core/log.h"

namespace sr {

namespace {
// Execution order first, then creation order.
bool RunsBefore(const Component* a, const Component* b) {
  if (a->ExecutionOrder() != b->ExecutionOrder()) return a->ExecutionOrder() < b->ExecutionOrder();
  return a->creationSequence() < b->creationSequence();
}
}  // namespace

Runtime::Runtime(std::uint64_t seed) : random_(seed) {
  // Room for a busy frame's destroys from the start, so the first frame that removes a few pickups
  // and effects at once grows no list in the middle of play.
  constexpr std::size_t kRoom = 64;
  destroyQueue_.reserve(kRoom);
  destroyScratch_.reserve(kRoom);
  componentDestroyQueue_.reserve(kRoom);
  componentDestroyScratch_.reserve(kRoom);
  dead_.reserve(4 * kRoom);
  graveyard_.reserve(4 * kRoom);  // a wall smash releases its planks and their effects together
  componentGraveyard_.reserve(kRoom);
  pendingStart_.reserve(kRoom);
  startScratch_.reserve(kRoom);
  for (auto& list : phaseLists_) list.entries.reserve(16 * kRoom);
  foundSystems_.reserve(16);  // more kinds of system than a game adds
}

Runtime::~Runtime() {
  tearingDown_ = true;
  // Destroy every root (children go with their root) so OnDisable/OnDestroy run and static
  // instance fields are cleared.
  std::vector<GameObject*> roots;
  for (const auto& o : objects_)
    if (!o->transform().parent()) roots.push_back(o.get());
  for (GameObject* r : roots) DestroyNow(*r);
  PurgeDead();
  foundSystems_.clear();
  systems_.clear();
}

// ---------------------------------------------------------------- objects

GameObject& Runtime::CreateGameObject(std::string name, Transform* parent) {
  auto owned = std::make_unique<GameObject>(*this, std::move(name));
  GameObject& go = *owned;
  registry_.Register(go);
  registry_.Register(go.transform_);
  go.storeIndex_ = objects_.size();
  objects_.push_back(std::move(owned));
  if (parent) {
    go.transform_.parent_ = parent;
    parent->AttachChild(&go.transform_);
    go.activeInHierarchy_ = parent->gameObject().activeInHierarchy_;
  }
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnObjectCreated(*this, go);
  return go;
}

void Runtime::OnComponentAttached(Component& c) {
  registry_.Register(c);
  c.sequence_ = nextSequence_++;
  if (!batches_.empty()) {
    c.waking_ = true;
    batches_.back().push_back(Ref<Component>(&c));
    return;
  }
  RefreshComponent(c);
}

void Runtime::Destroy(GameObject* object) {
  if (!object || object->destroyQueued_) return;
  object->destroyQueued_ = true;
  destroyQueue_.push_back(Ref<GameObject>(object));
}

void Runtime::Destroy(Component* component) {
  if (!component || component->destroyQueued_) return;
  component->destroyQueued_ = true;
  componentDestroyQueue_.push_back(Ref<Component>(component));
}

void Runtime::DontDestroyOnLoad(GameObject& object) {
  // Survival is a property of the root, as in the scene tree.
  Transform* root = object.transform().root();
  root->gameObject().dontDestroyOnLoad_ = true;
}

GameObject* Runtime::Find(std::string_view name) const {
  for (const auto& o : objects_)
    if (o->activeInHierarchy_ && !o->destroyQueued_ && o->name == name) return o.get();
  return nullptr;
}

GameObject* Runtime::FindWithTag(std::string_view tag) const {
  for (const auto& o : objects_)
    if (o->activeInHierarchy_ && !o->destroyQueued_ && o->tag == tag) return o.get();
  return nullptr;
}

// ---------------------------------------------------------------- lifecycle

void Runtime::RefreshComponent(Component& c) {
  if (c.waking_ || c.destroyed_) return;
  GameObject& go = *c.gameObject_;
  if (go.activeInHierarchy_ && !c.awoken_) {
    c.awoken_ = true;
    c.Awake();
    if (c.destroyed_) return;
  }
  const bool shouldBeEnabled = c.enabled_ && go.activeInHierarchy_ && c.awoken_ && !tearingDown_;
  if (shouldBeEnabled && !c.enableDelivered_) {
    c.enableDelivered_ = true;
    if (c.started_) Enlist(c);
    c.OnEnable();
    if (!c.started_ && !c.startQueued_ && !c.destroyed_) {
      c.startQueued_ = true;
      pendingStart_.push_back(&c);
    }
  } else if (!shouldBeEnabled && c.enableDelivered_) {
    c.enableDelivered_ = false;
    if (c.started_) Delist(c);
    c.OnDisable();
  }
}

void Runtime::RefreshActivation(GameObject& root) {
  const Transform* parent = root.transform_.parent_;
  const bool parentActive = parent ? parent->gameObject().activeInHierarchy_ : true;
  const bool now = root.activeSelf_ && parentActive;
  const bool changed = now != root.activeInHierarchy_;
  root.activeInHierarchy_ = now;
  if (changed) {
    // Index loops: a callback may add components or children.
    for (std::size_t i = 0; i < root.components_.size(); ++i) RefreshComponent(*root.components_[i]);
  }
  // Children follow; a child whose own state did not change is left alone by the check above.
  for (std::size_t i = 0; i < root.transform_.children_.size(); ++i)
    RefreshActivation(root.transform_.children_[i]->gameObject());
}

void Runtime::BeginBatch() { batches_.emplace_back(); }

void Runtime::EndBatch() {
  if (batches_.empty()) return;
  std::vector<Ref<Component>> batch = std::move(batches_.back());
  batches_.pop_back();
  if (!batches_.empty()) {
    // A batch inside a batch joins the outer one: everything wakes together.
    auto& outer = batches_.back();
    outer.insert(outer.end(), batch.begin(), batch.end());
    return;
  }
  WakeBatch(std::move(batch));
}

void Runtime::WakeBatch(std::vector<Ref<Component>> batch) {
  std::stable_sort(batch.begin(), batch.end(), [](const Ref<Component>& a, const Ref<Component>& b) {
    const Component* x = a.Get();
    const Component* y = b.Get();
    if (!x || !y) return false;
    return RunsBefore(x, y);
  });
  for (auto& r : batch)
    if (Component* c = r.Get()) c->waking_ = false;
  for (auto& r : batch)
    if (Component* c = r.Get()) RefreshComponent(*c);
}

std::size_t Runtime::CountUpTo(const std::vector<Listed>& v, Place place) {
  // A binary search that halves the range with a conditional move instead of a jump.
  if (v.empty()) return 0;
  const Listed* base = v.data();
  std::size_t n = v.size();
  while (n > 1) {
    const std::size_t half = n / 2;
    base += place < base[half].place ? 0 : half;
    n -= half;
  }
  return static_cast<std::size_t>(base - v.data()) + (place < base->place ? 0 : 1);
}

void Runtime::Enlist(Component& c) {
  // The order is read now, while the component is in no list: a list's order never changes under it.
  c.order_ = c.ExecutionOrder();
  const Listed entry{PlaceOf(c), &c};
  for (std::size_t p = 0; p < phaseLists_.size(); ++p) {
    if (!(c.phases_ & (1u << p))) continue;
    PhaseList& list = phaseLists_[p];
    std::vector<Listed>& v = list.entries;
    // The newest component of its order usually goes last: that needs no search.
    const std::size_t i = v.empty() || v.back().place < entry.place ? v.size() : CountUpTo(v, entry.place);
    // In this phase's walk, a place at or before the one being run (itself, enabled again) has had
    // its turn; after it, the component runs in this walk.
    const bool walking = p == walkPhase_;
    const bool passed = walking && entry.place <= walkPlace_;
    // The nearest hole, looked for a short way on both sides (its own, if it left since the last
    // sweep, is the one just before, and is taken first so places stay unique).
    std::size_t hole = v.size();
    if (list.holes) {
      for (std::size_t d = 0; d < kHoleReach && hole == v.size(); ++d) {
        if (d < i && !v[i - 1 - d].component) hole = i - 1 - d;
        else if (i + d < v.size() && !v[i + d].component) hole = i + d;
      }
    }
    std::size_t slot = i;
    if (hole < v.size()) {
      // The entries between the hole and the place move one step into it, keeping the order.
      auto move = [&](std::size_t to, std::size_t from) {
        v[to] = v[from];
        if (v[to].component) v[to].component->listed_[p] = static_cast<std::uint32_t>(to);
      };
      if (hole >= i) {
        for (std::size_t k = hole; k > i; --k) move(k, k - 1);
      } else {
        slot = i - 1;
        for (std::size_t k = hole; k < slot; ++k) move(k, k + 1);
      }
      v[slot] = entry;
      --list.holes;
      // walkNext_ counts the entries at or before the walk's place: the new one may be one, the
      // hole was one if it lay before walkNext_.
      if (walking) walkNext_ = walkNext_ + (passed ? 1 : 0) - (hole < walkNext_ ? 1 : 0);
    } else {
      v.insert(v.begin() + static_cast<std::ptrdiff_t>(i), entry);
      if (passed) ++walkNext_;
    }
    c.listed_[p] = static_cast<std::uint32_t>(slot);
  }
}

void Runtime::Delist(Component& c) {
  const Place place = PlaceOf(c);
  for (std::size_t p = 0; p < phaseLists_.size(); ++p) {
    if (!(c.phases_ & (1u << p))) continue;
    PhaseList& list = phaseLists_[p];
    std::vector<Listed>& v = list.entries;
    // Where it last sat, unless entries have moved since; then a search: places are unique in a
    // list, so its entry is the last one at or before its place.
    std::size_t i = c.listed_[p];
    if (i >= v.size() || v[i].component != &c) i = CountUpTo(v, place) - 1;
    assert(i < v.size() && v[i].component == &c);
    v[i].component = nullptr;
    ++list.holes;
  }
}

template <class Fn>
void Runtime::ForEachLive(std::size_t phase, Fn&& fn) {
  PhaseList& list = phaseLists_[phase];
  if (list.holes) {
    std::erase_if(list.entries, [](const Listed& e) { return !e.component; });
    list.holes = 0;
  }
  // Index walk over a list that callbacks may change: a component that leaves leaves a hole, one
  // that joins before walkNext_ moves it on, so nobody runs twice or is skipped.
  const std::vector<Listed>& v = list.entries;
  walkPhase_ = phase;
  walkNext_ = 0;
  while (walkNext_ < v.size()) {
    // Read in place, not copied: nothing can move the list before fn runs.
    const std::size_t i = walkNext_++;
    Component* const c = v[i].component;
    walkPlace_ = v[i].place;
    if (!c) continue;
    c->listed_[phase] = static_cast<std::uint32_t>(i);  // sweeps move entries
    fn(*c);
  }
  walkPhase_ = kNoWalk;
}

void Runtime::RunPendingStarts() {
  // Starts may create components that need starting too: keep going until none are left.
  // The batch is a kept scratch list and RunsBefore is a total order (creation sequences are
  // unique), so a plain sort gives the stable order without a temporary buffer: a pooled object's
  // first activation in the middle of a run allocates nothing.
  while (!pendingStart_.empty()) {
    std::vector<Component*>& batch = startScratch_;
    batch.clear();
    batch.swap(pendingStart_);
    std::sort(batch.begin(), batch.end(), RunsBefore);
    for (Component* c : batch) {
      if (c->destroyed_) continue;
      c->startQueued_ = false;
      if (c->started_ || !c->isActiveAndEnabled() || !c->enableDelivered_) continue;  // re-queued on enable
      c->started_ = true;
      Enlist(*c);
      c->Start();
    }
  }
}

// ---------------------------------------------------------------- destruction

void Runtime::DestroyComponentNow(Component& c) {
  if (c.destroyed_) return;
  if (c.enableDelivered_) {
    c.enableDelivered_ = false;
    if (c.started_) Delist(c);
    c.OnDisable();
  }
  if (c.awoken_) c.OnDestroy();
  c.destroyed_ = true;
  ++c.gameObject_->componentsVersion_;
  timers_.CancelOwnedBy(&c);
  registry_.Unregister(c);
  // Already out of the phase lists; taken out of the start queue by PurgeDead, and its memory is
  // kept until then.
  dead_.push_back(&c);
}

void Runtime::PurgeDead() {
  if (dead_.empty()) {
    graveyard_.clear();
    componentGraveyard_.clear();
    return;
  }
  std::sort(dead_.begin(), dead_.end());
  auto isDead = [this](const Component* c) { return std::binary_search(dead_.begin(), dead_.end(), c); };
  pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), isDead), pendingStart_.end());
  dead_.clear();
  // Only now may the memory go: until the sweep, a freed address could come back as a new component.
  graveyard_.clear();
  componentGraveyard_.clear();
}

void Runtime::DestroyNow(GameObject& object) {
  // Children first, last child first, so a parent's OnDestroy still sees its own components.
  while (!object.transform_.children_.empty()) DestroyNow(object.transform_.children_.back()->gameObject());
  for (std::size_t i = 0; i < object.components_.size(); ++i) DestroyComponentNow(*object.components_[i]);
  for (auto& s : systems_) s->OnObjectDestroyed(*this, object);
  ReleaseObject(object);
}

void Runtime::ReleaseObject(GameObject& object) {
  timers_.CancelOwnedBy(&object);
  if (Transform* p = object.transform_.parent_) p->DetachChild(&object.transform_);
  object.transform_.parent_ = nullptr;
  object.transform_.MarkChanged();
  registry_.Unregister(object.transform_);
  registry_.Unregister(object);
  // Swap-remove from the store; ownership ends here.
  const std::size_t idx = object.storeIndex_;
  graveyard_.push_back(std::move(objects_[idx]));
  if (idx != objects_.size() - 1) {
    objects_[idx] = std::move(objects_.back());
    objects_[idx]->storeIndex_ = idx;
  }
  objects_.pop_back();
}

void Runtime::ProcessDestroys() {
  // Destroys requested by OnDestroy callbacks are handled in the same pass.
  // The queues trade places with kept scratch lists, so both keep their room: a frame that destroys
  // something (a collected pickup) allocates nothing for it.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    std::vector<Ref<Component>>& comps = componentDestroyScratch_;
    comps.clear();
    comps.swap(componentDestroyQueue_);
    for (auto& r : comps) {
      if (Component* c = r.Get()) {
        DestroyComponentNow(*c);
        GameObject& go = *c->gameObject_;
        auto& list = go.components_;
        for (auto it = list.begin(); it != list.end(); ++it) {
          if (it->get() == c) {
            componentGraveyard_.push_back(std::move(*it));
            list.erase(it);
            ++go.componentsVersion_;
            break;
          }
        }
      }
    }
    std::vector<Ref<GameObject>>& objs = destroyScratch_;
    objs.clear();
    objs.swap(destroyQueue_);
    for (auto& r : objs)
      if (GameObject* o = r.Get()) DestroyNow(*o);
  }
  destroyScratch_.clear();
  componentDestroyScratch_.clear();
  PurgeDead();
}

// ---------------------------------------------------------------- templates

void Runtime::RegisterPrefab(std::string name, PrefabBuilder builder) { prefabs_[std::move(name)] = std::move(builder); }

bool Runtime::HasPrefab(std::string_view name) const { return prefabs_.find(name) != prefabs_.end(); }

GameObject& Runtime::Instantiate(std::string_view prefab, Transform* parent) {
  auto it = prefabs_.find(prefab);
  if (it == prefabs_.end()) throw std::runtime_error("no template named " + std::string(prefab));
  BeginBatch();
  GameObject* root = nullptr;
  try {
    root = &it->second(*this);
  } catch (...) {
    EndBatch();
    throw;
  }
  root->prefabName_ = std::string(prefab);
  if (parent) {
    // The template's own pose is kept relative to the new parent.
    Transform& t = root->transform();
    if (t.parent_) t.parent_->DetachChild(&t);
    t.parent_ = parent;
    t.MarkChanged();
    parent->AttachChild(&t);
    RefreshActivation(*root);
  }
  EndBatch();
  return *root;
}

GameObject& Runtime::Instantiate(std::string_view prefab, const glm::vec3& position, const glm::quat& rotation,
                                 Transform* parent) {
  // Pose before waking, so Awake sees where the clone stands.
  auto it = prefabs_.find(prefab);
  if (it == prefabs_.end()) throw std::runtime_error("no template named " + std::string(prefab));
  BeginBatch();
  GameObject& go = Instantiate(prefab, parent);
  go.transform().SetPosition(position);
  go.transform().SetRotation(rotation);
  EndBatch();
  return go;
}

GameObject& Runtime::Instantiate(const GameObject& original, Transform* parent) {
  if (original.prefabName_.empty()) throw std::runtime_error("object " + original.name + " has no template to clone");
  return Instantiate(original.prefabName_, parent);
}

namespace {
void LogMissingTemplate(std::string_view prefab, std::string_view who, std::string_view consequence) {
  if (consequence.empty())
    Log::Error("{}: template {} is not registered", who, prefab);
  else
    Log::Error("{}: template {} is not registered; {}", who, prefab, consequence);
}
}  // namespace

GameObject* Runtime::TryInstantiate(std::string_view prefab, Transform* parent, std::string_view who,
                                    std::string_view consequence) {
  if (!HasPrefab(prefab)) {
    LogMissingTemplate(prefab, who, consequence);
    return nullptr;
  }
  return &Instantiate(prefab, parent);
}

GameObject* Runtime::TryInstantiate(std::string_view prefab, const glm::vec3& position, const glm::quat& rotation,
                                    Transform* parent, std::string_view who, std::string_view consequence) {
  if (!HasPrefab(prefab)) {
    LogMissingTemplate(prefab, who, consequence);
    return nullptr;
  }
  return &Instantiate(prefab, position, rotation, parent);
}

// ---------------------------------------------------------------- scenes

void Runtime::RegisterScene(int buildIndex, std::string name, SceneBuilder builder) {
  scenes_[buildIndex] = {std::move(name), std::move(builder)};
}

std::string Runtime::activeSceneName() const {
  auto it = scenes_.find(activeScene_);
  return it == scenes_.end() ? std::string() : it->second.name;
}

std::shared_ptr<AsyncOperation> Runtime::LoadSceneAsync(int buildIndex) {
  if (scenes_.find(buildIndex) == scenes_.end()) {
    Log::Error("Scene with build index {} is not registered", buildIndex);
    return nullptr;
  }
  auto op = std::make_shared<AsyncOperation>();
  op->buildIndex = buildIndex;
  op->progress = 0.9f;
  pendingLoad_ = op;
  return op;
}

void Runtime::SwitchScene() {
  auto op = pendingLoad_;
  pendingLoad_.reset();
  std::vector<GameObject*> roots;
  for (const auto& o : objects_)
    if (!o->transform().parent() && !o->dontDestroyOnLoad_) roots.push_back(o.get());
  for (GameObject* r : roots) DestroyNow(*r);
  ProcessDestroys();
  activeScene_ = op->buildIndex;
  ++sceneLoads_;
  time_.timeSinceLevelLoad = 0.0;
  BeginBatch();
  try {
    scenes_[op->buildIndex].builder(*this);
  } catch (...) {
    EndBatch();
    throw;
  }
  EndBatch();
  op->progress = 1.0f;
  op->isDone = true;
}

// ---------------------------------------------------------------- frame

void Runtime::Step(float dt) {
  if (dt < 0.0f) dt = 0.0f;
  time_.unscaledDeltaTime = dt;
  // Game time never runs backward: a negative scale stops it, as zero does.
  time_.deltaTime = dt * std::max(0.0f, time_.timeScale);
  time_.unscaledTime += static_cast<double>(dt);
  time_.time += static_cast<double>(time_.deltaTime);
  time_.timeSinceLevelLoad += static_cast<double>(time_.deltaTime);
  ++time_.frameCount;
  // From here on the frame has its time: a call scheduled anywhere in it counts from this moment.

  // By index, as in every phase: a handler run from a system (a click) may add another system.
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->BeginFrame(*this);
  RunPendingStarts();

  fixedAccumulator_ += static_cast<double>(time_.deltaTime);
  const double fixed = static_cast<double>(time_.fixedDeltaTime);
  int steps = 0;
  const float frameDelta = time_.deltaTime;
  while (fixedAccumulator_ + 1e-9 >= fixed && steps < 16) {
    fixedAccumulator_ -= fixed;
    ++steps;
    time_.inFixedStep = true;
    time_.deltaTime = time_.fixedDeltaTime;
    ForEachLive(0, [](Component& c) { c.FixedUpdate(); });
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->FixedStep(*this, time_.fixedDeltaTime);
    time_.inFixedStep = false;
    time_.deltaTime = frameDelta;
    RunPendingStarts();
  }
  if (steps == 16) fixedAccumulator_ = 0.0;  // a stall: drop the debt rather than spiral

  RunPendingStarts();
  ForEachLive(1, [](Component& c) { c.Update(); });
  timers_.RunDue();
  for (std::size_t i = 0; i < systems_.size(); ++i)
    systems_[i]->AfterUpdate(*this, time_.deltaTime, time_.unscaledDeltaTime);
  ForEachLive(2, [](Component& c) { c.LateUpdate(); });
  ProcessDestroys();
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->EndFrame(*this);
  if (pendingLoad_ && pendingLoad_->allowSceneActivation) {
    SwitchScene();
    // The new scene's Starts run before anything draws it, so its first picture is already set up.
    RunPendingStarts();
  }
}

}  // namespace sr
