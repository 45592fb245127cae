// ColorDataSheet: clamped look-up, the built-in sheet and the JSON loader.
#include "game/data/color_data_sheet.h"

#include <cmath>
#include <optional>
#include <nlohmann/json.hpp>

#include "engine/core/json_file.h"
#include "engine/core/log.h"
#include "game/data/table_index.h"

namespace game {

// An in-range skin returns first, so the normal look-up neither logs nor touches reported_.
glm::vec4 ColorDataSheet::ColorFor(int skin) const {
  if (!OutsideTable(skin, WebColors.size())) return WebColors[static_cast<std::size_t>(skin)];
  // An empty sheet has no entry to clamp to, so the answer is opaque white. TableIndex is called
  // here just for its error line, and its -1 is dropped.
  if (WebColors.empty()) {
    if (!reported_) TableIndex(skin, 0, "Bullet colour for skin");
    reported_ = true;
    return glm::vec4(1.0f);
  }
  // Repeats TableIndex's clamp without logging, for every miss after the first: with 20 colours,
  // skin 25 gives 19 and skin -3 gives 0.
  int index = skin < 0 ? 0 : static_cast<int>(WebColors.size()) - 1;
  if (!reported_) index = TableIndex(skin, WebColors.size(), "Bullet colour for skin");
  // Mutable, so this const look-up can set it; the empty and the clamped case share the one flag.
  reported_ = true;
  return WebColors[static_cast<std::size_t>(index)];
}

ColorDataSheet ColorDataSheet::BuiltIn() {
  ColorDataSheet sheet;
  sheet.WebColors = {
      {1.00f, 0.84f, 0.00f, 1.0f}, {0.00f, 0.90f, 1.00f, 1.0f}, {1.00f, 0.27f, 0.40f, 1.0f},
      {0.45f, 1.00f, 0.20f, 1.0f}, {0.75f, 0.35f, 1.00f, 1.0f}, {1.00f, 0.55f, 0.00f, 1.0f},
      {0.20f, 0.55f, 1.00f, 1.0f}, {1.00f, 0.40f, 0.85f, 1.0f}, {0.00f, 1.00f, 0.65f, 1.0f},
      {1.00f, 1.00f, 0.35f, 1.0f}, {1.00f, 0.15f, 0.15f, 1.0f}, {0.55f, 0.90f, 1.00f, 1.0f},
      {0.95f, 0.65f, 1.00f, 1.0f}, {0.70f, 1.00f, 0.55f, 1.0f}, {1.00f, 0.70f, 0.45f, 1.0f},
      {0.35f, 0.35f, 1.00f, 1.0f}, {1.00f, 0.90f, 0.70f, 1.0f}, {0.00f, 0.80f, 0.45f, 1.0f},
      {1.00f, 0.00f, 0.55f, 1.0f}, {1.00f, 1.00f, 1.00f, 1.0f},
  };
  return sheet;
}

namespace {

// The first bad entry abandons the whole sheet: the reason goes into why and the result is empty,
// so a half-read sheet is never returned.
std::optional<ColorDataSheet> ParseColors(const nlohmann::json& doc, std::string* why) {
  auto fail = [&](std::string text) -> std::optional<ColorDataSheet> {
    *why = std::move(text);
    return std::nullopt;
  };
  // The order matters: at() throws on a non-object or a missing key, and the earlier tests keep it
  // from being reached then.
  if (!doc.is_object() || !doc.contains("WebColors") || !doc.at("WebColors").is_array())
    return fail("no \"WebColors\" array");
  const auto& colors = doc.at("WebColors");
  if (colors.empty()) return fail("the sheet has no colours");
  if (colors.size() > 10000) return fail("the sheet has more than 10000 colours");
  ColorDataSheet sheet;
  sheet.WebColors.reserve(colors.size());
  for (std::size_t i = 0; i < colors.size(); ++i) {
    const auto& c = colors[i];
    if (!c.is_array() || c.size() != 4) return fail("colour " + std::to_string(i) + " is not [r, g, b, a]");
    glm::vec4 out;
    for (int k = 0; k < 4; ++k) {
      const auto& v = c[static_cast<std::size_t>(k)];
      if (!v.is_number()) return fail("colour " + std::to_string(i) + " has a component that is not a number");
      const double d = v.get<double>();
      // Tested as a double, before narrowing: 1.00000000001 is refused here, though as a float it
      // would round to exactly 1.
      if (!std::isfinite(d) || d < 0.0 || d > 1.0)
        return fail("colour " + std::to_string(i) + " has a component outside [0, 1]");
      out[k] = static_cast<float>(d);
    }
    sheet.WebColors.push_back(out);
  }
  return sheet;
}

}  // namespace

ColorDataSheet ColorDataSheet::Load(const std::string& path) {
  return sr::LoadJsonFile<ColorDataSheet>(path, "Bullet colour sheet", "using the built-in sheet", ParseColors, BuiltIn);
}

}  // namespace game
