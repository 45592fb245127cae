// AwakeList<T>: every awake component of one kind in a runtime, in the order they woke, so a reader
// (the renderer, the camera rig, the widget list) finds them without walking the scene. A component
// joins in its Awake and leaves in its OnDestroy; one destroyed some other way reads as empty and is
// swept at the next join. Whether a listed component is live (enabled, on an active object) is the
// reader's check. Each kind derives its own system from it, so GetOrAddSystem tells them apart.
#pragma once

#include <algorithm>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/runtime.h"

namespace sr {

template <class T>
class AwakeList : public RuntimeSystem {
 public:
  // Room for every one a scene holds (a handful of each kind), so one waking mid-run grows nothing.
  AwakeList() { items_.reserve(8); }

  void Add(T& item) {
    std::erase_if(items_, [](const Ref<T>& r) { return !r; });
    if (std::find(items_.begin(), items_.end(), &item) == items_.end()) items_.emplace_back(item);
  }
  void Remove(const T& item) {
    std::erase_if(items_, [&item](const Ref<T>& r) { return !r || r.Get() == &item; });
  }
  const std::vector<Ref<T>>& items() const { return items_; }

 private:
  std::vector<Ref<T>> items_;
};

}  // namespace sr
