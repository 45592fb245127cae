/*
 * Scrolls a road by running one endless tween on the texture offset of the renderer's own
 * material; an object without a renderer stays idle.
 */
#include "game/level/road.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/render/mesh_renderer.h"
#include "engine/tween/tweens.h"

namespace game {

void Road::Start() {
  sr::MeshRenderer* renderer = GetComponent<sr::MeshRenderer>();
  if (!renderer) return;
  // Must come before sharedMaterial(), which then returns this instance; otherwise the scroll
  // would move every surface sharing the material.
  renderer->material();  // the renderer's own instance from here on
  material = renderer->sharedMaterial();
  material->offset = glm::vec2(0.0f);
  runtime().GetOrAddSystem<sr::Tweens>().KillTweensOf(*material);
  Start_Road_Moving();
}

void Road::Start_Road_Moving() {
  if (!material) return;
  sr::Material* m = material.get();
  // Incremental loops continue from the last end value: -1 after 0.5 s, -2 after 1 s, with no jump
  // back.
  runtime()
      .GetOrAddSystem<sr::Tweens>()
      .Float([m] { return m->offset.y; }, [m](float v) { m->offset = glm::vec2(0.0f, v); }, -1.0f, LoopSeconds,
             this, m)
      .SetEase(sr::Ease::Linear)
      .SetLoops(-1, sr::LoopType::Incremental);
}

}  // namespace game
