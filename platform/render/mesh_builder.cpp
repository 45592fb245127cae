// Procedural meshes. Curved shapes use enough segments to look round at phone size and few enough
// that hundreds of instances stay cheap.
#include "platform/render/mesh_builder.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sr::gl {

namespace {

constexpr float kPi = 3.14159265358979f;

void AddQuadIndices(MeshData& m, std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
  m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}

std::uint16_t Index(const MeshData& m) { return static_cast<std::uint16_t>(m.vertices.size()); }

// The six faces of a unit cube: normal, and the two in-face axes (u right, v up seen from outside).
struct Face {
  glm::vec3 n, u, v;
};
constexpr std::array<Face, 6> kFaces{{
    {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},   // front (towards -Z, the camera)
    {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},   // back
    {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},    // right
    {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  // left
    {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},    // top
    {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},  // bottom
}};

MeshData Box() {
  MeshData m;
  for (const Face& f : kFaces) {
    const std::uint16_t base = Index(m);
    for (int k = 0; k < 4; ++k) {
      const float su = (k == 1 || k == 2) ? 0.5f : -0.5f;
      const float sv = (k >= 2) ? 0.5f : -0.5f;
      m.vertices.push_back({f.n * 0.5f + f.u * su + f.v * sv, f.n, {su + 0.5f, sv + 0.5f}});
    }
    AddQuadIndices(m, base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2),
                   static_cast<std::uint16_t>(base + 3));
  }
  return m;
}

// Each face owns half of every edge's rounding (45 degrees), split in `rows` rows of equal angle
// (three, two or one). The flat middle of a face is one quad: normal and UV are linear there, so
// rows would add nothing. Three rows keep the spacing the game has always drawn (denser near the edge).
MeshData RoundedBox(int rows) {
  constexpr float r = 0.12f;
  constexpr float in = 0.5f - r;
  std::vector<float> edge;  // from the outer edge inwards
  if (rows == 3) {
    edge = {-0.5f, -0.5f + r * 0.3f, -0.5f + r * 0.7f};
  } else {
    // A point of the face plane at angle a from the face's normal (seen from the rounding's axis).
    for (int k = 0; k < rows; ++k)
      edge.push_back(-in - r * std::tan(kPi / 4.0f * static_cast<float>(rows - k) / static_cast<float>(rows)));
  }
  std::vector<float> coords = edge;
  coords.push_back(-in);
  coords.push_back(in);
  for (auto it = edge.rbegin(); it != edge.rend(); ++it) coords.push_back(-*it);
  const int n = static_cast<int>(coords.size());
  MeshData m;
  for (const Face& f : kFaces) {
    const std::uint16_t base = Index(m);
    for (int j = 0; j < n; ++j) {
      for (int i = 0; i < n; ++i) {
        const float cu = coords[static_cast<std::size_t>(i)], cv = coords[static_cast<std::size_t>(j)];
        const glm::vec3 p = f.n * 0.5f + f.u * cu + f.v * cv;
        const glm::vec3 inner = glm::clamp(p, glm::vec3(-in), glm::vec3(in));
        const glm::vec3 normal = glm::normalize(p - inner);
        m.vertices.push_back({inner + normal * r, normal, {cu + 0.5f, cv + 0.5f}});
      }
    }
    for (int j = 0; j + 1 < n; ++j)
      for (int i = 0; i + 1 < n; ++i) {
        const auto a = static_cast<std::uint16_t>(base + j * n + i);
        AddQuadIndices(m, a, static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(a + n + 1),
                       static_cast<std::uint16_t>(a + n));
      }
  }
  return m;
}

// A surface of revolution about Y from a profile of (radius, y, normal radial, normal y, v) rings.
struct Ring {
  float radius, y, nr, ny, v;
};
void Revolve(MeshData& m, const std::vector<Ring>& rings, int segments) {
  const std::uint16_t base = Index(m);
  for (const Ring& ring : rings) {
    for (int s = 0; s <= segments; ++s) {
      const float u = static_cast<float>(s) / static_cast<float>(segments);
      const float a = u * 2.0f * kPi;
      const float cx = std::sin(a), cz = -std::cos(a);
      const glm::vec3 normal = glm::normalize(glm::vec3(cx * ring.nr, ring.ny, cz * ring.nr));
      m.vertices.push_back({{cx * ring.radius, ring.y, cz * ring.radius}, normal, {u, ring.v}});
    }
  }
  const int stride = segments + 1;
  for (std::size_t r = 0; r + 1 < rings.size(); ++r)
    for (int s = 0; s < segments; ++s) {
      const auto a = static_cast<std::uint16_t>(base + static_cast<int>(r) * stride + s);
      const auto b = static_cast<std::uint16_t>(a + stride), c = static_cast<std::uint16_t>(a + stride + 1),
                 d = static_cast<std::uint16_t>(a + 1);
      // Counter-clockwise seen from outside, like every closed mesh here (back faces are culled). Next
      // to a pole (a ring of radius 0) half of the quad has no area and is left out.
      if (rings[r + 1].radius > 1e-6f) m.indices.insert(m.indices.end(), {a, c, b});
      if (rings[r].radius > 1e-6f) m.indices.insert(m.indices.end(), {a, d, c});
    }
}

// A flat disc as a fan from its first rim vertex: segments - 2 triangles, no centre vertex. Normal
// and UV are linear over the plane, so the picture is that of a fan around the centre.
void Cap(MeshData& m, float y, float radius, bool up, int segments) {
  const std::uint16_t first = Index(m);
  const glm::vec3 n(0.0f, up ? 1.0f : -1.0f, 0.0f);
  for (int s = 0; s < segments; ++s) {
    const float a = static_cast<float>(s) / static_cast<float>(segments) * 2.0f * kPi;
    const float cx = std::sin(a), cz = -std::cos(a);
    m.vertices.push_back({{cx * radius, y, cz * radius}, n, {cx * 0.5f + 0.5f, cz * 0.5f + 0.5f}});
  }
  for (int s = 1; s + 1 < segments; ++s) {
    const auto a = static_cast<std::uint16_t>(first + s), b = static_cast<std::uint16_t>(first + s + 1);
    if (up)
      m.indices.insert(m.indices.end(), {first, a, b});
    else
      m.indices.insert(m.indices.end(), {first, b, a});
  }
}

MeshData Sphere(int segments, int stacks) {
  MeshData m;
  std::vector<Ring> rings;
  for (int i = 0; i <= stacks; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(stacks);  // 0 bottom .. 1 top
    const float phi = -kPi / 2 + t * kPi;
    rings.push_back({0.5f * std::cos(phi), 0.5f * std::sin(phi), std::cos(phi), std::sin(phi), t});
  }
  Revolve(m, rings, segments);
  return m;
}

MeshData Cylinder(int segments) {
  MeshData m;
  Revolve(m, {{0.5f, -0.5f, 1, 0, 0}, {0.5f, 0.5f, 1, 0, 1}}, segments);
  Cap(m, 0.5f, 0.5f, true, segments);
  Cap(m, -0.5f, 0.5f, false, segments);
  return m;
}

MeshData Cone(int segments) {
  MeshData m;
  // Slant normal of a cone of radius 0.5 and height 1: (1, 0.5) normalised.
  const float nr = 1.0f / std::sqrt(1.25f), ny = 0.5f / std::sqrt(1.25f);
  Revolve(m, {{0.5f, -0.5f, nr, ny, 0}, {0.25f, 0.0f, nr, ny, 0.5f}, {0.0f, 0.5f, nr, ny, 1}}, segments);
  Cap(m, -0.5f, 0.5f, false, segments);
  return m;
}

MeshData Capsule(int segments, int capStacks) {
  MeshData m;
  std::vector<Ring> rings;
  constexpr float capH = 0.25f;  // height of each rounded end
  for (int i = 0; i <= capStacks; ++i) {  // bottom end
    const float phi = -kPi / 2 + kPi / 2 * static_cast<float>(i) / static_cast<float>(capStacks);
    const float y = -0.5f + capH + capH * std::sin(phi);
    // Normal of an ellipse with radii (0.5, capH).
    rings.push_back({0.5f * std::cos(phi), y, std::cos(phi) / 0.5f, std::sin(phi) / capH, y + 0.5f});
  }
  for (int i = 0; i <= capStacks; ++i) {  // top end
    const float phi = kPi / 2 * static_cast<float>(i) / static_cast<float>(capStacks);
    const float y = 0.5f - capH + capH * std::sin(phi);
    rings.push_back({0.5f * std::cos(phi), y, std::cos(phi) / 0.5f, std::sin(phi) / capH, y + 0.5f});
  }
  Revolve(m, rings, segments);
  return m;
}

MeshData Quad() {
  MeshData m;
  const glm::vec3 n(0, 0, -1);
  m.vertices = {{{-0.5f, -0.5f, 0}, n, {0, 0}}, {{0.5f, -0.5f, 0}, n, {1, 0}},
                {{0.5f, 0.5f, 0}, n, {1, 1}},   {{-0.5f, 0.5f, 0}, n, {0, 1}}};
  m.indices = {0, 1, 2, 0, 2, 3};
  return m;
}

MeshData Plane() {
  MeshData m;
  const glm::vec3 n(0, 1, 0);
  m.vertices = {{{-0.5f, 0, -0.5f}, n, {0, 0}}, {{0.5f, 0, -0.5f}, n, {1, 0}},
                {{0.5f, 0, 0.5f}, n, {1, 1}},   {{-0.5f, 0, 0.5f}, n, {0, 1}}};
  m.indices = {0, 2, 1, 0, 3, 2};
  return m;
}

}  // namespace

namespace {

// How finely each level of detail divides a round shape: segments around, rows from pole to pole of a
// sphere (half the segments, so its outline has as many sides seen from any direction) and rows per
// rounded end of a capsule (a quarter, rounded up). The levels are close together, so a shape takes
// few more triangles than its size on screen needs.
struct DetailShape {
  int segments, stacks, capStacks;
};
constexpr DetailShape kDetailShapes[kMeshDetailCount] = {{24, 12, 6}, {20, 10, 5}, {16, 8, 4}, {12, 6, 3},
                                                         {10, 5, 3},  {8, 4, 2},   {6, 3, 2},  {4, 2, 1}};

// A rounded box keeps three rows per rounded edge (24 around), then two, then one, then becomes a
// plain box.
int RoundedBoxRows(MeshDetail detail) {
  switch (detail) {
    case MeshDetail::Full: return 3;
    case MeshDetail::Fine: return 2;
    case MeshDetail::Middle: return 1;
    default: return 0;
  }
}

const DetailShape& ShapeOf(MeshDetail detail) { return kDetailShapes[static_cast<int>(detail)]; }

// How far a polygon of n sides inscribed in a circle strays inside it, as a fraction of the radius.
float PolygonError(int sides) { return 1.0f - std::cos(kPi / static_cast<float>(sides)); }

// A rounded box's rounding radius as a fraction of its half size, and how far its outline strays:
// by the rounding's own segments (rows per 45 degrees: eight sides around per row), or, as a plain
// box, by the whole corner.
constexpr float kRoundingPerHalfSize = 0.24f;

}  // namespace

float SilhouetteError(MeshKind kind, MeshDetail detail) {
  const DetailShape& d = ShapeOf(detail);
  switch (kind) {
    case MeshKind::Box:
    case MeshKind::Quad:
    case MeshKind::Plane: return 0.0f;
    case MeshKind::RoundedBox: {
      const int rows = RoundedBoxRows(detail);
      return kRoundingPerHalfSize * (rows > 0 ? PolygonError(8 * rows) : std::sqrt(2.0f) - 1.0f);
    }
    case MeshKind::Sphere: return PolygonError(std::min(d.segments, 2 * d.stacks));
    case MeshKind::Cylinder:
    case MeshKind::Cone: return PolygonError(d.segments);
    case MeshKind::Capsule: return PolygonError(std::min(d.segments, 4 * d.capStacks));
  }
  return 0.0f;
}

MeshDetail CoarsestDetail(MeshKind kind) {
  switch (kind) {
    case MeshKind::Box:
    case MeshKind::Quad:
    case MeshKind::Plane: return MeshDetail::Full;
    case MeshKind::RoundedBox: return MeshDetail::Coarse;
    default: return MeshDetail::Speck;
  }
}

MeshDetail DetailFor(MeshKind kind, float radiusPixels, float tolerancePixels) {
  MeshDetail chosen = MeshDetail::Full;
  for (int d = 1; d <= static_cast<int>(CoarsestDetail(kind)); ++d) {
    const auto detail = static_cast<MeshDetail>(d);
    if (SilhouetteError(kind, detail) * radiusPixels > tolerancePixels) break;
    chosen = detail;
  }
  return chosen;
}

MeshData WeldUvSeams(const MeshData& mesh) {
  // Position and normal on a grid far finer than any mesh's detail (a unit mesh's seams differ by
  // rounding alone, around 1e-7), so only what is the same point facing the same way is one.
  using Key = std::array<long, 6>;
  const auto keyOf = [](const MeshVertex& v) {
    const auto q = [](float x) { return std::lround(static_cast<double>(x) * 65536.0); };
    return Key{q(v.position.x), q(v.position.y), q(v.position.z), q(v.normal.x), q(v.normal.y), q(v.normal.z)};
  };
  std::vector<std::uint16_t> order(mesh.vertices.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint16_t>(i);
  std::stable_sort(order.begin(), order.end(), [&](std::uint16_t a, std::uint16_t b) {
    return keyOf(mesh.vertices[a]) < keyOf(mesh.vertices[b]);
  });
  std::vector<std::uint16_t> first(mesh.vertices.size());  // each vertex's first equal, by old index
  for (std::size_t i = 0; i < order.size(); ++i)
    first[order[i]] = i > 0 && keyOf(mesh.vertices[order[i]]) == keyOf(mesh.vertices[order[i - 1]]) ? first[order[i - 1]]
                                                                                                    : order[i];
  MeshData out;
  std::vector<std::uint16_t> remap(mesh.vertices.size());
  for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
    if (first[i] == i) {
      remap[i] = Index(out);
      out.vertices.push_back(mesh.vertices[i]);
    } else {
      remap[i] = remap[first[i]];
    }
  }
  for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const std::uint16_t a = remap[mesh.indices[t]], b = remap[mesh.indices[t + 1]], c = remap[mesh.indices[t + 2]];
    if (a == b || b == c || a == c) continue;  // a sliver that welding closed: it drew nothing
    out.indices.insert(out.indices.end(), {a, b, c});
  }
  return out;
}

MeshData BuildMesh(MeshKind kind, MeshDetail detail) {
  const DetailShape& d = ShapeOf(detail);
  switch (kind) {
    case MeshKind::Box: return Box();
    case MeshKind::RoundedBox: {
      const int rows = RoundedBoxRows(detail);
      return rows > 0 ? RoundedBox(rows) : Box();
    }
    case MeshKind::Sphere: return Sphere(d.segments, d.stacks);
    case MeshKind::Cylinder: return Cylinder(d.segments);
    case MeshKind::Cone: return Cone(d.segments);
    case MeshKind::Capsule: return Capsule(d.segments, d.capStacks);
    case MeshKind::Quad: return Quad();
    case MeshKind::Plane: return Plane();
  }
  return Box();
}

}  // namespace sr::gl
