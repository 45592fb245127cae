// The settings panel: first-run values, what each stored counter shows and applies (images, the two
// sound sources, the haptic gate), the log lines of the switches, the click heard through the
// source as it was, and counters that would overflow or were stored below 0.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "test_clip.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/core/log.h"
#include "engine/haptics/haptics.h"
#include "engine/ui/image.h"
#include "game/core/pp.h"
#include "game/ui/haptic_gate.h"
#include "game/ui/settings_panel.h"
#include "game/ui/sound_manager.h"
#include "game_scene_fixture.h"

namespace {

using namespace gametest;
using game::PP;

// Builds a scene with a sound manager, its two audio sources and a settings panel, then presses
// the panel's switches and compares stored counters with live component state. A positive odd
// counter means on and an even one means off, and a press normally adds one. Tests that need
// particular counters write them to the store before Load(), since loading is what applies them.
// The helpers read the scene, the audio backend and the haptics system afresh on each call, so
// they show the effect of the latest press.
class SettingsTest : public GameScene {
 protected:
  sr::AudioClipPtr toggle = game_test::TestClip("ToggleAudio");
  sr::NullAudioBackend* audio = nullptr;

  void SetUp() override {
    GameScene::SetUp();
    audio = rt.GetOrAddSystem<sr::Audio>().BackendAs<sr::NullAudioBackend>();
    rt.GetOrAddSystem<sr::Haptics>();
    // Only registered here, not run, so a test can still fill the store before Load() builds the
    // scene.
    extra = [this](sr::Runtime& r) { Build(r); };
  }

  // Dereferenced without a check, as in sound(), so both are usable only once the scene has been
  // loaded.
  game::Settings_Panel& panel() { return *rt.FindObjectOfType<game::Settings_Panel>(true); }
  game::Sound_Manager& sound() { return *game::Sound_Manager::instance; }
  bool MusicEnabled() { return sound().bgSoundSource->enabled(); }
  bool EffectsEnabled() { return sound().effectSource->enabled(); }
  // What switch n shows: "on", "off", or a mix when the images disagree.
  std::string Shows(int n) {
    // Index 0 is music, 1 sound and 2 vibration. Three images carry the state: on needs the on
    // back and the on handle enabled with the off handle disabled, and off is the exact reverse.
    // Any other combination gives "mixed", which matches neither expected string and so fails the
    // comparison.
    const game::Pics& p = panel().ToggleImages[static_cast<std::size_t>(n)];
    const bool back = p.ImageBackOn->enabled(), on = p.ImageHandleOn->enabled(), off = p.ImageHandleOff->enabled();
    EXPECT_TRUE(p.ImageBackOff->enabled()) << "the off back is the scene's, never switched";
    if (back && on && !off) return "on";
    if (!back && !on && off) return "off";
    return "mixed";
  }
  // The count runs over the whole test and matches the name given to the toggle clip, so the two
  // strings must stay the same.
  int Clicks() { return audio->CountPlays("ToggleAudio"); }
  int Pulses() { return rt.GetOrAddSystem<sr::Haptics>().CountPulses(sr::HapticKind::Success); }

 private:
  void Build(sr::Runtime& r) {
    auto& go = r.CreateGameObject("Sound_Manager");
    auto& sm = go.AddComponent<game::Sound_Manager>();
    auto& music = r.CreateGameObject("Music", &go.transform()).AddComponent<sr::AudioSource>();
    music.clip = game_test::TestClip("Music");
    music.loop = true;
    music.playOnEnable = true;
    sm.bgSoundSource = &music;
    sm.effectSource = &r.CreateGameObject("Effects", &go.transform()).AddComponent<sr::AudioSource>();
    sm.ToggleAudio = toggle;
    // The panel shows later (the gear opens it); its component wakes with the scene.
    auto& holder = r.CreateGameObject("Settings");
    // The component sits on the holder while the images hang under the card, so hiding the card
    // leaves the panel itself active. The card must stay the holder's first child, because the
    // first-run test opens it as children()[0].
    auto& settings = holder.AddComponent<game::Settings_Panel>();
    auto& card = r.CreateGameObject("Panel_Settings", &holder.transform());
    for (auto& pics : settings.ToggleImages) {
      pics.ImageBackOn = &r.CreateGameObject("Back_On", &card.transform()).AddComponent<sr::Image>();
      pics.ImageBackOff = &r.CreateGameObject("Back_Off", &card.transform()).AddComponent<sr::Image>();
      pics.ImageHandleOn = &r.CreateGameObject("Handle_On", &card.transform()).AddComponent<sr::Image>();
      pics.ImageHandleOff = &r.CreateGameObject("Handle_Off", &card.transform()).AddComponent<sr::Image>();
    }
    card.SetActive(false);
  }
};

TEST_F(SettingsTest, TheFirstRunStoresEverythingOnAndShowsItOnTheFirstOpen) {
  Load();
  EXPECT_EQ(PP::PlayerMusicState(), 1);
  EXPECT_EQ(PP::PlayerSoundState(), 1);
  EXPECT_EQ(PP::PlayerVibrationState(), 1);
  rt.Find("Settings")->transform().children()[0]->gameObject().SetActive(true);
  Steps(1);
  EXPECT_EQ(Shows(0), "on");
  EXPECT_EQ(Shows(1), "on");
  EXPECT_EQ(Shows(2), "on");
  EXPECT_TRUE(MusicEnabled());
  EXPECT_TRUE(EffectsEnabled());
  EXPECT_TRUE(sound().bgSoundSource->isPlaying());
}

struct StoredCase {
  int music, sound, vibration;
  const char* shows;  // music, sound, vibration as "1" on / "0" off
};

class SettingsStoredTest : public SettingsTest, public ::testing::WithParamInterface<StoredCase> {};

// In {3, 4, 5} the odd 3 and 5 are on and the even 4 is off, giving "101". INT_MAX is odd and
// INT_MAX - 1 even, so the same rule is checked at the top of the range. The -1 shows that being
// odd is not enough: the value must also be positive.
INSTANTIATE_TEST_SUITE_P(Counters, SettingsStoredTest,
                         ::testing::Values(StoredCase{1, 1, 1, "111"}, StoredCase{2, 1, 1, "011"},
                                           StoredCase{3, 4, 5, "101"}, StoredCase{8, 8, 8, "000"},
                                           StoredCase{INT_MAX, INT_MAX - 1, 7, "101"},
                                           // Below 0 only from a tampered save: off, as the haptic gate reads it.
                                           StoredCase{5, -1, -2, "100"},
                                           // Music 0 means the first run: all three are stored as 1.
                                           StoredCase{0, 2, 2, "111"}));

// The card stays closed here: the images' enabled flags are set at load, without the panel being
// opened. For {0, 2, 2} the gate must see the rewritten 1 and not the stored 2, so one pulse is
// expected.
TEST_P(SettingsStoredTest, EachCounterShowsAndAppliesItsState) {
  const StoredCase c = GetParam();
  store.SetInt(PP::PlayerMusicState_Key, c.music);
  store.SetInt(PP::PlayerSoundState_Key, c.sound);
  store.SetInt(PP::PlayerVibrationState_Key, c.vibration);
  Load();
  const std::string s = c.shows;
  EXPECT_EQ(Shows(0), s[0] == '1' ? "on" : "off");
  EXPECT_EQ(Shows(1), s[1] == '1' ? "on" : "off");
  EXPECT_EQ(Shows(2), s[2] == '1' ? "on" : "off");
  EXPECT_EQ(MusicEnabled(), s[0] == '1');
  EXPECT_EQ(EffectsEnabled(), s[1] == '1');
  game::HapticPulse(panel());
  EXPECT_EQ(Pulses(), s[2] == '1' ? 1 : 0) << "the gate and the panel agree";
}

// Sound is stored as 1 to keep the effect source enabled, otherwise the click counted at the end
// would not be heard. The press moves music from 2 to 3, and the log line carries the 2.
TEST_F(SettingsTest, MusicStoredOffShowsOffAndOnePressTurnsItOn) {
  store.SetInt(PP::PlayerMusicState_Key, 2);
  store.SetInt(PP::PlayerSoundState_Key, 1);
  Load();
  EXPECT_FALSE(MusicEnabled());
  sr::LogCapture log;
  panel().SwitchMusic();
  EXPECT_EQ(PP::PlayerMusicState(), 3);
  EXPECT_TRUE(log.Contains("Music Switched 2"));
  EXPECT_EQ(Shows(0), "on");
  EXPECT_TRUE(MusicEnabled());
  EXPECT_TRUE(sound().bgSoundSource->isPlaying());
  EXPECT_EQ(Clicks(), 1);
}

// All three counters go from 1 to 2, yet vibration logs 2 while the other two log 1, so the
// expected texts differ on purpose. The final pulse count of 1 comes from the HapticPulse call
// after vibration is back on; switching it adds no pulse of its own.
TEST_F(SettingsTest, FirstPressesAfterTheFirstRunLogTheValuesBeforeAndAfter) {
  Load();
  sr::LogCapture log;
  panel().SwitchVibration();
  panel().SwitchMusic();
  panel().SwitchSound();
  EXPECT_TRUE(log.Contains("Vibration Switched 2")) << "vibration logs the new value";
  EXPECT_TRUE(log.Contains("Music Switched 1")) << "music logs the value before";
  EXPECT_TRUE(log.Contains("Sound Switched 1"));
  EXPECT_EQ(PP::PlayerVibrationState(), 2);
  EXPECT_EQ(Shows(2), "off");
  game::HapticPulse(panel());
  EXPECT_EQ(Pulses(), 0) << "vibration off takes effect at once";
  panel().SwitchVibration();
  game::HapticPulse(panel());
  EXPECT_EQ(Pulses(), 1);
}

// Clicks() is cumulative, so staying at 1 after the second press means that press was silent. The
// music press then raises it to 2, showing that the re-enabled source is heard again.
TEST_F(SettingsTest, TheClickIsHeardSwitchingSoundOffButNotSwitchingItOn) {
  Load();
  panel().SwitchSound();  // on -> off: the click plays, then the source goes quiet
  EXPECT_EQ(Clicks(), 1);
  EXPECT_FALSE(EffectsEnabled());
  panel().SwitchSound();  // off -> on: the click goes to the still disabled source
  EXPECT_EQ(Clicks(), 1);
  EXPECT_TRUE(EffectsEnabled());
  panel().SwitchMusic();
  EXPECT_EQ(Clicks(), 2);
}

// The same counter is used for all three switches: its value before the press, the value stored
// after it, and the state that results.
struct SwitchCase {
  int before;
  int after;
  bool on;
};

class SettingsOverflowTest : public SettingsTest, public ::testing::WithParamInterface<SwitchCase> {};

// INT_MAX is on, so the press asks for off and stores 2, the smallest positive even value, where
// adding one would overflow. Negative counters are off, so the press stores 1. Adding one to -1
// would give 0, which for music means a first run, and INT_MIN plus one would still be off.
INSTANTIATE_TEST_SUITE_P(Counters, SettingsOverflowTest,
                         ::testing::Values(SwitchCase{1, 2, false}, SwitchCase{2, 3, true},
                                           SwitchCase{INT_MAX - 1, INT_MAX, true},
                                           // The top of the range starts over with the state the press asks for.
                                           SwitchCase{INT_MAX, 2, false}, SwitchCase{INT_MIN, 1, true},
                                           SwitchCase{-1, 1, true}, SwitchCase{-2, 1, true}));

TEST_P(SettingsOverflowTest, APressAlwaysFlipsTheStateAndStaysInRange) {
  const SwitchCase c = GetParam();
  // No case starts from 0, because loading would replace it with 1 before the press and the
  // expected value would no longer follow from it.
  for (auto key : {PP::PlayerMusicState_Key, PP::PlayerSoundState_Key, PP::PlayerVibrationState_Key})
    store.SetInt(key, c.before);
  Load();
  panel().SwitchMusic();
  panel().SwitchSound();
  panel().SwitchVibration();
  EXPECT_EQ(PP::PlayerMusicState(), c.after);
  EXPECT_EQ(PP::PlayerSoundState(), c.after);
  EXPECT_EQ(PP::PlayerVibrationState(), c.after);
  // Music and sound are checked through their sources, while vibration has no source and is read
  // from its images.
  EXPECT_EQ(MusicEnabled(), c.on);
  EXPECT_EQ(EffectsEnabled(), c.on);
  EXPECT_EQ(Shows(2), c.on ? "on" : "off");
}

}  // namespace
