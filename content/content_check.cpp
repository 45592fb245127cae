// The content check. Levels are read with the strict parser (not the forgiving loader) so a bad file
// is a problem here, never a silent plain level; tables are read with their own loaders and every
// error line they would write becomes a problem.
#include "content/content_check.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <map>
#include <set>

#include "content/level_objects/enemies.h"
#include "content/level_objects/gates.h"
#include "content/squad_builder.h"
#include "game/player/levels_ref.h"
#include "engine/core/json_file.h"
#include "engine/core/log.h"
#include "engine/path/path.h"
#include "game/data/color_data_sheet.h"
#include "game/data/upgrade_data.h"

namespace content {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The {:g} format drops trailing zeros and keeps six significant digits, so 3.0f reads "3" and
// 2.5f reads "2.5" in a problem line.
std::string F(float v) { return fmt::format("{:g}", static_cast<double>(v)); }

// Appends one line for each rule the waypoints break and goes on, so a single run shows every bad
// waypoint. Only a path of fewer than two waypoints ends the check early, since the tests below
// read w[0] and compare neighbours.
void CheckPath(const LevelFile& level, std::vector<std::string>& out) {
  const auto& w = level.waypoints;
  const float half = level.roadWidth * 0.5f;
  if (w.size() < 2) {
    out.push_back("the path has fewer than 2 waypoints");
    return;
  }
  // The squad can steer sideways, so x may be off by as much as its steering range, while z must
  // be within the start tolerance.
  if (std::abs(w[0].z) > kStartTolerance || std::abs(w[0].x) > kSquadMaxX)
    out.push_back(fmt::format("the path starts at ({}, {}), not near the squad's start at the origin", F(w[0].x),
                              F(w[0].z)));
  for (std::size_t i = 0; i < w.size(); ++i) {
    // Written as "not less than" so that two waypoints at the same z are reported too, as is a z
    // that is NaN.
    if (i > 0 && !(w[i].z < w[i - 1].z))
      out.push_back(fmt::format("waypoint {} (z = {}) does not run towards -Z from waypoint {} (z = {})", i, F(w[i].z),
                                i - 1, F(w[i - 1].z)));
    // The road covers z from 0 down to -roadLength; the start tolerance is allowed again here so a
    // first waypoint accepted above is not reported as off the road.
    if (std::abs(w[i].x) > half || w[i].z < -level.roadLength || w[i].z > 0.0f + kStartTolerance)
      out.push_back(fmt::format("waypoint {} ({}, {}) lies off the road ({} wide, to z = -{})", i, F(w[i].x), F(w[i].z),
                                F(level.roadWidth), F(level.roadLength)));
  }
}

// Walks the path in small steps to find the point nearest the finish in the XZ plane, then judges
// both how far off the path the finish is and how far along it lies. Height is ignored.
void CheckFinish(const LevelFile& level, std::vector<std::string>& out) {
  // CheckPath has already reported a path this short.
  if (level.waypoints.size() < 2) return;
  const sr::Path path(level.waypoints);
  const glm::vec2 finish(level.finish.position.x, level.finish.position.z);
  // Sampled every 0.1 units (counted in whole steps: a float stepped by 0.1 stops growing far out).
  float best = INFINITY, bestAt = 0.0f;
  // A path of 95.05 units gives 951 steps, each a little under 0.1. The cap bounds the work: past
  // 100000 units the steps grow longer instead of more numerous.
  const int steps = std::min(static_cast<int>(std::ceil(path.length() / 0.1f)), 1000000);
  for (int k = 0; k <= steps; ++k) {
    // The distance is worked out from k each time, so rounding does not add up. The inner max
    // avoids dividing by zero on a path of zero length, and the outer min keeps rounding from
    // going past the end.
    const float at = std::min(path.length() * static_cast<float>(k) / static_cast<float>(std::max(steps, 1)), path.length());
    const glm::vec3 p = path.PointAt(at);
    const float gap = glm::distance(glm::vec2(p.x, p.z), finish);
    // Strictly less, so of equally near points the one reached first counts.
    if (gap < best) best = gap, bestAt = at;
  }
  if (best > kFinishOffPath)
    out.push_back(fmt::format("the finish at ({}, {}) is {} off the path", F(finish.x), F(finish.y), F(best)));
  else if (bestAt > path.length() - 1.0f)
    out.push_back("the finish lies at the path's end: the squad stops before it reaches the finish");
  // Tested apart from the distance to the path, so one misplaced finish can give two lines.
  if (std::abs(level.finish.position.x) > level.roadWidth * 0.5f || level.finish.position.z < -level.roadLength)
    out.push_back("the finish lies off the road");
}

// Checks each row for its place on the road, then for whether it and the rows beside it still
// leave a gap wide enough to steer through.
void CheckSpikes(const LevelFile& level, std::vector<std::string>& out) {
  const float half = level.roadWidth * 0.5f;
  const auto& spikes = level.spikes;
  for (std::size_t i = 0; i < spikes.size(); ++i) {
    const LevelSpikes& s = spikes[i];
    const float left = s.position.x - s.width * 0.5f, right = s.position.x + s.width * 0.5f;
    // The 0.01 of slack lets a row that spans the road exactly pass despite float rounding.
    if (left < -half - 0.01f || right > half + 0.01f || s.position.z > 0.0f || s.position.z < -level.roadLength)
      out.push_back(fmt::format("spikes {} (x {} to {}, z = {}) reach off the road ({} wide, to z = -{})", i, F(left),
                                F(right), F(s.position.z), F(level.roadWidth), F(level.roadLength)));
    // Levels run towards -Z, so a smaller z is further along.
    if (s.position.z < level.finish.position.z)
      out.push_back(fmt::format("spikes {} lie past the finish: the squad never reaches them", i));

    // Every row that overlaps this one along the road blocks together with it.
    std::vector<std::pair<float, float>> blocked;
    // The row meets itself here as well, so the list always holds at least its own span if its
    // depth is above zero. Rows of depth 1 whose centres are 0.8 apart overlap; at 1.0 apart they
    // only touch and do not count.
    for (const LevelSpikes& o : spikes)
      if (std::abs(o.position.z - s.position.z) < (o.depth + s.depth) * 0.5f)
        blocked.emplace_back(std::max(o.position.x - o.width * 0.5f, -half), std::min(o.position.x + o.width * 0.5f, half));
    std::sort(blocked.begin(), blocked.end());
    // Sweeps from left to right, with `from` as the right edge of everything blocked so far. For a
    // steering range of -2 to 2 and spans -1 to 0.5 and 0 to 1, the gaps come out as 1, -0.5 and
    // finally 1, so the widest is 1. The sweep relies on the spans being sorted by left edge.
    float widest = 0.0f, from = kSquadMinX;
    for (const auto& [l, r] : blocked) {
      // A span may begin beyond the squad's reach; the min stops the gap at the steering limit.
      widest = std::max(widest, std::min(l, kSquadMaxX) - from);
      // The max keeps a narrow span that lies inside a wider one from pulling the edge back to the
      // left.
      from = std::max(from, r);
    }
    // The gap to the right of the last span, which the loop does not measure.
    widest = std::max(widest, kSquadMaxX - from);
    if (widest < kMinFreeLane)
      out.push_back(fmt::format("spikes {} leave no free lane: the widest gap the squad can steer into is {} (needs {})",
                                i, F(std::max(widest, 0.0f)), F(kMinFreeLane)));
  }
}

// Runs a table loader and turns each error line it writes into a problem.
template <class Load>
void CheckTable(const std::string& file, Load&& load, std::vector<std::string>& out) {
  // The capture has to exist before load() runs, or the loader's error lines would be missed. What
  // load() returns is a further complaint of the caller's own, such as too few rows; an empty
  // string means none.
  sr::LogCapture log;
  std::string extra = load();
  for (const sr::LogLine& line : log.Lines())
    if (line.level == sr::LogLevel::Error) out.push_back(file + ": " + line.text);
  if (!extra.empty()) out.push_back(file + ": " + extra);
}


// Game seconds from the start to the finish at the squad's running speed (stops not counted).
float SecondsToFinish(const LevelFile& level) {
  // Zero stands for "no path to measure"; CheckOrderOfPlay skips such levels before it asks.
  if (level.waypoints.size() < 2) return 0.0f;
  const sr::Path path(level.waypoints);
  const glm::vec2 finish(level.finish.position.x, level.finish.position.z);
  float best = INFINITY, bestAt = 0.0f;
  // Steps of 0.5 are coarser than in CheckFinish, which is enough for a time in seconds.
  for (float d = 0.0f; d <= path.length(); d += 0.5f) {
    const glm::vec3 p = path.PointAt(d);
    const float gap = glm::distance(glm::vec2(p.x, p.z), finish);
    if (gap < best) best = gap, bestAt = d;
  }
  // Distance over the default speed: 150 units at a speed of 5 would be 30 seconds. A change to
  // the default in SquadSettings therefore moves every level's time.
  return bestAt / SquadSettings{}.CharacterSpeed;
}

bool CarriesHuman(const LevelObject& o) {
  if (o.type != "enemy" || !o.params.is_object()) return false;
  // A boolean "human" decides alone, even when it is false and "bonus" is true. Only when it is
  // absent or not a boolean does "bonus" count.
  if (o.params.contains("human") && o.params["human"].is_boolean()) return o.params["human"].get<bool>();
  return o.params.contains("bonus") && o.params["bonus"].is_boolean() && o.params["bonus"].get<bool>();
}

std::size_t Count(const LevelFile& level, std::string_view type) {
  return static_cast<std::size_t>(
      std::count_if(level.objects.begin(), level.objects.end(), [&](const LevelObject& o) { return o.type == type; }));
}

// The limits that depend on where a level stands in the order of play. Templates 8 to 15 repeat
// forever; eight is a multiple of four, so a template is a bonus level on every play or on none.
void CheckOrderOfPlay(const std::string& orderFile, const std::vector<std::string>& order,
                      const std::map<std::string, LevelFile, std::less<>>& levels, std::vector<std::string>& out) {
  // Every level played lasts its 25 to 60 seconds (test levels elsewhere may be shorter).
  for (const auto& [name, level] : levels) {
    // Walks the parsed levels and not the order, so a template listed twice is timed once.
    if (std::find(order.begin(), order.end(), name) == order.end() || level.waypoints.size() < 2) continue;
    const float seconds = SecondsToFinish(level);
    if (seconds < kMinLevelSeconds || seconds > kMaxLevelSeconds)
      out.push_back(fmt::format("{}: the finish is {:.1f} seconds of running from the start; a level lasts {} to {}",
                                level.path, static_cast<double>(seconds), F(kMinLevelSeconds), F(kMaxLevelSeconds)));
  }
  for (std::size_t i = 0; i < order.size(); ++i) {
    const auto it = levels.find(order[i]);
    // An entry with no parsed level was already reported by CheckContent, either as naming no file
    // or as a file that failed to parse.
    if (it == levels.end()) continue;
    const LevelFile& level = it->second;
    const std::string where = fmt::format("{}: entry {} ({})", orderFile, i, order[i]);
    // Level number 1 on the first skin gives blocks 12 to 14 their own health.
    if (i == 1 && Count(level, "block") < kLevelOneBlocks)
      out.push_back(fmt::format("{} has {} breakable blocks; the second level needs at least {}", where,
                                Count(level, "block"), kLevelOneBlocks));
    // Entries count from 0, so this picks 3, 7, 11 and so on: every fourth level played.
    if (i % 4 == 3) {
      if (Count(level, "bonus_marker") == 0 || Count(level, "wall_smashing") == 0)
        out.push_back(where + " is a bonus level without its bonus run (a smashing line and multiplier markers)");
      if (std::none_of(level.objects.begin(), level.objects.end(), CarriesHuman))
        out.push_back(where + " is a bonus level without an insect carrying a human figure");
    }
    // Walls stand from the fifth level on: one on an earlier level is never seen.
    if (i < 4 && Count(level, "wood_wall") > 0)
      out.push_back(where + " places wooden walls, which stand only from the fifth level on");
  }
}

}  // namespace

// Gathers the problems of one level without its file name, which CheckContent puts in front. The
// order is fixed: path, finish, spikes, single objects, then the gate and enemy checks that take
// the whole level.
std::vector<std::string> CheckLevel(const LevelFile& level, const LevelBuilder& builder) {
  std::vector<std::string> out;
  CheckPath(level, out);
  CheckFinish(level, out);
  CheckSpikes(level, out);
  for (std::size_t i = 0; i < level.objects.size(); ++i) {
    std::string why;
    if (!builder.CheckObject(level.objects[i], &why)) out.push_back(fmt::format("object {} {}", i, why));
  }
  for (std::string& line : CheckGateObjectsInLevel(level)) out.push_back(std::move(line));
  for (std::string& line : CheckEnemyObjectsInLevel(level)) out.push_back(std::move(line));
  return out;
}

// Reads everything it can and carries on after each failure, so one bad file does not hide the
// others. `levelFolder` replaces only the folder of levels and order.json; the tables are still
// read from `assetDir`.
ContentReport CheckContent(const std::string& assetDir, const LevelBuilder& builder, const std::string& levelFolder) {
  ContentReport report;
  auto& out = report.problems;
  const fs::path levelDir = levelFolder.empty() ? fs::path(assetDir) / "levels" : fs::path(levelFolder);

  std::vector<std::string> files;
  std::error_code ec;
  // The error_code forms do not throw on a missing or unreadable folder: the loop just ends, and
  // the empty list is reported below.
  for (fs::directory_iterator it(levelDir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind("level_", 0) == 0 && it->path().extension() == ".json") files.push_back(it->path().string());
  }
  // Directory order is unspecified; sorting keeps the report the same from run to run.
  std::sort(files.begin(), files.end());
  if (files.empty()) out.push_back(levelDir.string() + ": no level files (level_*.json)");
  report.levelFiles = static_cast<int>(files.size());

  // `names` holds every level file found, `parsed` only those that could be read. An order entry
  // for a broken file is thus not also reported as naming no file.
  std::set<std::string, std::less<>> names;
  std::map<std::string, LevelFile, std::less<>> parsed;
  for (const std::string& file : files) {
    std::string why;
    auto level = ParseLevelFile(file, &why);
    names.insert(TemplateNameFor(file));
    if (!level) {
      out.push_back(file + ": " + why);
      continue;
    }
    for (const std::string& p : CheckLevel(*level, builder)) out.push_back(file + ": " + p);
    // Moves the level away, so it must come after CheckLevel has read it.
    parsed.emplace(TemplateNameFor(file), std::move(*level));
  }

  const std::string orderFile = (levelDir / "order.json").string();
  std::string why;
  const std::optional<json> doc = sr::ReadJsonFile(orderFile, &why);
  if (!doc) {
    // The tests run left to right: "order" is looked up only once the document is known to be an
    // object that has it.
    out.push_back(orderFile + ": " + why);
  } else if (!doc->is_object() || !doc->contains("order") || !(*doc)["order"].is_array()) {
    out.push_back(orderFile + ": must hold {\"order\": [template names]}");
  } else {
    const json& order = (*doc)["order"];
    report.templates = static_cast<int>(order.size());
    if (order.size() < static_cast<std::size_t>(kMinLevelTemplates))
      out.push_back(fmt::format("{}: {} level templates; the game needs at least {}", orderFile, order.size(),
                                kMinLevelTemplates));
    for (std::size_t i = 0; i < order.size(); ++i)
      if (!order[i].is_string() || !names.count(order[i].get<std::string>()))
        out.push_back(fmt::format("{}: entry {} ({}) names no level file", orderFile, i, order[i].dump()));
    std::vector<std::string> names;
    // An entry that is not a string becomes an empty name and is not dropped, so later entries
    // keep their position, on which the bonus and wall rules depend.
    for (const json& entry : order) names.push_back(entry.is_string() ? entry.get<std::string>() : std::string());
    // These findings go to `designLimits`, apart from `problems`.
    CheckOrderOfPlay(orderFile, names, parsed, report.designLimits);
  }

  // The enemy tables every level draws its spawn-point insects from.
  game::Levels_Ref tables;
  FillEnemyInsectTables(tables);
  if (tables.Insects_For_Level.size() < 4 || tables.Insects_For_Bonus_Level.size() < 3)
    out.push_back(fmt::format("the enemy tables hold {} ordinary and {} bonus kinds; levels need 4 and 3",
                              tables.Insects_For_Level.size(), tables.Insects_For_Bonus_Level.size()));

  const std::string upgrades = (fs::path(assetDir) / "data" / "upgrades.json").string();
  // Rows count from level 0, so the last level a table reaches is one less than its number of
  // rows.
  CheckTable(upgrades, [&] {
    const auto table = game::Upgrade_Data::Load(upgrades);
    if (table.UpgradeData.size() < static_cast<std::size_t>(game::Upgrade_Data::RowsNeeded))
      return fmt::format("{} rows; the shop can reach level {}", table.UpgradeData.size(),
                         game::Upgrade_Data::RowsNeeded - 1);
    return std::string();
  }, out);
  const std::string colors = (fs::path(assetDir) / "data" / "bullet_colors.json").string();
  // Skins count from 0 as well, hence LargestSkin + 1 colours.
  CheckTable(colors, [&] {
    const auto sheet = game::ColorDataSheet::Load(colors);
    if (sheet.WebColors.size() < static_cast<std::size_t>(game::Upgrade_Data::LargestSkin + 1))
      return fmt::format("{} colours; every skin up to {} needs one", sheet.WebColors.size(),
                         game::Upgrade_Data::LargestSkin);
    return std::string();
  }, out);
  report.tables = 2;
  return report;
}

}  // namespace content
