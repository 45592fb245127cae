// MediationManager: the advertising manager as the game's flow sees it.
// Guarantees: `instance` stays empty until a live advertising component registers itself; callers
// test it and skip the call silently when it is empty, so the game plays the same without ads.
// The manager outlives scene loads, so an action handed to ShowRewardedAd must not hold a raw
// pointer into the scene that asked for it.
#pragma once

#include <functional>

#include "engine/core/component.h"

namespace game {

class MediationManager : public sr::Component {
 public:
  inline static MediationManager* instance = nullptr;

  virtual void ShowBannerAd() = 0;
  // Shows the interstitial when one is loaded; otherwise logs and requests one.
  virtual void ShowInteresAd() = 0;
  // A rewarded ad is held and the ad network says it can be shown now.
  virtual bool IsRewardedAdReady() const = 0;
  // Shows the rewarded ad; `action` runs only if the player earns the reward.
  virtual void ShowRewardedAd(std::function<void()> action) = 0;
};

}  // namespace game
