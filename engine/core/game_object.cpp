// GameObject: activation and component attachment; the lifecycle itself lives in Runtime.
#include "engine/core/game_object.h"

#include "engine/core/runtime.h"

namespace sr {

GameObject::GameObject(Runtime& runtime, std::string n) : name(std::move(n)), runtime_(&runtime), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::SetLayer(int layer) {
  if (layer == layer_) return;
  layer_ = layer;
  transform_.NotifyWatcher();
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  runtime_->RefreshActivation(*this);
}

void GameObject::AttachComponent(std::unique_ptr<Component> component) {
  // Taken before the move below empties `component`; the object itself stays put on the heap, so
  // `c` remains valid.
  Component& c = *component;
  c.gameObject_ = this;
  c.transform_ = &transform_;
  c.time_ = &runtime_->time();
  components_.push_back(std::move(component));
  // Outdates both cached look-ups, including a cached "not found", before the runtime gets the
  // component, so a GetComponent from there on searches the new list.
  ++componentsVersion_;
  runtime_->OnComponentAttached(c);
}

}  // namespace sr
