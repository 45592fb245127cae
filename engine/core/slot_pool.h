// SlotPool<T>: values in reusable slots addressed by (index, generation), the one handle scheme of
// the runtime (scene objects and tweens). Guarantees: releasing a slot bumps its generation, so every
// handle to the old value reads as empty from then on; with `Stable` (the default) a value never
// moves while the pool grows (a callback may start new ones while its own is in use), without it the
// slots are one array (a look-up is one load, for values nobody holds by address); a retired slot is
// reused only after the next Recycle, so a value whose callback is still running stays intact until then.
#pragma once

#include <cstdint>
#include <deque>
#include <type_traits>
#include <vector>

namespace sr {

template <class T, bool Stable = true>
class SlotPool {
 public:
  struct Handle {
    std::uint32_t index = UINT32_MAX;
    std::uint32_t generation = 0;
  };

  // A slot for a new value: a free one if there is one (its value as the last Recycle left it).
  Handle Acquire() {
    std::uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<std::uint32_t>(slots_.size());
      slots_.emplace_back();
      // Room for every slot to be released or retired at once, made while the pool grows, so that
      // ending values (a frame's destroys) never grows a list.
      if (free_.capacity() < slots_.size()) free_.reserve(2 * slots_.size());
      if (retired_.capacity() < slots_.size()) retired_.reserve(2 * slots_.size());
    }
    slots_[index].used = true;
    return {index, slots_[index].generation};
  }
  // Handles read empty from now on and the slot may be reused at once.
  void Release(std::uint32_t index) {
    if (End(index)) free_.push_back(index);
  }
  // Handles read empty from now on; the slot is reused after the next Recycle.
  void Retire(std::uint32_t index) {
    if (End(index)) retired_.push_back(index);
  }
  // Hands each retired value to reset (to drop what it holds), then makes its slot reusable.
  template <class Reset>
  void Recycle(Reset&& reset) {
    for (std::uint32_t index : retired_) {
      reset(slots_[index].value);
      free_.push_back(index);
    }
    retired_.clear();
  }

  bool IsAlive(std::uint32_t index, std::uint32_t generation) const {
    return index < slots_.size() && slots_[index].used && slots_[index].generation == generation;
  }
  T* Get(std::uint32_t index, std::uint32_t generation) {
    return IsAlive(index, generation) ? &slots_[index].value : nullptr;
  }
  const T* Get(std::uint32_t index, std::uint32_t generation) const {
    return IsAlive(index, generation) ? &slots_[index].value : nullptr;
  }
  T& At(std::uint32_t index) { return slots_[index].value; }  // the value of a slot known to be in use
  const T& At(std::uint32_t index) const { return slots_[index].value; }

  std::size_t SlotCount() const { return slots_.size(); }
  std::size_t LiveCount() const { return slots_.size() - free_.size() - retired_.size(); }

 private:
  struct Slot {
    T value{};
    std::uint32_t generation = 1;
    bool used = false;
  };
  bool End(std::uint32_t index) {
    if (index >= slots_.size() || !slots_[index].used) return false;
    slots_[index].used = false;
    ++slots_[index].generation;
    return true;
  }

  // A deque when values must stay put: growing never moves one.
  std::conditional_t<Stable, std::deque<Slot>, std::vector<Slot>> slots_;
  std::vector<std::uint32_t> free_;
  std::vector<std::uint32_t> retired_;
};

}  // namespace sr
