// SlotPool<T>: values in reusable slots addressed by (index, generation), the one handle scheme of
// the runtime (scene objects and tweens). Releasing a slot bumps its generation, so every handle to
// the old value reads empty from then on. With `Stable` (the default) values sit in fixed blocks and
// never move while the pool grows (a callback may start new ones while its own runs), else in one
// array. A retired slot is reused only after the next Recycle: a running callback's value stays put.
#pragma once

#include <cstdint>
#include <memory>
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
      slots_.Grow();
      // Room for every slot to be released or retired at once, made while the pool grows, so that
      // ending values (a frame's destroys) never grows a list.
      if (free_.capacity() < slots_.size()) free_.reserve(2 * slots_.size());
      if (retired_.capacity() < slots_.size()) retired_.reserve(2 * slots_.size());
    }
    Slot& slot = slots_[index];
    slot.used = true;
    return {index, slot.generation};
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

  bool IsAlive(std::uint32_t index, std::uint32_t generation) const { return Get(index, generation) != nullptr; }
  T* Get(std::uint32_t index, std::uint32_t generation) {
    if (index >= slots_.size()) return nullptr;
    Slot& slot = slots_[index];
    return slot.used && slot.generation == generation ? &slot.value : nullptr;
  }
  const T* Get(std::uint32_t index, std::uint32_t generation) const {
    if (index >= slots_.size()) return nullptr;
    const Slot& slot = slots_[index];
    return slot.used && slot.generation == generation ? &slot.value : nullptr;
  }
  T& At(std::uint32_t index) { return slots_[index].value; }  // the value of a slot known to be in use
  const T& At(std::uint32_t index) const { return slots_[index].value; }

  std::size_t SlotCount() const { return slots_.size(); }
  std::size_t LiveCount() const { return slots_.size() - free_.size() - retired_.size(); }

 private:
  struct Slot {
    std::uint32_t generation = 1;  // before the value: a look-up reads both from one cache line
    bool used = false;
    T value{};
  };
  bool End(std::uint32_t index) {
    if (index >= slots_.size() || !slots_[index].used) return false;
    Slot& slot = slots_[index];
    slot.used = false;
    ++slot.generation;
    return true;
  }

  // Stable slots: blocks of kBlock that never move once made; only the table of blocks grows.
  class Blocks {
   public:
    static constexpr std::uint32_t kShift = 6;
    static constexpr std::uint32_t kBlock = 1u << kShift;
    std::size_t size() const { return size_; }
    Slot& operator[](std::uint32_t index) { return blocks_[index >> kShift][index & (kBlock - 1)]; }
    const Slot& operator[](std::uint32_t index) const { return blocks_[index >> kShift][index & (kBlock - 1)]; }
    void Grow() {
      if (size_ == blocks_.size() * kBlock) blocks_.push_back(std::make_unique<Slot[]>(kBlock));
      ++size_;
    }

   private:
    std::vector<std::unique_ptr<Slot[]>> blocks_;
    std::size_t size_ = 0;
  };
  // One array when nobody holds a value by address.
  class Flat {
   public:
    std::size_t size() const { return slots_.size(); }
    Slot& operator[](std::uint32_t index) { return slots_[index]; }
    const Slot& operator[](std::uint32_t index) const { return slots_[index]; }
    void Grow() { slots_.emplace_back(); }

   private:
    std::vector<Slot> slots_;
  };

  std::conditional_t<Stable, Blocks, Flat> slots_;
  std::vector<std::uint32_t> free_;
  std::vector<std::uint32_t> retired_;
};

}  // namespace sr
