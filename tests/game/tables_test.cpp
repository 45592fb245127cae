// The upgrade table and the bullet colour sheet: the shipped files, broken files, and stored values
// outside the tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "game/data/color_data_sheet.h"
#include "game/data/upgrade_data.h"

namespace {

using game::ColorDataSheet;
using game::Upgrade_Data;

const std::string kAssets = SQUADRUN_ASSET_DIR;

// Load answers a bad file with the built-in table, so the zero-error check proves that the rows
// judged here came from the shipped file. The fatal size check also guards the front() call at the
// end.
TEST(UpgradeTableTest, ShippedTableCoversEveryLevelTheShopCanReachAndRisesGently) {
  sr::LogCapture log;
  const Upgrade_Data data = Upgrade_Data::Load(kAssets + "/data/upgrades.json");
  EXPECT_EQ(log.ErrorCount(), 0);
  // The cap is 3 x skin + 3 and the largest skin is 19: levels 0..60 are read.
  ASSERT_GE(data.UpgradeData.size(), 61u);
  for (std::size_t i = 1; i < data.UpgradeData.size(); ++i) {
    // Adds the row index to a failure message, which would otherwise not say which pair of rows
    // broke the rule.
    SCOPED_TRACE(i);
    const auto& a = data.UpgradeData[i - 1];
    const auto& b = data.UpgradeData[i];
    EXPECT_GT(b.Firerate_Value, a.Firerate_Value);
    EXPECT_GT(b.Power_Value, a.Power_Value);
    EXPECT_GE(b.Range_Value, a.Range_Value);
    // The limit is relative to the row before: after a power of 10 the next row may hold at most
    // 16.
    EXPECT_LE(b.Power_Value, a.Power_Value * 1.6f) << "no jump a player would not expect";
    // Row 0 is never b, but the check that range does not fall keeps it under the same cap. The
    // 1e-4 absorbs float rounding.
    EXPECT_LE(b.Range_Value, 4.3f + 1e-4f) << "range beyond the shooter's cap buys nothing";
  }
  // Fire rate rises strictly from row to row, so a floor on the first row holds for the whole
  // table.
  EXPECT_GE(data.UpgradeData.front().Firerate_Value, 5.0f) << "a first volley at least every second";
}

TEST(UpgradeTableTest, BuiltInTableIsComplete) {
  const Upgrade_Data data = Upgrade_Data::BuiltIn();
  ASSERT_EQ(data.UpgradeData.size(), static_cast<std::size_t>(Upgrade_Data::RowsNeeded));
  for (const auto& row : data.UpgradeData) {
    EXPECT_GT(row.Firerate_Value, 0.0f);
    EXPECT_GT(row.Range_Value, 0.0f);
    EXPECT_GT(row.Power_Value, 0.0f);
  }
}

// Each parameter is a label and the file's text. The label ends up in both the file name and the
// test name, so it must be unique within its list and use only letters, digits or underscores.
class BrokenTableTest : public ::testing::TestWithParam<std::pair<const char*, const char*>> {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    const auto dir = std::filesystem::path(SQUADRUN_TEST_BINARY_DIR) / "tables_test";
    std::filesystem::create_directories(dir);
    const auto path = dir / name;
    // The unnamed stream closes at the end of this statement, so the text is on disk before a
    // caller loads the path. An existing file of that name is overwritten.
    std::ofstream(path) << text;
    return path.string();
  }
};

// Rows 0 and 60 are compared with the built-in values, since a matching row count alone would not
// show where the rows came from.
TEST_P(BrokenTableTest, BrokenUpgradeFileGivesTheBuiltInTableWithOneErrorLine) {
  const auto [label, text] = GetParam();
  const std::string path = Write(std::string("upgrades_") + label + ".json", text);
  sr::LogCapture log;
  const Upgrade_Data data = Upgrade_Data::Load(path);
  EXPECT_EQ(log.ErrorCount(), 1);
  ASSERT_EQ(data.UpgradeData.size(), static_cast<std::size_t>(Upgrade_Data::RowsNeeded));
  EXPECT_EQ(data.Power(0), Upgrade_Data::BuiltIn().Power(0));
  EXPECT_EQ(data.Firerate(60), Upgrade_Data::BuiltIn().Firerate(60));
}

// The cases break the file at different depths: JSON that does not parse, a wrong top level, a
// missing or empty row list, then a row with a column absent, zero or not a number.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenTableTest,
    ::testing::Values(std::pair{"truncated", R"({"UpgradeData": [{"Firerate_Value": 10, "Range_Va)"},
                      std::pair{"empty", ""}, std::pair{"noarray", R"({"Rows": []})"},
                      std::pair{"norows", R"({"UpgradeData": []})"},
                      std::pair{"missingkey", R"({"UpgradeData": [{"Firerate_Value": 10, "Range_Value": 2}]})"},
                      std::pair{"zero", R"({"UpgradeData": [{"Firerate_Value": 0, "Range_Value": 2, "Power_Value": 1}]})"},
                      std::pair{"text", R"({"UpgradeData": [{"Firerate_Value": "ten", "Range_Value": 2, "Power_Value": 1}]})"},
                      std::pair{"array", R"([1, 2, 3])"}),
    [](const auto& info) { return std::string(info.param.first); });

TEST(UpgradeTableTest, MissingFileGivesTheBuiltInTableWithOneErrorLine) {
  sr::LogCapture log;
  const Upgrade_Data data = Upgrade_Data::Load("/nonexistent/upgrades.json");
  EXPECT_EQ(log.ErrorCount(), 1);
  EXPECT_EQ(data.UpgradeData.size(), static_cast<std::size_t>(Upgrade_Data::RowsNeeded));
}

TEST(UpgradeTableTest, LevelOutsideTheTableReadsTheNearestRowWithOneErrorLinePerColumn) {
  Upgrade_Data data;
  // Columns are fire rate, range, power. Power(999) logs the first line; Power(-4) takes row 0
  // silently because its column has already reported. Firerate(-1) and Range(3), one past the end,
  // add one line each, making three.
  data.UpgradeData = {{10.0f, 1.5f, 1.0f}, {12.0f, 2.0f, 3.0f}, {14.0f, 2.5f, 5.0f}};
  sr::LogCapture log;
  EXPECT_EQ(data.Power(2), 5.0f);
  EXPECT_EQ(log.ErrorCount(), 0);
  EXPECT_EQ(data.Power(999), 5.0f);  // a tampered save: the last row
  EXPECT_EQ(log.ErrorCount(), 1);
  // The shooter reads again on every upgrade and every repair: no new line for the same column.
  EXPECT_EQ(data.Power(999), 5.0f);
  EXPECT_EQ(data.Power(-4), 1.0f);
  EXPECT_EQ(log.ErrorCount(), 1);
  EXPECT_EQ(data.Firerate(-1), 10.0f);
  EXPECT_EQ(data.Range(3), 2.5f);
  EXPECT_EQ(log.ErrorCount(), 3);
  EXPECT_EQ(data.Firerate(1), 12.0f);
}

// With no nearest row to fall back on, each getter must still return something positive and report
// its own column.
TEST(UpgradeTableTest, EmptyTableStillGivesUsableValues) {
  Upgrade_Data data;
  sr::LogCapture log;
  EXPECT_GT(data.Firerate(0), 0.0f);
  EXPECT_GT(data.Range(0), 0.0f);
  EXPECT_GT(data.Power(0), 0.0f);
  EXPECT_EQ(log.ErrorCount(), 3);
}

TEST(ColorSheetTest, ShippedSheetHasABrightColourForEverySkin) {
  sr::LogCapture log;
  const ColorDataSheet sheet = ColorDataSheet::Load(kAssets + "/data/bullet_colors.json");
  EXPECT_EQ(log.ErrorCount(), 0);
  // Skins count from 0, so the sheet needs one colour more than the largest skin number.
  ASSERT_GE(sheet.WebColors.size(), static_cast<std::size_t>(Upgrade_Data::LargestSkin + 1));
  for (const auto& c : sheet.WebColors) {
    // One strong channel is enough: (0.1, 0.9, 0.1) passes, while an even grey of 0.7 fails.
    EXPECT_GE(std::max({c.r, c.g, c.b}), 0.8f) << "bullets must read at a glance";
    EXPECT_EQ(c.a, 1.0f);
  }
}

// Inherits Write and the parameter type, but is a suite of its own so that the upgrade table's
// cases are not run against the colour sheet.
class BrokenSheetTest : public BrokenTableTest {};

TEST_P(BrokenSheetTest, BrokenColourFileGivesTheBuiltInSheetWithOneErrorLine) {
  const auto [label, text] = GetParam();
  // The prefix keeps these files apart from the upgrade ones, which share the folder and some
  // labels, such as "truncated".
  const std::string path = Write(std::string("colors_") + label + ".json", text);
  sr::LogCapture log;
  const ColorDataSheet sheet = ColorDataSheet::Load(path);
  EXPECT_EQ(log.ErrorCount(), 1);
  EXPECT_EQ(sheet.WebColors, ColorDataSheet::BuiltIn().WebColors);
}

// "three" lacks the fourth component, and "range" shows that channels on a 0 to 255 scale are
// refused.
INSTANTIATE_TEST_SUITE_P(Files, BrokenSheetTest,
                         ::testing::Values(std::pair{"truncated", R"({"WebColors": [[1, 0, 0)"},
                                           std::pair{"norows", R"({"WebColors": []})"},
                                           std::pair{"three", R"({"WebColors": [[1, 0, 0]]})"},
                                           std::pair{"range", R"({"WebColors": [[255, 0, 0, 1]]})"},
                                           std::pair{"object", R"({"WebColors": {"red": 1}})"}),
                         [](const auto& info) { return std::string(info.param.first); });

// Skin 7 clamps to the last colour and -2 to the first. The sheet reports once as a whole, so -2
// adds no line after 7 has logged.
TEST(ColorSheetTest, SkinOutsideTheSheetTakesTheNearestColourWithOneErrorLine) {
  ColorDataSheet sheet;
  sheet.WebColors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  sr::LogCapture log;
  EXPECT_EQ(sheet.ColorFor(1), glm::vec4(0, 1, 0, 1));
  EXPECT_EQ(sheet.ColorFor(7), glm::vec4(0, 0, 1, 1));
  EXPECT_EQ(sheet.ColorFor(7), glm::vec4(0, 0, 1, 1));  // the pool tints every bullet: one line
  EXPECT_EQ(sheet.ColorFor(-2), glm::vec4(1, 0, 0, 1));
  EXPECT_EQ(log.ErrorCount(), 1);
}

}  // namespace
