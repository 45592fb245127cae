// Obstacle models: the breakable block, the wooden wall of planks and the spikes.
// Guarantees: each root stands on y = 0 centred on x = 0 and shows its face to -Z. Named parts:
// block "Visual" -> "Body" (own material, recolourable) and "Money" (where a reward sits);
// wall "Plank_0".."Plank_<n-1>" (bottom up, each a separate object so it can fly off) and
// "Post_L"/"Post_R"; spikes "Base" and "Spike_0".. in a row along X.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/runtime.h"

namespace content {

sr::GameObject& BuildBlock(sr::Runtime& runtime, sr::Transform* parent, glm::vec4 color,
                           glm::vec3 size = {2.0f, 2.0f, 2.0f});
bool SetBlockColor(sr::GameObject& block, glm::vec4 color);

struct PlankWallSize {
  float width = 4.0f;
  float height = 2.4f;
  int planks = 5;
};
sr::GameObject& BuildPlankWall(sr::Runtime& runtime, sr::Transform* parent, PlankWallSize size = {});

sr::GameObject& BuildSpikes(sr::Runtime& runtime, sr::Transform* parent, float width = 4.0f, int count = 7);

}  // namespace content
