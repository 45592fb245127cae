// WallClock: the calendar time of the device, for what must hold across runs (an ad's expiry).
// Guarantees: SystemWallClock reads the system clock; ManualWallClock reads only what a test set,
// so expiry rules can be tested hours ahead without waiting. Frame timing never uses this clock.
// Thread-safe: Now() may be read from any thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace sr {

using WallTime = std::chrono::system_clock::time_point;

// Milliseconds since the Unix epoch on the system clock (the time stamps services send and keep).
inline std::int64_t NowUnixMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual WallTime Now() const = 0;
};

class SystemWallClock final : public WallClock {
 public:
  WallTime Now() const override { return std::chrono::system_clock::now(); }
};

class ManualWallClock final : public WallClock {
 public:
  explicit ManualWallClock(WallTime start = WallTime(std::chrono::hours(24 * 365 * 50))) : now_(start.time_since_epoch().count()) {}
  WallTime Now() const override { return WallTime(WallTime::duration(now_.load())); }
  void Set(WallTime t) { now_ = t.time_since_epoch().count(); }
  void Advance(std::chrono::system_clock::duration d) { now_ += d.count(); }

 private:
  std::atomic<WallTime::rep> now_;
};

}  // namespace sr
