// AnalyticsConnection: the event analytics service as the level hooks see it.
// Guarantees: `instance` stays empty until a live service component registers itself, and every
// caller tests it first and skips silently when it is empty; no service is built into the game yet.
#pragma once

#include "engine/core/component.h"

namespace game {

class AnalyticsConnection : public sr::Component {
 public:
  inline static AnalyticsConnection* instance = nullptr;

  // LevelNumber is the level as the player sees it (stored number + 1).
  virtual void LevelStarted(int LevelNumber) = 0;
  virtual void LevelComplete(int LevelNumber) = 0;
  virtual void LevelFail(int LevelNumber) = 0;
};

}  // namespace game
