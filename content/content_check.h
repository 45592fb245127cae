// The content check: every limit of the shipped levels and tables that the components do not check
// for themselves, so a content fault is found before a player meets it.
// Guarantees: reads the asset folder without changing anything and logs nothing; returns one line
// per problem ("<file>: <what is wrong>"), empty when the content is sound.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "content/level_builder.h"

namespace content {

// The squad's steering range (its scene clamp) and the narrowest lane it can pass spikes through.
inline constexpr float kSquadMinX = -4.5f;
inline constexpr float kSquadMaxX = 4.5f;
inline constexpr float kMinFreeLane = 2.5f;
// The squad starts on the first waypoint, which must lie this close to the level's origin.
inline constexpr float kStartTolerance = 5.0f;
// A finish further than this from the path (across the road) is missed by the squad.
inline constexpr float kFinishOffPath = 1.0f;

// A level lasts this long at the squad's running speed, from the start to the finish.
inline constexpr float kMinLevelSeconds = 25.0f;
inline constexpr float kMaxLevelSeconds = 60.0f;
// The second level on the first skin gives its blocks 12 to 14 a health of their own.
inline constexpr std::size_t kLevelOneBlocks = 15;

struct ContentReport {
  std::vector<std::string> problems;  // faults: what the game would not play as written
  // Where the level set breaks one of its design limits (a level's length, the second level's
  // blocks, the bonus levels' runs, walls before the fifth level): the game plays it as written,
  // but it is not a level to ship. A designer's hot reload plays such a folder anyway.
  std::vector<std::string> designLimits;
  int levelFiles = 0;
  int templates = 0;  // entries of the order of play
  int tables = 0;
};

// The levels come from `levelDir` when it is given (a designer's folder), else from assetDir/levels.
ContentReport CheckContent(const std::string& assetDir, const LevelBuilder& builder = LevelBuilder(),
                           const std::string& levelDir = "");

// The checks of one level, for the check above and for tests.
std::vector<std::string> CheckLevel(const LevelFile& level, const LevelBuilder& builder);

}  // namespace content
