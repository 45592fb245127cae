// PP reads and writes. Without a store (a set-up fault) reads give the defaults and each lost write
// says so on the error log, so a missing store never passes unnoticed and never crashes.
#include "game/core/pp.h"

#include <limits>

#include "engine/core/log.h"

namespace game {

int PP::Read(std::string_view key, int defaultValue) {
  return store_ ? store_->GetInt(key, defaultValue) : defaultValue;
}

void PP::Write(std::string_view key, int value) {
  if (!store_) {
    sr::Log::Error("PP: no progress store is set; {} = {} is not kept", key, value);
    return;
  }
  store_->SetInt(key, value);
}

// Clamps only from above: a negative stored number is returned unchanged, and the store itself is
// not corrected.
int PP::ReadCounter(std::string_view key) {
  const int stored = Read(key, 0);
  if (stored <= MaxCounter) return stored;
  ReportCounter(key, stored);
  return MaxCounter;
}

// At the ceiling nothing is written, so the sum below reaches at most 1000000000 and cannot
// overflow an int.
void PP::RaiseCounter(std::string_view key) {
  const int value = ReadCounter(key);
  if (value >= MaxCounter) {
    ReportCounter(key, value);
    return;
  }
  Write(key, value + 1);
}

void PP::ReportCounter(std::string_view key, int stored) {
  // The insertion fails for a key already in the set, which keeps repeated reads from repeating
  // the error; SetStore empties the set.
  if (!reportedCounters_.emplace(key).second) return;
  sr::Log::Error("Progress {} = {} is at the largest value a counter keeps ({}); playing on at {}", key, stored,
                 MaxCounter, MaxCounter);
}

void PP::SetTogether(std::initializer_list<sr::KeyValueStore::Entry> entries) {
  if (!store_) {
    for (const auto& e : entries) sr::Log::Error("PP: no progress store is set; {} = {} is not kept", e.key, e.value);
    return;
  }
  store_->SetInts(entries);
}

int PP::Switched(int counter) {
  // 1 (on) becomes 2 (off). The largest int, 2147483647, is odd and restarts at 2; -3 counts as
  // off and restarts at 1.
  if (counter >= 0 && counter < std::numeric_limits<int>::max()) return counter + 1;
  return IsOn(counter) ? 2 : 1;
}

void PP::ApplyFirstRunSettings() {
  if (!store_) {
    sr::Log::Error("PP: no progress store is set; the first-run settings are not kept");
    return;
  }
  // Music alone decides for all three settings. Switched never returns 0, so music the player
  // turned off holds a nonzero even number and is not turned on again here.
  if (store_->GetInt(PlayerMusicState_Key, 0) == 0) {
    store_->SetInt(PlayerMusicState_Key, 1);
    store_->SetInt(PlayerSoundState_Key, 1);
    store_->SetInt(PlayerVibrationState_Key, 1);
  }
  store_->Flush();
}

}  // namespace game
