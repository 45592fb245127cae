// AnalyticsMediator: one service start per run; a second copy goes away before it does anything.
#include "game/services/analytics_mediator.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/services/services.h"

namespace game {

void AnalyticsMediator::Awake() {
  if (instance != nullptr) {
    runtime().Destroy(&gameObject());
    return;
  }
  if (sr::Services* s = runtime().GetSystem<sr::Services>(); s && s->designAnalytics()) s->designAnalytics()->Initialize();
  instance = this;
  runtime().DontDestroyOnLoad(gameObject());
  sr::Log::Error("Done_Initialization");
}

void AnalyticsMediator::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void AnalyticsMediator::LogDesign_Event(std::string_view info, float Value) {
  if (sr::Services* s = runtime().GetSystem<sr::Services>(); s && s->designAnalytics())
    s->designAnalytics()->NewDesignEvent(info, Value);
}

}  // namespace game
