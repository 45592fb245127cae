// Money models: the money tower and the cash pickup.
// Tower: root -> "Visual" (the plinth) and "Tower_Model", a pivot at the base whose local +Z points
// up and whose local z scale is the fraction of the full height shown (1 = full). Under it,
// "Body" (a cylinder with the "cash" texture and its own material) spans z 0..fullHeight and
// "Top" marks the top of the body, so it rides up and down with the height. With a reward, a cash
// pickup named "Money_Model" stands on the top.
// Guarantees: SetMoneyTowerHeight keeps the texture's proportions: the body's vertical tiling is
// always the full-height tiling times the fraction shown.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/runtime.h"

namespace content {

struct MoneyTowerSize {
  float fullHeight = 4.5f;
  float diameter = 1.6f;
};

// One tile of the cash texture covers this much height of a tower (and about a third of the way
// round it).
inline constexpr float kCashTileHeight = 0.6f;

sr::GameObject& BuildMoneyTower(sr::Runtime& runtime, sr::Transform* parent, MoneyTowerSize size = {},
                                bool withReward = true);

// Shows `fraction` (clamped to >= 0) of the tower's full height, sets the body's vertical tiling
// to match and puts the reward (if the tower has one) on the top. Returns false when `tower` is not a money tower.
bool SetMoneyTowerHeight(sr::GameObject& tower, float fraction);
// The vertical tiling of the body at full height (what a sizing tween starts from).
float MoneyTowerFullTilingY(sr::GameObject& tower);

// A cash pickup: a small stack of notes with a coin on top, standing on y = 0 under "Visual".
sr::GameObject& BuildCashPickup(sr::Runtime& runtime, sr::Transform* parent);

}  // namespace content
