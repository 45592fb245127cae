// The enemy family's fixture levels (tests/content/fixtures/enemies), played headless by the bot
// through the real game scene on a store on disk: an enemy row that knocks the squad back once,
// blocks that pay their reward, a pet pickup that adds a bullet to every volley. Each test reads the
// saved progress back from the SQLite file.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "content/content_check.h"
#include "content/level_objects/enemies.h"
#include "content/models/insect_kind.h"
#include "content/models/model_kit.h"
#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/render/mesh_renderer.h"
#include "engine/tween/tween_animation.h"
#include "game/level/health_text.h"
#include "game/level/level_insect.h"
#include "game/player/levels_ref.h"
#include "game/combat/pet_controller.h"
#include "game/combat/shooting_mechanic.h"
#include "game/core/game_controller.h"
#include "game/core/pp.h"
#include "game/level/break_logic.h"
#include "game/player/character_controller.h"
#include "platform/sqlite_store.h"
#include "platform/store_test_support.h"
#include "play_helpers.h"

namespace {

using contenttest::PlayOneAttempt;
using contenttest::ReadStored;

const content::ContentLibrary& FixtureLibrary() {
  static const content::ContentLibrary library = [] {
    content::ContentLibrary lib = content::ContentLibrary::Load();
    lib.levels = content::LoadLevels(std::string(SQUADRUN_ASSET_DIR) + "/../tests/content/fixtures/enemies/levels");
    return lib;
  }();
  return library;
}

// The order of the fixture folder.
enum Fixture { Knockback = 0, Blocks = 1, PetPickup = 2 };

class EnemyFixtureTest : public ::testing::Test {
 protected:
  sr::test::TempDir dir;
  std::filesystem::path file = dir / "progress.db";
  sr::LogCapture log;

  // Plays the fixture's first attempt from a fresh player placed on it, with a look at every frame.
  std::vector<content::LevelResult> Play(Fixture fixture, std::uint64_t seed,
                                         const std::function<void(sr::Runtime&)>& everyFrame) {
    auto store = sr::SqliteKeyValueStore::Open(file);
    store->SetInt("CurrentLevel", static_cast<int>(fixture));
    game::PP::SetStore(store.get());
    auto results = PlayOneAttempt(FixtureLibrary(), content::kGameScene, seed, everyFrame);
    game::PP::SetStore(nullptr);
    return results;
  }
};

TEST_F(EnemyFixtureTest, AnEnemyRowKnocksTheSquadBackOnceAndTheLevelStillPasses) {
  int knockBacks = 0;
  bool wasBack = false;
  const auto results = Play(Knockback, 3, [&](sr::Runtime&) {
    auto* cc = game::Character_Controller::instance;
    const bool back = cc && cc->pathMover() && cc->pathMover()->speed() < 0.0f;
    if (back && !wasBack) ++knockBacks;
    wasBack = back;
  });
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].outcome, "pass");
  EXPECT_EQ(knockBacks, 1);
  EXPECT_EQ(results[0].kills, 0);
  EXPECT_GT(results[0].lowestHealth, 300.0f) << "the row was under fire but far from down";
  EXPECT_EQ(log.ErrorCount(), 0);
  EXPECT_EQ(ReadStored(file, "CurrentLevel"), 1);
}

TEST_F(EnemyFixtureTest, BlocksTheSquadShootsDownPayTheirRewardIntoTheWallet) {
  int broken = 0;
  const auto results = Play(Blocks, 5, [&](sr::Runtime& rt) {
    int n = 0;
    for (auto* b : rt.FindObjectsOfType<game::BreakLogic>(true)) n += b->IsBroken() ? 1 : 0;
    broken = std::max(broken, n);
  });
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].outcome, "pass");
  EXPECT_GE(broken, 1);
  EXPECT_EQ(log.ErrorCount(), 0);
  // The reward of every block it broke and walked over, then the 150 of the pass (the claim and
  // the decline both pay 150 here: no multiplier was passed).
  const int cash = ReadStored(file, "PlayerCash");
  EXPECT_GE(cash, 150 + content::kBlockCash);
  EXPECT_EQ((cash - 150) % content::kBlockCash, 0);
  EXPECT_EQ(ReadStored(file, "CurrentSpider"), 1) << "it reached the finish and took the new skin";
}

TEST_F(EnemyFixtureTest, ThePetPickupAddsABulletToEveryVolleyAndThePetIdlesAfterThePass) {
  std::size_t mostPoints = 0;
  bool petShown = false;
  std::string petStateAtEnd;
  const auto results = Play(PetPickup, 7, [&](sr::Runtime&) {
    if (auto* s = game::Shooting_Mechanic::instance) mostPoints = std::max(mostPoints, s->shootPoints.size());
    auto* pet = game::Pet_Controller::instance;
    auto* gc = game::Game_Controller::Instance;
    if (!pet || !gc) return;
    petShown = petShown || pet->isShown();
    // The pet of the attempt, on the pass screen (the next attempt's pet starts idle anyway).
    if (pet->isShown() && pet->animator() && gc->gameState == game::GameState::MissionPass)
      petStateAtEnd = pet->animator()->state();
  });
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].outcome, "pass");
  EXPECT_TRUE(petShown);
  EXPECT_EQ(mostPoints, 2u) << "the leader and the pet";
  EXPECT_EQ(petStateAtEnd, "Idle");
  EXPECT_GE(results[0].kills, 1);
  EXPECT_EQ(log.ErrorCount(), 0);
  EXPECT_EQ(ReadStored(file, "CurrentLevel"), 3);
}

}  // namespace

namespace {

TEST(AutoplayReportTest, OneRowPerAttemptWithEveryColumnAndNoHealthWhenNothingWasHit) {
  const std::string header = content::AutoplayBot::CsvHeader();
  EXPECT_EQ(header,
            "level,template,outcome,game_seconds,cash_earned,kills,gates_taken,squad_size,shots_fired,lowest_health,"
            "bought_before,cash,power_level,firerate_level,range_level");
  content::LevelResult r;
  r.level = 4;
  r.levelTemplate = "Level_03";
  r.outcome = "fail";
  r.gameSeconds = 12.345f;
  r.cashEarned = 35;
  r.kills = 6;
  r.gatesTaken = 2;
  r.squadSize = 3;
  r.shotsFired = 88;
  r.lowestHealth = -1.25f;
  r.cash = 410;
  r.powerLevel = 2;
  r.fireRateLevel = 1;
  EXPECT_EQ(content::AutoplayBot::CsvRow(r), "4,Level_03,fail,12.35,35,6,2,3,88,-1.2,,410,2,1,0");
  r.lowestHealth = std::nanf("");
  r.boughtBefore = "power range";
  EXPECT_EQ(content::AutoplayBot::CsvRow(r), "4,Level_03,fail,12.35,35,6,2,3,88,,power range,410,2,1,0");
}

}  // namespace

namespace {

struct WallTableCase {
  int blocks;
  int entries;
  bool problem;
};

class BlockWallTableTest : public ::testing::TestWithParam<WallTableCase> {};

TEST_P(BlockWallTableTest, CheckContentWantsOneWallDataEntryPerThreeBlocks) {
  const WallTableCase c = GetParam();
  nlohmann::json doc = {{"roadLength", 80},
                        {"path", {{0, 0, 0}, {0, 0, -75}}},
                        {"finish", {{"position", {0, 0, -62}}}},
                        {"wallData", nlohmann::json::array()},
                        {"objects", nlohmann::json::array()}};
  for (int i = 0; i < c.entries; ++i) doc["wallData"].push_back(5);
  for (int i = 0; i < c.blocks; ++i)
    doc["objects"].push_back({{"type", "block"}, {"position", {0, 0, -10 - 2 * i}}});
  std::string why;
  const auto level = content::ParseLevel(doc, "Level_T", &why);
  ASSERT_TRUE(level) << why;
  const auto problems = content::CheckLevel(*level, content::LevelBuilder());
  bool found = false;
  for (const auto& p : problems) found = found || p.find("\"wallData\" entries") != std::string::npos;
  EXPECT_EQ(found, c.problem) << c.blocks << " blocks, " << c.entries << " entries";
}

INSTANTIATE_TEST_SUITE_P(Cases, BlockWallTableTest,
                         ::testing::Values(WallTableCase{0, 0, false}, WallTableCase{3, 1, false},
                                           WallTableCase{4, 1, true}, WallTableCase{4, 2, false},
                                           WallTableCase{15, 4, true}, WallTableCase{15, 5, false}));

}  // namespace

namespace {

// Brightness of a colour as the eye weighs it.
float Luma(glm::vec4 c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

// A block's reward is hidden inside it until the break: it spins only from the break on, from its
// rest pose, as a freshly placed pickup does.
TEST(EnemyTemplatesTest, ABlocksRewardStartsSpinningWhenTheBlockBreaks) {
  sr::Runtime rt(1);
  content::RegisterEnemyTemplates(rt);
  sr::GameObject& block = rt.Instantiate(content::kBlockTemplate);
  rt.Step(1.0f / 60.0f);
  auto* logic = block.GetComponent<game::BreakLogic>();
  ASSERT_NE(logic, nullptr);
  ASSERT_TRUE(logic->Money);
  auto* spin = logic->Money->gameObject().GetComponentInChildren<sr::TweenAnimation>();
  ASSERT_NE(spin, nullptr);
  const glm::quat rest = spin->transform().localRotation;
  for (int i = 0; i < 30; ++i) rt.Step(1.0f / 60.0f);
  EXPECT_FALSE(spin->IsActive()) << "nothing turns, or is kept for the tween system, while it is hidden";
  EXPECT_EQ(spin->transform().localRotation, rest);
  logic->Health = 0.0f;
  logic->CheckHealth();
  ASSERT_TRUE(logic->IsBroken());
  EXPECT_TRUE(spin->IsPlaying());
  for (int i = 0; i < 10; ++i) rt.Step(1.0f / 60.0f);
  EXPECT_GT(std::abs(glm::angle(glm::inverse(rest) * spin->transform().localRotation)), 0.1f) << "it spins once out";
}

// Every enemy template of both tables: an enemy that knows its health and label, red eyes under a
// frown, a body darker than the squad's insect of the same kind, and its head towards +Z (the
// squad comes down the road from +Z).
TEST(EnemyTemplatesTest, EveryKindReadsAsAnEnemyFacingTheSquad) {
  sr::Runtime rt(1);
  content::RegisterEnemyTemplates(rt);
  game::Levels_Ref refs;
  content::FillEnemyInsectTables(refs);
  ASSERT_GE(refs.Insects_For_Level.size(), 4u);
  ASSERT_GE(refs.Insects_For_Bonus_Level.size(), 3u);
  std::vector<std::string> names = refs.Insects_For_Level;
  names.insert(names.end(), refs.Insects_For_Bonus_Level.begin(), refs.Insects_For_Bonus_Level.end());
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(rt.HasPrefab(name));
    sr::GameObject& enemy = rt.Instantiate(name);
    rt.Step(1.0f / 60.0f);
    auto* insect = enemy.GetComponent<game::Level_Insect>();
    ASSERT_NE(insect, nullptr);
    ASSERT_NE(insect->Text_Health.Get(), nullptr);
    EXPECT_EQ(insect->Text_Health->text, game::FormatF1(insect->Health));
    EXPECT_GE(insect->Insect_Level, 0);
    EXPECT_LE(insect->Insect_Level, content::kMaxInsectLevel);
    EXPECT_NE(content::FindPart(enemy, "Brow_L"), nullptr);
    EXPECT_NE(content::FindPart(enemy, "Brow_R"), nullptr);
    sr::GameObject* eye = content::FindPart(enemy, "Eye_L");
    ASSERT_NE(eye, nullptr);
    bool red = false;
    for (auto* r : eye->GetComponentsInChildren<sr::MeshRenderer>()) {
      const glm::vec4 c = r->material().color;
      red = red || (c.r > 0.8f && c.g < 0.45f && c.b < 0.4f);
    }
    EXPECT_TRUE(red) << "red eyes";
    sr::GameObject* head = content::FindPart(enemy, "Head");
    sr::GameObject* abdomen = content::FindPart(enemy, "Abdomen");
    ASSERT_TRUE(head && abdomen);
    EXPECT_GT(head->transform().position().z, abdomen->transform().position().z) << "faces +Z";
    const std::string kind = enemy.GetComponentInChildren<sr::Animator>()->gameObject().name;
    for (content::InsectKind k : content::kPlayerInsectKinds)
      if (content::InsectKindName(k) == kind) {
        const glm::vec4 own = content::FindRenderer(enemy, "Abdomen")->material().color;
        EXPECT_LT(Luma(own), Luma(content::GetInsectSpec(k).body)) << "darker than the squad's " << kind;
      }
    rt.Destroy(&enemy);
    rt.Step(1.0f / 60.0f);
  }
}

}  // namespace
