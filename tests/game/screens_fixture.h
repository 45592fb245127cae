// A game scene with a small main canvas for the screen tests: the five panels, the bonus notice,
// confetti, the reward images flying to a cash icon, and the buttons of the game under the names the
// game scene gives them, so tests press them through the real input path (InputScript clicks).
#pragma once

#include <functional>
#include <string>

#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "test_clip.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/input_script.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/level/bonus_chooser.h"
#include "game/services/mediation_manager.h"
#include "game/ui/cash_manager.h"
#include "game/ui/image_mover.h"
#include "game/ui/sound_manager.h"
#include "game/ui/ui_manager.h"
#include "game_scene_fixture.h"

namespace gametest {

// An advertising manager that records the calls and holds the rewarded action until the test pays it.
struct RecordingAdManager : game::MediationManager {
  // Must be set before the first advertisement call, which uses it unchecked. LoadScreens does
  // this right after adding the component.
  Journal* journal = nullptr;
  bool rewardedReady = false;
  // Holds one action at a time: a second rewarded request replaces the one still waiting.
  std::function<void()> pendingAction;

  void Awake() override { instance = this; }
  void OnDestroy() override {
    // Clears the shared pointer only while it is still its own, so destroying this manager does
    // not unregister another.
    if (instance == this) instance = nullptr;
  }
  void ShowBannerAd() override { journal->push_back("banner"); }
  // The entry carries the level at the moment of the call, for example "interstitial@4", so a test
  // can tell whether the advertisement came before or after the level number changed.
  void ShowInteresAd() override { journal->push_back("interstitial@" + std::to_string(PP_Level())); }
  bool IsRewardedAdReady() const override { return rewardedReady; }
  void ShowRewardedAd(std::function<void()> action) override {
    journal->push_back("rewarded");
    pendingAction = std::move(action);
  }
  // The player watched to the end.
  void EarnReward() {
    // The action is taken out and the field emptied before it runs, so an action that asks for
    // another advertisement can store a new one without losing it. The explicit nullptr is needed
    // because a moved-from std::function has no specified content. A second call in a row pays
    // nothing.
    auto a = std::move(pendingAction);
    pendingAction = nullptr;
    if (a) a();
  }
  static int PP_Level() { return game::PP::CurrentLevelNumber(); }
};

// Tests set the options below first and then call LoadScreens. The delay and the bonus are copied
// into the components each time the canvas is built, so a later change shows only after the next
// load.
class ScreensScene : public GameScene {
 protected:
  float panelDelay = 0.5f;
  int bonus = 3;
  bool withAds = false;
  Journal ads;
  // Made once: the scene is rebuilt often.
  sr::AudioClipPtr passClip = game_test::TestClip("MissionPass");
  sr::AudioClipPtr failClip = game_test::TestClip("MissionFail");
  sr::AudioClipPtr skinClip = game_test::TestClip("New_Skin_Unlocked");
  // Survives reloads like the real service: made once, kept across loads.
  sr::Ref<RecordingAdManager> adManager;

  void SetUp() override {
    GameScene::SetUp();
    sr::InputScript::Of(rt);
    // Stored as a function that receives the runtime, so each scene build can make a new canvas
    // from the option values of that moment.
    extra = [this](sr::Runtime& r) { BuildCanvas(r); };
  }

  void LoadScreens() {
    // Creates a new manager on each call, so call this once per test; the manager is meant to stay
    // through later reloads.
    if (withAds) {
      auto& go = rt.CreateGameObject("Ads");
      rt.DontDestroyOnLoad(go);
      auto& m = go.AddComponent<RecordingAdManager>();
      m.journal = &ads;
      adManager = &m;
    }
    Load();
  }

  // Also finds an inactive manager. The result is dereferenced at once, so the scene must be
  // loaded.
  game::UI_Manager& ui() { return *rt.FindObjectOfType<game::UI_Manager>(true); }
  sr::GameObject& Obj(const std::string& name) {
    for (const auto& o : rt.objects())
      if (o->name == name && !o->destroyQueued()) return *o;
    // Throws instead of returning null, so a mistyped name fails the test with that name in the
    // message.
    throw std::runtime_error("no object " + name);
  }
  // Takes the parents into account: a button that is active itself still counts as hidden while
  // its panel is off.
  bool Shown(const std::string& name) { return Obj(name).activeInHierarchy(); }
  // Which of the five state panels are shown, as a string like "Home" or "MissionPassed".
  std::string Panels() {
    std::string out;
    // The order is fixed and several shown panels are joined with "+", for example
    // "Home+Gameplay"; none gives an empty string. The 6 skips the prefix "Panel_". The bonus
    // notice and the confetti are not reported.
    for (const char* p : {"Panel_Home", "Panel_Gameplay", "Panel_MissionPassed", "Panel_MissionFail", "Panel_NewSKin"})
      if (Shown(p)) out += (out.empty() ? "" : "+") + std::string(p + 6);
    return out;
  }
  sr::NullAudioBackend& audio() { return *rt.GetOrAddSystem<sr::Audio>().BackendAs<sr::NullAudioBackend>(); }
  std::string CashText() { return Obj("Cash_Text").GetComponent<sr::Text>()->text; }

  // Clicks a button by name now (it is pressed in the next frame and released in the one after).
  void Click(const std::string& name) {
    sr::InputScript::Of(rt).Click(rt.time().unscaledTime, name);
    Steps(2);
  }
  // Real seconds until pred holds, stepping at most `limit` seconds; -1 if it never does.
  float SecondsUntil(const std::function<bool()>& pred, float limit = 5.0f) {
    // Uses unscaled time, so waiting also works while the game's time scale is 0.
    const double start = rt.time().unscaledTime;
    while (rt.time().unscaledTime - start < limit) {
      // Steps before testing, so a condition that already holds still costs one frame and the
      // result is never 0.
      rt.Step(kFrame);
      if (pred()) return static_cast<float>(rt.time().unscaledTime - start);
    }
    return -1.0f;
  }

 private:
  static sr::RectTransform& Rect(sr::GameObject& go, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size) {
    auto& r = go.AddComponent<sr::RectTransform>();
    // Equal anchors pin the object to a single point of its parent, so sizeDelta is its actual
    // size.
    r.anchorMin = r.anchorMax = anchor;
    r.anchoredPosition = pos;
    r.sizeDelta = size;
    return r;
  }
  static sr::GameObject& Panel(sr::Runtime& r, sr::GameObject& parent, const std::string& name) {
    auto& go = r.CreateGameObject(name, &parent.transform());
    go.AddComponent<sr::RectTransform>().StretchToParent();
    return go;
  }
  static sr::Button& MakeButton(sr::Runtime& r, sr::GameObject& parent, const std::string& name, glm::vec2 pos) {
    auto& go = r.CreateGameObject(name, &parent.transform());
    Rect(go, {0.5f, 0.5f}, pos, {300, 120});
    go.AddComponent<sr::Image>();
    return go.AddComponent<sr::Button>();
  }

  // Runs for each scene build and makes everything anew, so pointers into an earlier scene must
  // not be kept. The five state panels are left active here; which of them shows is up to
  // UI_Manager.
  void BuildCanvas(sr::Runtime& r) {
    auto& sound = r.CreateGameObject("Sound_Manager");
    auto& sm = sound.AddComponent<game::Sound_Manager>();
    sm.effectSource = &r.CreateGameObject("Effects", &sound.transform()).AddComponent<sr::AudioSource>();
    sm.MissionPass = passClip;
    sm.MissionFail = failClip;
    sm.New_Skin_Unlocked = skinClip;

    auto& canvas = r.CreateGameObject("Main_Canvas");
    canvas.AddComponent<sr::Canvas>();
    auto& ui = canvas.AddComponent<game::UI_Manager>();
    ui.Panel_ActivationDelay = panelDelay;

    auto& home = Panel(r, canvas, "Panel_Home");
    ui.Panel_Home = &home;
    ui.Button_Play = &MakeButton(r, home, "Button_Play", {0, -400});
    auto& label = r.CreateGameObject("Level_Text", &home.transform());
    // Anchored to the middle of the top edge, so -200 places the label 200 units below it.
    Rect(label, {0.5f, 1.0f}, {0, -200}, {600, 120});
    ui.text_Level = &label.AddComponent<sr::Text>();

    ui.Panel_Gameplay = &Panel(r, canvas, "Panel_Gameplay");

    auto& pass = Panel(r, canvas, "Panel_MissionPassed");
    ui.Panel_MissionPassed = &pass;
    ui.Claim_Button = &MakeButton(r, pass, "Claim_Button", {0, -200});
    ui.NoThanks_Button = &MakeButton(r, pass, "NoThanks_Button", {0, -500});
    ui.NoThanks_Button->gameObject().SetActive(false);

    auto& fail = Panel(r, canvas, "Panel_MissionFail");
    ui.Panel_MissionFail = &fail;
    ui.Retry_Button = &MakeButton(r, fail, "Retry_Button", {0, -300});
    // Reference_Manager::instance is looked up when the button is pressed, not while the canvas is
    // built.
    ui.Retry_Button->onClick.Add([] { game::Reference_Manager::instance->Level_Manager->ReloadLevel(); });

    auto& skin = Panel(r, canvas, "Panel_NewSKin");
    ui.Panel_NewSKin = &skin;
    MakeButton(r, skin, "Take_Skin_Button", {0, -400}).onClick.Add(ui, [&ui] { ui.OpenNewSkin(); });

    auto& notice = Panel(r, canvas, "Panel_BonusLevel");
    ui.Panel_BonusLevel = &notice;
    auto& fill = r.CreateGameObject("Image_BonusLevel", &notice.transform());
    Rect(fill, {0.5f, 0.5f}, {0, 200}, {600, 60});
    ui.Image_BonusLevel = &fill.AddComponent<sr::Image>();
    ui.Image_BonusLevel->fillAmount = 0.2f;
    ui.Button_Continue = &MakeButton(r, notice, "Continue_Button", {0, -300});
    // Continue only hides the notice; the button itself is a child of it and disappears along with
    // it.
    ui.Button_Continue->onClick.Add(notice, [&notice] { notice.SetActive(false); });
    notice.SetActive(false);

    auto& confetti = r.CreateGameObject("Panel_Confetti", &canvas.transform());
    ui.Panel_Confetti = &confetti;
    confetti.SetActive(false);

    auto& cashIcon = r.CreateGameObject("Cash_Icon", &canvas.transform());
    Rect(cashIcon, {1.0f, 1.0f}, {-100, -100}, {80, 80});
    auto& cashText = r.CreateGameObject("Cash_Text", &canvas.transform());
    Rect(cashText, {1.0f, 1.0f}, {-300, -100}, {300, 80});
    auto& cash = canvas.AddComponent<game::Cash_Manager>();
    cash.Cash_Text = &cashText.AddComponent<sr::Text>();

    auto& flight = Panel(r, canvas, "Reward_Images");
    auto& mover = flight.AddComponent<game::ImageMover>();
    // The icon received its RectTransform from Rect above. Without that there would be no target
    // to find here.
    mover.targetTransform = cashIcon.GetComponent<sr::RectTransform>();
    mover.moveSpeed = 2000.0f;
    for (int i = 0; i < 3; ++i) {
      auto& coin = r.CreateGameObject("Reward_Coin", &flight.transform());
      // The coins stand at x = -100, 0 and 100 around the centre. Each is 60 wide, which leaves
      // gaps of 40.
      mover.imagesToMove.push_back(&Rect(coin, {0.5f, 0.5f}, {-100.0f + 100.0f * i, 0}, {60, 60}));
    }
    ui.ImageMover = &flight;
    // Switched off once its coins are in the list, because showing this object is what starts the
    // flight.
    flight.SetActive(false);

    auto& chooser = r.CreateGameObject("Bonus").AddComponent<game::BonusChooser>();
    chooser.Bonus = bonus;
    ui.BonusChooser = &chooser;
    // Needs a Reference_Manager already in the scene, as the result is used unchecked. It comes
    // last, when all the fields of ui set here are filled in.
    r.FindObjectOfType<game::Reference_Manager>()->UI_Manager = &ui;
  }
};

}  // namespace gametest
