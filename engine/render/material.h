// Material: how a surface looks. Shared between renderers until one asks for its own copy.
// A texture is named (the platform makes the procedural textures by name); tiling and offset scale
// and move its coordinates, so a road can scroll and a tower's texture can follow its height.
#pragma once

#include <glm/glm.hpp>

#include <memory>
#include <string>

namespace sr {

struct Material {
  std::string name;
  glm::vec4 color{1.0f};
  std::string texture;  // "" for plain colour
  glm::vec2 tiling{1.0f};
  glm::vec2 offset{0.0f};
  bool lit = true;         // false: unlit, full colour
  bool transparent = false;
  glm::vec4 emission{0.0f};
};

using MaterialPtr = std::shared_ptr<Material>;

inline MaterialPtr MakeMaterial(glm::vec4 color, std::string texture = {}) {
  auto m = std::make_shared<Material>();
  m->color = color;
  m->texture = std::move(texture);
  return m;
}

}  // namespace sr
