// RC_Values_Accessor: fetches the three remotely tuned values once per creation and writes them into
// the progress store under the keys the game reads them from.
// Guarantees: the store changes only after a successful fetch and its activation, on the main
// thread; a failed or pending fetch leaves every stored value as it was. Each value keeps the low
// 32 bits of the fetched 64-bit integer; a value that would break the game (an ad spacing below 1,
// an upgrade ceiling below the first price, a negative threshold) is replaced by the key's default
// with one error line. The continuations do not need the component: a fetch that ends after its
// scene was unloaded still stores its values.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/component.h"
#include "engine/services/remote_config.h"
#include "engine/services/task.h"

namespace sr {
class Services;
}

namespace game {

class RC_Values_Accessor : public sr::Component {
 public:
  void Awake() override;

  sr::Task CheckRemoteConfigValues();
  static void FetchComplete(sr::Services& services, const sr::Task& fetchTask);
  static void Set_Values(sr::RemoteConfig& remoteConfig);

  // The stored form of a fetched value: its low 32 bits, as a signed integer.
  static int LowBits(std::int64_t value) { return static_cast<int>(static_cast<std::uint32_t>(value)); }
  // The value the game will store for `key`: LowBits, or the key's default when out of range.
  static int Sane(std::string_view key, std::int64_t fetched);
};

}  // namespace game
