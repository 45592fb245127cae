// PP: the player's progress, fourteen named integers in the device's key-value store.
// Guarantees: no state of its own beyond the store it is given once at start-up (SetStore); every
// read goes to the store and returns the stored value or the property's default, every write stores
// at once and never flushes. Values are returned as stored: users of a value that indexes a table
// clamp it themselves (game/data/table_index.h).
#pragma once

#include <set>
#include <string>

#include <initializer_list>
#include <string_view>

#include "engine/storage/key_value_store.h"

namespace game {

class PP {
 public:
  // The store every property reads and writes; set by the app at start-up (tests: a memory store).
  static void SetStore(sr::KeyValueStore* store) {
    store_ = store;
    reportedCounters_.clear();
  }
  static sr::KeyValueStore* Store() { return store_; }

  // Key strings. Names and keys do not always agree (PlayerFailedAttempts lives under
  // "PlayerCurrentFailedAttempts"); the splash and the remote values write some of them by key.
  static constexpr std::string_view CurrentLevelNumber_Key = "CurrentLevel";
  static constexpr std::string_view CurrentSpider_Key = "CurrentSpider";
  static constexpr std::string_view CurrentPowerLevel_Key = "CurrentPowerLevel";
  static constexpr std::string_view CurrentRangeLevel_Key = "CurrentRangeLevel";
  static constexpr std::string_view CurrentFirerateLevel_Key = "CurrentFirerateLevel";
  static constexpr std::string_view PlayerCash_Key = "PlayerCash";
  static constexpr std::string_view PlayerMusicState_Key = "Music";
  static constexpr std::string_view PlayerSoundState_Key = "Sound";
  static constexpr std::string_view PlayerVibrationState_Key = "Vibration";
  static constexpr std::string_view PlayerFailedAttempts_Key = "PlayerCurrentFailedAttempts";
  static constexpr std::string_view PlayerTotalFailedAttempts_Key = "PlayerFailedAttempts";
  static constexpr std::string_view MaxUpgradePrice_Key = "MaxUpgradePrice";
  static constexpr std::string_view IsGameRepeating_Key = "IsGameRepeating";
  static constexpr std::string_view Ads_Frequency_Key = "Ads_Frequency";

  // Levels passed, from 0; the level shown to the player is this + 1.
  static int CurrentLevelNumber() { return ReadCounter(CurrentLevelNumber_Key); }
  static void SetCurrentLevelNumber(int v) { Write(CurrentLevelNumber_Key, v); }
  // The player's insect skin index.
  static int CurrentSpider() { return Read(CurrentSpider_Key, 0); }
  static void SetCurrentSpider(int v) { Write(CurrentSpider_Key, v); }
  // Shop upgrade levels, from 0.
  static int CurrentPowerLevel() { return Read(CurrentPowerLevel_Key, 0); }
  static void SetCurrentPowerLevel(int v) { Write(CurrentPowerLevel_Key, v); }
  static int CurrentRangeLevel() { return Read(CurrentRangeLevel_Key, 0); }
  static void SetCurrentRangeLevel(int v) { Write(CurrentRangeLevel_Key, v); }
  static int CurrentFirerateLevel() { return Read(CurrentFirerateLevel_Key, 0); }
  static void SetCurrentFirerateLevel(int v) { Write(CurrentFirerateLevel_Key, v); }
  static int PlayerCash() { return Read(PlayerCash_Key, 0); }
  static void SetPlayerCash(int v) { Write(PlayerCash_Key, v); }
  // Setting counters: on when odd, 0 = never stored.
  static int PlayerMusicState() { return Read(PlayerMusicState_Key, 0); }
  static void SetPlayerMusicState(int v) { Write(PlayerMusicState_Key, v); }
  static int PlayerSoundState() { return Read(PlayerSoundState_Key, 0); }
  static void SetPlayerSoundState(int v) { Write(PlayerSoundState_Key, v); }
  static int PlayerVibrationState() { return Read(PlayerVibrationState_Key, 0); }
  static void SetPlayerVibrationState(int v) { Write(PlayerVibrationState_Key, v); }
  // Passes since the last new skin.
  static int PlayerFailedAttempts() { return ReadCounter(PlayerFailedAttempts_Key); }
  static void SetPlayerFailedAttempts(int v) { Write(PlayerFailedAttempts_Key, v); }
  // Threshold for PlayerFailedAttempts in the wall-health rule; tuned remotely.
  static int PlayerTotalFailedAttempts() { return Read(PlayerTotalFailedAttempts_Key, 5); }
  static void SetPlayerTotalFailedAttempts(int v) { Write(PlayerTotalFailedAttempts_Key, v); }
  // Ceiling of the shop's prices; tuned remotely.
  static constexpr int MaxUpgradePrice_Default = 1000;
  static int MaxUpgradePrice() { return Read(MaxUpgradePrice_Key, MaxUpgradePrice_Default); }
  static void SetMaxUpgradePrice(int v) { Write(MaxUpgradePrice_Key, v); }
  // 1 once every level template has been passed.
  static int IsGameRepeating() { return Read(IsGameRepeating_Key, 0); }
  static void SetIsGameRepeating(int v) { Write(IsGameRepeating_Key, v); }
  // Spacing of interstitials after passes; tuned remotely.
  static int Ads_Frequency() { return Read(Ads_Frequency_Key, 2); }
  static void SetAds_Frequency(int v) { Write(Ads_Frequency_Key, v); }

  // Counters the game raises by one (the level number, the passes since a new skin) stop here, far
  // beyond any real play, so "stored number + 1" and every sum made from them stays in range. A
  // stored value above it reads as this value; either way one error line names the key, once.
  static constexpr int MaxCounter = 1000000000;
  static int ReadCounter(std::string_view key);
  static void RaiseCounter(std::string_view key);

  // Several properties by key, as one write: after a crash either all of them are stored or none
  // (a purchase takes the cash and grants the level together).
  static void SetTogether(std::initializer_list<sr::KeyValueStore::Entry> entries);

  // Setting counters (music, sound, vibration): on while the counter modulo 2 is 1, so 0 (never
  // stored) and anything below 0 are off. A switch adds 1; a counter at the top of its range, or
  // stored below 0, starts again at 1 or 2 with the state the switch asks for, so switching never
  // overflows into a wrong state.
  static bool IsOn(int counter) { return counter % 2 == 1; }
  static int Switched(int counter);

  // First start of the app: music, sound and vibration on (1) unless "Music" was ever stored; then
  // flush, on every start. The only flush the game asks for; run by the splash before the game loads.
  static void ApplyFirstRunSettings();

 private:
  static int Read(std::string_view key, int defaultValue);
  static void Write(std::string_view key, int value);

  static void ReportCounter(std::string_view key, int stored);

  inline static sr::KeyValueStore* store_ = nullptr;
  inline static std::set<std::string, std::less<>> reportedCounters_;
};

}  // namespace game
