// The shop in the whole game, headless, on the SQLite store: a fresh player passes two levels and
// buys a power level through the real card, and the file says so afterwards; a purchase killed at
// any point between its writes leaves the file with the cash and the level that belong together.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <string>

#include "content/autoplay_bot.h"
#include "content/content_library.h"
#include "content/game_scene.h"
#include "content/ui/ui_names.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/input/input_script.h"
#include "engine/ui/text.h"
#include "game/core/game_controller.h"
#include "game/core/pp.h"
#include "platform/sqlite_store.h"
#include "platform/store_test_support.h"

namespace {

namespace names = content::ui_names;
// Runs the shop through the real scenes and scripted input, then judges it by what the SQLite file
// holds. Until steps the game until a condition holds, and HomeSettled tells when the home screen
// is ready for a click. The first test has the bot earn the cash and then buys one level; the kill
// test buys in a child process that dies at a chosen point, while the parent lives on to read the
// file.
constexpr float kShopFrame = 1.0f / 60.0f;

// The stored value of `key` read with a connection of its own; -1 when the key is not there.
int ReadStored(const std::filesystem::path& file, const std::string& key) {
  sr::test::RawDb db(file);
  const std::string text = db.Text("SELECT value FROM kv WHERE key = ?1", &key);
  return text.empty() ? -1 : std::stoi(text);
}

// The limit counts game time, so 1.0 is about 60 frames however long they take. The condition is
// checked before each step and once after the last. Callers pass one that is always false just to
// let time run, and then ignore the result.
bool Until(sr::Runtime& rt, const std::function<bool()>& done, float seconds, content::AutoplayBot* bot = nullptr) {
  for (float t = 0; t < seconds; t += kShopFrame) {
    if (done()) return true;
    if (bot) bot->Tick();
    rt.Step(kShopFrame);
  }
  return done();
}

bool HomeSettled(sr::Runtime& rt) {
  // Instance is tested first because a scene such as the splash may have no controller.
  return game::Game_Controller::Instance && game::Game_Controller::Instance->gameState == game::GameState::Home &&
         rt.Find(names::UpgradeButtons[0]) && rt.time().timeSinceLevelLoad > 0.5f;
}

std::string TextOf(sr::Runtime& rt, const char* name) {
  const sr::GameObject* go = rt.Find(name);
  // A missing object gives a text that no check expects, so the comparison fails readably instead
  // of following a null pointer.
  return go ? go->GetComponent<sr::Text>()->text : "<hidden>";
}

TEST(ShopEndToEndTest, AFreshPlayerPassesTwoLevelsBuysPowerAndTheFileKeepsIt) {
  sr::test::TempDir dir;
  const auto file = dir / "progress.db";
  const auto library = content::ContentLibrary::Load();
  sr::LogCapture log;
  int cashBefore = 0;
  {
    auto store = sr::SqliteKeyValueStore::Open(file);
    game::PP::SetStore(store.get());
    sr::Runtime rt(21);
    content::RegisterScenes(rt, library);
    rt.LoadScene(content::kSplashScene);
    content::AutoplayBot bot(rt, 21);
    // A bot that shopped would change the level, price and cash that the checks below start from.
    bot.buyUpgrades = false;
    auto passes = [&bot] {
      int n = 0;
      for (const auto& r : bot.results()) n += r.outcome == "pass";
      return n;
    };
    ASSERT_TRUE(Until(rt, [&] { return passes() >= 2 && HomeSettled(rt); }, 300.0f, &bot));
    EXPECT_EQ(game::PP::CurrentLevelNumber(), 2);
    cashBefore = game::PP::PlayerCash();
    ASSERT_GE(cashBefore, 300) << "two rewards of at least 150";
    EXPECT_EQ(TextOf(rt, names::UpgradeLevelTexts[0]), "LV.1");
    EXPECT_EQ(TextOf(rt, names::UpgradePriceTexts[0]), "150");

    sr::InputScript::Of(rt).Click(rt.time().unscaledTime, names::UpgradeButtons[0]);
    Until(rt, [] { return false; }, 1.0f);
    EXPECT_EQ(TextOf(rt, names::UpgradeLevelTexts[0]), "LV.2");
    EXPECT_EQ(TextOf(rt, names::UpgradePriceTexts[0]), "300");
    EXPECT_EQ(TextOf(rt, names::CashText), std::to_string(cashBefore - 150));
    // Done while the store still lives, so PP never points at a closed one; the end of the scope
    // then closes the file before it is read.
    game::PP::SetStore(nullptr);
  }
  EXPECT_EQ(log.ErrorCount(), 0);
  EXPECT_EQ(ReadStored(file, "CurrentLevel"), 2);
  // The file counts levels from 0 and the card from 1, so LV.2 is stored as 1.
  EXPECT_EQ(ReadStored(file, "CurrentPowerLevel"), 1);
  EXPECT_EQ(ReadStored(file, "PlayerCash"), cashBefore - 150);
  // 0 is the starting level and -1 a key never written; either way nothing was bought.
  EXPECT_LE(ReadStored(file, "CurrentFirerateLevel"), 0);
  EXPECT_LE(ReadStored(file, "CurrentRangeLevel"), 0);
}

struct KillPoint {
  int row;  // the row write that dies, or -1
  bool atCommit;
  bool bought;
};

class ShopKillTest : public ::testing::TestWithParam<KillPoint> {};

// Two points lie at a row write, one at the commit and one after the finished purchase. Only the
// last may leave the sale in the file.
INSTANTIATE_TEST_SUITE_P(Points, ShopKillTest,
                         ::testing::Values(KillPoint{1, false, false}, KillPoint{2, false, false},
                                           KillPoint{-1, true, false}, KillPoint{-1, false, true}));

TEST_P(ShopKillTest, APurchaseKilledBetweenItsWritesTakesNoCashAndGrantsNoLevel) {
  const KillPoint k = GetParam();
  sr::test::TempDir dir;
  const auto file = dir / "progress.db";
  {
    auto store = sr::SqliteKeyValueStore::Open(file);
    // Exactly the price of the next power level, so a full sale leaves 0 cash and level 2, and a
    // half-done one would show as a mixed pair.
    store->SetInt("PlayerCash", 300);
    store->SetInt("CurrentPowerLevel", 1);
    store->SetInt("Music", 1);
  }
  const auto library = content::ContentLibrary::Load();
  // The exit codes tell failures apart: 1 is a home screen that never settled, 3 a wrong price, 2
  // a child that outlived its own kill.
  const auto child = sr::test::RunInChild([&] {
    sr::test::WriteKiller::Install();
    sr::test::WriteKiller::killAtRow = k.row;
    sr::test::WriteKiller::killAtCommit = k.atCommit;
    auto store = sr::SqliteKeyValueStore::Open(file);
    game::PP::SetStore(store.get());
    sr::Runtime rt(4);
    content::RegisterScenes(rt, library);
    rt.LoadScene(content::kGameScene);
    if (!Until(rt, [&] { return HomeSettled(rt); }, 10.0f)) return 1;
    if (TextOf(rt, names::UpgradePriceTexts[0]) != "300") return 3;
    // Armed only now, so writes made while the scene loads cannot set off the kill.
    sr::test::WriteKiller::armed = true;
    sr::InputScript::Of(rt).Click(rt.time().unscaledTime, names::UpgradeButtons[0]);
    Until(rt, [] { return false; }, 0.2f);
    kill(getpid(), SIGKILL);  // after the purchase: nothing closes or checkpoints the file
    return 2;
  });
  // A kill point that is never reached also ends in SIGKILL, from the child's last lines, but then
  // the file holds the sale and the checks below fail.
  ASSERT_EQ(child.signal, SIGKILL) << "child exited with " << child.exitCode;
  EXPECT_EQ(ReadStored(file, "PlayerCash"), k.bought ? 0 : 300);
  EXPECT_EQ(ReadStored(file, "CurrentPowerLevel"), k.bought ? 2 : 1);
}

}  // namespace
