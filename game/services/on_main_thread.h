// OnMainThread: wraps a service callback so that, from whatever thread a provider calls it, it runs
// on the main thread at the start of the next frame, and only while its component still lives.
// Arguments are copied into the queued call; the component is held through a generation-checked
// handle, so a callback for a destroyed component is dropped instead of touching freed memory.
#pragma once

#include <functional>
#include <utility>

#include "engine/core/object.h"
#include "engine/services/main_thread_queue.h"

namespace game {

template <class... A, class C, class F>
std::function<void(A...)> OnMainThread(sr::MainThreadQueue& queue, C& owner, F fn) {
  sr::Ref<C> ref(owner);
  return [&queue, ref, fn = std::move(fn)](A... args) {
    queue.Post([ref, fn, ... copies = std::decay_t<A>(args)]() {
      if (C* c = ref.Get()) fn(*c, copies...);
    });
  };
}

}  // namespace game
