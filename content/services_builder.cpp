// Services of the splash scene. The app-open cover is a full-screen canvas under the ad overlays
// and over the game: the splash's look with "welcome back", so the return reads as the game's own
// screen while the ad is on its way.
#include "content/services_builder.h"

#include "content/ui/ui_kit.h"
#include "engine/services/services.h"
#include "engine/ui/canvas.h"
#include "game/services/analytics_connection.h"
#include "game/services/analytics_mediator.h"
#include "game/services/gdpr_script.h"
#include "game/services/mediation_manager.h"
#include "game/services/mediation_network_manager.h"
#include "game/services/rc_values_accessor.h"

namespace content {

namespace {

sr::GameObject& BuildAppOpenCover(sr::Runtime& rt, sr::GameObject& parent) {
  using namespace ui_kit;
  auto& cover = rt.CreateGameObject(kAppOpenPanel, &parent.transform());
  auto& canvas = cover.AddComponent<sr::Canvas>();
  canvas.sortingOrder = 1900;  // above the game and the banner, below the ad itself
  canvas.respectInsets = false;
  cover.AddComponent<sr::RectTransform>().StretchToParent();
  Dimmer(rt, cover, {0.27f, 0.62f, 1.0f, 1.0f});  // takes every touch while it is up
  Shape(rt, cover, "Disc_Top", sr::ImageShape::Circle, {1.0f, 1.0f, 1.0f, 0.12f}, {0.15f, 0.85f}, {0, 0}, {900, 900});
  // High on the screen: the app-open ad comes up as a lower sheet and leaves this in view.
  Label(rt, cover, "Title", "SQUAD", 210, Gold, {0.5f, 0.78f}, {0, 110}, {1060, 240}, 16);
  Label(rt, cover, "Title_2", "RUN", 250, White, {0.5f, 0.78f}, {0, -120}, {1060, 280}, 18);
  Label(rt, cover, "Welcome", "WELCOME BACK!", 72, White, {0.5f, 0.78f}, {0, -330}, {1000, 100}, 6);
  cover.SetActive(false);
  return cover;
}

}  // namespace

void BuildServices(sr::Runtime& rt) {
  const sr::Services* services = rt.GetSystem<sr::Services>();
  if (!services) return;
  if (services->ads()) {
    auto& mediation = rt.CreateGameObject("Mediation");
    auto& manager = mediation.AddComponent<game::MediationManager>();
    manager.AppOpenPanel = &BuildAppOpenCover(rt, mediation);
    mediation.AddComponent<game::MediationNetworkManager>();
    // On the surviving object, so a form still up when the game scene loads finishes its chain.
    if (services->consent()) mediation.AddComponent<game::GDPRScript>();
  } else if (services->consent()) {
    rt.DontDestroyOnLoad(rt.CreateGameObject("Consent").AddComponent<game::GDPRScript>().gameObject());
  }
  if (services->eventAnalytics()) rt.CreateGameObject("AnalyticsConnection").AddComponent<game::AnalyticsConnection>();
  if (services->designAnalytics()) rt.CreateGameObject("AnalyticsMediator").AddComponent<game::AnalyticsMediator>();
  // Its answers do not need the component, so the splash may go before the fetch ends.
  if (services->remoteConfig()) rt.CreateGameObject("RC_Values_Accessor").AddComponent<game::RC_Values_Accessor>();
}

}  // namespace content
