// Graphic: the part of a widget that draws, and what a touch can land on.
// Image and Text derive from it. A graphic draws and catches touches only while its component is
// enabled and its object is active in the hierarchy, and only if its object has a RectTransform.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace sr {

enum class GraphicKind { Image, Text };

class Graphic : public Component {
 public:
  glm::vec4 color{1.0f};
  // False: the touch passes through to whatever lies below (the game world, a widget underneath).
  bool raycastTarget = true;

  virtual GraphicKind kind() const = 0;
};

}  // namespace sr
