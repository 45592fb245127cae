// RC_Values_Accessor: fetch (cache expiration 0) -> on the main thread check the status -> activate
// -> on the main thread log and store the three keys in their fixed order.
#include "game/services/rc_values_accessor.h"

#include <fmt/format.h>

#include <chrono>
#include <string>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/services/services.h"
#include "game/core/pp.h"

namespace game {

namespace {

struct Limit {
  std::string_view key;
  int lowest;   // smallest sound value
  int fallback;
};

// The keys in the order they are stored. An ad spacing of 0 or less would either never match or
// (counted by magnitude) show an interstitial after every level; a ceiling below the first price
// would make upgrades free or pay the player; a negative threshold would put every level on the
// reduced walls. Above the lowest value every number works.
constexpr Limit kLimits[] = {
    {PP::Ads_Frequency_Key, 1, 2},
    {PP::MaxUpgradePrice_Key, 150, 1000},
    {PP::PlayerTotalFailedAttempts_Key, 0, 5},
};

// "2026-12-23 20:52:07", in UTC so that every machine writes the same line for the same moment.
std::string DateTime(sr::WallTime t) {
  using namespace std::chrono;
  const auto day = floor<days>(t);
  const year_month_day ymd(day);
  const hh_mm_ss hms(floor<seconds>(t - day));
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", static_cast<int>(ymd.year()),
                     static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), hms.hours().count(),
                     hms.minutes().count(), hms.seconds().count());
}

}  // namespace

int RC_Values_Accessor::Sane(std::string_view key, std::int64_t fetched) {
  const int stored = LowBits(fetched);
  for (const Limit& l : kLimits) {
    if (l.key != key) continue;
    if (stored >= l.lowest) return stored;
    sr::Log::Error(fmt::format("Remote value {} = {} is below {}; {} is kept as {}.", key, fetched, l.lowest, key,
                               l.fallback));
    return l.fallback;
  }
  return stored;
}

void RC_Values_Accessor::Awake() { CheckRemoteConfigValues(); }

sr::Task RC_Values_Accessor::CheckRemoteConfigValues() {
  sr::Services* services = runtime().GetSystem<sr::Services>();
  if (!services || !services->remoteConfig()) return sr::Task();
  sr::Task fetch = services->remoteConfig()->FetchAsync(std::chrono::seconds(0));
  sr::Task done = sr::Task::Pending();
  fetch.ContinueWithOnMainThread(services->mainThread(), [services, done](const sr::Task& t) {
    FetchComplete(*services, t);
    done.SetCompleted();
  });
  return done;
}

void RC_Values_Accessor::FetchComplete(sr::Services& services, const sr::Task& fetchTask) {
  if (!fetchTask.IsCompleted()) {
    sr::Log::Error("Retrieval hasn't finished.");
    return;
  }
  sr::RemoteConfig& remote = *services.remoteConfig();
  const sr::ConfigInfo info = remote.Info();
  if (info.lastFetchStatus != sr::LastFetchStatus::Success) {
    sr::Log::Error(fmt::format("{0} was unsuccessful\n{1}: {2}", "FetchComplete", "LastFetchStatus",
                               sr::LastFetchStatusName(info.lastFetchStatus)));
    return;
  }
  sr::RemoteConfig* remotePtr = &remote;
  remote.ActivateAsync().ContinueWithOnMainThread(services.mainThread(), [remotePtr](const sr::Task&) {
    sr::Log::Info(fmt::format("Remote data loaded and ready for use. Last fetch time {0}.",
                              DateTime(remotePtr->Info().fetchTime)));
    Set_Values(*remotePtr);
  });
}

void RC_Values_Accessor::Set_Values(sr::RemoteConfig& remoteConfig) {
  sr::KeyValueStore* store = PP::Store();
  if (!store) return;
  for (const Limit& l : kLimits) store->SetInt(l.key, Sane(l.key, remoteConfig.GetLong(l.key)));
}

}  // namespace game
