// A long run in one process: the bot fails and retries levels over and over, and every attempt at
// the same level starts from a scene of the same size. Nothing the runtime keeps across scene
// reloads (objects, their handles, timers, tween slots) may pile up, or a player's session would
// grow with every level played.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "content/autoplay_bot.h"
#include "content/content_library.h"
#include "content/game_scene.h"
#include "engine/audio/audio.h"
#include "engine/audio/silent_audio_backend.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/storage/key_value_store.h"
#include "engine/tween/tweens.h"
#include "game/core/pp.h"

namespace {

struct Sizes {
  std::size_t objects = 0, handles = 0, timers = 0, tweenSlots = 0;
  bool operator==(const Sizes&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Sizes& s) {
  return out << "objects " << s.objects << ", handles " << s.handles << ", timers " << s.timers << ", tween slots "
             << s.tweenSlots;
}

Sizes Measure(sr::Runtime& rt) {
  Sizes s;
  s.objects = rt.objectCount();
  s.handles = rt.registry().LiveCount();
  s.timers = rt.timers().Count();
  s.tweenSlots = rt.GetOrAddSystem<sr::Tweens>().SlotCount();
  return s;
}

TEST(LongRunTest, EveryRetryOfALevelStartsFromASceneOfTheSameSize) {
  constexpr float kFrame = 1.0f / 60.0f;
  constexpr int kAttempts = 10;
  const auto library = content::ContentLibrary::Load();
  sr::LogCapture log;
  sr::MemoryKeyValueStore store;
  game::PP::SetStore(&store);
  {
    sr::Runtime rt(5);
    rt.GetOrAddSystem<sr::Audio>().SetBackend(std::make_unique<sr::SilentAudioBackend>());
    content::RegisterScenes(rt, library);
    rt.LoadScene(content::kGameScene);
    content::AutoplayBot bot(rt, 5);
    bot.carelessness = content::AutoplayBot::Carelessness::Always;  // fails, and so retries, often
    bot.buyUpgrades = false;
    std::map<int, std::vector<Sizes>> byLevel;  // at the first frame of every reload, by level number
    int loads = 0;
    for (int frame = 0; frame < kAttempts * 200 * 60 && static_cast<int>(bot.results().size()) < kAttempts; ++frame) {
      bot.Tick();
      rt.Step(kFrame);
      if (bot.runSeconds() > 150.0f) bot.GiveUp();
      if (rt.sceneLoadCount() == loads) continue;
      loads = rt.sceneLoadCount();
      // The first load builds the game scene from nothing; every later one replaces a scene.
      if (loads > 1) byLevel[game::PP::CurrentLevelNumber()].push_back(Measure(rt));
    }
    int retries = 0;
    for (const auto& [level, sizes] : byLevel) {
      for (std::size_t i = 1; i < sizes.size(); ++i) {
        ++retries;
        EXPECT_EQ(sizes[i], sizes[0]) << "level " << level + 1 << ", attempt " << i + 1;
      }
    }
    EXPECT_GE(retries, 3) << "too few retries to compare";
  }
  game::PP::SetStore(nullptr);
  EXPECT_EQ(log.ErrorCount(), 0);
}

}  // namespace
