// The bot keeps the buttons it presses as references and searches the scene again only when
// something has been made: these cases make what it holds go stale in every way a scene can (a
// button made after the bot last looked, destroyed, hidden and shown, two of one name whose order
// shifts, a button added to an object it already knew) and check it presses what a fresh search
// by name would find, as a player reacting to the screen would.
#include <gtest/gtest.h>

#include <string>

#include "content/autoplay_bot.h"
#include "engine/core/runtime.h"
#include "engine/input/input.h"
#include "engine/services/overlay_names.h"
#include "engine/ui/button.h"
#include "engine/ui_test_scene.h"

namespace {

using namespace sr;
namespace overlay = sr::overlay_names;
constexpr float kFrame = 1.0f / 60.0f;

// A bare scene (no game): the bot only answers the overlays there.
struct BotWatchFixture : ::testing::Test {
  Runtime rt;
  Input& input = rt.GetOrAddSystem<Input>();
  GameObject& canvas = test::MakeCanvas(rt);
  content::AutoplayBot bot{rt, 5};

  void Play(float seconds) {
    for (float t = 0; t < seconds; t += kFrame) {
      bot.Tick();
      rt.Step(kFrame);
    }
  }
  Button& Overlay(const char* name, glm::vec2 at, int* clicks) { return test::MakeButton(rt, canvas, name, at, {200, 100}, clicks); }
};

TEST_F(BotWatchFixture, PressesOverlaysThatComeAfterItLooked) {
  Play(1.0f);  // the bot has looked and found nothing
  int closes = 0;
  Button& close = Overlay(overlay::AdClose, {100, 100}, &closes);
  close.onClick.Add(close, [this, &close] { rt.Destroy(&close.gameObject()); });
  Play(1.0f);
  EXPECT_EQ(closes, 1);
  Play(2.0f);
  EXPECT_EQ(closes, 1) << "destroyed: nothing is pressed where it was";

  // Made again under the same name, elsewhere: found again.
  int again = 0;
  Overlay(overlay::AdClose, {600, 900}, &again);
  Play(1.5f);
  EXPECT_GE(again, 1);
}

TEST_F(BotWatchFixture, FollowsHiddenShownAndDuplicateButtons) {
  int clicks[3] = {0, 0, 0};
  Button* agree[3];
  for (int i = 0; i < 3; ++i) agree[i] = &Overlay(overlay::ConsentAgree, {100.0f + 300.0f * i, 100}, &clicks[i]);
  agree[0]->gameObject().SetActive(false);
  agree[2]->gameObject().SetActive(false);
  Play(1.5f);
  EXPECT_EQ(clicks[0] + clicks[2], 0) << "hidden";
  EXPECT_GE(clicks[1], 1) << "the only one showing";

  // Several showing: the bot goes by the one a search by name finds, and presses only that one.
  // Destroying the first may shift the scene's order (nothing new is made); the second is made
  // unpressable, so going by the second when the search finds the third presses nothing.
  for (Button* b : agree) b->gameObject().SetActive(true);
  for (int round = 0; round < 2; ++round) {
    if (round == 1) {
      rt.Destroy(&agree[0]->gameObject());
      rt.Step(kFrame);
      agree[1]->interactable = false;
    }
    const Button* found = rt.Find(overlay::ConsentAgree)->GetComponent<Button>();
    int before[3];
    for (int i = 0; i < 3; ++i) before[i] = clicks[i];
    Play(1.5f);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(clicks[i] > before[i], agree[i] == found && found->interactable) << "round " << round << ", button " << i;
  }
  agree[1]->interactable = true;

  // A named object that is no button is left alone until one is added to it.
  for (int i = 1; i < 3; ++i) agree[i]->gameObject().SetActive(false);
  int late = 0;
  GameObject& plain = test::MakeImage(rt, canvas, overlay::AdClose, {100, 500}, {200, 100}).gameObject();
  Play(1.5f);
  plain.AddComponent<Button>().onClick.AddUnowned([&late] { ++late; });
  Play(1.5f);
  EXPECT_GE(late, 1);
}

}  // namespace
