// WallData: the wall health table of a level, one entry per wall group (blocks 0-2 are group 0,
// blocks 3-5 group 1, ...). A level file carries its own table; several levels may share values.
// Guarantees: plain values, read by Level when it gives its breakable blocks their health.
#pragma once

#include <cstdint>
#include <vector>

namespace game {

struct WallInfo {
  std::int32_t healthAmount = 0;
};

struct WallData {
  std::vector<WallInfo> WallDataList;
};

}  // namespace game
