// The bonus-level rule, in the one place it lives: every fourth level is a bonus level (stored level
// numbers 3, 7, 11, ...), with its own leader, its own enemies, its label and its notice. A negative
// stored number (a damaged save) is never a bonus level, and no level number overflows the test.
#pragma once

namespace game {

inline constexpr int BonusLevelPeriod = 4;

constexpr bool IsBonusLevel(int levelNumber) {
  return levelNumber >= 0 && levelNumber % BonusLevelPeriod == BonusLevelPeriod - 1;
}

}  // namespace game
