// The tower family's level-file entries: every params check as a table (what passes, and the line
// check-content prints for what does not), and what the builder makes of the entries: towers with
// their five band materials and label, pickups that pay their value, grids with cells and stay
// locations from the file or the default layout, chained in file order.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "content/content_check.h"
#include "content/level_builder.h"
#include "content/level_objects/towers.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/physics/box_collider.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/text.h"
#include "game/core/pp.h"
#include "game/level/dual_tower.h"
#include "game/level/grid_area_manager.h"
#include "game/level/level_tower_money.h"
#include "game/level/money.h"

namespace {

using nlohmann::json;

// Two groups of tests share content::LevelBuilder. The parameterised one hands a single
// LevelObject to CheckObject and compares the verdict and the message with a row of the table. The
// fixture splices an array of objects into a small level, parses it, builds it into a Runtime and
// inspects the components that come out. Build keeps the parsed level, and Problems() runs
// CheckLevel on that same copy, so it says something useful only after Build.
struct ParamsCase {
  const char* name;
  const char* type;
  const char* params;
  const char* problem;  // nullptr: the entry passes
};

class TowerParamsTest : public ::testing::TestWithParam<ParamsCase> {};

TEST_P(TowerParamsTest, CheckContentAndTheBuilderAgree) {
  const ParamsCase c = GetParam();
  content::LevelObject o;
  // Type and params are the only fields filled in, so the verdict rests on these two and the
  // defaults of the rest.
  o.type = c.type;
  o.params = json::parse(c.params);
  std::string why;
  const content::LevelBuilder builder;
  // A row with no problem text expects true, any other row expects false. The reason is streamed
  // so that a row refused by surprise prints why.
  EXPECT_EQ(builder.CheckObject(o, &why), c.problem == nullptr) << why;
  // Passing rows skip the text comparison: comparing a std::string with a null char pointer is
  // undefined.
  if (c.problem) {
    EXPECT_EQ(why, c.problem);
  }
}

// Limits are inclusive: a reward of 100000 passes and 100001 fails, a spacing of 9 passes, a value
// of 0 passes. The entry number in a message counts from zero, so in GridBadPoint "entry 2" is the
// third point, [7,0], which has two numbers instead of three. Each row's name becomes part of the
// test's name, so it must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Entries, TowerParamsTest,
    ::testing::Values(
        ParamsCase{"TowerDefaults", "money_tower", "{}", nullptr},
        ParamsCase{"TowerReward", "money_tower", R"({"reward": 100000})", nullptr},
        ParamsCase{"TowerRewardTooBig", "money_tower", R"({"reward": 100001})",
                   "(money_tower) \"reward\" must be a whole number from 0 to 100000"},
        ParamsCase{"TowerRewardNotWhole", "money_tower", R"({"reward": 2.5})",
                   "(money_tower) \"reward\" must be a whole number from 0 to 100000"},
        ParamsCase{"TowerHealthIsNotTheFilesToSet", "money_tower", R"({"health": 3})",
                   "(money_tower) has an unknown key \"health\""},
        ParamsCase{"PairSpacing", "tower_pair", R"({"spacing": 9, "reward": 0})", nullptr},
        ParamsCase{"PairTooClose", "tower_pair", R"({"spacing": 1.5})",
                   "(tower_pair) \"spacing\" must be a number from 2 to 9"},
        ParamsCase{"CashValue", "cash", R"({"value": 0})", nullptr},
        ParamsCase{"CashNegative", "cash", R"({"value": -5})", "(cash) \"value\" must be a whole number from 0 to 100000"},
        ParamsCase{"GridDefaults", "merge_grid", "{}", nullptr},
        ParamsCase{"GridOwnLayout", "merge_grid",
                   R"({"cells": [[0,0,0],[1,0,0],[2,0,0],[3,0,0],[4,0,0],[5,0,0],[6,0,0]],
                       "stayLocations": [[7,0,0],[7,0,1],[7,0,2],[7,0,3]], "side": [7,0,4], "speed": 15, "width": 12})",
                   nullptr},
        // Cell 6 is lit once the squad holds three joined insects: a shorter list would be indexed past its end.
        ParamsCase{"GridTooFewCells", "merge_grid", R"({"cells": [[0,0,0],[1,0,0],[2,0,0]]})",
                   "(merge_grid) \"cells\" must list 7 to 32 points"},
        ParamsCase{"GridTooFewStays", "merge_grid", R"({"stayLocations": [[7,0,0],[7,0,1],[7,0,2]]})",
                   "(merge_grid) \"stayLocations\" must list 4 to 32 points"},
        ParamsCase{"GridBadPoint", "merge_grid",
                   R"({"stayLocations": [[7,0,0],[7,0,1],[7,0],[7,0,3]]})",
                   "(merge_grid) \"stayLocations\" entry 2 must be [x, y, z] with each from -30 to 30"},
        ParamsCase{"GridFarSide", "merge_grid", R"({"side": [100, 0, 0]})",
                   "(merge_grid) \"side\" must be [x, y, z] with each from -30 to 30"},
        ParamsCase{"GridStill", "merge_grid", R"({"speed": 0})", "(merge_grid) \"speed\" must be a number from 1 to 100"}),
    [](const auto& info) { return std::string(info.param.name); });

class TowerBuildTest : public ::testing::Test {
 protected:
  // game::PP is given a plain pointer to this member. TearDown clears it before the fixture's
  // members are destroyed, so it does not outlive the store.
  sr::MemoryKeyValueStore store;
  sr::Runtime rt;
  void SetUp() override { game::PP::SetStore(&store); }
  void TearDown() override { game::PP::SetStore(nullptr); }

  // `objects` must be a complete JSON array, since it is pasted in as the value of "objects".
  // Positions should fit the frame around it: the path runs from z 0 to -95 and the finish stands
  // at -90.
  sr::GameObject& Build(const char* objects) {
    std::string why;
    auto level = content::ParseLevel(json::parse(std::string(R"({"roadLength": 100, "path": [[0,0,0],[0,0,-95]],
        "finish": {"position": [0,0,-90]}, "objects": )") + objects + "}"),
                                     "Level_09", &why);
    EXPECT_TRUE(level) << why;
    // Kept in a member because Problems() checks this same level later.
    level_ = *level;
    return builder_.Build(rt, level_);
  }
  std::vector<std::string> Problems() { return content::CheckLevel(level_, builder_); }

 private:
  content::LevelBuilder builder_;
  content::LevelFile level_;
};

TEST_F(TowerBuildTest, TowersCarryTheirBandsLabelAndAPickupWorthTheirReward) {
  sr::GameObject& root = Build(R"([{"type": "money_tower", "position": [0,0,-30], "params": {"reward": 60}},
      {"type": "tower_pair", "position": [0,0,-50], "params": {"spacing": 4}},
      {"type": "cash", "position": [2,0,-10], "params": {"value": 7}}])");
  EXPECT_TRUE(Problems().empty());
  // Health, materials and labels are read after one full frame, not straight from the builder.
  rt.Step(1.0f / 60.0f);
  const auto towers = root.GetComponentsInChildren<game::Level_Tower_Money>();
  // One from the money_tower entry and two from the tower_pair, whose towers are found as
  // descendants of the root.
  ASSERT_EQ(towers.size(), 3u);
  for (const game::Level_Tower_Money* t : towers) {
    for (const auto& m : t->materials) ASSERT_NE(m, nullptr);
    EXPECT_NE(t->materials[0]->color, t->materials[4]->color) << "the bands read apart";
    EXPECT_NE(t->label(), nullptr) << "each tower carries its own label";
    EXPECT_GE(t->Health, 2.0f);
    EXPECT_TRUE(t->GetComponent<sr::BoxCollider>()->isTrigger);
  }
  const auto pickups = root.GetComponentsInChildren<game::Money>();
  // The list follows the file: index 0 is the single tower's reward, 1 and 2 belong to the pair,
  // and 3 is the cash entry, which comes last in the array.
  ASSERT_EQ(pickups.size(), 4u);  // three rewards and the road's own
  EXPECT_EQ(pickups[0]->CashValue, 60);
  EXPECT_EQ(pickups[3]->CashValue, 7);
  const auto* pair = root.GetComponentInChildren<game::Dual_Tower>();
  ASSERT_NE(pair, nullptr);
  ASSERT_EQ(pair->towers().size(), 2u);
  // Spacing is the whole distance between the two towers, not the offset of each from the middle,
  // and the second tower stands on the +x side.
  EXPECT_FLOAT_EQ(pair->towers()[1]->transform().position().x - pair->towers()[0]->transform().position().x, 4.0f);
}

TEST_F(TowerBuildTest, GridsTakeTheFilesLayoutAndChainInFileOrder) {
  // The middle grid brings its own layout and the outer two bring none, so one level shows both
  // the defaults and the values from the file.
  sr::GameObject& root = Build(R"([
      {"type": "merge_grid", "position": [0,0,-30]},
      {"type": "merge_grid", "position": [0,0,-55], "params": {"speed": 12,
        "cells": [[0,0,0],[1,0,0],[2,0,0],[3,0,0],[4,0,0],[5,0,0],[6,0,0],[7,0,0]],
        "stayLocations": [[-6,0,0],[-6,0,1],[-6,0,2],[-6,0,3],[-6,0,4]], "side": [-6,0,5]}},
      {"type": "merge_grid", "position": [0,0,-80]}])");
  // The argument asks for inactive objects as well. Without it the two sleeping grids would be
  // missed and the count would be 1.
  const auto grids = root.GetComponentsInChildren<game::Grid_Area_Manager>(true);
  ASSERT_EQ(grids.size(), 3u);
  // Each grid points at the next one in the file, and the last one's link is null, which ends the
  // chain.
  EXPECT_EQ(grids[0]->Second_Grid_Area_Manager.Get(), grids[1]);
  EXPECT_EQ(grids[1]->Second_Grid_Area_Manager.Get(), grids[2]);
  EXPECT_EQ(grids[2]->Second_Grid_Area_Manager.Get(), nullptr);
  EXPECT_TRUE(grids[0]->gameObject().activeSelf());
  EXPECT_FALSE(grids[1]->gameObject().activeSelf()) << "a later grid sleeps until the one before it is done";
  EXPECT_FALSE(grids[2]->gameObject().activeSelf());
  // The default layout has nine cells, four stay locations and a speed of 20. The second grid
  // replaces all three with eight, five and 12.
  EXPECT_EQ(grids[0]->GridLocations.size(), 9u);
  EXPECT_EQ(grids[0]->InsectStayLocations.size(), 4u);
  EXPECT_FLOAT_EQ(grids[0]->speed, 20.0f);
  EXPECT_EQ(grids[1]->GridLocations.size(), 8u);
  EXPECT_EQ(grids[1]->InsectStayLocations.size(), 5u);
  EXPECT_FLOAT_EQ(grids[1]->speed, 12.0f);
  // Points in the file are offsets from the grid's position, while these are world positions: side
  // [-6,0,5] on a grid at z -55 lands at z -50, and cell 7 at [7,0,0] keeps z -55.
  EXPECT_EQ(grids[1]->Side->position(), glm::vec3(-6.0f, 0.0f, -50.0f));
  EXPECT_EQ(grids[1]->GridLocations[7]->position(), glm::vec3(7.0f, 0.0f, -55.0f));
  // Cell 0 of the default layout is the grid's own position, on the squad's line.
  EXPECT_EQ(grids[0]->GridLocations[0]->position(), glm::vec3(0.0f, 0.0f, -30.0f));
  rt.Step(1.0f / 60.0f);
  // A lit cell is recognised by its renderer carrying the grid's _material_1. Cell 0 stands for
  // the four, and it is read only after a frame has run.
  EXPECT_EQ(grids[0]->GridLocations[0]->gameObject().GetComponentInChildren<sr::MeshRenderer>()->sharedMaterial(),
            grids[0]->_material_1)
      << "a waiting grid lights cells 0 to 3";
}

TEST_F(TowerBuildTest, AGridWithTooFewCellsIsLeftOutWithOneLineAndTheRestPlays) {
  sr::LogCapture log;
  // One cell is below the minimum of seven. The valid tower after it shows that a refused entry
  // does not stop the ones that follow.
  sr::GameObject& root = Build(R"([{"type": "merge_grid", "position": [0,0,-30], "params": {"cells": [[0,0,0]]}},
      {"type": "money_tower", "position": [0,0,-50]}])");
  // The "object 0" in front is the entry's index in the array, added to the text that CheckObject
  // gives for the same mistake.
  EXPECT_EQ(Problems(), std::vector<std::string>{"object 0 (merge_grid) \"cells\" must list 7 to 32 points"});
  // Counted after both Build and Problems(), so the two together may log just one error for the
  // bad entry.
  EXPECT_EQ(log.ErrorCount(), 1);
  // Inactive objects are searched too, so a grid that was built but left asleep would also fail
  // here.
  EXPECT_EQ(root.GetComponentInChildren<game::Grid_Area_Manager>(true), nullptr);
  EXPECT_NE(root.GetComponentInChildren<game::Level_Tower_Money>(), nullptr);
}

}  // namespace
