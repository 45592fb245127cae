// Road model. The kerbs give the track an edge that reads at a glance, so the player sees how far
// the squad can steer.
#include "content/models/road_model.h"

#include "content/models/model_kit.h"

namespace content {

sr::GameObject& BuildRoad(sr::Runtime& runtime, sr::Transform* parent, float length, float width) {
  BuildScope scope(runtime);
  sr::GameObject& root = runtime.CreateGameObject("Road", parent);
  AddOwnPart(root, "Surface", sr::MeshKind::Plane, {{0.0f, 0.0f, length * 0.5f}, {width, 1.0f, length}},
             PartLook{Rgb(0xFFFFFF), "road", {1.0f, length / kRoadTileLength}});
  const PartLook kerb = Look(Rgb(0xF4F4F4));
  for (int s = -1; s <= 1; s += 2) {
    const float x = static_cast<float>(s) * (width * 0.5f + 0.2f);
    AddPart(root, s < 0 ? "Edge_L" : "Edge_R", sr::MeshKind::RoundedBox,
            {{x, 0.15f, length * 0.5f}, {0.4f, 0.3f, length}}, kerb);
  }
  return root;
}

}  // namespace content
