// StartupHeap: readies this thread's heap for a GL driver that is about to start on it. Opening the
// context, compiling the shaders and drawing the first frames, the driver allocates some tens of
// megabytes on the thread that opens the window; each fresh 4 KiB page of them costs a page fault
// of its own (thousands before the first frame). Prepare grows the heap once by a reserve that the
// kernel backs with 2 MiB pages, and lets blocks of up to 32 MiB come from the heap rather than from
// mappings of their own, so that memory arrives a huge page at a time and is reused once freed.
// Where that cannot be done (another C library or allocator, no huge pages) nothing changes.
#pragma once

namespace sr {

class StartupHeap {
 public:
  // Once per process; later calls do nothing. Call on the thread that will open the window, before
  // it does.
  static void Prepare();
  // Once the first frame is shown: the heap returns to giving back what it does not use (the
  // reserve is kept only through the start-up), so a long session holds no more than before.
  static void Settle();
};

}  // namespace sr
