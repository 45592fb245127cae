// The level files and their builder: what a file says ends up in the level's object tree, a bad
// file becomes a plain level with one error line, the content check passes the shipped assets and
// names every fault of a broken folder, and both shipped levels play as designed in the game scene:
// the finish level ends in NewSkin, the spikes level fails a squad that runs straight and lets one
// that keeps to the free lane reach the finish.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "content/content_check.h"
#include "content/content_library.h"
#include "content/game_scene.h"
#include "content/level_builder.h"
#include "engine/core/json_file.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/path/path_mover.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/storage/key_value_store.h"
#include "engine/tween/tween_animation.h"
#include "game/core/game_controller.h"
#include "game/core/level_manager.h"
#include "game/core/pp.h"
#include "game/core/reference_manager.h"
#include "game/level/finish_point.h"
#include "game/level/level.h"
#include "game/level/path_manager.h"
#include "game/level/spikes.h"

namespace {

namespace fs = std::filesystem;
using content::LevelFile;

const std::string kAssets = SQUADRUN_ASSET_DIR;
// Two small levels that show the format's parts (a finish level and a spike level), kept apart from
// the shipped level set so the set can change without touching these tests.
const std::string kFormatLevels = std::string(SQUADRUN_TEST_SOURCE_DIR) + "/content/fixtures/format/levels";
// Length of one simulated frame. The 60 * 20 frames that Play allows at this step make 20 seconds
// of game time.
constexpr float kFrame = 1.0f / 60.0f;

// Deletes the folder before creating it again, so nothing left by an earlier run can be read as
// input. The name must be used by a single test case, since a second call with the same name wipes
// what the first one wrote.
fs::path ScratchDir(const std::string& name) {
  fs::path dir = fs::path(SQUADRUN_TEST_BINARY_DIR) / "level_builder_test" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// The stream is a temporary: it is flushed and closed at the end of the statement, so the text is
// on disk before the next statement reads the file. Existing content is replaced.
void Write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

// Returns null for a name that is not found instead of failing, so the tests can use it both for
// parts that must exist and for objects that must have been left out.
sr::GameObject* Child(sr::GameObject& root, const std::string& name) {
  sr::Transform* t = root.transform().Find(name);
  return t ? &t->gameObject() : nullptr;
}

TEST(LevelFiles, ShippedSpikeLevelReadsAsWritten) {
  sr::LogCapture log;
  const LevelFile level = content::ReadLevelFile(kFormatLevels + "/level_01.json");
  EXPECT_EQ(log.ErrorCount(), 0);
  EXPECT_FALSE(level.fallback);
  EXPECT_EQ(level.name, "Level_01");
  ASSERT_EQ(level.waypoints.size(), 3u);
  EXPECT_EQ(level.waypoints.front(), glm::vec3(0, 0, 0));
  EXPECT_EQ(level.waypoints.back(), glm::vec3(0, 0, -120));
  EXPECT_EQ(level.finish.position, glm::vec3(0, 0, -110));
  ASSERT_EQ(level.spikes.size(), 2u);
  // The row is 6.5 wide about x = -1.75, so it covers x from -5 to 1.5. The lanes in SpikeLaneTest
  // are chosen around this span.
  EXPECT_EQ(level.spikes[0].position, glm::vec3(-1.75f, 0, -45));
  EXPECT_FLOAT_EQ(level.spikes[0].width, 6.5f);
  EXPECT_FLOAT_EQ(level.spikes[0].depth, 1.2f);
  EXPECT_TRUE(level.spikes[0].moving);
  EXPECT_FALSE(level.spikes[1].moving);
}

// Builds a level by name through the runtime, as a registered template, and compares the resulting
// objects with the parsed file rather than with a second copy of the numbers wherever the file has
// a list.
TEST(LevelFiles, BuilderPutsEveryPartWhereTheFileSays) {
  sr::MemoryKeyValueStore store;
  game::PP::SetStore(&store);
  sr::Runtime rt;
  const content::LevelSet set = content::LoadLevels(kFormatLevels);
  content::RegisterLevels(rt, set, std::make_shared<content::LevelBuilder>());
  auto& container = rt.CreateGameObject("Levels");
  // With the container at the origin, world positions inside the level equal the coordinates in
  // the file. The comparisons of position() below depend on that.
  container.transform().SetLocalPosition({0.0f, 0.0f, 0.0f});
  sr::GameObject& level = rt.Instantiate("Level_01", &container.transform());

  ASSERT_NE(level.GetComponent<game::Level>(), nullptr);
  EXPECT_EQ(level.GetComponent<game::Level>()->WallData.WallDataList.size(), 3u);
  auto* path = level.GetComponentInChildren<game::PathManager>(true);
  ASSERT_NE(path, nullptr);
  const sr::Path p = path->GetPath();
  ASSERT_EQ(p.waypoints().size(), 3u);
  EXPECT_EQ(p.waypoints().back(), glm::vec3(0, 0, -120));

  sr::GameObject* finish = Child(level, "Finish");
  ASSERT_NE(finish, nullptr);
  auto* fp = finish->GetComponent<game::Finish_Point>();
  ASSERT_NE(fp, nullptr);
  EXPECT_TRUE(fp->IsChest);
  ASSERT_TRUE(fp->Chest_Transform);
  EXPECT_EQ(fp->Chest_Transform->gameObject().name, "Lid");
  EXPECT_EQ(finish->transform().position(), glm::vec3(0, 0, -110));
  auto* finishBox = finish->GetComponent<sr::BoxCollider>();
  ASSERT_NE(finishBox, nullptr);
  EXPECT_TRUE(finishBox->isTrigger);
  EXPECT_FLOAT_EQ(finishBox->size.x, 10.0f);  // the whole road: no squad can slip past

  int rows = 0;
  // Pairs the components with the file's rows by counting, so it relies on the search returning
  // them in the order in which the file lists them. files[1] is Level_01, the level instantiated
  // above.
  for (auto* spikes : level.GetComponentsInChildren<game::Spikes>()) {
    const auto& want = set.files[1].spikes[static_cast<std::size_t>(rows)];
    EXPECT_EQ(spikes->transform().position(), want.position);
    auto* box = spikes->GetComponent<sr::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isTrigger);
    EXPECT_FLOAT_EQ(box->size.x, want.width);
    EXPECT_FLOAT_EQ(box->size.z, want.depth);
    // Compares presence with the flag in both directions: a moving row without an animation fails,
    // and so does a still row that was given one.
    EXPECT_EQ(spikes->GetComponent<sr::TweenAnimation>() != nullptr, want.moving);
    ++rows;
  }
  EXPECT_EQ(rows, 2);
  // The road covers the level from behind the start to its end.
  sr::GameObject* road = Child(level, "Road");
  ASSERT_NE(road, nullptr);
  // 135 units divided by 40 is 3.375, and the last, partly used segment still has to be there,
  // which gives 4.
  EXPECT_EQ(road->transform().childCount(), 4);  // 10 + 125 units in segments of 40
  // The root's own component is part of the count, so 1 means that no further Level sits below it.
  EXPECT_EQ(level.GetComponentsInChildren<game::Level>().size(), 1u);
  game::PP::SetStore(nullptr);
}

// How MakeFile lays a case down on disk. Text is the default and writes the case's text; the other
// values make things that a literal in the table cannot express.
enum class Make { Text, Directory, Fifo, Huge, Deep };

// One unreadable or invalid level file. The name serves both as the scratch folder and as the
// suffix of the test's name, so it must be unique and made of letters, digits and underscores.
// `why` is a fragment that the logged error must contain, not the whole message.
struct BadFile {
  const char* name;
  const char* text;  // nullptr: the file is missing
  const char* why;
  Make make = Make::Text;
};

// A level file of the given text, or a directory, a FIFO, a file past the size limit or one nested
// past the depth limit under that name.
void MakeFile(const fs::path& file, const BadFile& c) {
  switch (c.make) {
    case Make::Text:
      // Without a text nothing is written: the folder exists but the file does not, which is the
      // "missing" case.
      if (c.text) Write(file, c.text);
      break;
    case Make::Directory:
      fs::create_directories(file);
      break;
    case Make::Fifo:
      // Opening a FIFO for reading normally blocks until a writer appears, and there is none here.
      // The reader therefore has to look at the kind of file first, or this case would hang
      // instead of failing.
      ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
      break;
    case Make::Huge:
      // The filler alone is as long as the limit, so the whole file is above it whatever the limit
      // is. The text is valid JSON with an unknown key \"x\"; the case expects the complaint about
      // size, so the size has to be judged before the keys.
      Write(file, R"({"roadLength": 50, "path": [[0,0,0],[0,0,-40]], "finish": {"position": [0,0,-30]}, "x": ")" +
                      std::string(sr::kMaxJsonFileBytes, 'a') + "\"}");
      break;
    case Make::Deep:
      // The brackets balance and take 200000 bytes, well under the size limit of 1048576, so it is
      // the depth limit of 32 that has to stop this file. A recursive parser without such a limit
      // could run out of stack.
      Write(file, std::string(100000, '[') + std::string(100000, ']'));
      break;
  }
}

class BadLevelFileTest : public ::testing::TestWithParam<BadFile> {};

// Runs one bad file through ReadLevelFile and checks both results: the single log line, which must
// carry the path and the reason, and the replacement level, which must be good enough to play.
TEST_P(BadLevelFileTest, BecomesAPlainLevelWithOneErrorLine) {
  const BadFile c = GetParam();
  const fs::path file = ScratchDir(c.name) / "level_05.json";
  MakeFile(file, c);
  sr::LogCapture log;
  const LevelFile level = content::ReadLevelFile(file.string());
  // Must be an ASSERT: with an empty log the call to front() below would be undefined.
  ASSERT_EQ(log.ErrorCount(), 1);
  const std::string line = log.Lines().front().text;
  EXPECT_NE(line.find(file.string()), std::string::npos) << line;
  EXPECT_NE(line.find(c.why), std::string::npos) << line;
  EXPECT_TRUE(level.fallback);
  // The name comes from the file name, level_05.json, since the content could not be used. An
  // order of play that lists Level_05 therefore still finds a level under that name.
  EXPECT_EQ(level.name, "Level_05");
  ASSERT_GE(level.waypoints.size(), 2u);
  // Levels run towards -Z, so a finish ahead of the start has a negative z.
  EXPECT_LT(level.finish.position.z, 0.0f);
  // The plain level passes the content check: the game stays playable.
  EXPECT_TRUE(content::CheckLevel(level, content::LevelBuilder()).empty());
}

// Indexes in the expected messages count from 0: in \"bad_point\" the second waypoint, [0,-40], is
// reported as waypoint 1. The lambda at the end names the tests after the case instead of after
// its position in the list, so inserting a case does not rename the others.
INSTANTIATE_TEST_SUITE_P(
    Files, BadLevelFileTest,
    ::testing::Values(BadFile{"missing", nullptr, "cannot open"}, BadFile{"truncated", "{\"roadLength\": 10", "not valid JSON"},
                      BadFile{"array", "[1, 2]", "one JSON object"},
                      BadFile{"no_finish", R"({"roadLength": 50, "path": [[0,0,0],[0,0,-40]]})", "no \"finish\""},
                      BadFile{"one_waypoint", R"({"roadLength": 50, "path": [[0,0,0]], "finish": {"position": [0,0,-30]}})",
                              "at least 2 waypoints"},
                      BadFile{"bad_point",
                              R"({"roadLength": 50, "path": [[0,0,0],[0,-40]], "finish": {"position": [0,0,-30]}})",
                              "waypoint 1 must be [x, y, z]"},
                      BadFile{"typo",
                              R"({"roadLength": 50, "path": [[0,0,0],[0,0,-40]], "finish": {"position": [0,0,-30]},
                                  "spike": []})",
                              "unknown key \"spike\""},
                      BadFile{"zero_width",
                              R"({"roadLength": 50, "path": [[0,0,0],[0,0,-40]], "finish": {"position": [0,0,-30]},
                                  "spikes": [{"position": [0,0,-10], "width": 0, "depth": 1}]})",
                              "spikes 0 \"width\" must be a number from 0.1 to 40"},
                      // Finite as a double, infinite as a float.
                      BadFile{"float_overflow", R"({"roadLength": 1e39, "path": [[0,0,0],[0,0,-40]],
                                  "finish": {"position": [0,0,-30]}})",
                              "\"roadLength\" must be a number from 10 to 2000"},
                      BadFile{"far_waypoint", R"({"roadLength": 50, "path": [[0,0,0],[0,0,-4e6]],
                                  "finish": {"position": [0,0,-30]}})",
                              "waypoint 1 has a coordinate outside -10000 to 10000"},
                      BadFile{"wide_road", R"({"roadLength": 50, "roadWidth": 1e9, "path": [[0,0,0],[0,0,-40]],
                                  "finish": {"position": [0,0,-30]}})",
                              "\"roadWidth\" must be a number from 2 to 40"},
                      BadFile{"text_length", R"({"roadLength": "50", "path": [[0,0,0],[0,0,-40]],
                                  "finish": {"position": [0,0,-30]}})",
                              "\"roadLength\" must be a number"},
                      BadFile{"finish_list", R"({"roadLength": 50, "path": [[0,0,0],[0,0,-40]], "finish": [0,0,-30]})",
                              "no \"finish\" object"},
                      BadFile{"spikes_object", R"({"roadLength": 50, "path": [[0,0,0],[0,0,-40]],
                                  "finish": {"position": [0,0,-30]}, "spikes": {"position": [0,0,-10]}})",
                              "\"spikes\" must be a list"},
                      BadFile{"wall_health_huge", R"({"roadLength": 50, "path": [[0,0,0],[0,0,-40]],
                                  "finish": {"position": [0,0,-30]}, "wallData": [18446744073709551615]})",
                              "whole numbers from 0 to 1000000"},
                      BadFile{"wall_health_text", R"({"roadLength": 50, "path": [[0,0,0],[0,0,-40]],
                                  "finish": {"position": [0,0,-30]}, "wallData": ["10"]})",
                              "whole numbers from 0 to 1000000"},
                      BadFile{"type_number", R"({"roadLength": 50, "path": [[0,0,0],[0,0,-40]],
                                  "finish": {"position": [0,0,-30]}, "objects": [{"type": 7, "position": [0,0,-5]}]})",
                              "object 0 needs a \"type\""},
                      BadFile{"chest_text", R"({"roadLength": 50, "path": [[0,0,0],[0,0,-40]],
                                  "finish": {"position": [0,0,-30], "chest": "yes"}})",
                              "\"chest\" must be true or false"},
                      BadFile{"directory", nullptr, "is a directory", Make::Directory},
                      BadFile{"fifo", nullptr, "is not a regular file", Make::Fifo},
                      BadFile{"huge", nullptr, "larger than 1048576 bytes", Make::Huge},
                      BadFile{"deep", nullptr, "nested deeper than 32", Make::Deep}),
    [](const auto& info) { return std::string(info.param.name); });

// An object whose params its type's check refuses is left out with one error line, in the game and
// in the content check alike, and the rest of the level is built.
TEST(LevelFiles, ObjectWhoseCheckFailsIsLeftOutAndTheRestBuilds) {
  // ParseLevel succeeds here although three of the five objects have bad params: they are left to
  // the check of the object's type, which CheckLevel and Build both apply. `why` is filled for the
  // failure message in case the parse is refused after all.
  std::string why;
  auto level = content::ParseLevel(nlohmann::json::parse(R"({"roadLength": 50, "path": [[0,0,0],[0,0,-45]],
      "finish": {"position": [0,0,-40]}, "objects": [
        {"type": "decoration", "position": [7,0,-10], "params": {"kind": "tree", "scale": 1e30}},
        {"type": "decoration", "position": [7,0,-20], "params": {"kind": "rock"}},
        {"type": "wall_smashing", "position": [0,0,-30], "params": {"width": "wide"}},
        {"type": "spawn_point", "position": [0,0,-5], "params": {"count": 2}},
        {"type": "wall_smashing", "position": [0,0,-35], "params": {"width": 8, "depth": 2}}]})"),
                                   "Level_07", &why);
  ASSERT_TRUE(level) << why;
  const content::LevelBuilder builder;
  const std::vector<std::string> problems = content::CheckLevel(*level, builder);
  // The problems come in the order of the objects, and the indexes 0, 2 and 3 are places in the
  // file's list. The scale of 1e30 fits in a float, so it is the range from 0.1 to 10 that refuses
  // it.
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_EQ(problems[0], "object 0 (decoration) \"scale\" must be a number from 0.1 to 10");
  EXPECT_EQ(problems[1], "object 2 (wall_smashing) \"width\" must be a number from 0.1 to 100");
  EXPECT_EQ(problems[2], "object 3 (spawn_point) has an unknown key \"count\"");

  sr::MemoryKeyValueStore store;
  game::PP::SetStore(&store);
  sr::Runtime rt;
  sr::LogCapture log;
  sr::GameObject& root = builder.Build(rt, *level);
  // The same three objects that CheckLevel named, one line for each. As an ASSERT it also guards
  // the access to Lines()[0].
  ASSERT_EQ(log.ErrorCount(), 3);
  EXPECT_NE(log.Lines()[0].text.find("Level_07: object 0 (decoration) \"scale\""), std::string::npos)
      << log.Lines()[0].text;
  EXPECT_EQ(Child(root, "decoration_0"), nullptr);
  // Objects are named by type and index in the file, and the numbers do not close up when one is
  // left out: the rock stays decoration_1 and the last wall stays wall_smashing_4.
  EXPECT_NE(Child(root, "decoration_1"), nullptr);
  EXPECT_EQ(Child(root, "wall_smashing_2"), nullptr);
  EXPECT_EQ(Child(root, "spawn_point_3"), nullptr);
  sr::GameObject* wall = Child(root, "wall_smashing_4");
  ASSERT_NE(wall, nullptr);
  // Width 8 and depth 2 come from the params. The file gives no height, so the 3 is the builder's
  // own value.
  EXPECT_EQ(wall->GetComponent<sr::BoxCollider>()->size, glm::vec3(8.0f, 3.0f, 2.0f));
  EXPECT_NE(Child(root, "Finish"), nullptr);
  game::PP::SetStore(nullptr);
}

// One wrong entry discards the whole order, not just that entry: Level_03 has no file, so the two
// files present are repeated in name order up to 16 places.
TEST(LevelFiles, BadOrderPlaysTheFilesInNameOrderWithOneErrorLine) {
  const fs::path dir = ScratchDir("bad_order");
  fs::copy_file(kFormatLevels + "/level_00.json", dir / "level_00.json");
  fs::copy_file(kFormatLevels + "/level_01.json", dir / "level_01.json");
  Write(dir / "order.json", R"({"order": ["Level_00", "Level_03"]})");
  sr::LogCapture log;
  const content::LevelSet set = content::LoadLevels(dir.string());
  ASSERT_EQ(log.ErrorCount(), 1);
  EXPECT_NE(log.Lines().front().text.find("Level_03"), std::string::npos);
  ASSERT_EQ(set.order.size(), 16u);
  // Even places hold Level_00 and odd ones Level_01, so place 15, the last, is Level_01.
  for (std::size_t i = 0; i < set.order.size(); ++i) EXPECT_EQ(set.order[i], i % 2 ? "Level_01" : "Level_00");
}

// With nothing to read, the loader makes up one plain level called Level_00 and puts it in all 16
// places, so the game still has the number of templates it needs.
TEST(LevelFiles, EmptyFolderStillGivesSixteenPlayableTemplates) {
  const fs::path dir = ScratchDir("empty");
  sr::LogCapture log;
  const content::LevelSet set = content::LoadLevels(dir.string());
  EXPECT_EQ(log.ErrorCount(), 2);  // no level files; no order
  ASSERT_EQ(set.files.size(), 1u);
  EXPECT_TRUE(set.files[0].fallback);
  EXPECT_EQ(set.order, std::vector<std::string>(16, "Level_00"));
}

// Adds a failure per reported line instead of comparing counts, so a single run shows everything
// that is wrong with the assets. Problems and design limits are separate lists; the shipped
// content must have neither.
TEST(ContentCheck, ShippedContentIsSound) {
  const content::ContentReport report = content::CheckContent(kAssets);
  for (const auto& p : report.problems) ADD_FAILURE() << p;
  for (const auto& p : report.designLimits) ADD_FAILURE() << p;
  EXPECT_GE(report.levelFiles, content::kMinLevelTemplates);
  EXPECT_GE(report.templates, content::kMinLevelTemplates);
}

// The limits that hang on a level's place in the order of play, and the length of every level: the
// shipped set, each limit broken in a copy of it.
TEST(ContentCheck, OrderOfPlayLimitsAreEachNamed) {
  const fs::path dir = ScratchDir("order_limits");
  // Works on a full copy, so the edits below leave the shipped assets untouched and everything not
  // edited stays as shipped.
  fs::copy(kAssets, dir, fs::copy_options::recursive);
  // The input stream is a temporary that closes once the parse is done. The file is reopened for
  // writing, which empties it, after the whole document is in memory.
  auto edit = [&](const char* file, auto&& change) {
    const fs::path path = dir / "levels" / file;
    nlohmann::json doc = nlohmann::json::parse(std::ifstream(path));
    change(doc);
    std::ofstream(path) << doc.dump();
  };
  // Erasing invalidates iterators, so the loop goes on from the one erase returns and asks for
  // end() again on every pass.
  auto drop = [](nlohmann::json& doc, const char* type) {
    auto& objects = doc["objects"];
    for (auto it = objects.begin(); it != objects.end();) it = (*it)["type"] == type ? objects.erase(it) : it + 1;
  };
  edit("level_01.json", [&](nlohmann::json& doc) { drop(doc, "block"); doc["wallData"] = nlohmann::json::array(); });
  // Two faults in one level, which must give two separate lines for entry 3 below.
  edit("level_03.json", [&](nlohmann::json& doc) { drop(doc, "bonus_marker"); drop(doc, "enemy"); });
  edit("level_02.json", [](nlohmann::json& doc) {
    doc["objects"].push_back({{"type", "wood_wall"}, {"position", {0, 0, -20}}});
  });
  // This limit belongs to the level itself, not to its place in the order, which is why its
  // message names the file instead of an entry. The shortened run takes 10.0 seconds, under the
  // minimum of 25.
  edit("level_00.json", [](nlohmann::json& doc) {
    doc["finish"]["position"] = {0, 0, -60};
    doc["spikes"] = nlohmann::json::array();
  });
  const content::ContentReport report = content::CheckContent(dir.string());
  EXPECT_EQ(report.problems, std::vector<std::string>{});  // the game plays every one of these
  auto has = [&](const std::string& text) {
    for (const auto& p : report.designLimits)
      if (p.find(text) != std::string::npos) return true;
    return false;
  };
  // Entries count from 0, so entry 1 is the second level.
  EXPECT_TRUE(has("entry 1 (Level_01) has 0 breakable blocks; the second level needs at least 15"));
  EXPECT_TRUE(has("entry 3 (Level_03) is a bonus level without its bonus run"));
  EXPECT_TRUE(has("entry 3 (Level_03) is a bonus level without an insect carrying a human figure"));
  EXPECT_TRUE(has("entry 2 (Level_02) places wooden walls"));
  EXPECT_TRUE(has("level_00.json: the finish is 10.0 seconds of running from the start; a level lasts 25 to 60"));
  // Together with the five different texts above, the total shows that the edits caused no further
  // complaint.
  EXPECT_EQ(report.designLimits.size(), 5u) << ::testing::PrintToString(report.designLimits);
}

TEST(ContentCheck, BrokenFolderHasEveryFaultNamed) {
  // The fixture is reached from the asset folder, so this path depends on the assets and the tests
  // lying side by side.
  const std::string dir = kAssets + "/../tests/content/fixtures/broken";
  const content::ContentReport report = content::CheckContent(dir);
  // File and text must occur in the same line, so a matching complaint about another file does not
  // count.
  auto has = [&](const std::string& file, const std::string& text) {
    for (const auto& p : report.problems)
      if (p.find(file) != std::string::npos && p.find(text) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("level_00.json", "waypoint 2 (z = -40) does not run towards -Z"));
  EXPECT_TRUE(has("level_00.json", "waypoint 3 (7, -90) lies off the road"));
  EXPECT_TRUE(has("level_00.json", "the finish at (-4, -60) is"));
  EXPECT_TRUE(has("level_00.json", "spikes 0 leave no free lane"));
  EXPECT_TRUE(has("level_00.json", "spikes 2 (x 2 to 6, z = -20) reach off the road"));
  EXPECT_FALSE(has("level_00.json", "spikes 2 leave no free lane"));  // alone in its row it leaves room
  EXPECT_TRUE(has("level_00.json", "unknown type \"teleporter\""));
  EXPECT_TRUE(has("level_01.json", "not valid JSON"));
  EXPECT_TRUE(has("level_02.json", "unknown key \"spike\""));
  EXPECT_TRUE(has("order.json", "3 level templates; the game needs at least 16"));
  EXPECT_TRUE(has("order.json", "entry 2 (\"Level_09\") names no level file"));
  EXPECT_TRUE(has("upgrades.json", "no rows"));
  EXPECT_TRUE(has("bullet_colors.json", "3 colours"));
  // The total covers one problem more than the twelve texts looked up above. Any change to the
  // broken folder or to the checks that adds or removes a line has to be reflected here.
  EXPECT_EQ(report.problems.size(), 13u);
  ASSERT_EQ(report.designLimits.size(), 1u);
  EXPECT_NE(report.designLimits[0].find("level_00.json: the finish is 13.2 seconds of running from the start"),
            std::string::npos);
}

// ---------------------------------------------------------------- the levels in the game scene

class LevelPlayTest : public ::testing::Test {
 protected:
  // Loads the tables and clips once for the whole suite, then swaps in the two format levels, so
  // stored level 0 is Level_00 and stored level 1 is Level_01. SpikeLaneTest is a suite of its own
  // and inherits this, so it loads its own library.
  static void SetUpTestSuite() {
    library = std::make_unique<content::ContentLibrary>(content::ContentLibrary::Load());
    library->levels = content::LoadLevels(kFormatLevels);
  }
  static void TearDownTestSuite() { library.reset(); }
  static inline std::unique_ptr<content::ContentLibrary> library;

  // Declared before the runtime and therefore destroyed after it. TearDown detaches the store from
  // PP before either goes away.
  sr::MemoryKeyValueStore store;
  sr::Runtime rt{5};
  int newSkins = 0, fails = 0;

  void SetUp() override { game::PP::SetStore(&store); }
  void TearDown() override { game::PP::SetStore(nullptr); }

  // Loads the game scene for stored level `n` and runs a stand-in squad (a kinematic "Player" box
  // held at world x below a root carried along the level's path) until the level ends.
  void Play(int n, float x) {
    // The stored number has to be set before the scene loads, because it decides which level the
    // scene places.
    store.SetInt(game::PP::CurrentLevelNumber_Key, n);
    content::RegisterScenes(rt, *library);
    rt.LoadScene(content::kGameScene);
    rt.Step(kFrame);
    rt.Step(kFrame);
    auto* controller = game::Game_Controller::Instance;
    ASSERT_NE(controller, nullptr);
    controller->OnNewSkin.AddUnowned([this] { ++newSkins; });
    controller->OnMissionFail.AddUnowned([this] { ++fails; });
    auto* lm = game::Reference_Manager::instance->Level_Manager.Get();
    // Only two level files exist, but the order of play repeats them up to 16 places.
    ASSERT_EQ(lm->levels.size(), 16u);
    auto* path = lm->Levels_Transform->gameObject().GetComponentInChildren<game::PathManager>(true);
    ASSERT_NE(path, nullptr);

    rt.BeginBatch();
    auto& root = rt.CreateGameObject("Squad_Root");
    auto& mover = root.AddComponent<sr::PathMover>();
    auto& squad = rt.CreateGameObject("Squad", &root.transform());
    squad.tag = "Player";
    // The box is 1 high, so a centre at y = 0.5 rests it on y = 0.
    squad.transform().SetLocalPosition({x, 0.5f, 0.0f});
    squad.AddComponent<sr::Rigidbody>().isKinematic = true;
    squad.AddComponent<sr::BoxCollider>().SetSize({1.2f, 1.0f, 1.0f});
    rt.EndBatch();
    mover.SetPath(path->GetPath());
    mover.SetSpeed(25.0f);
    mover.StartMoving();
    // Stopping the mover is what ends the loop below. It also keeps a squad that failed at the
    // spikes from being carried on to the finish, which would raise the second event and spoil the
    // counts.
    controller->OnNewSkin.AddUnowned([&] { mover.Stop(); });
    controller->OnMissionFail.AddUnowned([&] { mover.Stop(); });
    // The squad steers in world x (the root turns to face along the path, towards -Z).
    auto steer = [&] {
      // Overwrites x alone and keeps the progress along the path. Without it the turned root would
      // mirror the offset: facing -Z, a local x of 3 lies at world x = -3, which is in the spikes
      // instead of the free lane.
      glm::vec3 at = squad.transform().position();
      squad.transform().SetPosition({x, at.y, at.z});
    };
    // Steers once before the first step, so the box does not spend a frame in the mirrored lane.
    steer();
    // The bound stops a run in which no event arrives. At 25 units a second, 120 units of path
    // take 4.8 seconds, far less than the 20 allowed.
    for (int f = 0; f < 60 * 20 && mover.isMoving(); ++f) {
      rt.Step(kFrame);
      steer();
    }
    // Lets the tests confirm that the intended level was played, since the event counts alone
    // would not tell one level from another.
    placed = lm->currentLevel()->name;
  }
  std::string placed;
};

TEST_F(LevelPlayTest, FinishLevelEndsInNewSkin) {
  Play(0, 0.0f);
  EXPECT_EQ(placed, "Level_00");
  EXPECT_EQ(newSkins, 1);
  EXPECT_EQ(fails, 0);
}

// World x at which the squad is held, and whether the spikes are expected to stop it there.
struct LaneCase {
  float x;
  bool fails;
};

// Uses WithParamInterface because LevelPlayTest already derives from ::testing::Test;
// TestWithParam would bring in that base a second time.
class SpikeLaneTest : public LevelPlayTest, public ::testing::WithParamInterface<LaneCase> {};

TEST_P(SpikeLaneTest, SpikesFailTheSquadUnlessItKeepsToTheFreeLane) {
  const LaneCase c = GetParam();
  Play(1, c.x);
  EXPECT_EQ(placed, "Level_01");
  // Exactly one of the two events is expected, and exactly once, so both counters are checked in
  // every case.
  EXPECT_EQ(fails, c.fails ? 1 : 0) << "x = " << c.x;
  EXPECT_EQ(newSkins, c.fails ? 0 : 1) << "x = " << c.x;
}

// The squad is 1.2 wide and the first row covers x from -5 to 1.5 where the file places it. At x =
// 0 the squad spans -0.6 to 0.6 and is hit, and so it is at -3.5. At x = 3 it spans 2.4 to 3.6,
// which clears that span by 0.9. At 4.5 it reaches 5.1, yet still overlaps the finish trigger,
// which is 10 wide.
INSTANTIATE_TEST_SUITE_P(Lanes, SpikeLaneTest,
                         ::testing::Values(LaneCase{0.0f, true}, LaneCase{-3.5f, true}, LaneCase{3.0f, false},
                                           LaneCase{4.5f, false}));

}  // namespace
