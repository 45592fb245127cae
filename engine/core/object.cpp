// Registry slots: a free list of indices; each release bumps the slot's generation.
#include "engine/core/object.h"

namespace sr {

void Registry::Register(Object& object) {
  std::uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(slots_.size());
    slots_.push_back({});
  }
  slots_[index].object = &object;
  object.registry_ = this;
  object.index_ = index;
  object.generation_ = slots_[index].generation;
}

void Registry::Unregister(Object& object) {
  if (object.registry_ != this || object.index_ >= slots_.size()) return;
  Slot& slot = slots_[object.index_];
  if (slot.object != &object) return;
  slot.object = nullptr;
  ++slot.generation;
  free_.push_back(object.index_);
  object.registry_ = nullptr;
}

}  // namespace sr
