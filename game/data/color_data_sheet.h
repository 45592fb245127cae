// ColorDataSheet: the bullet colour of each insect skin, indexed by the stored skin.
// Guarantees: a skin outside the sheet takes the nearest entry (the last for a skin beyond it) with
// one error line per sheet; Load never throws: a missing or bad file gives the built-in sheet and
// one error line; every loaded colour has four components in [0, 1].
#pragma once

#include <glm/vec4.hpp>

#include <string>
#include <vector>

namespace game {

class ColorDataSheet {
 public:
  std::vector<glm::vec4> WebColors;  // red, green, blue, alpha

  glm::vec4 ColorFor(int skin) const;

  // One bright colour per skin 0..19.
  static ColorDataSheet BuiltIn();
  // Reads assets/data/bullet_colors.json: {"WebColors": [[r, g, b, a], ...]}.
  static ColorDataSheet Load(const std::string& path);

 private:
  mutable bool reported_ = false;
};

}  // namespace game
