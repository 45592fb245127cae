// Health labels: every health and gate count the game shows is written with exactly one decimal
// ("10" shows as "10.0", values below zero keep their minus sign).
// Guarantees: writing a label reuses the text's own storage, so a hit allocates nothing once the
// label has held a number of that length; a missing label is skipped.
#pragma once

#include <string>

namespace sr {
class Text;
}

namespace game {

// The one-decimal form of `value` ("12.5", "-0.5", "0.0").
std::string FormatF1(float value);

// Shows `value` in the one-decimal form on `text` (nothing when `text` is null).
void ShowF1(sr::Text* text, float value);

}  // namespace game
