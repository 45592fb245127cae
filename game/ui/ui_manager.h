// UI_Manager: drives the main canvas from the game state: home (with the level label and, on every
// fourth level, the bonus notice), in-level, mission passed, mission failed, new skin and confetti.
// It pays the end-of-level reward and asks for the reload that leads to the next attempt.
// Guarantees: every delay runs on the real clock (a paused game still gets its screens); one reward
// is paid per scene, whichever of Claim, No Thanks and a rewarded ad's reward comes first, and it
// asks for exactly one reload; one NewSkin per scene is acted on; one skin is taken per scene.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/execution_order.h"

namespace game {

class BonusChooser;

class UI_Manager : public sr::Component {
 public:
  // Set in the scene.
  float Panel_ActivationDelay = 1.0f;  // before the pass panel; half of it before the fail panel
  sr::Ref<sr::GameObject> Panel_Home;
  sr::Ref<sr::GameObject> Panel_Gameplay;
  sr::Ref<sr::GameObject> Panel_MissionPassed;
  sr::Ref<sr::GameObject> Panel_MissionFail;
  sr::Ref<sr::GameObject> Panel_NewSKin;
  sr::Ref<sr::GameObject> Panel_BonusLevel;
  sr::Ref<game::BonusChooser> BonusChooser;  // without one the multiplier is 1
  sr::Ref<sr::Button> Claim_Button;
  sr::Ref<sr::Button> NoThanks_Button;  // its object starts inactive
  sr::Ref<sr::GameObject> ImageMover;   // the reward animation; starts inactive
  sr::Ref<sr::Button> Retry_Button;     // its click is wired in the scene
  sr::Ref<sr::Image> Image_BonusLevel;
  sr::Ref<sr::Button> Button_Continue;  // its click is wired in the scene
  sr::Ref<sr::GameObject> Panel_Confetti;
  sr::Ref<sr::Text> text_Level;
  sr::Ref<sr::Button> Button_Play;

  // The new-skin screen has been shown in this scene.
  bool newSkin = false;

  static constexpr int RewardUnit = 150;
  static constexpr float FailPanelFactor = 0.5f;
  static constexpr float DelayAfterNewSkin = 0.1f;
  static constexpr float InterstitialDelay = 0.6f;
  static constexpr float NoThanksDelay = 1.0f;
  static constexpr float NewSkinPanelDelay = 1.0f;
  static constexpr float ContinueLock = 0.5f;
  static constexpr int SkinLimit = 18;
  static constexpr int InterstitialFirstLevel = 3;

  // The level label for stored level number n: "LVL : BONUS" on bonus levels, else "LVL : " n+1.
  static std::string LevelLabel(int n);
  // Whether the interstitial is due after a pass, with n the already advanced level number and f the
  // stored ad frequency (a negative f counts by its magnitude; 0 leaves only the first one).
  static bool InterstitialDue(int n, int f);

  int ExecutionOrder() const override { return order::UI_Manager; }
  void Start() override;

  void ActivatePanel(bool Home, bool Gameplay, bool MissionPass, bool MissionFail, bool NewSkin);
  void UpdateUI();
  void AssignListeners();

  void OnHome();
  void CheckForBonusLevel();
  void OnMissionStart();
  void OnMissionFail();
  void OnMissionPass();
  void OnNewSkin();
  // Bound to the take button of the new-skin screen.
  void OpenNewSkin();
  // The multiplied reward, then the reload.
  void GiveReward();
  // The two buttons of the pass screen.
  void OnClaim();
  void OnNoThanks();

  bool rewardTaken() const { return rewardTaken_; }

 private:
  void PayReward(int amount);
  void InterstitialCheck();
  int Multiplier() const;

  bool rewardTaken_ = false;
  bool newSkinRequested_ = false;
  bool skinTaken_ = false;
  bool passHandled_ = false;  // this level's pass has been handled: its screen is the way on
};

}  // namespace game
