// Runtime: the object store, the lifecycle and the frame.
// Algorithm: each per-frame phase keeps a list of the live components whose class overrides it (started,
// enabled, on an active object), sorted by (ExecutionOrder, creation sequence). A component joins its
// lists at its first Start or when it is enabled again, by a binary search and a sorted insert, and
// leaves them the moment it is disabled, its object deactivated or it is destroyed, so a frame never
// visits what does not run, and toggling costs a search and a short move in a list of live ones.
// A phase walk follows those joins and leaves: what joins at a place after the component being run
// runs in the same walk, what leaves before its turn does not. Destroyed components keep their memory
// until the sweep after the frame's destroys. Activation is recomputed top-down for a subtree
// whenever an object's active flag, a parent or a component's enabled flag changes.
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

bool Runtime::ListedBefore(const Component* a, const Component* b) {
  if (a->order_ != b->order_) return a->order_ < b->order_;
  return a->sequence_ < b->sequence_;
}

Runtime::Runtime(std::uint64_t seed) : random_(seed) {
  // Room for a busy frame's destroys from the start, so the first frame that removes a few pickups
  // and effects at once grows no list in the middle of play.
  constexpr std::size_t kRoom = 64;
  destroyQueue_.reserve(kRoom);
  destroyScratch_.reserve(kRoom);
  componentDestroyQueue_.reserve(kRoom);
  componentDestroyScratch_.reserve(kRoom);
  dead_.reserve(4 * kRoom);
  graveyard_.reserve(kRoom);
  componentGraveyard_.reserve(kRoom);
  pendingStart_.reserve(kRoom);
  startScratch_.reserve(kRoom);
  for (auto& list : phaseLists_) list.reserve(16 * kRoom);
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
    parent->children_.push_back(&go.transform_);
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

void Runtime::Enlist(Component& c) {
  // The order is read now, while the component is in no list: a list's order never changes under it.
  c.order_ = c.ExecutionOrder();
  for (std::size_t p = 0; p < phaseLists_.size(); ++p) {
    if (!(c.phases_ & (1u << p))) continue;
    auto& list = phaseLists_[p];
    list.insert(std::upper_bound(list.begin(), list.end(), &c, ListedBefore), &c);
    // A place at or before the component being run (itself, enabled again) has had its turn.
    if (p == walkPhase_ && (c.order_ < walkOrder_ || (c.order_ == walkOrder_ && c.sequence_ <= walkSequence_)))
      ++walkNext_;
  }
}

void Runtime::Delist(Component& c) {
  for (std::size_t p = 0; p < phaseLists_.size(); ++p) {
    if (!(c.phases_ & (1u << p))) continue;
    auto& list = phaseLists_[p];
    const auto it = std::lower_bound(list.begin(), list.end(), &c, ListedBefore);
    assert(it != list.end() && *it == &c);
    if (p == walkPhase_ && static_cast<std::size_t>(it - list.begin()) < walkNext_) --walkNext_;
    list.erase(it);
  }
}

template <class Fn>
void Runtime::ForEachLive(std::size_t phase, Fn&& fn) {
  // Index walk over a list that callbacks may change: Enlist and Delist keep walkNext_ on the next
  // component due, so nobody runs twice or is skipped.
  const std::vector<Component*>& list = phaseLists_[phase];
  walkPhase_ = phase;
  walkNext_ = 0;
  while (walkNext_ < list.size()) {
    Component* c = list[walkNext_++];
    walkOrder_ = c->order_;
    walkSequence_ = c->sequence_;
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
    parent->children_.push_back(&t);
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
