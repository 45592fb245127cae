// MediationManager: the advertising manager as the game's flow sees it.
// Guarantees: `instance` stays empty until a live advertising component registers itself; callers
// test it and skip the call silently when it is empty, so the game plays the same without ads.
#pragma once

#include "engine/core/component.h"

namespace game {

class MediationManager : public sr::Component {
 public:
  inline static MediationManager* instance = nullptr;

  virtual void ShowBannerAd() = 0;
};

}  // namespace game
