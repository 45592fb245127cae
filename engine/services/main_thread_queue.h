// MainThreadQueue: how work finished on another thread gets back to the game's main thread.
// Guarantees: Post is safe from any thread and never blocks on game work; RunPending (main thread
// only) runs, in posting order, every call posted before it began; calls posted while it runs wait
// for the next frame, so a callback that posts again cannot starve the frame. Calls still queued
// when the queue is destroyed are dropped, never run.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace sr {

class MainThreadQueue {
 public:
  void Post(std::function<void()> call);
  // Runs what was queued; returns how many calls ran.
  std::size_t RunPending();
  std::size_t pending() const;

  // A callable that, wherever it is invoked, posts `fn` with its arguments to this queue.
  template <class... A, class F>
  std::function<void(A...)> Bind(F fn) {
    return [this, fn = std::move(fn)](A... args) mutable {
      Post([fn, args...]() mutable { fn(args...); });
    };
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> queued_;
  std::vector<std::function<void()>> running_;  // main thread only; keeps its capacity
};

}  // namespace sr
