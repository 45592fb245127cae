// Upgrade_Manager: the upgrade shop on the home screen. Three upgrades (power, fire rate, range), each
// bought with cash at a price that grows by 150 a level up to a ceiling, or for a rewarded ad while
// the cash is short; the highest level grows with the skin index.
// Guarantees: every display is computed from the stored values; a cash purchase takes the price and
// grants the level in one store write, so even a process killed in between never takes cash without
// the level or the reverse; a second press within PressGuardSeconds of a granted level (a double tap)
// buys nothing; a level is never raised past the cap and a price is never below 1, whatever the
// store holds; after every granted level the shooting values follow at once.
#pragma once

#include <array>
#include <limits>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"
#include "game/core/execution_order.h"

namespace game {

// One upgrade's widgets, set in the scene. Button_Ad and Button_Disabled lie over Button_Main; the
// disabled cover lies over both.
struct Upgrade_Button_Things {
  sr::Ref<sr::GameObject> Button_Main;      // buys the next level with cash
  sr::Ref<sr::GameObject> Button_Ad;        // the next level for a rewarded ad; shown while cash is short
  sr::Ref<sr::Text> Text_Level;             // "LV.1" for stored level 0
  sr::Ref<sr::Text> Text_Price;             // the next level's price, a plain decimal
  sr::Ref<sr::GameObject> Button_Disabled;  // covers the upgrade once it has reached the cap
};

class Upgrade_Manager : public sr::Component {
 public:
  // Set in the scene.
  Upgrade_Button_Things Power;
  Upgrade_Button_Things FireRate;
  Upgrade_Button_Things Range;

  static constexpr int PriceStep = 150;
  // A granted level keeps its upgrade's buttons deaf this long (real seconds): the card's pulse.
  static constexpr float PressGuardSeconds = 0.35f;
  // The tween animation restarted on Button_Main's object (and below it) after each granted level.
  static constexpr std::string_view BoughtTween = "Bought";

  enum class Kind { Power = 0, FireRate = 1, Range = 2 };

  // The price of the next level at stored level `level` under `ceiling` (a level below 0 counts as 0).
  static int Price(int level, int ceiling);
  // The highest level an upgrade reaches at skin index `skin` (a skin outside 0..largest is clamped).
  static int Cap(int skin);

  int ExecutionOrder() const override { return order::Upgrade_Manager; }
  void Start() override;

  void AssignButtonListners();
  void UpdateFull_UI();
  void UpdateTexts();
  void HandlePower() { HandleButtons(Kind::Power); }
  void HandleFirerate() { HandleButtons(Kind::FireRate); }
  void HandleRange() { HandleButtons(Kind::Range); }
  // One level of the upgrade with its effect (the cash purchase and the ad reward both end here).
  void PowerAD() { Apply(Kind::Power); }
  void FirerateAD() { Apply(Kind::FireRate); }
  void RangeAD() { Apply(Kind::Range); }

  // The click handlers of Button_Main and Button_Ad.
  void BuyWithCash(Kind kind);
  void BuyWithAd(Kind kind);

  // What the shop works from: the stored level (below 0 reads 0), the checked price ceiling.
  static int Level(Kind kind);
  int PriceCeiling();

 private:
  Upgrade_Button_Things& Things(Kind kind);
  void HandleButtons(Kind kind);
  void Apply(Kind kind);
  // After a level is stored: the effect, the sound, the refresh and the card's pulse.
  void Celebrate(Kind kind);
  bool Guarded(Kind kind) const;
  void Guard(Kind kind);

  std::array<double, 3> grantedAt_{-1e9, -1e9, -1e9};  // real seconds
  bool ceilingReported_ = false;
};

}  // namespace game
