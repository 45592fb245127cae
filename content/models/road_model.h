// Road model: one straight segment of the track, starting at the root and running towards +Z.
// Guarantees: "Surface" is a Plane with the "road" texture and its own material whose tiling
// repeats the lane stripes once per kRoadTileLength along the segment (scroll it by moving the
// material's offset.y); "Edge_L"/"Edge_R" are kerbs along both sides; the surface lies on y = 0.
#pragma once

#include "engine/core/runtime.h"

namespace content {

inline constexpr float kRoadTileLength = 4.0f;

sr::GameObject& BuildRoad(sr::Runtime& runtime, sr::Transform* parent, float length = 40.0f, float width = 10.0f);

}  // namespace content
