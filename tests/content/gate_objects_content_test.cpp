// The gate family's level-file entries: each params check accepts what the builder can build and
// names the field of everything else; a wall's wall group past the end of the table is a
// check-content line and, in the game, one error line and the table's last entry; the templates
// wire every field their components read, so a gate shows its count and multiplier and a wall its
// bar from the first frame.
#include <gtest/gtest.h>

#include "content/content_check.h"
#include "content/level_builder.h"
#include "content/level_objects/gates.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/slider.h"
#include "game/core/pp.h"
#include "game/level/bonus_item.h"
#include "game/level/final_gate.h"
#include "game/level/final_stage.h"
#include "game/level/gate.h"
#include "game/level/gate_colored.h"
#include "game/level/road.h"
#include "game/level/rotate.h"
#include "game/level/wood_wall.h"

namespace {

using nlohmann::json;

// One row of the table below. The strings stay plain literals: params is JSON text that the test
// body parses, and error is matched as a substring, so a row pins the field name and the key words
// while the rest of the line may change.
struct ParamsCase {
  const char* type;
  const char* params;
  const char* error;  // a part of the check's line; "" when the params are sound
};

// The fixture carries no state of its own; it only gives each table row its own test. Without a
// name generator the tests are numbered by row, so inserting a row in the middle renumbers those
// after it.
class GateParamsTest : public ::testing::TestWithParam<ParamsCase> {};

// Runs one row through LevelBuilder::CheckObject alone, with no runtime or store, since the check
// looks only at the entry. The object keeps its default position, so a row can fail only on its
// type or params.
TEST_P(GateParamsTest, TheCheckNamesTheFaultyField) {
  const ParamsCase c = GetParam();
  const content::LevelBuilder builder;
  content::LevelObject o;
  o.type = c.type;
  // Malformed JSON in a row throws here, before the check runs, so a typo shows up as an exception
  // and not as a wrong error text.
  o.params = json::parse(c.params);
  std::string why;
  const bool ok = builder.CheckObject(o, &why);
  // Wrapped in std::string so that contents are compared; two const char* values would compare by
  // address.
  if (std::string(c.error).empty()) {
    EXPECT_TRUE(ok) << c.type << " " << c.params << ": " << why;
  } else {
    // Both expectations are needed: a refusal for the wrong reason would satisfy the first, and
    // the text search shows that the intended field was the one refused.
    EXPECT_FALSE(ok) << c.type << " " << c.params;
    EXPECT_NE(why.find(c.error), std::string::npos) << why;
  }
}

// Sound rows sit next to faulty ones that differ in one detail. For instance "width": 4 passes on
// a single gate, yet "width": 3 inside the left half of a gate_pair is an unknown key, and there
// the line must also name the side. Numbers are tried by type ("3" as a string), by range (1e9
// against -1000 to 1000) and by wholeness (1.5 as a wallGroup).
INSTANTIATE_TEST_SUITE_P(
    Entries, GateParamsTest,
    ::testing::Values(
        ParamsCase{"gate", R"({"kind": "fireRate", "count": -2.5, "multiplier": 0.5})", ""},
        ParamsCase{"gate", R"({"kind": "power", "count": 3, "width": 4})", ""},
        ParamsCase{"gate", R"({"count": 3})", "needs \"kind\""},
        ParamsCase{"gate", R"({"kind": "speed", "count": 3})", "\"kind\" must be one of"},
        ParamsCase{"gate", R"({"kind": "range"})", "needs \"count\""},
        ParamsCase{"gate", R"({"kind": "range", "count": "3"})", "\"count\""},
        ParamsCase{"gate", R"({"kind": "range", "count": 1e9})", "\"count\" must be a number from -1000 to 1000"},
        ParamsCase{"gate", R"({"kind": "range", "count": 1, "multiplier": 500})", "\"multiplier\""},
        ParamsCase{"gate", R"({"kind": "range", "count": 1, "colour": "red"})", "unknown key \"colour\""},
        ParamsCase{"gate", R"({"kind": "range", "count": 1, "width": 0})", "\"width\""},
        ParamsCase{"gate_pair",
                   R"({"left": {"kind": "power", "count": 2}, "right": {"kind": "range", "count": -1}, "gap": 1})", ""},
        ParamsCase{"gate_pair", R"({"left": {"kind": "power", "count": 2}})", "needs \"right\""},
        ParamsCase{"gate_pair", R"({"left": 3, "right": {"kind": "power", "count": 2}})", "\"left\" must be an object"},
        ParamsCase{"gate_pair", R"({"left": {"kind": "power", "count": 2}, "right": {"kind": "power"}})",
                   "\"right\" needs \"count\""},
        ParamsCase{"gate_pair",
                   R"({"left": {"kind": "power", "count": 2, "width": 3}, "right": {"kind": "power", "count": 1}})",
                   "\"left\" has an unknown key \"width\""},
        ParamsCase{"wood_wall", R"({})", ""},
        ParamsCase{"wood_wall", R"({"health": 12.5, "width": 6, "planks": 4})", ""},
        ParamsCase{"wood_wall", R"({"wallGroup": 2})", ""},
        ParamsCase{"wood_wall", R"({"wallGroup": -1})", "\"wallGroup\""},
        ParamsCase{"wood_wall", R"({"wallGroup": 1.5})", "\"wallGroup\""},
        ParamsCase{"wood_wall", R"({"health": 5, "wallGroup": 1})", "not both"},
        ParamsCase{"wood_wall", R"({"health": 0})", "\"health\""},
        ParamsCase{"wood_wall", R"({"planks": 40})", "\"planks\""},
        ParamsCase{"merge_gate", R"({"width": 8})", ""},
        ParamsCase{"merge_gate", R"({"height": 8})", "unknown key \"height\""},
        ParamsCase{"final_stage", R"({})", ""},
        ParamsCase{"final_stage", R"({"scale": 100})", "\"scale\""},
        ParamsCase{"bonus_marker", R"({"value": 5})", ""},
        ParamsCase{"bonus_marker", R"({})", "needs \"value\""},
        ParamsCase{"bonus_marker", R"({"value": 0})", "\"value\" must be a whole number from 1 to 100"},
        ParamsCase{"bonus_marker", R"({"value": 2.5})", "\"value\""},
        ParamsCase{"road_strip", R"({"length": 30, "width": 2})", ""},
        ParamsCase{"road_strip", R"({"length": -3})", "\"length\""},
        ParamsCase{"spinner", R"({"kind": "pinwheel", "speed": 2, "eulerAngles": [0, 0, 90]})", ""},
        ParamsCase{"spinner", R"({"kind": "fan"})", "\"kind\" must be one of"},
        ParamsCase{"spinner", R"({"eulerAngles": [0, 90]})", "\"eulerAngles\" must be [x, y, z]"},
        ParamsCase{"spinner", R"({"eulerAngles": [0, 1e7, 0]})", "\"eulerAngles\""}));

// Keeps the fixture files in step with the checker: when a params rule gets stricter, a fixture
// that no longer fits fails here by name.
TEST(GateFixtureLevels, EveryFixturePassesTheContentCheck) {
  const content::LevelBuilder builder;
  for (const char* file : {"level_gate_row.json", "level_wall.json", "level_bonus_run.json", "level_multiplier_run.json"}) {
    std::string why;
    const auto level =
        content::ParseLevelFile(std::string(SQUADRUN_TEST_SOURCE_DIR) + "/content/fixtures/objects/" + file, &why);
    // Has to be an ASSERT because level is dereferenced next; it also ends the loop, so files
    // after an unreadable one are not looked at in that run.
    ASSERT_TRUE(level) << file << ": " << why;
    // Comparing with an empty vector, instead of testing empty(), makes a failure print the
    // problem lines themselves.
    EXPECT_EQ(content::CheckLevel(*level, builder), std::vector<std::string>{}) << file;
  }
}

// Builds a level in memory from PlainLevel, with the fallback mark cleared and the objects
// replaced. Each number in wallData is appended as one table entry, so {12, 40} makes group 0
// worth 12 and group 1 worth 40, and a wallGroup of 2 is the first one past the end.
content::LevelFile LevelWith(std::vector<content::LevelObject> objects, std::vector<int> wallData = {}) {
  content::LevelFile level = content::PlainLevel("Level_Test");
  level.fallback = false;
  level.objects = std::move(objects);
  for (int h : wallData) level.wallData.WallDataList.push_back({h});
  return level;
}

// The braces fill LevelObject in member order: type, position, params. Reordering those members
// would break this helper.
content::LevelObject Object(const char* type, glm::vec3 at, const char* params) {
  return {type, at, json::parse(params)};
}

// Gives each test an empty store and a fresh runtime. The store is declared before the runtime, so
// it is destroyed after it.
class GateTemplatesTest : public ::testing::Test {
 protected:
  sr::MemoryKeyValueStore store;
  sr::Runtime rt{3};
  const content::LevelBuilder builder;
  // PP reaches the store through a pointer shared by the whole process, so it must be set before a
  // level is built and cleared again before this fixture's store goes away; otherwise the next
  // test could read a destroyed object.
  void SetUp() override { game::PP::SetStore(&store); }
  void TearDown() override { game::PP::SetStore(nullptr); }
};

// The same mistake seen from both sides: CheckLevel reports it as a line, while Build carries on
// with a substitute. Object 0 uses a valid group, which shows that only the faulty wall is
// affected.
TEST_F(GateTemplatesTest, AWallGroupPastTheTableIsAContentLineAndPlaysWithTheLastEntry) {
  const content::LevelFile level = LevelWith({Object("wood_wall", {0, 0, -20}, R"({"wallGroup": 0})"),
                                              Object("wood_wall", {0, 0, -30}, R"({"wallGroup": 2})")},
                                             {12, 40});
  const auto problems = content::CheckLevel(level, builder);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("object 1 (wood_wall) \"wallGroup\" 2 is past the end of \"wallData\" (2 entries)"),
            std::string::npos)
      << problems[0];

  // Capturing starts after CheckLevel, so the count covers Build alone.
  sr::LogCapture log;
  builder.Build(rt, level);
  EXPECT_EQ(log.ErrorCount(), 1);
  const auto walls = rt.FindObjectsOfType<game::Wood_Wall>(true);
  ASSERT_EQ(walls.size(), 2u);
  EXPECT_FLOAT_EQ(walls[0]->Health(), 12.0f);
  // Group 2 falls back to the last entry, 40, and not to the first entry or a default. The indexes
  // rely on walls being found in the order they were listed.
  EXPECT_FLOAT_EQ(walls[1]->Health(), 40.0f);
}

// The gate lacks its "count", so it is dropped whole instead of being built with a made-up value.
TEST_F(GateTemplatesTest, ABadEntryIsLeftOutWithOneLineAndTheRestIsBuilt) {
  const content::LevelFile level =
      LevelWith({Object("gate", {0, 0, -20}, R"({"kind": "power"})"),
                 Object("bonus_marker", {0, 0, -30}, R"({"value": 4})")});
  EXPECT_EQ(content::CheckLevel(level, builder).size(), 1u);
  sr::LogCapture log;
  builder.Build(rt, level);
  EXPECT_EQ(log.ErrorCount(), 1);
  // The true argument takes in inactive objects too, so an empty result means the gate was not
  // created, not merely hidden.
  EXPECT_TRUE(rt.FindObjectsOfType<game::Gate_Colored>(true).empty());
  ASSERT_EQ(rt.FindObjectsOfType<game::BonusItem>(true).size(), 1u);
  EXPECT_EQ(rt.FindObjectsOfType<game::BonusItem>(true)[0]->BonusValue, 4);
}

// Follows the params of both halves through to labels, colours and trigger. The count is shown
// with its sign and one decimal, so 2 reads "+2.0", and a negative count makes the gate red.
TEST_F(GateTemplatesTest, AGatePairIsWiredAndReadsAtAGlance) {
  const content::LevelFile level = LevelWith({Object(
      "gate_pair", {1, 0, -20},
      R"({"left": {"kind": "fireRate", "count": -1.5, "multiplier": 0.5}, "right": {"kind": "range", "count": 2}})")});
  sr::GameObject& root = builder.Build(rt, level);
  // One frame is stepped before the labels are read, so they are checked as a player would first
  // see them.
  rt.Step(1.0f / 60.0f);
  const auto gates = root.GetComponentsInChildren<game::Gate_Colored>();
  ASSERT_EQ(gates.size(), 2u);
  EXPECT_NE(gates[0]->GetComponentInParent<game::Gate>(), nullptr);
  EXPECT_GT(gates[0]->transform().position().x, gates[1]->transform().position().x);  // the player's left is +X
  EXPECT_EQ(gates[0]->Text_Total_Count->text, "-1.5");
  EXPECT_EQ(gates[0]->Text_Multiplier->text, "0.5");
  EXPECT_EQ(gates[0]->Text_Powerup_Type->text, "FireRate");
  EXPECT_EQ(gates[1]->Text_Total_Count->text, "+2.0");
  EXPECT_EQ(gates[1]->Text_Powerup_Type->text, "Range");
  EXPECT_FALSE(gates[0]->IsGreen());
  EXPECT_TRUE(gates[1]->IsGreen());
  // Red and green bodies differ at a glance: mostly red against mostly green.
  const glm::vec4 redBody = gates[0]->meshRenderer_1->sharedMaterial()->color;
  const glm::vec4 greenBody = gates[1]->meshRenderer_1->sharedMaterial()->color;
  // A margin of 0.5 between the channels leaves room to tune the shades but not to make the two
  // bodies look alike.
  EXPECT_GT(redBody.r, redBody.g + 0.5f);
  EXPECT_GT(greenBody.g, greenBody.r + 0.5f);
  // Compares the material itself, not its colour: both renderers of a gate must use the same one.
  EXPECT_EQ(gates[0]->meshRenderer_2->sharedMaterial(), gates[0]->meshRenderer_1->sharedMaterial());
  // Both gates share the run's colour material, and each has a trigger the squad can take.
  EXPECT_EQ(gates[0]->Net_Material, gates[1]->Net_Material);
  ASSERT_NE(gates[0]->GetComponent<sr::BoxCollider>(), nullptr);
  EXPECT_TRUE(gates[0]->GetComponent<sr::BoxCollider>()->isTrigger);
}

// Eight equal walls are built because some are switched off once the level runs; the checks apply
// to those left standing.
TEST_F(GateTemplatesTest, AWallHasHangingPlanksAFullBarAndAClosedPassage) {
  store.SetInt("CurrentLevel", 4);
  content::LevelFile level = LevelWith({});
  // Places the walls 5 units apart, from z = -10 to z = -45.
  for (int i = 0; i < 8; ++i)
    level.objects.push_back(Object("wood_wall", {0, 0, -10.0f - 5.0f * static_cast<float>(i)}, R"({"health": 20})"));
  builder.Build(rt, level);
  rt.Step(1.0f / 60.0f);
  int standing = 0;
  for (game::Wood_Wall* wall : rt.FindObjectsOfType<game::Wood_Wall>(true)) {
    if (!wall->gameObject().activeSelf()) continue;
    ++standing;
    ASSERT_NE(wall->HealthSlider(), nullptr);
    // The bar does not count in health units: at stored level 4 a wall of health 20 shows 5. The
    // normalized value of 1 in the next check says that 5 is also the bar's maximum.
    EXPECT_FLOAT_EQ(wall->HealthSlider()->value(), 5.0f);
    EXPECT_FLOAT_EQ(wall->HealthSlider()->normalizedValue(), 1.0f);
    const auto planks = wall->GetComponentsInChildren<sr::Rigidbody>();
    // Five is the plank count when params give no "planks". Each plank has its own rigidbody, with
    // gravity off so that it hangs in place.
    EXPECT_EQ(planks.size(), 5u);
    for (auto* p : planks) EXPECT_FALSE(p->useGravity);
    // Its grandparent is the level root, so the break moves it to the level's container.
    EXPECT_NE(wall->transform().parent()->parent(), nullptr);
  }
  // Without this lower bound the test would pass with no wall standing, as the loop would have
  // checked nothing. The upper bound shows that at least one wall was switched off.
  EXPECT_GT(standing, 0);
  EXPECT_LT(standing, 8);
}

TEST_F(GateTemplatesTest, TheEndPiecesAndTheSceneryAreBuilt) {
  // Stored before the build so that the podium can pick its figure: of indexes 0 to 19, only 4 may
  // be active.
  store.SetInt("CurrentSpider", 4);
  const content::LevelFile level = LevelWith({Object("merge_gate", {0, 0, -30}, R"({})"),
                                              Object("final_stage", {0, 0, -100}, R"({})"),
                                              Object("road_strip", {6, 0, 0}, R"({"length": 30})"),
                                              Object("spinner", {-8, 0, -20}, R"({"kind": "coin", "speed": 2})")});
  builder.Build(rt, level);
  rt.Step(1.0f / 60.0f);
  ASSERT_EQ(rt.FindObjectsOfType<game::Final_Gate>(true).size(), 1u);
  const auto stages = rt.FindObjectsOfType<game::Final_Stage>(true);
  ASSERT_EQ(stages.size(), 1u);
  ASSERT_EQ(stages[0]->Spiders.size(), 20u);  // one per skin a player can hold
  for (std::size_t i = 0; i < stages[0]->Spiders.size(); ++i)
    EXPECT_EQ(stages[0]->Spiders[i]->activeSelf(), i == 4) << i;
  EXPECT_FALSE(stages[0]->Gift->activeSelf());
  // Nothing on the podium can be taken for the squad.
  for (auto* box : stages[0]->GetComponentsInChildren<sr::BoxCollider>(true)) ADD_FAILURE() << box->gameObject().name;
  EXPECT_EQ(rt.FindObjectsOfType<game::Road>(true).size(), 1u);
  // The order follows the level's list: final_stage comes before the spinner entry, so index 1 is
  // the coin with its speed of 2. Swapping those entries would swap the indexes.
  const auto spinners = rt.FindObjectsOfType<game::Rotate>(true);
  ASSERT_EQ(spinners.size(), 2u);  // the podium's turntable and the coin
  EXPECT_FLOAT_EQ(spinners[1]->speed, 2.0f);
}

}  // namespace
