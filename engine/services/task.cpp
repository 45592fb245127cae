// Task: continuations are taken out under the lock and run outside it, so a continuation may add
// another continuation or complete another task without deadlocking.
#include "engine/services/task.h"

namespace sr {

// Copies of a handle share one State, whose mutex guards both flags and the continuation list.
// SetCompleted sets the flag and empties the list under one lock, and ContinueWith tests the flag
// under the same lock. A continuation added during completion is therefore either in the drained
// list or run at once by its caller.
Task::Task() : state_(std::make_shared<State>()) {
  state_->completed = true;
  state_->faulted = true;
}

Task Task::Pending() { return Task(std::make_shared<State>()); }

Task Task::Completed(bool faulted) {
  Task t = Pending();
  t.SetCompleted(faulted);
  return t;
}

bool Task::IsCompleted() const {
  std::lock_guard lock(state_->mutex);
  return state_->completed;
}

bool Task::IsFaulted() const {
  std::lock_guard lock(state_->mutex);
  return state_->faulted;
}

void Task::SetCompleted(bool faulted) const {
  std::vector<std::function<void(const Task&)>> run;
  {
    std::lock_guard lock(state_->mutex);
    // Leaving here keeps the first outcome: a later call cannot change the faulted flag.
    if (state_->completed) return;
    state_->completed = true;
    state_->faulted = faulted;
    run.swap(state_->continuations);
  }
  for (auto& c : run) c(*this);
}

void Task::ContinueWith(std::function<void(const Task&)> continuation) const {
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->completed) {
      state_->continuations.push_back(std::move(continuation));
      return;
    }
  }
  continuation(*this);
}

void Task::ContinueWithOnMainThread(MainThreadQueue& queue, std::function<void(const Task&)> continuation) const {
  // The queue is held by reference, so it must outlive the task's completion.
  ContinueWith([&queue, continuation = std::move(continuation)](const Task& done) {
    queue.Post([continuation, done] { continuation(done); });
  });
}

}  // namespace sr
