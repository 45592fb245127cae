#include "game/level/health_text.h"

#include <cstdio>

#include "engine/ui/text.h"

namespace game {

namespace {
// Written into a fixed buffer first, so the label's string is assigned in place.
int Write(char (&buf)[32], float value) {
  return std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(value));
}
}  // namespace

std::string FormatF1(float value) {
  char buf[32];
  const int n = Write(buf, value);
  return std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0u);
}

void ShowF1(sr::Text* text, float value) {
  if (!text) return;
  char buf[32];
  const int n = Write(buf, value);
  text->text.assign(buf, n > 0 ? static_cast<std::size_t>(n) : 0u);
}

}  // namespace game
