// AnalyticsMediator: the design-event analytics service as the level hooks see it.
// Guarantees: `instance` stays empty until a live service component registers itself; callers test it
// and skip silently when it is empty. A design event is a name and one floating-point value.
#pragma once

#include <string_view>

#include "engine/core/component.h"

namespace game {

class AnalyticsMediator : public sr::Component {
 public:
  inline static AnalyticsMediator* instance = nullptr;

  virtual void LogDesign_Event(std::string_view info, float Value) = 0;
};

}  // namespace game
