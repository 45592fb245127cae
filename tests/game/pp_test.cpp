// PP: each of the fourteen properties reads its own key with its own default and writes through at
// once, without flushing and without touching any other key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/storage/key_value_store.h"
#include "game/core/pp.h"

namespace {

using game::PP;

// A row pairs two plain function pointers with the key string and default expected of them. That
// works because PP's accessors are static, so a loop can call them without an object.
struct Property {
  const char* name;
  // The key may differ from the property name, and one name can be another row's key:
  // "PlayerFailedAttempts" is the key of PlayerTotalFailedAttempts, while the property
  // PlayerFailedAttempts is stored under "PlayerCurrentFailedAttempts".
  const char* key;
  int defaultValue;
  int (*read)();
  void (*write)(int);
};

// Keys and defaults typed out here, independently of PP's own constants.
const std::vector<Property> kProperties = {
    {"CurrentLevelNumber", "CurrentLevel", 0, &PP::CurrentLevelNumber, &PP::SetCurrentLevelNumber},
    {"CurrentSpider", "CurrentSpider", 0, &PP::CurrentSpider, &PP::SetCurrentSpider},
    {"CurrentPowerLevel", "CurrentPowerLevel", 0, &PP::CurrentPowerLevel, &PP::SetCurrentPowerLevel},
    {"CurrentRangeLevel", "CurrentRangeLevel", 0, &PP::CurrentRangeLevel, &PP::SetCurrentRangeLevel},
    {"CurrentFirerateLevel", "CurrentFirerateLevel", 0, &PP::CurrentFirerateLevel, &PP::SetCurrentFirerateLevel},
    {"PlayerCash", "PlayerCash", 0, &PP::PlayerCash, &PP::SetPlayerCash},
    {"PlayerMusicState", "Music", 0, &PP::PlayerMusicState, &PP::SetPlayerMusicState},
    {"PlayerSoundState", "Sound", 0, &PP::PlayerSoundState, &PP::SetPlayerSoundState},
    {"PlayerVibrationState", "Vibration", 0, &PP::PlayerVibrationState, &PP::SetPlayerVibrationState},
    {"PlayerFailedAttempts", "PlayerCurrentFailedAttempts", 0, &PP::PlayerFailedAttempts,
     &PP::SetPlayerFailedAttempts},
    {"PlayerTotalFailedAttempts", "PlayerFailedAttempts", 5, &PP::PlayerTotalFailedAttempts,
     &PP::SetPlayerTotalFailedAttempts},
    {"MaxUpgradePrice", "MaxUpgradePrice", 1000, &PP::MaxUpgradePrice, &PP::SetMaxUpgradePrice},
    {"IsGameRepeating", "IsGameRepeating", 0, &PP::IsGameRepeating, &PP::SetIsGameRepeating},
    {"Ads_Frequency", "Ads_Frequency", 2, &PP::Ads_Frequency, &PP::SetAds_Frequency},
};

class PPTest : public ::testing::Test {
 protected:
  // PP is handed the address of this member, so TearDown must detach it before the fixture and its
  // store are gone.
  sr::MemoryKeyValueStore store;
  void SetUp() override { PP::SetStore(&store); }
  void TearDown() override { PP::SetStore(nullptr); }
};

TEST_F(PPTest, FourteenPropertiesOnFourteenKeys) {
  // An ASSERT, because the loop below would still pass with a row missing from the table.
  ASSERT_EQ(kProperties.size(), 14u);
  for (const auto& p : kProperties) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(p.read(), p.defaultValue) << "fresh install";

    // Each property writes into an empty store of its own, so any other key found there must come
    // from this one write. The shared store stays unwritten and keeps serving the default checks.
    sr::MemoryKeyValueStore own;
    PP::SetStore(&own);
    p.write(-7);
    // The fallback 12345 differs from -7 and from every default, so a value that never reached the
    // store shows up plainly.
    EXPECT_EQ(own.GetInt(p.key, 12345), -7) << "written under its key at once";
    for (const auto& other : kProperties) {
      // One side is wrapped in std::string to compare the text; two const char* would compare
      // addresses.
      if (std::string(other.key) != p.key) {
        EXPECT_FALSE(own.HasKey(other.key)) << "touched " << other.key;
      }
    }
    EXPECT_EQ(own.flushCount(), 0) << "a write never flushes";

    // The value changes without PP being told. A copy kept inside PP would still answer -7.
    own.SetInt(p.key, 99);  // e.g. the remote values, written by key
    EXPECT_EQ(p.read(), 99) << "every read goes to the store";
    // The local store dies at the end of this pass, so PP must point back to the fixture's store
    // first. The next pass also reads its default from there.
    PP::SetStore(&store);
  }
}

TEST_F(PPTest, LocalFailCounterAndRemoteThresholdAreApart) {
  PP::SetPlayerFailedAttempts(3);
  EXPECT_EQ(store.GetInt("PlayerCurrentFailedAttempts"), 3);
  EXPECT_FALSE(store.HasKey("PlayerFailedAttempts"));
  // The write of 3 went to the other key, so this one is still absent and gives its default of 5.
  EXPECT_EQ(PP::PlayerTotalFailedAttempts(), 5);
}

TEST_F(PPTest, WithoutAStoreReadsGiveDefaultsAndWritesSayTheyAreLost) {
  PP::SetStore(nullptr);
  sr::LogCapture log;
  EXPECT_EQ(PP::MaxUpgradePrice(), 1000);
  PP::SetPlayerCash(150);
  EXPECT_EQ(PP::PlayerCash(), 0);
  // The count covers all three calls: the two reads add nothing and the lost write adds the single
  // error.
  EXPECT_EQ(log.ErrorCount(), 1);
}

TEST_F(PPTest, FirstRunSettingsAreWrittenOnceAndFlushedOnEveryStart) {
  PP::ApplyFirstRunSettings();
  EXPECT_EQ(PP::PlayerMusicState(), 1);
  EXPECT_EQ(PP::PlayerSoundState(), 1);
  EXPECT_EQ(PP::PlayerVibrationState(), 1);
  EXPECT_EQ(store.flushCount(), 1);
  // Setters do not flush, so the count of 2 below comes from the two ApplyFirstRunSettings calls
  // alone. The value 2 also differs from the 1 written on a first run, so an overwrite would be
  // seen.
  PP::SetPlayerSoundState(2);  // the player switched the sound off
  PP::ApplyFirstRunSettings();
  EXPECT_EQ(PP::PlayerSoundState(), 2);
  EXPECT_EQ(PP::PlayerMusicState(), 1);
  EXPECT_EQ(store.flushCount(), 2);
}

}  // namespace
