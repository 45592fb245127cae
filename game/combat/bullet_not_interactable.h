// Bullet_NotInteractable: the pass-through marker. A bullet ignores every collider whose own object
// carries a component implementing it (the squad, its insects, pickups, spikes, the merge area), so
// those never stop a bullet or leave a hit effect. A plain abstract base, found with GetComponent.
#pragma once

namespace game {

class Bullet_NotInteractable {
 public:
  virtual ~Bullet_NotInteractable() = default;
};

}  // namespace game
