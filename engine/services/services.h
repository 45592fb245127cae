// Services: the providers this run uses (ads, consent, both analytics, remote values, wall clock)
// and the queue that brings their callbacks to the main thread; reached with
// runtime.GetOrAddSystem<Services>().
// Guarantees: at the start of every Step (BeginFrame) the queue's pending calls run, before input
// and before any component; a provider that is not set reads as null and the game's service
// components then behave as if the network were absent. The clock is never null.
// Ownership: Services owns its providers and destroys them before the queue, so a provider thread
// that posts while shutting down never posts into a destroyed queue. Providers are destroyed with
// the Runtime's systems, after every object (and its OnDestroy) is gone.
#pragma once

#include <memory>

#include "engine/core/runtime.h"
#include "engine/services/ad_network.h"
#include "engine/services/consent.h"
#include "engine/services/design_analytics.h"
#include "engine/services/event_analytics.h"
#include "engine/services/main_thread_queue.h"
#include "engine/services/remote_config.h"
#include "engine/services/wall_clock.h"

namespace sr {

class Services : public RuntimeSystem {
 public:
  Services() : clock_(std::make_unique<SystemWallClock>()) {}

  void BeginFrame(Runtime&) override { mainThread_.RunPending(); }

  MainThreadQueue& mainThread() { return mainThread_; }

  // Each setter takes ownership and returns the provider, for the caller to keep a plain pointer.
  template <class T>
  T& SetAds(std::unique_ptr<T> p) { return Keep(ads_, std::move(p)); }
  template <class T>
  T& SetConsent(std::unique_ptr<T> p) { return Keep(consent_, std::move(p)); }
  template <class T>
  T& SetEventAnalytics(std::unique_ptr<T> p) { return Keep(events_, std::move(p)); }
  template <class T>
  T& SetDesignAnalytics(std::unique_ptr<T> p) { return Keep(design_, std::move(p)); }
  template <class T>
  T& SetRemoteConfig(std::unique_ptr<T> p) { return Keep(remote_, std::move(p)); }
  template <class T>
  T& SetClock(std::unique_ptr<T> p) { return Keep(clock_, std::move(p)); }

  AdNetwork* ads() const { return ads_.get(); }
  ConsentInformation* consent() const { return consent_.get(); }
  EventAnalytics* eventAnalytics() const { return events_.get(); }
  DesignAnalytics* designAnalytics() const { return design_.get(); }
  RemoteConfig* remoteConfig() const { return remote_.get(); }
  const WallClock& clock() const { return *clock_; }

 private:
  template <class Base, class T>
  static T& Keep(std::unique_ptr<Base>& slot, std::unique_ptr<T> p) {
    T& ref = *p;
    slot = std::move(p);
    return ref;
  }

  // Declared first: destroyed last.
  MainThreadQueue mainThread_;
  std::unique_ptr<WallClock> clock_;
  std::unique_ptr<AdNetwork> ads_;
  std::unique_ptr<ConsentInformation> consent_;
  std::unique_ptr<EventAnalytics> events_;
  std::unique_ptr<DesignAnalytics> design_;
  std::unique_ptr<RemoteConfig> remote_;
};

}  // namespace sr
