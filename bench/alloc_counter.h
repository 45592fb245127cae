// Counts every heap allocation of the benchmark binary that includes it, so a benchmark can report
// allocations per frame. Include it in exactly one file of a binary: it replaces the global
// allocation functions. They pair malloc with free on purpose; GCC cannot see that both sides are
// replaced together.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace bench {
inline std::atomic<std::uint64_t> gAllocations{0};
inline std::uint64_t Allocations() { return gAllocations.load(std::memory_order_relaxed); }
}  // namespace bench

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  bench::gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
