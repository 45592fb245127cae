// Grid cell model: one flat tile of a merge grid, drawn with the "grid" texture.
// Guarantees: the root lies on y = 0 (the tile a hair above it, so it never fights the road); the
// tile is "Tile" with its own material and the first renderer of the cell, so one cell can be
// highlighted; "Slot" marks where an insect stands on it.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/runtime.h"

namespace content {

sr::GameObject& BuildGridCell(sr::Runtime& runtime, sr::Transform* parent, float size = 1.4f);
bool SetGridCellColor(sr::GameObject& cell, glm::vec4 color);

inline constexpr float kGridTileLift = 0.02f;

}  // namespace content
