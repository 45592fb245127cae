// The bot weighs only what is within reach of the squad and reads where a still thing stands once
// per level: these cases play shipped levels that hold every kind it steers by (enemies, blocks,
// gates that pop when hit, towers, walls that knock the squad back, bobbing spike rows, pet
// pickups) and check on every frame that weighing every thing of the level, read where it stands
// now, makes exactly the marks the bot steered by.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "content/autoplay_bot.h"
#include "content/content_library.h"
#include "content/game_scene.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/storage/key_value_store.h"
#include "game/core/pp.h"

namespace {

struct Case {
  int level;  // the stored level number (the template played is the level set's one at that place)
  std::uint64_t seed;
};
void PrintTo(const Case& c, std::ostream* os) { *os << "level " << c.level << ", seed " << c.seed; }

class AutoplaySteeringTest : public ::testing::TestWithParam<Case> {
 protected:
  static void SetUpTestSuite() { library = new content::ContentLibrary(content::ContentLibrary::Load()); }
  static void TearDownTestSuite() {
    delete library;
    library = nullptr;
  }
  static inline content::ContentLibrary* library = nullptr;
  void TearDown() override { game::PP::SetStore(nullptr); }
};

TEST_P(AutoplaySteeringTest, WeighsWhatAFullLookAtTheLevelWouldWeigh) {
  sr::LogCapture log;
  sr::MemoryKeyValueStore store;
  store.SetInt("CurrentLevel", GetParam().level);
  game::PP::SetStore(&store);
  sr::Runtime rt(GetParam().seed);
  content::RegisterScenes(rt, *library);
  rt.LoadScene(content::kGameScene);
  content::AutoplayBot bot(rt, GetParam().seed);
  bot.carelessness = content::AutoplayBot::Carelessness::Never;
  bot.buyUpgrades = false;
  int steered = 0, weighedSome = 0, disagreed = 0;
  for (int frame = 0; frame < 60 * 150 && bot.results().empty(); ++frame) {
    bot.Tick();
    const content::AutoplayBot::SteeringCheck check = bot.CheckSteering();
    if (bot.runUnderWay()) ++steered;
    if (check.marks > 0) ++weighedSome;
    if (!check.agrees && ++disagreed <= 3) ADD_FAILURE() << "frame " << frame << ": other marks than a full look";
    rt.Step(1.0f / 60.0f);
  }
  ASSERT_EQ(bot.results().size(), 1u) << "the attempt ended";
  EXPECT_EQ(disagreed, 0);
  // Not vacuous: the run steered by something on most of its frames.
  EXPECT_GT(weighedSome, steered / 2) << steered << " frames steered";
}

// Walls and moving spikes (4), a pet pickup (6), two moving spike rows and a merge run (8), three
// moving rows (9), a tower pair, gates and walls on the densest run (14).
INSTANTIATE_TEST_SUITE_P(Levels, AutoplaySteeringTest,
                         ::testing::Values(Case{4, 3}, Case{6, 5}, Case{8, 11}, Case{9, 17}, Case{14, 3}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return "Level" + std::to_string(info.param.level);
                         });

}  // namespace
