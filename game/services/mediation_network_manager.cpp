// MediationNetworkManager: one Initialize per creation; its answer comes back on the main thread.
#include "game/services/mediation_network_manager.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/services/services.h"
#include "game/services/on_main_thread.h"

namespace game {

void MediationNetworkManager::Start() {
  sr::Services* s = runtime().GetSystem<sr::Services>();
  // With no Services system or no ad network, start-up ends quietly here, so OnInitialized never
  // runs from this call.
  if (!s || !s->ads()) return;
  // The wrapper holds this component by handle, so if it is destroyed before the network answers,
  // the adapter states go unlogged.
  s->ads()->Initialize(OnMainThread<std::vector<sr::AdapterStatus>>(
      s->mainThread(), *this,
      [](MediationNetworkManager& m, const std::vector<sr::AdapterStatus>& a) { m.OnInitialized(a); }));
}

void MediationNetworkManager::OnInitialized(const std::vector<sr::AdapterStatus>& adapters) {
  for (const auto& a : adapters) {
    // Only these two states write a line; an empty list, or an adapter in some other state, logs
    // nothing.
    if (a.state == sr::AdapterState::NotReady) {
      sr::Log::Info("Adapter: " + a.className + " not ready.");
    } else if (a.state == sr::AdapterState::Ready) {
      sr::Log::Info("Adapter: " + a.className + " is initialized.");
    }
  }
}

}  // namespace game
