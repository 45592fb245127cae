// Registry: the scene's objects in a slot pool; a released slot may be reused at once, since its
// generation has moved on.
#include "engine/core/object.h"

namespace sr {

void Registry::Register(Object& object) {
  const auto handle = slots_.Acquire();
  slots_.At(handle.index) = &object;
  object.registry_ = this;
  object.index_ = handle.index;
  object.generation_ = handle.generation;
}

void Registry::Unregister(Object& object) {
  if (object.registry_ != this || !slots_.IsAlive(object.index_, object.generation_)) return;
  if (slots_.At(object.index_) != &object) return;
  slots_.At(object.index_) = nullptr;
  slots_.Release(object.index_);
  object.registry_ = nullptr;
  ++releases_;
}

}  // namespace sr
