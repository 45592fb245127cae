// Obstacle models. Wood reads by its plank texture, spikes by the silver cones on a dark base: a
// player has to tell "shoot this" from "steer round this" at a glance.
#include "content/models/obstacle_models.h"

#include <algorithm>
#include <string>

#include "content/models/model_kit.h"

namespace content {

sr::GameObject& BuildBlock(sr::Runtime& runtime, sr::Transform* parent, glm::vec4 color, glm::vec3 size) {
  BuildScope scope(runtime);
  sr::GameObject& root = runtime.CreateGameObject("Block", parent);
  sr::GameObject& visual = AddPivot(root, "Visual");
  AddOwnPart(visual, "Body", sr::MeshKind::RoundedBox, {{0.0f, size.y * 0.5f, 0.0f}, size}, Look(color));
  AddPivot(root, "Money", {0.0f, size.y * 0.5f, 0.0f});
  AddPivot(root, "LabelAnchor", {0.0f, size.y * 0.5f, -size.z * 0.5f - 0.05f});
  return root;
}

bool SetBlockColor(sr::GameObject& block, glm::vec4 color) {
  sr::MeshRenderer* body = FindRenderer(block, "Body");
  if (!body) return false;
  body->material().color = color;
  return true;
}

sr::GameObject& BuildPlankWall(sr::Runtime& runtime, sr::Transform* parent, PlankWallSize size) {
  BuildScope scope(runtime);
  sr::GameObject& root = runtime.CreateGameObject("PlankWall", parent);
  const int planks = std::max(1, size.planks);
  const float gap = 0.06f;
  const float plankH = (size.height - gap * static_cast<float>(planks - 1)) / static_cast<float>(planks);
  const float depth = 0.28f;
  // A plank texture tile is about one unit of wood along the board.
  // A warm glow keeps the boards light even on the side away from the sun.
  PartLook wood{Rgb(0xF2B26A), "wood", {size.width / 1.2f, 1.0f}, true, false, Rgb(0x3A2410)};
  for (int i = 0; i < planks; ++i) {
    const float y = plankH * 0.5f + static_cast<float>(i) * (plankH + gap);
    // Alternate boards sit a hair forward and back, so the wall reads as boards, not as a slab.
    const float z = (i % 2 == 0 ? -0.02f : 0.02f);
    AddPart(root, "Plank_" + std::to_string(i), sr::MeshKind::Box, {{0.0f, y, z}, {size.width, plankH, depth}},
            wood);
  }
  const PartLook post{Rgb(0x9A5A2A), "wood", {1.0f, 2.0f}};
  for (int s = -1; s <= 1; s += 2) {
    const float x = static_cast<float>(s) * (size.width * 0.5f + 0.12f);
    AddPart(root, s < 0 ? "Post_L" : "Post_R", sr::MeshKind::Box,
            {{x, (size.height + 0.2f) * 0.5f, 0.0f}, {0.24f, size.height + 0.2f, depth + 0.12f}}, post);
  }
  AddPivot(root, "LabelAnchor", {0.0f, size.height + 0.5f, 0.0f});
  return root;
}

sr::GameObject& BuildSpikes(sr::Runtime& runtime, sr::Transform* parent, float width, int count) {
  BuildScope scope(runtime);
  sr::GameObject& root = runtime.CreateGameObject("Spikes", parent);
  count = std::max(1, count);
  const float baseH = 0.18f;
  const float depth = 0.9f;
  AddPart(root, "Base", sr::MeshKind::RoundedBox, {{0.0f, baseH * 0.5f, 0.0f}, {width, baseH, depth}},
          Look(Rgb(0x3A3F4A)));
  const float pitch = width / static_cast<float>(count);
  const float spikeH = 0.75f;
  const PartLook steel{Rgb(0xD8DEE8), {}, glm::vec2(1.0f), true, false, Rgb(0x202830)};
  for (int i = 0; i < count; ++i) {
    const float x = -width * 0.5f + pitch * (static_cast<float>(i) + 0.5f);
    AddPart(root, "Spike_" + std::to_string(i), sr::MeshKind::Cone,
            {{x, baseH + spikeH * 0.5f, 0.0f}, {pitch * 0.8f, spikeH, pitch * 0.8f}}, steel);
  }
  // A red warning strip along the front of the base.
  AddPart(root, "Warning", sr::MeshKind::Box, {{0.0f, baseH * 0.5f, -depth * 0.5f - 0.01f}, {width, baseH * 0.5f, 0.02f}},
          Look(Rgb(0xFF3030)));
  return root;
}

}  // namespace content
