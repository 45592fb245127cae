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
// Normals are unit length and point outwards; indices fit 16 bits. The coarser levels of detail of
// the round shapes have fewer segments, their outline within a known fraction of the radius of the
// true shape; DetailFor picks, for a shape's radius on screen, the coarsest whose outline strays from
// the true shape by no more than a tolerance (a third of a pixel in the game), so a far insect's parts
// cost a few dozen triangles, not hundreds.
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

// Full to Speck: 24, 20, 16, 12, 10, 8, 6 and 4 segments around (rounded boxes: three rows per rounded
// edge, two, one, then a plain box).
enum class MeshDetail { Full, Fine, Middle, Coarse, Low, Rough, Tiny, Speck };
inline constexpr int kMeshDetailCount = 8;

MeshData BuildMesh(MeshKind kind, MeshDetail detail = MeshDetail::Full);

// The same triangles with every set of vertices that differ only in UV (a seam, the ring at a pole,
// the shared edge of two faces of a rounded box) made one, first comes first. Drawn without a texture
// the picture is the same, and the GL shades fewer vertices.
MeshData WeldUvSeams(const MeshData& mesh);

// How far this level's outline may stray inside the true shape, as a fraction of the shape's radius
// (0 for the flat-sided shapes, which have one level). Grows from Full to the coarsest level.
float SilhouetteError(MeshKind kind, MeshDetail detail);
// The coarsest level that differs from the one before it (Full for flat-sided shapes, Coarse for a
// rounded box, which is a plain box from there); a finer level never costs fewer triangles.
MeshDetail CoarsestDetail(MeshKind kind);
// The coarsest level whose outline strays at most tolerancePixels from the shape at this radius on
// screen; Full when even that strays further.
MeshDetail DetailFor(MeshKind kind, float radiusPixels, float tolerancePixels);

}  // namespace sr::gl
