// Grid cell model: a thin rounded slab under a textured plane, so cells read as placed tiles.
#include "content/models/grid_cell_model.h"

#include "content/models/model_kit.h"

namespace content {

sr::GameObject& BuildGridCell(sr::Runtime& runtime, sr::Transform* parent, float size) {
  BuildScope scope(runtime);
  sr::GameObject& root = runtime.CreateGameObject("GridCell", parent);
  // The tile first: it is the cell's first renderer, the one a grid lights.
  AddOwnPart(root, "Tile", sr::MeshKind::Plane,
             {{0.0f, kGridTileLift + 0.002f, 0.0f}, {size * 0.92f, 1.0f, size * 0.92f}},
             PartLook{Rgb(0x9FD4FF), "grid"});
  AddPart(root, "Rim", sr::MeshKind::RoundedBox, {{0.0f, kGridTileLift * 0.5f, 0.0f}, {size, kGridTileLift, size}},
          Look(Rgb(0x2F6FD0)));
  AddPivot(root, "Slot", {0.0f, kGridTileLift, 0.0f});
  return root;
}

bool SetGridCellColor(sr::GameObject& cell, glm::vec4 color) {
  sr::MeshRenderer* tile = FindRenderer(cell, "Tile");
  if (!tile) return false;
  tile->material().color = color;
  return true;
}

}  // namespace content
