// Chest model. Proportions follow the cartoon treasure chest (wide, low, domed lid, gold bands),
// the shape players already read as "reward".
#include "content/models/chest_model.h"

#include <algorithm>

#include "content/models/model_kit.h"

namespace content {

// Builds a chest whose proportions all derive from its width, and poses its lid. The lid's parts
// are placed relative to the "Lid" pivot on the hinge line, so SetChestOpen only has to find that
// pivot by name and rotate it. Renaming the pivot, or hanging a lid part on the root, would break
// the opening.
sr::GameObject& BuildChest(sr::Runtime& runtime, sr::Transform* parent, float width) {
  BuildScope scope(runtime);
  sr::GameObject& root = runtime.CreateGameObject("Chest", parent);
  const float depth = width * 0.62f;
  const float height = width * 0.48f;
  const float lidH = width * 0.26f;
  const PartLook wood{Rgb(0xC8742E), "wood", {2.0f, 1.0f}};
  PartLook gold = Look(Rgb(0xFFC61A));
  gold.emission = Rgb(0x3A2600);

  sr::GameObject& base = AddPivot(root, "Base");
  AddPart(base, "Box", sr::MeshKind::RoundedBox, {{0.0f, height * 0.5f, 0.0f}, {width, height, depth}}, wood);
  for (int s = -1; s <= 1; s += 2) {
    const float x = static_cast<float>(s) * width * 0.32f;
    // Slightly taller and deeper than the box, so the gold stands proud of the wood instead of
    // sharing its faces.
    AddPart(base, s < 0 ? "Band_L" : "Band_R", sr::MeshKind::Box,
            {{x, height * 0.5f, 0.0f}, {width * 0.08f, height * 1.02f, depth * 1.03f}}, gold);
  }
  // The lock is 0.08 thick and centred 0.03 in front of the box, so its back sinks 0.01 into the
  // wood and leaves no gap.
  AddPart(base, "Lock", sr::MeshKind::RoundedBox,
          {{0.0f, height * 0.82f, -depth * 0.5f - 0.03f}, {width * 0.14f, width * 0.16f, 0.08f}}, gold);
  AddPivot(root, "Inside", {0.0f, height * 0.7f, 0.0f});

  // The hinge runs along the top back edge; the lid reaches forward (-Z) from it.
  sr::GameObject& lid = AddPivot(root, "Lid", {0.0f, height, depth * 0.5f});
  AddPart(lid, "Slab", sr::MeshKind::RoundedBox,
          {{0.0f, lidH * 0.2f, -depth * 0.5f}, {width * 1.02f, lidH * 0.4f, depth * 1.02f}}, wood);
  // The quarter turn about Z lays the cylinder across the chest, so the second scale is its length
  // and the first its height.
  AddPart(lid, "Dome", sr::MeshKind::Cylinder,
          {{0.0f, lidH * 0.4f, -depth * 0.5f}, {lidH * 1.6f, width * 1.0f, depth * 1.0f}, Euler(0.0f, 0.0f, 90.0f)},
          wood);
  for (int s = -1; s <= 1; s += 2) {
    const float x = static_cast<float>(s) * width * 0.32f;
    AddPart(lid, s < 0 ? "LidBand_L" : "LidBand_R", sr::MeshKind::Cylinder,
            {{x, lidH * 0.4f, -depth * 0.5f}, {lidH * 1.66f, width * 0.08f, depth * 1.04f}, Euler(0.0f, 0.0f, 90.0f)},
            gold);
  }
  return root;
}

bool SetChestOpen(sr::GameObject& chest, float amount) {
  sr::GameObject* lid = FindPart(chest, "Lid");
  if (!lid) return false;
  // Sets an absolute angle, so repeated calls do not add up: 0.5 gives 55 degrees, and 1.4 is
  // clamped to 110.
  const float a = std::clamp(amount, 0.0f, 1.0f) * glm::radians(kChestOpenDegrees);
  lid->transform().SetLocalRotation(glm::angleAxis(a, glm::vec3(1.0f, 0.0f, 0.0f)));
  return true;
}

}  // namespace content
