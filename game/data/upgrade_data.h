// Upgrade_Data: the upgrade table, one row per shop level from 0. Each column is its own curve: fire
// rate is read at the fire-rate level, range at the range level, power at the power level.
// Guarantees: a level outside the table reads the nearest row (one error line per column and table,
// not one per read); Load never throws: a missing or bad file gives the built-in table and one error
// line; every row of a loaded table holds three finite values above zero.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace game {

struct UpgradeDataStruct {
  float Firerate_Value = 0.0f;  // volleys per 5 seconds
  float Range_Value = 0.0f;     // bullet range (flight time = range / 5 s)
  float Power_Value = 0.0f;     // damage per bullet
};

class Upgrade_Data {
 public:
  // The largest skin index a player can reach, and the rows the shop's level cap (3 x skin + 3)
  // can reach with it: levels 0..60.
  static constexpr int LargestSkin = 19;
  static constexpr int RowsNeeded = 3 * LargestSkin + 3 + 1;

  std::vector<UpgradeDataStruct> UpgradeData;

  float Firerate(int level) const;
  float Range(int level) const;
  float Power(int level) const;

  // The game's own curve, RowsNeeded rows; used when the table file cannot be read.
  static Upgrade_Data BuiltIn();
  // Reads assets/data/upgrades.json: {"UpgradeData": [{"Firerate_Value":..,"Range_Value":..,
  // "Power_Value":..}, ...]}.
  static Upgrade_Data Load(const std::string& path);

 private:
  enum Column { FireRateColumn, RangeColumn, PowerColumn };
  const UpgradeDataStruct& Row(int level, Column column) const;
  mutable std::array<bool, 3> reported_{};
};

}  // namespace game
