// Model kit: the small vocabulary every code-built model uses to put coloured primitives together.
// Guarantees: a part is a named child object with one MeshRenderer; parts of the same look share one
// material (see SharedMaterials) so the renderer can batch them; a BuildScope wakes a whole model
// at once, so components see every part in place before their Awake.
//
// The unit meshes the renderer provides (and that every model here is sized against):
//   Box, RoundedBox  1 x 1 x 1, centred on the origin; every face maps UV 0..1.
//   Sphere           diameter 1, centred; u around Y, v from bottom (0) to top (1).
//   Cylinder         height 1 along Y, diameter 1, centred, capped; side u around Y, v bottom->top.
//   Capsule          height 1 along Y (caps included), diameter 1, centred; u around Y, v bottom->top.
//                    (At unit size that is a sphere, so these models use cylinders with ball joints
//                    for limbs rather than stretched capsules.)
//   Cone             height 1 along +Y (base at y = -0.5, tip at y = +0.5), base diameter 1.
//   Plane            1 x 1 in XZ facing +Y, centred; u = x + 0.5, v = z + 0.5 (v grows towards +Z).
//   Quad             1 x 1 in XY facing -Z (towards a viewer in front of it), centred;
//                    u = x + 0.5, v = y + 0.5. Translucent panels use it; drawing it double-sided
//                    is welcome but not needed.
// Texture tiling multiplies (u, v); offset is added after tiling.
// World: +X right, +Y up, +Z forward. The squad runs towards +Z and the camera follows it from
// behind, so characters face +Z and level objects show their readable face towards -Z. A camera
// behind the squad looking along +Z must show +X on the right of the screen (so "Leg_L*", "Post_L"
// at -X appear on the left); with a right-handed GL view that means mirroring X in the projection.
#pragma once

#include <cstdint>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/runtime.h"
#include "engine/render/mesh_renderer.h"

namespace content {

// 0xRRGGBB -> opaque linear-ish colour as the renderer takes it.
glm::vec4 Rgb(std::uint32_t hex, float alpha = 1.0f);

// Rotation from Euler angles in degrees (applied X, then Y, then Z, as Transform does).
glm::quat Euler(float xDeg, float yDeg, float zDeg);

struct PartLook {
  glm::vec4 color{1.0f};
  std::string texture;     // "" for plain colour
  glm::vec2 tiling{1.0f};
  bool lit = true;
  bool transparent = false;
  glm::vec4 emission{0.0f};
};

// A plain colour look; textured or special looks are built as PartLook directly.
inline PartLook Look(glm::vec4 color) { return PartLook{color}; }

struct PartPose {
  glm::vec3 position{0.0f};
  glm::vec3 scale{1.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// An empty child: a pivot to rotate a group of parts about, or an anchor game code looks up.
sr::GameObject& AddPivot(sr::GameObject& parent, std::string name, glm::vec3 position = glm::vec3(0.0f),
                         glm::quat rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f));

// A child with one mesh. Its material is shared with every part of the same look.
sr::MeshRenderer& AddPart(sr::GameObject& parent, std::string name, sr::MeshKind mesh, const PartPose& pose,
                          const PartLook& look, bool castShadow = false);

// A child with one mesh and its own material, for parts whose look changes after the build (a gate
// panel's colour, a tower's tiling, a road's scrolling offset).
sr::MeshRenderer& AddOwnPart(sr::GameObject& parent, std::string name, sr::MeshKind mesh, const PartPose& pose,
                             const PartLook& look, bool castShadow = false);

// A limb segment: a cylinder of the given thickness whose end caps sit at `from` and `to` (parent
// space). Joints are covered by spheres the caller adds where it wants a knuckle.
sr::MeshRenderer& AddSegment(sr::GameObject& parent, std::string name, glm::vec3 from, glm::vec3 to, float thickness,
                             const PartLook& look);

// Depth-first search of the tree under `root` (root included) for an object by name.
sr::GameObject* FindPart(sr::GameObject& root, std::string_view name);
// The MeshRenderer of the named part, or null.
sr::MeshRenderer* FindRenderer(sr::GameObject& root, std::string_view name);

// Opens a build batch for the lifetime of the scope; nested scopes join the outer one.
class BuildScope {
 public:
  explicit BuildScope(sr::Runtime& runtime) : runtime_(runtime) { runtime_.BeginBatch(); }
  ~BuildScope() { runtime_.EndBatch(); }
  BuildScope(const BuildScope&) = delete;
  BuildScope& operator=(const BuildScope&) = delete;

 private:
  sr::Runtime& runtime_;
};

}  // namespace content
