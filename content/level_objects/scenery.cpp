// Scenery that moves on its own: a strip of road whose stripes stream by (a conveyor lane, a river of
// tarmac beside the track) and decorations that turn (a windmill's sails, a pinwheel, a big coin).
// Neither has a collider, so nothing in play ever touches them.
#include "content/level_objects/gates.h"
#include "content/level_objects/object_kit.h"
#include "content/models/model_kit.h"
#include "content/models/road_model.h"
#include "game/level/road.h"
#include "game/level/rotate.h"

namespace content {

namespace {

using nlohmann::json;

void BuildRoadStrip(sr::Runtime& rt, sr::GameObject&, sr::GameObject& at, const LevelObject& o) {
  const float length = o.params.value("length", 20.0f);
  const float width = o.params.value("width", 3.0f);
  sr::GameObject& road = BuildRoad(rt, &at.transform(), length, width);
  road.name = "Road_Strip";
  road.transform().SetLocalRotation(objects::kFacingSquad);  // runs from the entry towards -Z
  // Raised by 0.01 so the strip does not share a plane with a road surface at y = 0, where the two
  // would flicker.
  road.transform().SetLocalPosition({0.0f, 0.01f, 0.0f});
  // Only the "Surface" part gets the Road component. If the model has no part of that name the
  // strip is still built, but without it.
  if (sr::GameObject* surface = FindPart(road, "Surface")) surface->AddComponent<game::Road>();
}

// The fallback is used whole or not at all. The three entries are read unchecked, so the array
// must already have passed CheckSpinnerParams.
glm::vec3 ReadAngles(const json& p, glm::vec3 fallback) {
  if (!p.contains("eulerAngles")) return fallback;
  const json& a = p["eulerAngles"];
  return {a[0].get<float>(), a[1].get<float>(), a[2].get<float>()};
}

void BuildSpinner(sr::Runtime&, sr::GameObject&, sr::GameObject& at, const LevelObject& o) {
  const std::string kind = o.params.value("kind", std::string("windmill"));
  // Set on the entry's own object, so the fixed parts and the turning ones scale together.
  at.transform().SetLocalScale(glm::vec3(o.params.value("scale", 1.0f)));
  // Each branch must point this at its moving pivot, since it is dereferenced after them without a
  // test; a new kind has to do the same.
  sr::GameObject* turning = nullptr;
  glm::vec3 angles{0.0f};
  if (kind == "coin") {
    turning = &AddPivot(at, "Coin", {0.0f, 1.6f, 0.0f});
    // The quarter turn about X points the cylinder's axis along Z, so the coin stands on edge with
    // its flat sides to front and back. The pivot then turns it about Y, a full turn in 3 seconds
    // at speed 1.
    AddPart(*turning, "Face", sr::MeshKind::Cylinder, {{0.0f, 0.0f, 0.0f}, {1.3f, 0.16f, 1.3f}, Euler(90.0f, 0.0f, 0.0f)},
            {Rgb(0xFFD23F), "coin", glm::vec2(1.0f), true, false, Rgb(0x3A2A00)});
    angles = {0.0f, 120.0f, 0.0f};
  } else if (kind == "pinwheel") {
    AddPart(at, "Stick", sr::MeshKind::Cylinder, {{0.0f, 0.8f, 0.0f}, {0.1f, 1.6f, 0.1f}}, Look(Rgb(0xFFFFFF)));
    // Far enough forward to clear the stick: the petals' back is at z = -0.06 and the stick's
    // front at -0.05.
    turning = &AddPivot(at, "Wheel", {0.0f, 1.65f, -0.08f});
    static constexpr std::uint32_t kPetals[] = {0xFF4F6D, 0xFFD23F, 0x4DD68C, 0x4FC3F7};
    for (int i = 0; i < 4; ++i)
      AddPart(*turning, "Petal_" + std::to_string(i), sr::MeshKind::RoundedBox,
              {{0.0f, 0.0f, 0.0f}, {0.22f, 0.75f, 0.04f}, Euler(0.0f, 0.0f, 90.0f * static_cast<float>(i))},
              Look(Rgb(kPetals[i])));
    angles = {0.0f, 0.0f, 240.0f};
  } else {
    // The windmill is both the default and the branch for a kind not named above; the params check
    // is what keeps unknown kinds out.
    AddPart(at, "Tower", sr::MeshKind::Cone, {{0.0f, 1.6f, 0.0f}, {1.3f, 3.2f, 1.3f}}, Look(Rgb(0xF4E9DA)), true);
    AddPart(at, "Cap", sr::MeshKind::Sphere, {{0.0f, 3.1f, 0.0f}, glm::vec3(0.6f)}, Look(Rgb(0xD9534F)));
    turning = &AddPivot(at, "Sails", {0.0f, 3.0f, -0.45f});
    for (int i = 0; i < 4; ++i) {
      // The arm is turned, not the sail, so the sail's offset of 0.85 swings round with it. Each
      // sail runs from 0.1 to 1.6 out from the hub, and as the hub is at y = 3.0 the tips come
      // down to 1.4.
      sr::GameObject& arm = AddPivot(*turning, "Arm_" + std::to_string(i), glm::vec3(0.0f),
                                     Euler(0.0f, 0.0f, 90.0f * static_cast<float>(i)));
      AddPart(arm, "Sail", sr::MeshKind::RoundedBox, {{0.0f, 0.85f, 0.0f}, {0.34f, 1.5f, 0.05f}}, Look(Rgb(0xFFFFFF)));
    }
    angles = {0.0f, 0.0f, 60.0f};
  }
  auto& spin = turning->AddComponent<game::Rotate>();
  // A factor on the angles, not a rate of its own: the windmill's 60 at speed 2 makes 120 degrees
  // per second, and a negative speed turns it backwards.
  spin.speed = o.params.value("speed", 1.0f);
  spin.eulerAngles = ReadAngles(o.params, angles);
}

}  // namespace

bool CheckRoadStripParams(const json& params, std::string* error) {
  return ParamsCheck(params, error).OnlyKeys({"length", "width"}).Float("length", 1.0f, 400.0f)
      .Float("width", 0.5f, 40.0f).ok();
}

bool CheckSpinnerParams(const json& params, std::string* error) {
  ParamsCheck check(params, error);
  check.OnlyKeys({"kind", "speed", "eulerAngles", "scale"}).OneOf("kind", {"windmill", "pinwheel", "coin"})
      .Float("speed", -100.0f, 100.0f).Float("scale", 0.1f, 10.0f);
  // Looked at only once the simpler rules have passed. A missing array is fine, since the builder
  // has default angles for each kind.
  if (check.ok() && params.contains("eulerAngles")) {
    const json& a = params["eulerAngles"];
    bool good = a.is_array() && a.size() == 3;
    // "good" guards the indexing: a value that is no array, or one such as [0, 90], ends the loop
    // before an element is read. is_number comes before get, which throws on a string.
    for (std::size_t i = 0; good && i < 3; ++i)
      good = a[i].is_number() && a[i].get<double>() >= -3600.0 && a[i].get<double>() <= 3600.0;
    if (!good) check.Fail("\"eulerAngles\" must be [x, y, z], each a number from -3600 to 3600");
  }
  return check.ok();
}

void AddSceneryObjectTypes(LevelBuilder& builder) {
  builder.AddObjectType("road_strip", CheckRoadStripParams, BuildRoadStrip);
  builder.AddObjectType("spinner", CheckSpinnerParams, BuildSpinner);
}

}  // namespace content
