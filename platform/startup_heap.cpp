// StartupHeap. glibc serves the main thread from the brk heap: the reserve is glibc's own top pad
// (the heap grows, and shrinks back, no closer than that to what is in use), so the allocator keeps
// owning every byte of it, and the kernel is only asked to back the grown range with huge pages.
// The pad and the larger heap blocks last until the first frame is out (Settle): kept for a whole
// session, the heaps held on to several megabytes more every few thousand frames.
// The sanitizers' allocators bring their own heaps; under them this does nothing.
#include "platform/startup_heap.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Only glibc's own allocator on Linux has a brk heap to grow.
#if defined(__GLIBC__) && defined(__linux__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define SR_STARTUP_HEAP_GROWS 1
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace sr {

namespace {

#if defined(SR_STARTUP_HEAP_GROWS)
constexpr std::size_t kReserve = std::size_t{64} << 20;
// glibc's largest: blocks below it come from the heaps and are kept for reuse when freed.
constexpr int kLargestHeapBlock = 32 << 20;
constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
// glibc's own top pad, and the least threshold for a block of its own mapping.
constexpr int kDefaultTopPad = 128 << 10;
constexpr int kSmallestMappedBlock = 128 << 10;

void GrowHeapIntoHugePages() {
  if (mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock) != 1) return;  // not glibc's allocator after all
  mallopt(M_TOP_PAD, static_cast<int>(kReserve));
  const auto before = reinterpret_cast<std::uintptr_t>(sbrk(0));
  // More than the heap's free top holds, so the heap grows now and the reserve comes with it; once
  // freed, the block's room stays with the heap as its reserve.
  void* volatile block = std::malloc(kReserve / 4);  // volatile: the pair must not be optimised away
  std::free(block);
  const auto after = reinterpret_cast<std::uintptr_t>(sbrk(0));
  const std::uintptr_t start = (before + kHugePage - 1) & ~(kHugePage - 1);
  if (after <= start || after - start < kHugePage) return;
  // Advice only: without huge pages the reserve is faulted in 4 KiB at a time, as before.
  madvise(reinterpret_cast<void*>(start), after - start, MADV_HUGEPAGE);
}
#endif

}  // namespace

void StartupHeap::Prepare() {
#if defined(SR_STARTUP_HEAP_GROWS)
  static const bool prepared = [] {
    GrowHeapIntoHugePages();
    return true;
  }();
  (void)prepared;
#endif
}

void StartupHeap::Settle() {
#if defined(SR_STARTUP_HEAP_GROWS)
  static const bool settled = [] {
    // A free top goes back beyond glibc's own pad again, and every block of more than 128 KiB has
    // its own mapping, given back when freed: a long session's blocks come and go without the
    // heaps holding on to their room (the settings glibc would adapt no longer adapt once set).
    mallopt(M_TOP_PAD, kDefaultTopPad);
    mallopt(M_MMAP_THRESHOLD, kSmallestMappedBlock);
    return true;
  }();
  (void)settled;
#endif
}

}  // namespace sr
