// Money models. Green notes and gold read as "money" everywhere; the tower is the same note texture
// stacked high so a player sees at once that shooting it pays.
#include "content/models/money_models.h"

#include <algorithm>
#include <string>

#include "content/models/model_kit.h"

namespace content {

namespace {
constexpr float kPlinth = 0.25f;
}

sr::GameObject& BuildMoneyTower(sr::Runtime& runtime, sr::Transform* parent, MoneyTowerSize size, bool withReward) {
  BuildScope scope(runtime);
  sr::GameObject& root = runtime.CreateGameObject("MoneyTower", parent);
  sr::GameObject& visual = AddPivot(root, "Visual");
  AddPart(visual, "Plinth", sr::MeshKind::Cylinder,
          {{0.0f, kPlinth * 0.5f, 0.0f}, {size.diameter * 1.25f, kPlinth, size.diameter * 1.25f}},
          Look(Rgb(0xF2C230)));
  // The pivot stands the body up: its +Z is world up, so its z scale is the height.
  sr::GameObject& tower = AddPivot(root, "Tower_Model", {0.0f, kPlinth, 0.0f}, Euler(-90.0f, 0.0f, 0.0f));
  const float around = 3.0f;  // note tiles around the tower
  PartLook cash{Rgb(0xFFFFFF), "cash", {around, size.fullHeight / kCashTileHeight}};
  AddOwnPart(tower, "Body", sr::MeshKind::Cylinder,
             {{0.0f, 0.0f, size.fullHeight * 0.5f}, {size.diameter, size.fullHeight, size.diameter},
              Euler(90.0f, 0.0f, 0.0f)},
             cash);
  sr::GameObject& top = AddPivot(tower, "Top", {0.0f, 0.0f, size.fullHeight});
  if (withReward) {
    sr::GameObject& reward = BuildCashPickup(runtime, &root.transform());
    reward.name = "Money_Model";
    reward.transform().SetLocalPosition(root.transform().InverseTransformPoint(top.transform().position()));
  }
  AddPivot(root, "LabelAnchor", {0.0f, kPlinth + 0.6f, -size.diameter * 0.5f - 0.1f});
  return root;
}

float MoneyTowerFullTilingY(sr::GameObject& tower) {
  sr::GameObject* body = FindPart(tower, "Body");
  // The body's own length along the tower is the full height, whatever fraction is shown.
  return body ? body->transform().localScale.y / kCashTileHeight : 0.0f;
}

bool SetMoneyTowerHeight(sr::GameObject& tower, float fraction) {
  sr::GameObject* pivot = FindPart(tower, "Tower_Model");
  sr::MeshRenderer* body = FindRenderer(tower, "Body");
  if (!pivot || !body) return false;
  fraction = std::max(0.0f, fraction);
  pivot->transform().SetLocalScale({pivot->transform().localScale.x, pivot->transform().localScale.y, fraction});
  body->material().tiling.y = MoneyTowerFullTilingY(tower) * fraction;
  if (sr::GameObject* reward = FindPart(tower, "Money_Model"); reward && reward->transform().parent() == &tower.transform())
    reward->transform().SetLocalPosition(tower.transform().InverseTransformPoint(FindPart(tower, "Top")->transform().position()));
  return true;
}

sr::GameObject& BuildCashPickup(sr::Runtime& runtime, sr::Transform* parent) {
  BuildScope scope(runtime);
  sr::GameObject& root = runtime.CreateGameObject("Cash", parent);
  sr::GameObject& visual = AddPivot(root, "Visual");
  const PartLook note{Rgb(0xFFFFFF), "cash"};
  const float noteH = 0.09f;
  for (int i = 0; i < 3; ++i) {
    // Each note a little turned from the one below, like a stack dropped in a hurry.
    const float yaw = static_cast<float>(i) * 17.0f - 12.0f;
    AddPart(visual, "Note_" + std::to_string(i), sr::MeshKind::Box,
            {{0.0f, noteH * 0.5f + static_cast<float>(i) * noteH, 0.0f}, {0.9f, noteH, 0.45f}, Euler(0.0f, yaw, 0.0f)},
            note);
  }
  PartLook gold = Look(Rgb(0xFFC61A));
  gold.emission = Rgb(0x402A00);
  AddPart(visual, "Coin", sr::MeshKind::Cylinder,
          {{0.12f, 3.0f * noteH + 0.22f, 0.0f}, {0.38f, 0.07f, 0.38f}, Euler(90.0f, 0.0f, 0.0f)}, gold);
  return root;
}

}  // namespace content
