// The remote values: one fetch per creation that asks the server (cache expiration 0), the three
// keys stored as their low 32 bits after a successful fetch and activation, failures that keep
// what earlier runs stored, and fetched values that would break the game replaced by defaults.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/core/pp.h"
#include "game/services/rc_values_accessor.h"
#include "services_fixture.h"

namespace gametest {
namespace {

using game::PP;
using Lines_ = std::vector<std::string>;
using sr::LastFetchStatus;

// Checks how fetched numbers travel from the remote service into the store. Creating the component
// starts a fetch, a successful answer starts an activation, and the values are stored after that
// second step ends. Each answer is picked up at the next frame, so completing a task and stepping
// go in pairs. Results are read back through PP, which supplies the defaults when a key is absent.
class RemoteValuesTest : public ServicesTest {
 protected:
  void Create() {
    auto& rc = rt.CreateGameObject("RC").AddComponent<game::RC_Values_Accessor>();
    (void)rc;
    Steps(1);
  }
  // Fetch finished (on "the network's thread"), activation finished, both continuations run.
  void Finish(LastFetchStatus status, std::map<std::string, std::int64_t, std::less<>> values = {}) {
    remote.CompleteFetch(status, std::move(values));
    Steps(1);
    // A failed fetch starts no activation, so there is nothing to complete. The count keeps
    // growing when a test creates several components, which is why the open task is checked too.
    if (remote.activations > 0 && !remote.openActivate.IsCompleted()) {
      remote.CompleteActivate();
      Steps(1);
    }
  }
};

TEST_F(RemoteValuesTest, ASuccessfulFetchStoresTheThreeKeysAsTheirLow32Bits) {
  Create();
  ASSERT_EQ(remote.fetches.size(), 1u);
  EXPECT_EQ(remote.fetches[0], std::chrono::seconds(0));
  Lines();
  // 2^32 + 2 has low 32 bits of 2, and adding 498 gives 500, the ceiling expected below.
  const std::int64_t big = (std::int64_t{1} << 32) + 2;
  using namespace std::chrono;
  // A fixed time makes the last fetch time in the log line predictable.
  const sr::WallTime when = sys_days{year{2026} / 12 / 23} + hours(20) + minutes(52) + seconds(7);
  remote.CompleteFetch(LastFetchStatus::Success,
                       {{"Ads_Frequency", 3}, {"MaxUpgradePrice", big + 498}, {"PlayerFailedAttempts", big}}, when);
  EXPECT_FALSE(store.HasKey("Ads_Frequency")) << "nothing before the main thread has the answer";
  Steps(1);
  EXPECT_EQ(remote.activations, 1);
  EXPECT_FALSE(store.HasKey("Ads_Frequency")) << "nothing before the activation";
  remote.CompleteActivate();
  Steps(1);
  EXPECT_EQ(PP::Ads_Frequency(), 3);
  EXPECT_EQ(PP::MaxUpgradePrice(), 500);
  EXPECT_EQ(PP::PlayerTotalFailedAttempts(), 2) << "2^32 + 2 is stored as 2";
  EXPECT_FALSE(store.HasKey(PP::PlayerFailedAttempts_Key)) << "the running counter is never written remotely";
  // The values are set without forcing a flush of the store.
  EXPECT_EQ(store.flushCount(), 0);
  EXPECT_EQ(Lines(), Lines_{"Remote data loaded and ready for use. Last fetch time 2026-12-23 20:52:07."});
}

TEST_F(RemoteValuesTest, AFailedOrPendingFetchKeepsWhatAnEarlierRunStored) {
  for (LastFetchStatus s : {LastFetchStatus::Failure, LastFetchStatus::Pending}) {
    const std::string name = s == LastFetchStatus::Failure ? "Failure" : "Pending";
    SCOPED_TRACE(name);
    // Stands for what an earlier run left behind. The failed answer carries different numbers, 9
    // and 9000, so using them by mistake would show.
    store.SetInt("Ads_Frequency", 4);
    store.SetInt("MaxUpgradePrice", 700);
    Create();
    Lines();
    Finish(s, {{"Ads_Frequency", 9}, {"MaxUpgradePrice", 9000}});
    EXPECT_EQ(remote.activations, 0);
    EXPECT_EQ(Lines(), Lines_{"E FetchComplete was unsuccessful\nLastFetchStatus: " + name});
    EXPECT_EQ(PP::Ads_Frequency(), 4);
    EXPECT_EQ(PP::MaxUpgradePrice(), 700);
    EXPECT_FALSE(store.HasKey("PlayerFailedAttempts"));
    // With no stored value the threshold reads as its default, 5.
    EXPECT_EQ(PP::PlayerTotalFailedAttempts(), 5);
  }
}

TEST_F(RemoteValuesTest, FirstRunWithoutNetworkPlaysWithTheDefaults) {
  Create();
  Finish(LastFetchStatus::Failure);
  EXPECT_EQ(PP::Ads_Frequency(), 2);
  EXPECT_EQ(PP::MaxUpgradePrice(), 1000);
  EXPECT_EQ(PP::PlayerTotalFailedAttempts(), 5);
}

TEST_F(RemoteValuesTest, ValuesThatWouldBreakTheGameAreReplacedByTheDefaultWithOneLineEach) {
  // The limits are a spacing of at least 1, a price ceiling of at least 150 and a threshold of at
  // least 0. They apply after the cut to 32 bits, so 2^32 counts as 0 and 0xFFFFFFFF as -1. Each
  // value is judged on its own: {3, 149, -2} keeps 3, replaces the other two with 1000 and 5, and
  // logs two errors. The last row shows that the largest int passes.
  struct Case {
    std::int64_t ads, price, threshold;
    int storedAds, storedPrice, storedThreshold, errors;
  } cases[] = {
      {0, 1000, 5, 2, 1000, 5, 1},                  // spacing 0
      {-1, 1000, 5, 2, 1000, 5, 1},                 // would show one after every level
      {std::int64_t{1} << 32, 1000, 5, 2, 1000, 5, 1},  // low bits 0
      {1, 150, 0, 1, 150, 0, 0},                    // the smallest sound values
      {3, -500, 5, 3, 1000, 5, 1},                  // a negative ceiling would pay the player
      {3, 0, 5, 3, 1000, 5, 1},                     // free upgrades
      {3, 149, -2, 3, 1000, 5, 2},
      {3, 0xFFFFFFFFll, 5, 3, 1000, 5, 1},          // low bits -1
      {2147483647, 2147483647, 2147483647, 2147483647, 2147483647, 2147483647, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ads) + " " + std::to_string(c.price) + " " + std::to_string(c.threshold));
    Create();
    // Clearing the log here also restarts the error count, so each case counts its own errors.
    Lines();
    Finish(LastFetchStatus::Success, {{"Ads_Frequency", c.ads}, {"MaxUpgradePrice", c.price}, {"PlayerFailedAttempts", c.threshold}});
    EXPECT_EQ(PP::Ads_Frequency(), c.storedAds);
    EXPECT_EQ(PP::MaxUpgradePrice(), c.storedPrice);
    EXPECT_EQ(PP::PlayerTotalFailedAttempts(), c.storedThreshold);
    EXPECT_EQ(log.ErrorCount(), c.errors);
  }
}

TEST_F(RemoteValuesTest, AMissingKeyReadsAsZeroAndIsNotStoredAsASpacingOfZero) {
  Create();
  Lines();
  Finish(LastFetchStatus::Success, {{"MaxUpgradePrice", 800}});
  EXPECT_EQ(PP::Ads_Frequency(), 2);
  EXPECT_EQ(PP::MaxUpgradePrice(), 800);
  // An absent key and a sent 0 look the same. The spacing rejects 0 and falls back, while the
  // threshold accepts it, so here 0 is stored in place of the default 5.
  EXPECT_EQ(PP::PlayerTotalFailedAttempts(), 0) << "0 is a sound threshold: every level on the reduced walls";
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  // The first line reports the loaded data, and the complaint about the value comes after it.
  EXPECT_EQ(lines[1], "E Remote value Ads_Frequency = 0 is below 1; Ads_Frequency is kept as 2.");
}

TEST_F(RemoteValuesTest, AFetchThatEndsAfterItsSceneIsGoneStillStores) {
  rt.RegisterScene(0, "A", [](sr::Runtime& r) { r.CreateGameObject("RC").AddComponent<game::RC_Values_Accessor>(); });
  rt.RegisterScene(1, "B", [](sr::Runtime& r) { r.CreateGameObject("Other"); });
  rt.LoadScene(0);
  Steps(2);
  ASSERT_EQ(remote.fetches.size(), 1u);
  // Leaving the scene removes the component while its fetch is still open. The continuation must
  // therefore work from the services and the store, not from the component.
  rt.LoadScene(1);
  Steps(2);
  Finish(LastFetchStatus::Success, {{"Ads_Frequency", 3}, {"MaxUpgradePrice", 600}, {"PlayerFailedAttempts", 7}});
  EXPECT_EQ(PP::Ads_Frequency(), 3);
  EXPECT_EQ(PP::PlayerTotalFailedAttempts(), 7);
}

TEST_F(RemoteValuesTest, AnUnfinishedTaskIsReportedAndNothingIsStored) {
  Lines();
  // Called without any component, on a task that has not completed. It has to stop at the report,
  // before looking at a fetch status or starting an activation.
  game::RC_Values_Accessor::FetchComplete(services, sr::Task::Pending());
  EXPECT_EQ(Lines(), Lines_{"E Retrieval hasn't finished."});
  EXPECT_EQ(remote.activations, 0);
}

}  // namespace
}  // namespace gametest
