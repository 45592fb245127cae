// TableIndex: turns a stored value (a skin, an upgrade level, a level number) into a row of a table.
// Guarantees: the result always addresses a row of a non-empty table; a value outside it (an old or
// tampered save) is clamped to the nearest end and reported with one error line naming what it was.
// An empty table has no row: the result is -1, also with one error line.
#pragma once

#include <cstddef>
#include <string_view>

namespace game {

int TableIndex(int value, std::size_t size, std::string_view what);

// True when TableIndex would clamp (or find no row), without logging anything.
inline bool OutsideTable(int value, std::size_t size) {
  return value < 0 || static_cast<std::size_t>(value) >= size;
}

}  // namespace game
