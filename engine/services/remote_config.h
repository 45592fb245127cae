// RemoteConfig: tuning values fetched from a server, activated, then read by key.
// Threading: FetchAsync and ActivateAsync return at once; their tasks complete on any thread (the
// game continues on the main thread). Info() and GetLong() are safe from any thread.
// Ownership: the provider keeps the fetched and the active values; nothing is borrowed past a call.
// A key that is missing or not an integer reads as 0.
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

#include "engine/services/task.h"
#include "engine/services/wall_clock.h"

namespace sr {

enum class LastFetchStatus { Success = 0, Failure = 1, Pending = 2 };
std::string_view LastFetchStatusName(LastFetchStatus s);

struct ConfigInfo {
  LastFetchStatus lastFetchStatus = LastFetchStatus::Pending;
  WallTime fetchTime{};  // of the last successful fetch; epoch when none
};

class RemoteConfig {
 public:
  virtual ~RemoteConfig() = default;
  // cacheExpiration 0: ask the server, never reuse an earlier fetch. The task completes when the
  // fetch ended either way; Info() then says how.
  virtual Task FetchAsync(std::chrono::seconds cacheExpiration) = 0;
  virtual ConfigInfo Info() const = 0;
  // Makes the last fetched values the ones GetLong reads.
  virtual Task ActivateAsync() = 0;
  virtual std::int64_t GetLong(std::string_view key) const = 0;
};

}  // namespace sr
