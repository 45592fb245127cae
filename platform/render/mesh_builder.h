// MeshBuilder: the procedural unit meshes every MeshRenderer draws, built on the CPU once.
// Shapes (all centred on the origin, +Y up):
//   Box, RoundedBox  1 x 1 x 1; each face maps UV 0..1 (RoundedBox edges are rounded by 0.12).
//   Sphere           diameter 1; u around Y, v bottom (0) to top (1).
//   Cylinder         height 1 along Y, diameter 1, capped; side u around Y, v bottom to top.
//   Capsule          height 1 along Y, diameter 1: a body with rounded ends that stays a pill when
//                    scaled thin (the ends are a quarter of the height each).
//   Cone             base (diameter 1) at y = -0.5, tip at y = +0.5, capped.
//   Quad             1 x 1 in XY facing -Z; u = x + 0.5, v = y + 0.5.
//   Plane            1 x 1 in XZ facing +Y; u = x + 0.5, v = z + 0.5.
// Normals are unit length and point outwards; indices fit 16 bits. The middle and low levels of
// detail of the round shapes have the same extents with fewer segments, for objects a few dozen and
// a few pixels across (where the missing segments are under a pixel or two).
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

#include "engine/render/mesh_renderer.h"

namespace sr::gl {

struct MeshVertex {
  glm::vec3 position;
  glm::vec3 normal;
  glm::vec2 uv;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint16_t> indices;  // triangles
};

inline constexpr int kMeshKindCount = 8;

enum class MeshDetail { Full, Middle, Low };
inline constexpr int kMeshDetailCount = 3;

MeshData BuildMesh(MeshKind kind, MeshDetail detail = MeshDetail::Full);

}  // namespace sr::gl
