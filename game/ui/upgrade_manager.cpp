// Upgrade_Manager: the price rule, the cap, the button states and the two ways to a level.
// The reward of a rewarded ad may arrive after this scene has gone (the advertising manager outlives
// scene loads); the level is then stored all the same, without the effects of a scene that is gone.
#include "game/ui/upgrade_manager.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/tween/tween_animation.h"
#include "engine/ui/button.h"
#include "game/combat/particle_manager.h"
#include "game/core/global_events.h"
#include "game/core/pp.h"
#include "game/core/reference_manager.h"
#include "game/data/upgrade_data.h"
#include "game/player/character_controller.h"
#include "game/services/mediation_manager.h"
#include "game/ui/cash_manager.h"
#include "game/ui/haptic_gate.h"
#include "game/ui/sound_manager.h"

namespace game {

namespace {

// The three upgrades share one set of routines that take a Kind, and that value picks the stored
// level, the widgets and the press guard's time. Start wires the clicks and then draws. A press of
// the main button pays cash and stores the level at once, while a press of the ad button only asks
// for an ad, whose reward comes back later through a callback. Both ways finish in Celebrate,
// which redraws from the stored values; the shop keeps no copy of a level or price.
struct StoredLevel {
  std::string_view key;
  int (*get)();
  void (*set)(int);
};

// The rows must stand in the order of Kind's values (0, 1, 2), because Stored() indexes by the
// cast value; a swapped row would sell one upgrade and raise another. The key serves the joint
// write of a cash purchase, the setter the lone write of an ad reward.
constexpr std::array<StoredLevel, 3> kStored = {{
    {PP::CurrentPowerLevel_Key, &PP::CurrentPowerLevel, &PP::SetCurrentPowerLevel},
    {PP::CurrentFirerateLevel_Key, &PP::CurrentFirerateLevel, &PP::SetCurrentFirerateLevel},
    {PP::CurrentRangeLevel_Key, &PP::CurrentRangeLevel, &PP::SetCurrentRangeLevel},
}};

const StoredLevel& Stored(Upgrade_Manager::Kind kind) { return kStored[static_cast<std::size_t>(kind)]; }

void OnClick(const sr::Ref<sr::GameObject>& go, const sr::Object& owner, std::function<void()> handler) {
  sr::GameObject* g = go.Get();
  sr::Button* b = g ? g->GetComponent<sr::Button>() : nullptr;
  if (b) b->onClick.Add(owner, std::move(handler));
}

// The ad's reward for a scene that is gone: the level alone, within the cap.
void StoreLevelOnly(Upgrade_Manager::Kind kind) {
  // Level and Cap are static, so this runs with no shop alive. The level is read when the reward
  // arrives, not when the ad was asked for: at skin 0 (cap 3) a stored 2 becomes 3, and a stored 3
  // stays.
  const int level = Upgrade_Manager::Level(kind);
  if (level < Upgrade_Manager::Cap(PP::CurrentSpider())) Stored(kind).set(level + 1);
}

}  // namespace

int Upgrade_Manager::Price(int level, int ceiling) {
  // Widened before the multiplication, since a huge stored level times 150 would overflow an int.
  // Level 0 costs 150 and level 4 costs 750, or 700 under a ceiling of 700.
  const long long price = static_cast<long long>(std::max(level, 0)) * PriceStep + PriceStep;
  return price >= ceiling ? ceiling : static_cast<int>(price);
}

// Skin 0 gives 3, and each further skin adds 3. Clamping before multiplying also keeps a wild
// stored index from overflowing. The cap counts stored levels, so a cap of 3 is reached when the
// label reads LV.4.
int Upgrade_Manager::Cap(int skin) { return 3 * std::clamp(skin, 0, Upgrade_Data::LargestSkin) + 3; }

int Upgrade_Manager::Level(Kind kind) { return std::max(Stored(kind).get(), 0); }

int Upgrade_Manager::PriceCeiling() {
  const int ceiling = PP::MaxUpgradePrice();
  if (ceiling >= 1) return ceiling;
  // A ceiling of 0 or below would give levels away or pay the player for taking them.
  if (!ceilingReported_) {
    // Every refresh asks for the ceiling several times; the flag keeps a bad stored value to one
    // log line per shop.
    ceilingReported_ = true;
    sr::Log::Error("Upgrade_Manager: stored MaxUpgradePrice {} is below 1; using {}", ceiling,
                   PP::MaxUpgradePrice_Default);
  }
  return PP::MaxUpgradePrice_Default;
}

Upgrade_Button_Things& Upgrade_Manager::Things(Kind kind) {
  switch (kind) {
    case Kind::Power: return Power;
    case Kind::FireRate: return FireRate;
    case Kind::Range: return Range;
  }
  return Power;
}

void Upgrade_Manager::Start() {
  AssignButtonListners();
  UpdateFull_UI();
}

void Upgrade_Manager::AssignButtonListners() {
  for (Kind kind : {Kind::Power, Kind::FireRate, Kind::Range}) {
    OnClick(Things(kind).Button_Main, *this, [this, kind] { BuyWithCash(kind); });
    OnClick(Things(kind).Button_Ad, *this, [this, kind] { BuyWithAd(kind); });
  }
}

// Start calls this too, so the upgrade event also goes out when the scene opens, not only after a
// purchase.
void Upgrade_Manager::UpdateFull_UI() {
  UpdateTexts();
  if (Reference_Manager* refs = Reference_Manager::instance)
    if (Global_Events* hub = refs->Global_Events.Get()) hub->CharacterUpgrade();
  if (Cash_Manager::instance) Cash_Manager::instance->UpdateUI();
  HandlePower();
  HandleFirerate();
  HandleRange();
}

void Upgrade_Manager::UpdateTexts() {
  const int ceiling = PriceCeiling();
  for (Kind kind : {Kind::Power, Kind::FireRate, Kind::Range}) {
    const int level = Level(kind);
    // The sum is done in long long because a stored level at the int maximum would overflow when 1
    // is added.
    if (sr::Text* t = Things(kind).Text_Level.Get()) t->text = "LV." + std::to_string(static_cast<long long>(level) + 1);
    if (sr::Text* t = Things(kind).Text_Price.Get()) t->text = std::to_string(Price(level, ceiling));
  }
}

void Upgrade_Manager::HandleButtons(Kind kind) {
  Upgrade_Button_Things& things = Things(kind);
  const int level = Level(kind);
  if (level >= Cap(PP::CurrentSpider())) {
    SetActive(things.Button_Disabled, true);
    return;
  }
  // This is the same comparison that refuses a cash purchase: at a price of 300, cash of 299 shows
  // the ad button and cash of 300 uncovers the cash button.
  SetActive(things.Button_Ad, PP::PlayerCash() < Price(level, PriceCeiling()));
}

// Unscaled time keeps the guard running while the game's time scale is 0. Each upgrade has its own
// time, so buying power does not block range, and the far negative start values let the first
// press through.
bool Upgrade_Manager::Guarded(Kind kind) const {
  return time().unscaledTime - grantedAt_[static_cast<std::size_t>(kind)] < PressGuardSeconds;
}

void Upgrade_Manager::Guard(Kind kind) { grantedAt_[static_cast<std::size_t>(kind)] = time().unscaledTime; }

void Upgrade_Manager::BuyWithCash(Kind kind) {
  if (Guarded(kind)) return;
  const int level = Level(kind);
  const int price = Price(level, PriceCeiling());
  const int cash = PP::PlayerCash();
  if (cash < price) return;
  // The cover keeps presses off a maxed upgrade; a level past the cap is never sold all the same.
  if (level >= Cap(PP::CurrentSpider())) return;
  // Set only after the checks have passed, so a refused press does not delay the next one. It also
  // has to come before the write, as part of the same click.
  Guard(kind);
  PP::SetTogether({{PP::PlayerCash_Key, cash - price}, {Stored(kind).key, level + 1}});
  HapticPulse(*this);
  Celebrate(kind);
}

void Upgrade_Manager::BuyWithAd(Kind kind) {
  if (Guarded(kind)) return;
  MediationManager* ads = MediationManager::instance;
  if (!ads) return;
  // Started at the request, so a double tap asks for one ad. The cap is not tested here but in
  // Apply or StoreLevelOnly, when the reward arrives.
  Guard(kind);
  // A Ref instead of a bare this, because the callback can run after the shop is destroyed; Get()
  // then gives null and the other branch stores the level.
  const sr::Ref<Upgrade_Manager> self(this);
  ads->ShowRewardedAd([self, kind] {
    if (Upgrade_Manager* shop = self.Get()) {
      shop->Apply(kind);
    } else {
      StoreLevelOnly(kind);
    }
  });
}

void Upgrade_Manager::Apply(Kind kind) {
  const int level = Level(kind);
  // The cap is tested against the level as it is now, which may have changed while the ad was
  // playing. Guarded() is not asked, so a reward arriving within the guard time still counts.
  if (level >= Cap(PP::CurrentSpider())) return;
  Guard(kind);
  Stored(kind).set(level + 1);
  Celebrate(kind);
}

void Upgrade_Manager::Celebrate(Kind kind) {
  if (Particle_Manager::instance && Character_Controller::instance)
    Particle_Manager::instance->Spawn_UpgradeParticleSystem(Character_Controller::instance->transform().position());
  if (Sound_Manager* sm = Sound_Manager::instance) sm->PlayOneShot(sm->Upgrade, 1.0f);
  // The refresh reads the store, so callers must have written the new level before calling
  // Celebrate.
  UpdateFull_UI();
  if (sr::GameObject* card = Things(kind).Button_Main.Get()) sr::TweenAnimation::Restart(*card, BoughtTween);
}

}  // namespace game
