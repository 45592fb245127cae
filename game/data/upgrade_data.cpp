// Upgrade_Data: clamped row look-up, the built-in curve and the JSON loader.
// The curve rises gently and evenly so every bought level is felt: fire rate from 10 to 34 volleys
// per 5 s (a volley every 0.5 s down to about 0.15 s), range from 1.6 to the shooter's cap of 4.3,
// power from 1 to 31.
#include "game/data/upgrade_data.h"

#include <cmath>
#include <optional>
#include <nlohmann/json.hpp>

#include "engine/core/json_file.h"
#include "engine/core/log.h"
#include "game/data/table_index.h"

namespace game {

namespace {

// Indexed by Column, so the order must stay that of the enum: fire rate, range, power.
constexpr const char* kColumnNames[] = {"Fire-rate level", "Range level", "Power level"};

// Rounds to two decimals, which removes float noise from the curve: 1.6 + 0.045 x 2 becomes 1.69.
float Round2(float v) { return std::round(v * 100.0f) / 100.0f; }

}  // namespace

// Returns a reference into the table or to kFirst, so changing UpgradeData's size can leave an
// earlier result dangling. The three public readers each take one float from it at once.
const UpgradeDataStruct& Upgrade_Data::Row(int level, Column column) const {
  // Static because a reference to it is returned. It is a copy of the row, since the table BuiltIn
  // returns is gone after this statement.
  static const UpgradeDataStruct kFirst = BuiltIn().UpgradeData.front();
  // One flag per column: a bad range level that has been reported does not silence a bad power
  // level.
  bool& reported = reported_[static_cast<std::size_t>(column)];
  if (!OutsideTable(level, UpgradeData.size())) return UpgradeData[static_cast<std::size_t>(level)];
  // Later misses give the same row as the first one did, without passing through TableIndex and
  // its error line.
  if (reported) {
    if (UpgradeData.empty()) return kFirst;
    return level < 0 ? UpgradeData.front() : UpgradeData.back();
  }
  reported = true;
  const int index = TableIndex(level, UpgradeData.size(), kColumnNames[column]);
  // The index is negative just for an empty table; the built-in level 0 row (10, 1.6, 1) then
  // stands in.
  return index < 0 ? kFirst : UpgradeData[static_cast<std::size_t>(index)];
}

float Upgrade_Data::Firerate(int level) const { return Row(level, FireRateColumn).Firerate_Value; }
float Upgrade_Data::Range(int level) const { return Row(level, RangeColumn).Range_Value; }
float Upgrade_Data::Power(int level) const { return Row(level, PowerColumn).Power_Value; }

Upgrade_Data Upgrade_Data::BuiltIn() {
  Upgrade_Data data;
  data.UpgradeData.reserve(RowsNeeded);
  for (int level = 0; level < RowsNeeded; ++level) {
    const float l = static_cast<float>(level);
    // The values follow the field order of UpgradeDataStruct. The last row, level 60, gives 10 +
    // 24 = 34, 1.6 + 2.7 = 4.3 and 1 + 30 = 31.
    data.UpgradeData.push_back({Round2(10.0f + 0.4f * l), Round2(1.6f + 0.045f * l), Round2(1.0f + 0.5f * l)});
  }
  return data;
}

namespace {

std::optional<Upgrade_Data> ParseUpgrades(const nlohmann::json& doc, std::string* why) {
  auto fail = [&](std::string text) -> std::optional<Upgrade_Data> {
    *why = std::move(text);
    return std::nullopt;
  };
  if (!doc.is_object() || !doc.contains("UpgradeData") || !doc.at("UpgradeData").is_array())
    return fail("no \"UpgradeData\" array");
  const auto& rows = doc.at("UpgradeData");
  if (rows.empty()) return fail("the table has no rows");
  if (rows.size() > 10000) return fail("the table has more than 10000 rows");
  Upgrade_Data data;
  data.UpgradeData.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& row = rows[i];
    UpgradeDataStruct out;
    // Pairs each JSON key with the address of its field in this row's out, so the three columns
    // share the same checks.
    for (auto [key, field] : {std::pair{"Firerate_Value", &out.Firerate_Value},
                              std::pair{"Range_Value", &out.Range_Value}, std::pair{"Power_Value", &out.Power_Value}}) {
      // contains must precede row[key]: on a const json object, operator[] with a missing key is
      // undefined behaviour.
      if (!row.is_object() || !row.contains(key) || !row[key].is_number())
        return fail("row " + std::to_string(i) + " has no number " + key);
      const double v = row[key].get<double>();
      if (!std::isfinite(v) || v <= 0.0 || v > 1e6)
        return fail("row " + std::to_string(i) + " " + key + " must be a number above 0, at most 1000000");
      *field = static_cast<float>(v);
    }
    data.UpgradeData.push_back(out);
  }
  return data;
}

}  // namespace

Upgrade_Data Upgrade_Data::Load(const std::string& path) {
  return sr::LoadJsonFile<Upgrade_Data>(path, "Upgrade table", "using the built-in table", ParseUpgrades, BuiltIn);
}

}  // namespace game
