// MediationNetworkManager: starts the ad network and, when it has started, logs the state of every
// mediation adapter it reports, in the network's order. Ads do not wait for it.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/services/ad_network.h"

namespace game {

class MediationNetworkManager : public sr::Component {
 public:
  void Start() override;
  void OnInitialized(const std::vector<sr::AdapterStatus>& adapters);
};

}  // namespace game
