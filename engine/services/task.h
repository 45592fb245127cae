// Task: the completion of one asynchronous service operation (a fetch, an activation, a check).
// Guarantees: a task completes once (later SetCompleted calls are ignored); a continuation runs
// exactly once, on the thread that completes the task, or at once on the caller's thread when the
// task had already completed. ContinueWithOnMainThread posts the continuation to a MainThreadQueue
// instead. Copies share one state; a default-constructed task is already complete and faulted.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/services/main_thread_queue.h"

namespace sr {

class Task {
 public:
  Task();  // an empty, faulted, completed task
  static Task Pending();
  static Task Completed(bool faulted = false);

  bool IsCompleted() const;
  // The operation itself broke (not "the fetch said Failure", which is a result of its own).
  bool IsFaulted() const;

  // Producer side, any thread.
  void SetCompleted(bool faulted = false) const;

  void ContinueWith(std::function<void(const Task&)> continuation) const;
  void ContinueWithOnMainThread(MainThreadQueue& queue, std::function<void(const Task&)> continuation) const;

 private:
  struct State {
    std::mutex mutex;
    bool completed = false;
    bool faulted = false;
    std::vector<std::function<void(const Task&)>> continuations;
  };
  explicit Task(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

}  // namespace sr
