// The services in the game's flow: the remotely fetched ad spacing deciding which passes bring an
// interstitial through the real ad manager, and the state machine's level reports reaching the
// event service with their exact names and parameter and the design service with its names.
#include <gtest/gtest.h>

#include "engine/services/recording_services.h"
#include "engine/services/services.h"
#include "game/services/analytics_connection.h"
#include "game/services/analytics_mediator.h"
#include "game/services/mediation_manager.h"
#include "game/services/rc_values_accessor.h"
#include "game/screens_fixture.h"

namespace gametest {
namespace {

using game::GameState;
using game::PP;

class ServicesFlowTest : public ScreensScene {
 protected:
  sr::Services& services = rt.GetOrAddSystem<sr::Services>();
  sr::RecordingAdNetwork& net = services.SetAds(std::make_unique<sr::RecordingAdNetwork>());
  sr::RecordingEventAnalytics& events = services.SetEventAnalytics(std::make_unique<sr::RecordingEventAnalytics>());
  sr::RecordingDesignAnalytics& design = services.SetDesignAnalytics(std::make_unique<sr::RecordingDesignAnalytics>());
  sr::RecordingRemoteConfig& remote = services.SetRemoteConfig(std::make_unique<sr::RecordingRemoteConfig>());
  sr::LogCapture log;
  game::MediationManager* manager = nullptr;

  // The services object of the first scene: it survives every reload.
  void AddServices() {
    auto& go = rt.CreateGameObject("Services");
    manager = &go.AddComponent<game::MediationManager>();
    go.AddComponent<game::AnalyticsConnection>();
    go.AddComponent<game::AnalyticsMediator>();
    go.AddComponent<game::RC_Values_Accessor>();
  }
  void Reload() {
    rt.LoadScene(1);
    Steps(2);
  }
};

TEST_F(ServicesFlowTest, TheFetchedSpacingDecidesWhichPassesShowAnInterstitial) {
  for (int frequency : {2, 3}) {
    SCOPED_TRACE(frequency);
    store.SetInt(PP::CurrentLevelNumber_Key, 0);
    AddServices();
    LoadScreens();
    remote.CompleteFetch(sr::LastFetchStatus::Success, {{"Ads_Frequency", frequency}, {"MaxUpgradePrice", 1000}, {"PlayerFailedAttempts", 5}});
    Steps(1);
    remote.CompleteActivate();
    Steps(1);
    ASSERT_EQ(PP::Ads_Frequency(), frequency);
    auto ad = net.CompleteLoad(manager->_InterstitialAdUnitId);
    Steps(1);
    std::vector<int> shownAt;
    for (int pass = 0; pass < 10; ++pass) {
      Reload();
      log.Clear();
      Ask(GameState::MissionStart);
      Ask(GameState::MissionPass);
      Steps(90);  // panel delay and the 0.6 s after it
      if (log.Contains("Showing interstitial ad.")) {
        shownAt.push_back(PP::CurrentLevelNumber());
        ad->Close();  // the player closes it; the next one loads
        Steps(1);
        ad = net.CompleteLoad(manager->_InterstitialAdUnitId);
        Steps(1);
      }
      EXPECT_FALSE(log.Contains("Interstitial ad is not ready yet."));
    }
    EXPECT_EQ(shownAt, frequency == 2 ? (std::vector<int>{3, 5, 7, 9}) : (std::vector<int>{3, 6, 9}));
    rt.Destroy(&manager->gameObject());
    Steps(1);
    net = sr::RecordingAdNetwork();
  }
}

TEST_F(ServicesFlowTest, LevelReportsReachBothServicesWithTheLevelAsThePlayerSeesIt) {
  AddServices();
  LoadScreens();
  Ask(GameState::MissionStart);  // stored level 0: the player's level 1
  Ask(GameState::MissionFail);
  Reload();
  Ask(GameState::MissionStart);
  Ask(GameState::MissionPass);  // the pass is reported after the level advance: level 2
  const auto ev = events.events();
  ASSERT_EQ(ev.size(), 4u);
  const std::pair<const char*, const char*> want[] = {{"KVX_LevelStart_V1", "1"},
                                                      {"KVX_LevelFailed_V1", "1"},
                                                      {"KVX_LevelStart_V1", "1"},
                                                      {"KVX_LevelCleared_V1", "2"}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(ev[i].name, want[i].first);
    ASSERT_EQ(ev[i].parameters.size(), 1u);
    EXPECT_EQ(ev[i].parameters[0].name, "QZ_Current_Level");
    EXPECT_EQ(ev[i].parameters[0].value, want[i].second);
  }
  EXPECT_TRUE(log.Contains("Level Started1"));
  EXPECT_TRUE(log.Contains("Level Failed1"));
  EXPECT_TRUE(log.Contains("Level Clear2"));
  ASSERT_EQ(design.events.size(), 4u);
  EXPECT_EQ(design.events[0].name, "LevelStart1");
  EXPECT_EQ(design.events[1].name, "LevelFail1");
  EXPECT_EQ(design.events[3].name, "LevelComplete2");
  EXPECT_EQ(design.events[3].value, 2.0f);
}

}  // namespace
}  // namespace gametest
