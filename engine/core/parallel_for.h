// ParallelFor: runs work(i) for every i in [0, n) on up to eight threads, the calling one among them,
// and returns when every call has returned. Item i always goes to worker i % threads, so a caller
// whose calls write only their own slots gets the same result whatever the number of cores. Without
// a thread to spare, the calling thread does that worker's share too.
#pragma once

#include <algorithm>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace sr {

template <typename Work>
void ParallelFor(std::size_t n, const Work& work, std::size_t maxThreads = 8) {
  const std::size_t threads = std::clamp<std::size_t>(std::min<std::size_t>(std::thread::hardware_concurrency(), n), 1,
                                                      std::max<std::size_t>(maxThreads, 1));
  auto run = [&](std::size_t first) {
    for (std::size_t i = first; i < n; i += threads) work(i);
  };
  std::vector<std::thread> workers;
  workers.reserve(threads);
  for (std::size_t t = 1; t < threads; ++t) {
    try {
      workers.emplace_back(run, t);
    } catch (const std::system_error&) {
      run(t);
    }
  }
  run(0);
  for (std::thread& w : workers) w.join();
}

}  // namespace sr
