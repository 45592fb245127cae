// MainThreadQueue: swap under the lock, run outside it, so a provider thread that posts while the
// main thread runs callbacks never waits for game code.
#include "engine/services/main_thread_queue.h"

namespace sr {

void MainThreadQueue::Post(std::function<void()> call) {
  std::lock_guard lock(mutex_);
  queued_.push_back(std::move(call));
}

std::size_t MainThreadQueue::RunPending() {
  {
    std::lock_guard lock(mutex_);
    if (queued_.empty()) return 0;
    running_.swap(queued_);
  }
  const std::size_t n = running_.size();
  for (auto& call : running_) call();
  running_.clear();
  return n;
}

std::size_t MainThreadQueue::pending() const {
  std::lock_guard lock(mutex_);
  return queued_.size();
}

}  // namespace sr
