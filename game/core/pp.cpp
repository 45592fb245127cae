// PP reads and writes. Without a store (a set-up fault) reads give the defaults and each lost write
// says so on the error log, so a missing store never passes unnoticed and never crashes.
#include "game/core/pp.h"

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

void PP::ApplyFirstRunSettings() {
  if (!store_) {
    sr::Log::Error("PP: no progress store is set; the first-run settings are not kept");
    return;
  }
  if (store_->GetInt(PlayerMusicState_Key, 0) == 0) {
    store_->SetInt(PlayerMusicState_Key, 1);
    store_->SetInt(PlayerSoundState_Key, 1);
    store_->SetInt(PlayerVibrationState_Key, 1);
  }
  store_->Flush();
}

}  // namespace game
