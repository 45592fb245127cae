// NewPanel: model choice, the two holder tweens and the walk-then-idle switch.
#include "game/ui/new_panel.h"

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/tween/tween_animation.h"
#include "game/core/pp.h"
#include "game/data/table_index.h"

namespace game {

namespace {

// Pauses or restarts every tween animation with this id on the holder and under it.
void ForEachTween(sr::Transform* holder, std::string_view id, bool restart) {
  if (!holder) return;
  for (sr::TweenAnimation* t : holder->gameObject().GetComponentsInChildren<sr::TweenAnimation>(true)) {
    if (t->id != id) continue;
    if (restart)
      t->Restart();
    else
      t->Pause();
  }
}

}  // namespace

void NewPanel::Start() {
  for (const auto& insect : Insects)
    if (insect) insect->SetActive(false);
  const int index = TableIndex(PP::CurrentSpider(), Insects.size(), "New-skin preview");
  sr::GameObject* model = index >= 0 ? Insects[static_cast<std::size_t>(index)].Get() : nullptr;
  if (!model) return;
  model->SetActive(true);
  sr::Ref<sr::Animator> animator(model->GetComponentInChildren<sr::Animator>(true));

  ForEachTween(Model_Character.Get(), "Scale", true);
  ForEachTween(Model_Character.Get(), "Rotate", false);
  if (animator) animator->SetTrigger("Walk");
  runtime().timers().DelayedCall(
      IdleAfter,
      [this, animator] {
        ForEachTween(Model_Character.Get(), "Scale", false);
        ForEachTween(Model_Character.Get(), "Rotate", true);
        if (animator) animator->SetTrigger("Idle");
      },
      this);
}

}  // namespace game
