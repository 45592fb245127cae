// Money: the pickup's one payment.
#include "game/level/money.h"

#include <climits>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "game/combat/effect_pool.h"
#include "game/core/pp.h"
#include "game/ui/cash_manager.h"
#include "game/ui/haptic_gate.h"
#include "game/ui/sound_manager.h"

namespace game {

namespace {
// The wallet is a 32-bit store value: a huge pickup saturates instead of wrapping negative.
int AddCash(int wallet, std::int32_t value) {
  // Widened before adding, so the sum itself cannot overflow: 2147483640 + 10 is 2147483650 here
  // and is then cut to INT_MAX, 2147483647.
  const long long sum = static_cast<long long>(wallet) + value;
  if (sum > INT_MAX) return INT_MAX;
  if (sum < INT_MIN) return INT_MIN;
  return static_cast<int>(sum);
}
}  // namespace

void Money::OnTriggerEnter(sr::Collider& other) {
  const sr::GameObject& who = other.gameObject();
  if (!who.CompareTag("Player") && !who.CompareTag("Player_Insect")) return;
  if (collected_) return;
  // Set before any payment, so a second contact in the same step returns above even though the
  // object still exists. Contacts with other tags have already left and do not use the pickup up.
  collected_ = true;
  if (auto* own = GetComponent<sr::Collider>()) own->SetEnabled(false);
  HapticPulse(*this);
  PP::SetPlayerCash(AddCash(PP::PlayerCash(), CashValue));
  Cash_Manager* cash = Cash_Manager::instance;
  if (cash) cash->GenerateCashParticleSystem(transform());
  if (Sound_Manager* sound = Sound_Manager::instance) sound->PlayOneShot(sound->MoneyCollect, 1.0f);
  // Refreshed only after the new wallet has been stored. Parking or destroying comes last because
  // the cash burst still needs this transform.
  if (cash) cash->UpdateUI();
  if (returnsToPool) EffectPool::Park(gameObject());
  else runtime().Destroy(&gameObject());
}

// Undoes both locks set on collection; with only one of them reset, a pickup handed out again
// could not pay.
void Money::Rearm() {
  collected_ = false;
  if (auto* own = GetComponent<sr::Collider>()) own->SetEnabled(true);
}

}  // namespace game
