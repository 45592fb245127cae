// AnalyticsMediator: the design-event analytics service as the game sees it.
// Guarantees: the first live component starts the service once per run, registers itself in
// `instance` and survives scene loads; any later copy removes its own object at creation and logs
// nothing. Callers test `instance` and skip silently when it is empty.
#pragma once

#include <string_view>

#include "engine/core/component.h"

namespace game {

class AnalyticsMediator : public sr::Component {
 public:
  inline static AnalyticsMediator* instance = nullptr;

  void Awake() override;
  void OnDestroy() override;

  // A design event: a name and one value. Virtual so the state machine's tests can record it.
  virtual void LogDesign_Event(std::string_view info, float Value);
};

}  // namespace game
