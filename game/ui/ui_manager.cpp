// UI_Manager: panels, delays, the reward and the interstitial rule.
// Choices that keep the flow whole:
//  - One reward per scene. Claim with a rewarded ad ready pays only on the ad's reward; without one it
//    pays at once. Either way the first payment (Claim, No Thanks or the ad's reward) latches: later
//    ones pay nothing and ask for no second reload. While an ad is up both buttons stay usable, so a
//    player who closes it early can still claim or take the plain reward.
//  - Several squad colliders can reach the finish within a few frames, each asking for NewSkin: only
//    the first schedules the confetti and the new-skin screen (or the pass past the last skin).
//  - The skin is taken once, however often the take button is hit before the screen changes.
//  - Whatever order the level's end events (fail, pass, new skin) arrive in, the screen left showing
//    has a button that leads on: Take after a pass that was already handled shows the pass screen.
#include "game/ui/ui_manager.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>

#include "engine/core/runtime.h"
#include "game/core/bonus_level.h"
#include "game/core/game_controller.h"
#include "game/core/level_manager.h"
#include "game/core/pp.h"
#include "game/core/reference_manager.h"
#include "game/level/bonus_chooser.h"
#include "game/services/mediation_manager.h"
#include "game/ui/sound_manager.h"

namespace game {

namespace {

void AskForState(GameState state) {
  if (Game_Controller::Instance) Game_Controller::Instance->changeGameState(state);
}

void Play(sr::AudioClipPtr Sound_Manager::*clip) {
  if (Sound_Manager* sm = Sound_Manager::instance) sm->PlayOneShot(sm->*clip, 1.0f);
}

void RequestReload() {
  Reference_Manager* refs = Reference_Manager::instance;
  if (!refs) return;
  if (Level_Manager* lm = refs->Level_Manager.Get()) lm->ReloadLevel();
}

}  // namespace

std::string UI_Manager::LevelLabel(int n) {
  if (IsBonusLevel(n)) return "LVL : BONUS";
  return "LVL : " + std::to_string(static_cast<long long>(n) + 1);
}

bool UI_Manager::InterstitialDue(int n, int f) {
  if (n == InterstitialFirstLevel) return true;
  if (n < InterstitialFirstLevel || f == 0) return false;
  const long long step = std::llabs(static_cast<long long>(f));
  return (static_cast<long long>(n) - InterstitialFirstLevel) % step == 0;
}

void UI_Manager::Start() {
  if (Game_Controller* gc = Game_Controller::Instance) {
    gc->OnHome.Add(this, [this] { OnHome(); });
    gc->OnHome.Add(this, [this] { CheckForBonusLevel(); });
    gc->OnMissionStart.Add(this, [this] { OnMissionStart(); });
    gc->OnMissionFail.Add(this, [this] { OnMissionFail(); });
    gc->OnMissionPass.Add(this, [this] { OnMissionPass(); });
    gc->OnNewSkin.Add(this, [this] { OnNewSkin(); });
  }
  UpdateUI();
  AssignListeners();
}

void UI_Manager::ActivatePanel(bool Home, bool Gameplay, bool MissionPass, bool MissionFail, bool NewSkin) {
  SetActive(Panel_Home, Home);
  SetActive(Panel_Gameplay, Gameplay);
  SetActive(Panel_MissionPassed, MissionPass);
  SetActive(Panel_MissionFail, MissionFail);
  SetActive(Panel_NewSKin, NewSkin);
}

void UI_Manager::UpdateUI() {
  if (sr::Text* t = text_Level.Get()) t->text = LevelLabel(PP::CurrentLevelNumber());
}

void UI_Manager::AssignListeners() {
  if (sr::Button* b = Button_Play.Get()) b->onClick.Add([] { AskForState(GameState::MissionStart); });
  if (sr::Button* b = NoThanks_Button.Get()) b->onClick.Add(this, [this] { OnNoThanks(); });
  if (sr::Button* b = Claim_Button.Get()) b->onClick.Add(this, [this] { OnClaim(); });
}

void UI_Manager::OnHome() { ActivatePanel(true, false, false, false, false); }

void UI_Manager::CheckForBonusLevel() {
  if (!IsBonusLevel(PP::CurrentLevelNumber())) return;
  if (sr::Button* b = Button_Continue.Get()) b->interactable = false;
  if (sr::Image* img = Image_BonusLevel.Get()) img->fillAmount = 1.0f;
  SetActive(Panel_BonusLevel, true);
  runtime().timers().DelayedCall(
      ContinueLock,
      [this] {
        if (sr::Button* b = Button_Continue.Get()) b->interactable = true;
      },
      this);
}

void UI_Manager::OnMissionStart() { ActivatePanel(false, true, false, false, false); }

void UI_Manager::OnMissionFail() {
  runtime().timers().DelayedCall(
      Panel_ActivationDelay * FailPanelFactor,
      [this] {
        Play(&Sound_Manager::MissionFail);
        ActivatePanel(false, false, false, true, false);
      },
      this);
}

void UI_Manager::OnNewSkin() {
  if (newSkinRequested_) return;
  newSkinRequested_ = true;
  SetActive(Panel_Confetti, true);
  if (PP::CurrentSpider() > SkinLimit) {
    AskForState(GameState::MissionPass);
    return;
  }
  runtime().timers().DelayedCall(
      NewSkinPanelDelay,
      [this] {
        Play(&Sound_Manager::New_Skin_Unlocked);
        ActivatePanel(false, false, false, false, true);
        newSkin = true;
      },
      this);
}

void UI_Manager::OpenNewSkin() {
  if (skinTaken_) return;
  skinTaken_ = true;
  PP::SetCurrentSpider(PP::CurrentSpider() + 1);
  PP::SetPlayerFailedAttempts(0);
  if (passHandled_) {
    // The pass came before the offer (the level's end events can arrive in any order) and a second
    // pass request would be ignored: show the pass screen that is already due, so Take leads on.
    ActivatePanel(false, false, true, false, false);
    return;
  }
  AskForState(GameState::MissionPass);
}

void UI_Manager::OnMissionPass() {
  passHandled_ = true;
  float delay = Panel_ActivationDelay;
  if (newSkin) {
    Panel_ActivationDelay = DelayAfterNewSkin;
    delay = DelayAfterNewSkin;
  }
  sr::Timers& timers = runtime().timers();
  timers.DelayedCall(
      delay,
      [this] {
        sr::Timers& t = runtime().timers();
        t.DelayedCall(InterstitialDelay, [this] { InterstitialCheck(); }, this);
        t.DelayedCall(
            NoThanksDelay,
            [this] {
              if (sr::Button* b = NoThanks_Button.Get()) b->gameObject().SetActive(true);
            },
            this);
        Play(&Sound_Manager::MissionPass);
        ActivatePanel(false, false, true, false, false);
      },
      this);
}

void UI_Manager::InterstitialCheck() {
  if (!InterstitialDue(PP::CurrentLevelNumber(), PP::Ads_Frequency())) return;
  if (MediationManager::instance) MediationManager::instance->ShowInteresAd();
}

int UI_Manager::Multiplier() const {
  const game::BonusChooser* chooser = BonusChooser.Get();
  return chooser ? chooser->Bonus : 1;
}

void UI_Manager::PayReward(int amount) {
  if (rewardTaken_) return;
  rewardTaken_ = true;
  SetActive(ImageMover, true);
  // Saturating: a tampered wallet near the top of the range stays at the top instead of wrapping.
  const long long cash = static_cast<long long>(PP::PlayerCash()) + amount;
  PP::SetPlayerCash(static_cast<int>(std::min<long long>(cash, std::numeric_limits<int>::max())));
  RequestReload();
  // Spent: both buttons show as disabled until the next scene takes over.
  if (sr::Button* b = Claim_Button.Get()) b->interactable = false;
  if (sr::Button* b = NoThanks_Button.Get()) b->interactable = false;
}

void UI_Manager::GiveReward() {
  const long long amount = static_cast<long long>(Multiplier()) * RewardUnit;
  PayReward(static_cast<int>(std::clamp<long long>(amount, 0, std::numeric_limits<int>::max())));
}

void UI_Manager::OnNoThanks() { PayReward(RewardUnit); }

void UI_Manager::OnClaim() {
  if (rewardTaken_) return;
  MediationManager* ads = MediationManager::instance;
  if (ads && ads->IsRewardedAdReady()) {
    // The ad manager outlives this scene; the reward may arrive after the reload has replaced us.
    sr::Ref<UI_Manager> self(this);
    ads->ShowRewardedAd([self] {
      if (UI_Manager* m = self.Get()) m->GiveReward();
    });
    return;
  }
  GiveReward();
}

}  // namespace game
