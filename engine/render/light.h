// Light: the scene's directional sun plus an ambient term, read by the lit shader.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace sr {

class Light : public Component {
 public:
  glm::vec3 color{1.0f, 0.97f, 0.92f};
  float intensity = 1.0f;
  glm::vec3 ambient{0.45f, 0.48f, 0.55f};
  // Shines along the object's forward (+Z of its rotation).
};

}  // namespace sr
