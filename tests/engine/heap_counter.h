// HeapCounter: counts the heap allocations made while it counts, for tests of code that must not
// allocate once warm. The count comes from the address sanitizer's malloc hook, so it is real only
// in sanitized builds (HeapCounter::kAvailable); elsewhere those tests are left out.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace sr::test {

class HeapCounter {
 public:
#if defined(__SANITIZE_ADDRESS__)
  static constexpr bool kAvailable = true;
  HeapCounter() {
    static const int installed = __sanitizer_install_malloc_and_free_hooks(Count, Ignore);
    installed_ = installed != 0;
  }
#else
  static constexpr bool kAvailable = false;
#endif
  bool installed() const { return installed_; }
  void Start() {
    allocations_ = 0;
    counting_ = true;
  }
  std::size_t Stop() {
    counting_ = false;
    return allocations_;
  }

 private:
  static void Count(const volatile void*, std::size_t) {
    if (counting_) ++allocations_;
  }
  static void Ignore(const volatile void*) {}
  static inline std::size_t allocations_ = 0;
  static inline bool counting_ = false;
  bool installed_ = false;
};

}  // namespace sr::test
