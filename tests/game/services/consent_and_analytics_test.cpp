// Consent and ad start-up (the consent chain while required, not required or obtained; the adapter
// lines) and the two analytics components (the dependency check from another thread, the three
// level events with their names and parameter, the design service started once per run).
#include <gtest/gtest.h>

#include <thread>

#include "game/services/analytics_connection.h"
#include "game/services/analytics_mediator.h"
#include "game/services/gdpr_script.h"
#include "game/services/mediation_network_manager.h"
#include "services_fixture.h"

namespace gametest {
namespace {

using Lines_ = std::vector<std::string>;
using sr::ConsentStatus;

// Plays the remote side of start-up by hand: a test sets the fake service's state, creates the
// component through Start, answers the one open request, and steps a frame so the component can
// react before the next answer is given. The consent chain runs in a fixed order of information
// update, form load and, while an answer is required, showing and dismissal. Completing a stage
// before the previous one has been stepped would find no request to answer. The advertising and
// analytics tests below use the same fakes, but the analytics answers take effect without a frame.
class ConsentTest : public ServicesTest {
 protected:
  game::GDPRScript* g = nullptr;
  void Start() {
    // A test may call this repeatedly. g then points at the newest component, while the earlier
    // ones stay in the runtime with their chains already ended. The step is what lets the new
    // component send its request.
    g = &rt.CreateGameObject("GDPR").AddComponent<game::GDPRScript>();
    Steps(1);
  }
};

TEST_F(ConsentTest, RequestIsNotUnderAgeWithTheEeaDebugGeographyAndOneTestDevice) {
  Start();
  // Fatal on purpose: the next line indexes the list, which must not be empty.
  ASSERT_EQ(consent.requests.size(), 1u);
  const auto& r = consent.requests[0];
  EXPECT_FALSE(r.tagForUnderAgeOfConsent);
  EXPECT_EQ(r.debugSettings.debugGeography, sr::DebugGeography::EEA);
  ASSERT_EQ(r.debugSettings.testDeviceHashedIds.size(), 1u);
  const std::string& id = r.debugSettings.testDeviceHashedIds[0];
  EXPECT_EQ(id.size(), 32u);
  // Checks the form of the id and not its value: 32 characters, with npos meaning that no
  // character falls outside the hexadecimal digits.
  EXPECT_EQ(id.find_first_not_of("0123456789ABCDEFabcdef"), std::string::npos);
}

TEST_F(ConsentTest, WhileRequiredTheFormIsShownAgainUntilTheAnswerIsRecorded) {
  consent.SetStatus(ConsentStatus::Required);
  Start();
  consent.CompleteUpdate();
  Steps(1);
  ASSERT_EQ(consent.openFormLoads(), 1);
  // The returned form is the object the component holds, so the test can play the user by
  // dismissing it.
  auto first = consent.CompleteLoadForm();
  Steps(1);
  EXPECT_EQ(first->showCount, 1);
  EXPECT_EQ(g->consentForm(), first);

  first->Dismiss();  // closed without an answer: still required
  Steps(1);
  // The plain dismissal made the component request another form. That request exists only after
  // the step, so the order of dismiss, step and complete matters.
  auto second = consent.CompleteLoadForm();
  Steps(1);
  EXPECT_EQ(second->showCount, 1) << "shown again";

  // Set before the dismissal, so the rest of the chain sees the new status. One more form is still
  // loaded, but it stays unshown.
  consent.SetStatus(ConsentStatus::Obtained);  // the user answered
  second->Dismiss();
  Steps(1);
  auto third = consent.CompleteLoadForm();
  Steps(1);
  EXPECT_EQ(third->showCount, 0) << "the chain ends with a loaded, unshown form";
  EXPECT_EQ(g->consentForm(), third);
  EXPECT_EQ(consent.openFormLoads(), 0);
  EXPECT_EQ(log.ErrorCount(), 0);
}

TEST_F(ConsentTest, NotRequiredOrObtainedLoadsTheFormAndNeverShowsIt) {
  // Unknown behaves like the two statuses in the test's name: showing is reserved for Required.
  // Each pass adds a new component, and the earlier ones have no open requests left to take its
  // answers.
  for (ConsentStatus s : {ConsentStatus::NotRequired, ConsentStatus::Obtained, ConsentStatus::Unknown}) {
    SCOPED_TRACE(static_cast<int>(s));
    consent.SetStatus(s);
    Start();
    consent.CompleteUpdate();
    Steps(1);
    auto form = consent.CompleteLoadForm();
    Steps(1);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->showCount, 0);
    EXPECT_EQ(g->consentForm(), form);
  }
}

TEST_F(ConsentTest, NoFormAvailableLoadsNothing) {
  consent.SetStatus(ConsentStatus::Required);
  // The status alone would call for a form, so the missing load comes from this flag.
  consent.formAvailable = false;
  Start();
  consent.CompleteUpdate();
  Steps(1);
  EXPECT_EQ(consent.openFormLoads(), 0);
}

TEST_F(ConsentTest, EveryErrorIsOneLineAndEndsTheChain) {
  consent.SetStatus(ConsentStatus::Required);
  Start();
  consent.CompleteUpdate(sr::FormError{7, "Invalid app id"});
  Steps(1);
  EXPECT_EQ(Lines(), Lines_{"E FormError 7: Invalid app id"});
  EXPECT_EQ(consent.openFormLoads(), 0);

  // A failed chain does not resume, so each later stage needs a new component. Lines() also hands
  // over and clears the log, which is why each comparison sees a single line.
  Start();
  consent.CompleteUpdate();
  Steps(1);
  consent.CompleteLoadForm(sr::FormError{3, "No form"});
  Steps(1);
  EXPECT_EQ(Lines(), Lines_{"E FormError 3: No form"});

  Start();
  consent.CompleteUpdate();
  Steps(1);
  auto form = consent.CompleteLoadForm();
  Steps(1);
  // Without the error this dismissal would load another form, since the status is still Required.
  // With it, the chain stops.
  form->Dismiss(sr::FormError{5, "Shown twice"});
  Steps(1);
  EXPECT_EQ(Lines(), Lines_{"E FormError 5: Shown twice"});
  EXPECT_EQ(consent.openFormLoads(), 0);
}

TEST_F(ServicesTest, AdapterStatesAreLoggedInTheNetworksOrder) {
  rt.CreateGameObject("Network").AddComponent<game::MediationNetworkManager>();
  Steps(1);
  EXPECT_EQ(ads.calls, Lines_{"Initialize"});
  std::thread t([&] {
    // The third entry's state is neither Ready nor NotReady and produces no line at all.
    ads.CompleteInitialize({{"BuiltInAdapter", sr::AdapterState::Ready},
                            {"HouseAdsAdapter", sr::AdapterState::NotReady},
                            {"Odd", static_cast<sr::AdapterState>(5)}});
  });
  t.join();
  // Drops whatever was logged up to the join. Had the adapter lines been written on the network's
  // thread they would be lost here and the comparison below would fail.
  Lines();
  Steps(1);
  EXPECT_EQ(Lines(), (Lines_{"Adapter: BuiltInAdapter is initialized.", "Adapter: HouseAdsAdapter not ready."}));
}

// ---------------------------------------------------------------- analytics

class AnalyticsTest : public ServicesTest {
 protected:
  game::AnalyticsConnection* c = nullptr;
  void Start() {
    // Both components are created before the single step, so they start in the same frame.
    c = &rt.CreateGameObject("Analytics").AddComponent<game::AnalyticsConnection>();
    rt.CreateGameObject("Design").AddComponent<game::AnalyticsMediator>();
    Steps(1);
  }
};

TEST_F(AnalyticsTest, TheThreeLevelEventsCarryTheirNamesAndTheLevelAsText) {
  Start();
  Lines();
  // The dependency check is still unanswered here, so level events do not wait for it. The
  // negative level shows that the number is turned into text without a range check.
  c->LevelStarted(1);
  c->LevelComplete(12);
  c->LevelFail(-3);
  const auto ev = events.events();
  ASSERT_EQ(ev.size(), 3u);
  const std::pair<std::string, std::string> want[] = {
      {"KVX_LevelStart_V1", "1"}, {"KVX_LevelCleared_V1", "12"}, {"KVX_LevelFailed_V1", "-3"}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(ev[i].name, want[i].first);
    ASSERT_EQ(ev[i].parameters.size(), 1u);
    EXPECT_EQ(ev[i].parameters[0].name, "QZ_Current_Level");
    EXPECT_EQ(ev[i].parameters[0].value, want[i].second);
  }
  EXPECT_EQ(Lines(), (Lines_{"Level Started1", "Level Clear12", "Level Failed-3"}));
}

TEST_F(AnalyticsTest, AnAvailableCheckEnablesCollectionAndLogsInFromTheCheckingThread) {
  Start();
  EXPECT_EQ(events.checks(), 1);
  std::thread t([&] { events.CompleteCheck(sr::DependencyStatus::Available); });
  t.join();
  // No frame is stepped after the join: initialization, enabling and the login event all happen
  // inside the completion, unlike the adapter lines, which wait for the main thread.
  EXPECT_EQ(events.appInitializations(), 1);
  EXPECT_TRUE(events.collectionEnabled());
  const auto ev = events.events();
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].name, "login");
  EXPECT_TRUE(ev[0].parameters.empty());
}

TEST_F(AnalyticsTest, AFailedCheckLogsTwoLinesAndLevelEventsStillGo) {
  Start();
  Lines();
  events.CompleteCheck(sr::DependencyStatus::UnavailableMissing);
  EXPECT_EQ(Lines(), (Lines_{"E Could not resolve all analytics dependencies: UnavailableMissing",
                             "Analytics SDK is not safe to use here."}));
  EXPECT_FALSE(events.collectionEnabled());
  // Collection was never enabled, yet the event still reaches the service, because the component
  // does not gate its calls on the result of the check.
  c->LevelStarted(4);
  ASSERT_EQ(events.events().size(), 1u);
  EXPECT_EQ(events.events()[0].name, "KVX_LevelStart_V1");
}

TEST_F(AnalyticsTest, BothSurviveLoadsAndASecondDesignMediatorRemovesItselfSilently) {
  rt.RegisterScene(0, "S", [](sr::Runtime& r) {
    r.CreateGameObject("Analytics").AddComponent<game::AnalyticsConnection>();
    r.CreateGameObject("Design").AddComponent<game::AnalyticsMediator>();
  });
  rt.LoadScene(0);
  Steps(2);
  auto* first = game::AnalyticsMediator::instance;
  auto* connection = game::AnalyticsConnection::instance;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(design.initializations, 1);
  EXPECT_EQ(Lines(), Lines_{"E Done_Initialization"});
  // The scene builder runs again and creates a second pair beside the survivors. The extra
  // mediator goes away, whereas the extra connection stays without taking over the instance, which
  // explains the counts of 1 and 2 below.
  rt.LoadScene(0);
  Steps(3);
  EXPECT_EQ(game::AnalyticsMediator::instance, first);
  EXPECT_EQ(game::AnalyticsConnection::instance, connection);
  EXPECT_EQ(design.initializations, 1) << "the service starts once per run";
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(rt.FindObjectsOfType<game::AnalyticsMediator>(true).size(), 1u);
  EXPECT_EQ(rt.FindObjectsOfType<game::AnalyticsConnection>(true).size(), 2u) << "the second connection stays";
  EXPECT_EQ(events.checks(), 2) << "and checks again";
  // Called on the survivor to show that it still forwards to the service after the reload.
  first->LogDesign_Event("LevelStart4", 4.0f);
  ASSERT_EQ(design.events.size(), 1u);
  EXPECT_EQ(design.events[0].name, "LevelStart4");
  EXPECT_EQ(design.events[0].value, 4.0f);
}

}  // namespace
}  // namespace gametest
