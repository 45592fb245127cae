// The effect's clock runs on game time; when it runs out the object turns itself off.
#include "engine/render/particle_effect.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"

namespace sr {

void ParticleEffect::Update() {
  if (!playing_) return;
  elapsed_ += time().deltaTime;
  if (elapsed_ >= duration) {
    playing_ = false;
    gameObject().SetActive(false);
  }
}

}  // namespace sr
