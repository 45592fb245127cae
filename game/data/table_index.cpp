// TableIndex: clamp with one error line.
#include "game/data/table_index.h"

#include <algorithm>

#include "engine/core/log.h"

namespace game {

int TableIndex(int value, std::size_t size, std::string_view what) {
  // Must come first: with size 0 the unsigned size - 1 below would wrap round to a huge value.
  if (size == 0) {
    sr::Log::Error("{} {} has no table to read: the table is empty", what, value);
    return -1;
  }
  if (!OutsideTable(value, size)) return value;
  // Capped before the cast so that a huge size cannot overflow int; 20 rows give 19.
  const int last = static_cast<int>(std::min<std::size_t>(size - 1, 0x7fffffff));
  const int clamped = value < 0 ? 0 : last;
  sr::Log::Error("{} {} is outside the table of {} rows; using row {}", what, value, size, clamped);
  return clamped;
}

}  // namespace game
