// Model kit: parts, pivots and look-ups shared by every code-built model.
#include "content/models/model_kit.h"

#include "content/models/shared_materials.h"

namespace content {

// Each channel is shifted down, masked to eight bits and scaled to 0..1: 0xFF6A13 gives about
// (1.0, 0.416, 0.075). Bits above the low 24 are ignored.
glm::vec4 Rgb(std::uint32_t hex, float alpha) {
  return {static_cast<float>((hex >> 16) & 0xFF) / 255.0f, static_cast<float>((hex >> 8) & 0xFF) / 255.0f,
          static_cast<float>(hex & 0xFF) / 255.0f, alpha};
}

glm::quat Euler(float xDeg, float yDeg, float zDeg) { return glm::quat(glm::radians(glm::vec3(xDeg, yDeg, zDeg))); }

// Position and rotation are relative to the parent. Scale is not set here, so children hung on a
// pivot are not stretched by it.
sr::GameObject& AddPivot(sr::GameObject& parent, std::string name, glm::vec3 position, glm::quat rotation) {
  sr::GameObject& go = parent.runtime().CreateGameObject(std::move(name), &parent.transform());
  go.transform().SetLocalPosition(position);
  go.transform().SetLocalRotation(rotation);
  return go;
}

namespace {
// The half that AddPart and AddOwnPart share. It leaves the material unset, so each caller assigns
// one before returning the renderer.
sr::MeshRenderer& MakePart(sr::GameObject& parent, std::string name, sr::MeshKind mesh, const PartPose& pose,
                           bool castShadow) {
  sr::GameObject& go = AddPivot(parent, std::move(name), pose.position, pose.rotation);
  go.transform().SetLocalScale(pose.scale);
  auto& r = go.AddComponent<sr::MeshRenderer>();
  r.mesh = mesh;
  r.castShadow = castShadow;
  return r;
}
}  // namespace

sr::MeshRenderer& AddPart(sr::GameObject& parent, std::string name, sr::MeshKind mesh, const PartPose& pose,
                          const PartLook& look, bool castShadow) {
  sr::MeshRenderer& r = MakePart(parent, std::move(name), mesh, pose, castShadow);
  // Writing to this material would recolour every part with the same look; use AddOwnPart for a
  // part that changes.
  r.SetSharedMaterial(parent.runtime().GetOrAddSystem<SharedMaterials>().Get(look));
  return r;
}

sr::MeshRenderer& AddOwnPart(sr::GameObject& parent, std::string name, sr::MeshKind mesh, const PartPose& pose,
                             const PartLook& look, bool castShadow) {
  sr::MeshRenderer& r = MakePart(parent, std::move(name), mesh, pose, castShadow);
  r.SetSharedMaterial(SharedMaterials::Make(look));
  r.material();  // claim it as this renderer's own, so later writes never reach another part
  return r;
}

// The unit cylinder is centred with its height along Y, so the midpoint becomes the position and
// the length the Y scale. From (0, 0, 0) to (0, 0.2, 0) gives a centre at y = 0.1 and a height of
// 0.2.
sr::MeshRenderer& AddSegment(sr::GameObject& parent, std::string name, glm::vec3 from, glm::vec3 to, float thickness,
                             const PartLook& look) {
  const glm::vec3 d = to - from;
  const float length = glm::length(d);
  PartPose pose;
  pose.position = (from + to) * 0.5f;
  pose.scale = {thickness, length, thickness};
  // Turns +Y onto the segment's direction, which must be a unit vector. When the ends coincide the
  // division is skipped and the rotation stays identity.
  if (length > 1e-6f) pose.rotation = glm::quat(glm::vec3(0.0f, 1.0f, 0.0f), d / length);
  return AddPart(parent, std::move(name), sr::MeshKind::Cylinder, pose, look);
}

// The first match wins, and names may repeat: each leg has its own "Foot", so search from that
// leg's pivot to get a particular one.
sr::GameObject* FindPart(sr::GameObject& root, std::string_view name) {
  if (root.name == name) return &root;
  for (sr::Transform* child : root.transform().children())
    if (sr::GameObject* found = FindPart(child->gameObject(), name)) return found;
  return nullptr;
}

// Also null when the object exists but is a bare pivot, such as an insect's "Head", whose mesh
// sits on its "Skull" child.
sr::MeshRenderer* FindRenderer(sr::GameObject& root, std::string_view name) {
  sr::GameObject* part = FindPart(root, name);
  return part ? part->GetComponent<sr::MeshRenderer>() : nullptr;
}

}  // namespace content
