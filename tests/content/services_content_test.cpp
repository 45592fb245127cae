// The services as the scenes build them: the splash makes a service component only for a provider
// the run has; the settings' PRIVACY row opens the consent form again; with the banner strip up,
// every button of the home screen stays above it on a phone.
#include <gtest/gtest.h>

#include "content/services_builder.h"
#include "content/ui/game_canvas.h"
#include "content/ui/ui_names.h"
#include "engine/input/input_script.h"
#include "engine/services/recording_services.h"
#include "engine/services/services.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen_insets.h"
#include "game/game_scene_fixture.h"
#include "game/services/analytics_connection.h"
#include "game/services/analytics_mediator.h"
#include "game/services/gdpr_script.h"
#include "game/services/mediation_manager.h"
#include "game/services/rc_values_accessor.h"

namespace {

using namespace gametest;
namespace names = content::ui_names;

// Checks what the content builders make of the providers registered in Services. The first test
// calls BuildServices on a bare runtime and looks at the static instances; the canvas tests load
// the game scene with its canvas and press buttons through scripted clicks. Providers and insets
// are set before the scene that should show them is built.
TEST(ServicesContent, TheSplashMakesOnlyTheComponentsOfTheProvidersThisRunHas) {
  {
    sr::Runtime rt;
    content::BuildServices(rt);  // no Services at all
    rt.Step(1.0f / 60.0f);
    EXPECT_EQ(rt.objectCount(), 0u);
  }
  sr::Runtime rt;
  auto& services = rt.GetOrAddSystem<sr::Services>();
  // Analytics is the provider left out, so both analytics instances must stay null while the other
  // components appear.
  services.SetAds(std::make_unique<sr::RecordingAdNetwork>());
  services.SetConsent(std::make_unique<sr::RecordingConsent>());
  services.SetRemoteConfig(std::make_unique<sr::RecordingRemoteConfig>());
  content::BuildServices(rt);
  rt.Step(1.0f / 60.0f);
  ASSERT_NE(game::MediationManager::instance, nullptr);
  EXPECT_NE(game::MediationManager::instance->GetComponent<game::GDPRScript>(), nullptr)
      << "the consent chain lives on the surviving object";
  EXPECT_NE(game::MediationManager::instance->AppOpenPanel.Get(), nullptr);
  EXPECT_FALSE(game::MediationManager::instance->AppOpenPanel->activeSelf());
  EXPECT_EQ(game::AnalyticsConnection::instance, nullptr);
  EXPECT_EQ(game::AnalyticsMediator::instance, nullptr);
  EXPECT_NE(rt.FindObjectOfType<game::RC_Values_Accessor>(), nullptr);
}

class ServicesCanvasTest : public GameScene {
 protected:
  // Made before any scene loads and without a single provider, which is the state the privacy test
  // starts from.
  sr::Services& services = rt.GetOrAddSystem<sr::Services>();
  void SetUp() override {
    GameScene::SetUp();
    sr::InputScript::Of(rt);
    extra = [](sr::Runtime& r) { content::BuildGameCanvas(r); };
  }
  void Click(const char* name) {
    // This only queues the click at the current unscaled time; the steps after it let it be played
    // and answered.
    sr::InputScript::Of(rt).Click(rt.time().unscaledTime, name);
    Steps(3);
  }
};

TEST_F(ServicesCanvasTest, ThePrivacyRowIsThereWithAConsentProviderAndOpensTheForm) {
  Load();
  EXPECT_FALSE(game::GDPRScript::HasPrivacyOptions(rt));
  Click(names::SettingsGear);
  EXPECT_EQ(rt.Find(names::SettingsPrivacy), nullptr) << "nothing to open without a consent provider";

  auto& consent = services.SetConsent(std::make_unique<sr::RecordingConsent>());
  // The canvas on screen was built without a provider, so the scene is loaded again to build one
  // with the row.
  rt.LoadScene(1);
  Steps(3);
  Click(names::SettingsGear);
  ASSERT_NE(rt.Find(names::SettingsPrivacy), nullptr);
  Click(names::SettingsPrivacy);
  EXPECT_EQ(consent.privacyFormShows, 1);
}

TEST_F(ServicesCanvasTest, WithTheBannerUpEveryHomeButtonStaysAboveIt) {
  constexpr float kBanner = 150.0f;
  rt.GetOrAddSystem<sr::ScreenInsets>().bottom = kBanner;
  Load();
  for (glm::ivec2 screen : {glm::ivec2(1080, 1920), glm::ivec2(720, 1600), glm::ivec2(1080, 2400)}) {
    // A height of 2400 gives 1.25, so the 150 unit banner covers 187.5 pixels; 1600 gives 125
    // pixels.
    const float scale = static_cast<float>(screen.y) / 1920.0f;  // the canvases keep the reference height
    for (const char* name : {names::Play, names::UpgradeButtons[0], names::UpgradeButtons[1], names::UpgradeButtons[2],
                             names::SettingsGear}) {
      SCOPED_TRACE(std::string(name) + " on " + std::to_string(screen.x) + "x" + std::to_string(screen.y));
      sr::GameObject* go = rt.Find(name);
      ASSERT_NE(go, nullptr);
      // The rectangle is computed for the size passed in, so one loaded scene serves all three
      // screens.
      const sr::Rect r = go->GetComponent<sr::RectTransform>()->ComputeScreenRect(screen);
      // y grows upwards from the bottom edge, where the banner lies; half a pixel is allowed for
      // rounding.
      EXPECT_GE(r.min.y, kBanner * scale - 0.5f);
      EXPECT_LE(r.max().y, static_cast<float>(screen.y));
    }
  }
}

}  // namespace
