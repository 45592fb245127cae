// The bot waits a moment after each screen appears (panels slide and fade in), then presses the one
// button that moves the game on. While running it keeps one finger on the lower half of the screen
// and drags towards the lane it wants the squad in: each frame it scores a row of lanes across the
// road by what lies ahead in them (spikes, enemies and blocks it can or cannot shoot down in time,
// gates, towers, walls, pickups) and steers to the best one.
#include "content/autoplay_bot.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "content/ui/ui_names.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/input/input_script.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/services/overlay_names.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/combat/bullet.h"
#include "game/combat/bullet_pooler.h"
#include "game/combat/pet.h"
#include "game/combat/shooting_mechanic.h"
#include "game/core/game_controller.h"
#include "game/core/level_manager.h"
#include "game/core/pp.h"
#include "game/core/reference_manager.h"
#include "game/level/break_logic.h"
#include "game/level/gate_colored.h"
#include "game/level/level_tower_money.h"
#include "game/level/level_insect.h"
#include "game/level/spikes.h"
#include "game/level/wood_wall.h"
#include "game/player/character_controller.h"

namespace content {

namespace {
constexpr float kReactSeconds = 0.6f;  // a person's glance before pressing what appeared
constexpr float kEdge = 4.2f;          // the farthest lane from the middle the bot steers to
constexpr float kLaneStep = 0.35f;
constexpr float kLookAhead = 40.0f;    // levels run towards -z
constexpr float kSpikeLookAhead = 22.0f;
constexpr float kSpikeMargin = 1.3f;   // half the squad's width and a little room
constexpr float kSpikeCrossing = 4.0f;  // ahead of a spike no nearer than this, the squad may still cross its lane
}  // namespace

// What the bot watches in the current level, looked up once per scene load. It is a runtime system
// so that it can read the fights after each physics step, while a target that has just gone down
// (and is destroyed at the end of the frame) still shows its last health.
class AutoplayWatch : public sr::RuntimeSystem {
 public:
  struct Enemy {
    sr::Ref<game::Level_Insect> insect;
    bool counted = false;
  };
  std::vector<sr::Ref<sr::Collider>> spikes;
  std::vector<Enemy> enemies;
  std::vector<sr::Ref<game::BreakLogic>> blocks;
  std::vector<float> blockStart;  // each block's health when the run started
  struct Gate {
    sr::Ref<game::Gate_Colored> gate;
    bool counted = false;
  };
  std::vector<Gate> gates;
  int gatesTaken = 0;
  std::vector<sr::Ref<game::Level_Tower_Money>> towers;
  std::vector<float> towerStart;
  std::vector<sr::Ref<game::Wood_Wall>> walls;
  std::vector<float> wallStart;
  std::vector<sr::Ref<sr::Collider>> pickups;
  sr::Ref<game::Character_Controller> squad;
  sr::Ref<game::Shooting_Mechanic> shooter;
  sr::Ref<game::Bullet_Pooler> pool;

  bool sampling = false;
  int kills = 0;
  int shotsAtStart = 0;  // the pool's flights before the run (a pool counts one as it wakes each bullet)
  float lowest = std::numeric_limits<float>::quiet_NaN();

  // Inactive objects are kept too: a part of the level that wakes later (a second stage) is
  // watched from the moment it shows.
  void Load(sr::Runtime& rt) {
    spikes.clear();
    for (game::Spikes* s : rt.FindObjectsOfType<game::Spikes>(true))
      if (auto* c = s->GetComponent<sr::Collider>()) spikes.emplace_back(c);
    enemies.clear();
    for (game::Level_Insect* e : rt.FindObjectsOfType<game::Level_Insect>(true)) enemies.push_back({e, false});
    blocks.clear();
    for (game::BreakLogic* b : rt.FindObjectsOfType<game::BreakLogic>(true)) blocks.emplace_back(b);
    gates.clear();
    for (game::Gate_Colored* g : rt.FindObjectsOfType<game::Gate_Colored>(true)) gates.push_back({g, false});
    towers.clear();
    for (game::Level_Tower_Money* t : rt.FindObjectsOfType<game::Level_Tower_Money>(true)) towers.emplace_back(t);
    walls.clear();
    for (game::Wood_Wall* wall : rt.FindObjectsOfType<game::Wood_Wall>(true)) walls.emplace_back(wall);
    pickups.clear();
    for (game::Pet* p : rt.FindObjectsOfType<game::Pet>(true))
      if (auto* c = p->GetComponent<sr::Collider>()) pickups.emplace_back(c);
    squad = game::Character_Controller::instance;
    shooter = game::Shooting_Mechanic::instance;
    pool = game::Bullet_Pooler::instance;
    sampling = false;
  }

  void BeginRun() {
    kills = 0;
    lowest = std::numeric_limits<float>::quiet_NaN();
    for (Enemy& e : enemies) e.counted = false;
    gatesTaken = 0;
    for (Gate& g : gates) g.counted = g.gate && g.gate->Passed();
    blockStart.clear();
    for (const auto& b : blocks) blockStart.push_back(b ? b->Health : 0.0f);
    towerStart.clear();
    for (const auto& t : towers) towerStart.push_back(t ? t->Health : 0.0f);
    wallStart.clear();
    for (const auto& wall : walls) wallStart.push_back(wall ? wall->Health() : 0.0f);
    shotsAtStart = ShotsFired();
    sampling = true;
  }

  int ShotsFired() const {
    int n = 0;
    if (const game::Bullet_Pooler* p = pool.Get())
      for (std::size_t i = 0; i < p->BulletCount(); ++i)
        if (sr::GameObject* b = p->BulletAt(i))
          if (auto* bullet = b->GetComponent<game::Bullet>()) n += static_cast<int>(bullet->flightCount());
    return n;
  }

  void FixedStep(sr::Runtime&, float) override {
    if (!sampling) return;
    for (Enemy& e : enemies) {
      const game::Level_Insect* insect = e.insect.Get();
      if (!insect) continue;
      if (insect->health() < insect->startingHealth()) Lower(insect->health());
      if (insect->isDown() && !e.counted) {
        e.counted = true;
        ++kills;
      }
    }
    for (Gate& g : gates)
      if (!g.counted && g.gate && g.gate->Passed()) {
        g.counted = true;
        ++gatesTaken;
      }
    for (std::size_t i = 0; i < blocks.size() && i < blockStart.size(); ++i)
      if (const game::BreakLogic* b = blocks[i].Get(); b && b->Health < blockStart[i]) Lower(b->Health);
    for (std::size_t i = 0; i < towers.size() && i < towerStart.size(); ++i)
      if (const game::Level_Tower_Money* t = towers[i].Get(); t && t->Health < towerStart[i]) Lower(t->Health);
    for (std::size_t i = 0; i < walls.size() && i < wallStart.size(); ++i)
      if (const game::Wood_Wall* wall = walls[i].Get(); wall && wall->Health() < wallStart[i]) Lower(wall->Health());
  }

 private:
  void Lower(float h) {
    if (std::isnan(lowest) || h < lowest) lowest = h;
  }
};

AutoplayBot::AutoplayBot(sr::Runtime& runtime, std::uint64_t seed) : rt_(runtime), random_(seed) {
  // After the physics, so each sample sees the contacts of its step.
  rt_.GetOrAddSystem<sr::Physics>();
  watch_ = rt_.GetSystem<AutoplayWatch>();
  if (!watch_) watch_ = &rt_.AddSystem<AutoplayWatch>();
}

float AutoplayBot::runSeconds() const {
  return running_ ? static_cast<float>(rt_.time().time - runStartedAt_) : 0.0f;
}

bool AutoplayBot::TryClick(const char* buttonName) {
  sr::GameObject* go = rt_.Find(buttonName);
  if (!go) return false;
  auto* button = go->GetComponent<sr::Button>();
  if (!button || !button->isActiveAndEnabled() || !button->interactable) return false;
  const double now = rt_.time().unscaledTime;
  if (now - sceneSeenAt_ < kReactSeconds || now - lastClickAt_ < kReactSeconds) return false;
  lastClickAt_ = now;
  sr::InputScript::Of(rt_).Click(now, buttonName);
  return true;
}

void AutoplayBot::FinishResult(int cash) {
  if (!resultOpen_) return;
  pending_.cash = cash;
  pending_.cashEarned = cash - cashAtStart_;
  pending_.powerLevel = game::PP::CurrentPowerLevel();
  pending_.fireRateLevel = game::PP::CurrentFirerateLevel();
  pending_.rangeLevel = game::PP::CurrentRangeLevel();
  results_.push_back(pending_);
  resultOpen_ = false;
}

void AutoplayBot::EndRun(const std::string& outcome) {
  running_ = false;
  resultOpen_ = true;
  pending_.outcome = outcome;
  pending_.gameSeconds = static_cast<float>(rt_.time().time - runStartedAt_);
  pending_.kills = watch_->kills;
  pending_.gatesTaken = watch_->gatesTaken;
  pending_.lowestHealth = watch_->lowest;
  pending_.shotsFired = watch_->ShotsFired() - watch_->shotsAtStart;
  int size = 0;
  if (const game::Character_Controller* cc = watch_->squad.Get()) {
    size = 1;  // the leader
    for (const auto& t : cc->generatedInsects())
      if (t && t->gameObject().activeSelf()) ++size;
  }
  pending_.squadSize = size;
  watch_->sampling = false;
}

void AutoplayBot::GiveUp() {
  if (!running_) return;
  EndRun("timeout");
  FinishResult(game::PP::PlayerCash());
}

void AutoplayBot::Tick() {
  const double now = rt_.time().unscaledTime;
  if (rt_.sceneLoadCount() != lastSceneLoad_) {
    // A fresh attempt: whatever the last run earned is in the wallet now.
    lastSceneLoad_ = rt_.sceneLoadCount();
    sceneSeenAt_ = now;
    FinishResult(game::PP::PlayerCash());
    running_ = false;
    ended_ = false;
    fingerDown_ = false;
    watch_->Load(rt_);
  }
  // What the services put over the game comes first: the consent dialog, then a closable ad.
  if (TryClick(sr::overlay_names::ConsentAgree)) return;
  if (TryClick(sr::overlay_names::AdClose)) return;
  auto* controller = game::Game_Controller::Instance;
  if (!controller) return;  // the splash

  const game::GameState state = controller->gameState;
  if (!running_ && !ended_ && state == game::GameState::MissionStart) {
    running_ = true;
    runStartedAt_ = rt_.time().time;
    cashAtStart_ = game::PP::PlayerCash();
    preferredX_ = random_.Range(-1.5f, 1.5f);
    // Now and then the bot does not look where it is going, so the fail screen and Retry get
    // their share of play too.
    careless_ = random_.Range(0, 4) == 0;  // drawn every attempt, so a run's draws do not depend on the mode
    if (carelessness != Carelessness::Sometimes) careless_ = carelessness == Carelessness::Always;
    pending_ = LevelResult{};
    pending_.level = game::PP::CurrentLevelNumber() + 1;
    pending_.boughtBefore = std::move(bought_);
    bought_.clear();
    if (auto* refs = game::Reference_Manager::instance; refs && refs->Level_Manager)
      if (sr::GameObject* level = refs->Level_Manager->currentLevel()) pending_.levelTemplate = level->prefabName();
    watch_->BeginRun();
  }
  if (running_ && (state == game::GameState::MissionPass || state == game::GameState::MissionFail ||
                   state == game::GameState::NewSkin)) {
    ended_ = true;
    // The pass counted already advanced the stored level; the result keeps the level that was played.
    EndRun(state == game::GameState::MissionFail ? "fail" : "pass");
    if (fingerDown_) {
      sr::InputScript::Of(rt_).TouchUp(now, finger_, 1);
      fingerDown_ = false;
    }
  }

  if (running_) {
    Steer();
    return;
  }
  // Screens, in the order a player meets them. Claim or decline the reward at random.
  if (TryClick(ui_names::Continue)) return;
  if (state == game::GameState::Home && buyUpgrades && TryBuyUpgrade()) return;
  if (TryClick(ui_names::Play)) return;
  if (TryClick(ui_names::TakeSkin)) return;
  if (TryClick(ui_names::Retry)) return;
  const bool claim = random_.Range(0, 2) == 0;
  if (TryClick(claim ? ui_names::Claim : ui_names::NoThanks)) return;
  TryClick(claim ? ui_names::NoThanks : ui_names::Claim);
}

bool AutoplayBot::TryBuyUpgrade() {
  // A card can be bought while it shows neither its ad overlay (cash short) nor its MAX cover; the
  // cheapest of those goes first, power before fire rate before range at equal prices.
  int best = -1;
  int bestPrice = 0;
  for (int i = 0; i < 3; ++i) {
    if (!rt_.Find(ui_names::UpgradeButtons[i]) || rt_.Find(ui_names::UpgradeAdButtons[i]) ||
        rt_.Find(ui_names::UpgradeCovers[i]))
      continue;
    const sr::GameObject* label = rt_.Find(ui_names::UpgradePriceTexts[i]);
    const auto* text = label ? label->GetComponent<sr::Text>() : nullptr;
    if (!text) continue;
    int price = 0;
    const auto [end, ec] = std::from_chars(text->text.data(), text->text.data() + text->text.size(), price);
    if (ec != std::errc() || end != text->text.data() + text->text.size()) continue;
    if (best < 0 || price < bestPrice) {
      best = i;
      bestPrice = price;
    }
  }
  if (best < 0 || !TryClick(ui_names::UpgradeButtons[best])) return false;
  static constexpr const char* kUpgrades[3] = {"power", "fire_rate", "range"};
  // Appended piece by piece: a temporary string here trips a false overlap warning of GCC 12 in Release.
  if (!bought_.empty()) bought_ += ' ';
  bought_ += kUpgrades[best];
  return true;
}

float AutoplayBot::SteerTarget(const glm::vec3& squad) const {
  if (careless_) return std::clamp(preferredX_, -kEdge, kEdge);
  const AutoplayWatch& w = *watch_;
  // What the squad can shoot: damage per second straight ahead in one lane, how far its bullets
  // reach and how fast it closes in.
  float dps = 0.0f, reach = 0.0f, speed = 6.0f;
  if (const game::Shooting_Mechanic* s = w.shooter.Get()) {
    int points = 0;
    for (const auto& p : s->shootPoints) points += p ? 1 : 0;
    // Insects beside the leader hit a lane as well; count the leader's share and half the others'.
    const float share = points > 0 ? 1.0f + 0.5f * static_cast<float>(points - 1) : 0.0f;
    dps = share * s->Shoot_Power * s->Shoot_FireRate / 5.0f;
    reach = std::min(s->Shoot_Range, game::Shooting_Mechanic::RangeCap) * 10.0f;  // range/5 s at 50 u/s
  }
  if (const game::Character_Controller* cc = w.squad.Get()) speed = std::max(cc->CharacterSpeed, 0.5f);
  // What a gate would add, relative to the value it changes now.
  auto GateGain = [&](const game::Gate_Colored& gate) {
    const game::Shooting_Mechanic* s = w.shooter.Get();
    float base = 1.0f;
    if (s) {
      switch (gate.Gate_Powerup_Type) {
        case game::Gate_Powerup_Type::Power: base = s->Shoot_Power; break;
        case game::Gate_Powerup_Type::Range: base = s->Shoot_Range; break;
        case game::Gate_Powerup_Type::FireRate: base = s->Shoot_FireRate; break;
      }
    }
    return gate.Effect() / std::max(base, 0.1f);
  };
  // Can the squad shoot down `health` before it reaches something `dz` ahead?
  auto killable = [&](float health, float dz) { return health <= dps * std::min(dz, reach) / speed; };

  float best = std::clamp(preferredX_, -kEdge, kEdge);
  float bestScore = -std::numeric_limits<float>::infinity();
  for (float x = -kEdge; x <= kEdge + 0.001f; x += kLaneStep) {
    float score = -0.15f * std::abs(x - squad.x) - 0.05f * std::abs(x - preferredX_);
    for (const auto& ref : w.spikes) {
      const sr::Collider* c = ref.Get();
      if (!c || !c->enabled() || !c->gameObject().activeInHierarchy()) continue;
      const sr::Aabb b = c->bounds();
      if (b.max.z < squad.z - kSpikeLookAhead || b.min.z > squad.z + 1.0f) continue;
      if (x > b.min.x - kSpikeMargin && x < b.max.x + kSpikeMargin) score -= 1000.0f;
      // Beside a spike or about to meet it, the way to a lane on its other side runs through it.
      const bool close = b.max.z > squad.z - kSpikeCrossing;
      if (close && std::min(x, squad.x) < b.max.x + kSpikeMargin && std::max(x, squad.x) > b.min.x - kSpikeMargin)
        score -= 1000.0f;
    }
    for (const auto& e : w.enemies) {
      const game::Level_Insect* insect = e.insect.Get();
      if (!insect || insect->isDown() || !insect->gameObject().activeInHierarchy()) continue;
      const glm::vec3 p = insect->transform().position();
      const float dz = squad.z - p.z;
      if (dz < -0.5f || dz > kLookAhead || std::abs(x - p.x) > 0.9f) continue;
      score += killable(insect->health(), dz) ? 10.0f / (1.0f + dz / 20.0f) : -6.0f;
    }
    for (const auto& ref : w.blocks) {
      const game::BreakLogic* b = ref.Get();
      if (!b || b->IsBroken() || !b->gameObject().activeInHierarchy()) continue;
      const glm::vec3 p = b->transform().position();
      const float dz = squad.z - p.z;
      if (dz < -0.5f || dz > kLookAhead || std::abs(x - p.x) > 1.0f) continue;
      score += killable(b->Health, dz) ? 6.0f / (1.0f + dz / 20.0f) : -3.0f;
    }
    // A gate changes a firing value by its count: weigh the change against the value it changes, so
    // of a pair the one that helps most wins and a red one is avoided.
    for (const auto& g : w.gates) {
      const game::Gate_Colored* gate = g.gate.Get();
      if (!gate || !gate->IsOpen()) continue;
      const sr::Collider* c = gate->GetComponent<sr::Collider>();
      if (!c) continue;
      const sr::Aabb b = c->bounds();
      const float dz = squad.z - b.max.z;
      if (dz < -0.5f || dz > kLookAhead || x < b.min.x + 0.4f || x > b.max.x - 0.4f) continue;
      score += 30.0f * std::clamp(GateGain(*gate), -1.0f, 1.0f);
    }
    // A tower takes the insects that walk into it: shoot it down in time (it pays) or keep clear.
    for (const auto& ref : w.towers) {
      const game::Level_Tower_Money* t = ref.Get();
      if (!t || t->collapsed() || !t->gameObject().activeInHierarchy()) continue;
      const glm::vec3 p = t->transform().position();
      const float dz = squad.z - p.z;
      if (dz < -0.5f || dz > kLookAhead || std::abs(x - p.x) > 1.6f) continue;
      score += killable(t->Health, dz) ? 8.0f / (1.0f + dz / 20.0f) : -40.0f;
    }
    // A wall pushes the squad back: aim where the squad's fire breaks it in time.
    for (const auto& ref : w.walls) {
      const game::Wood_Wall* wall = ref.Get();
      if (!wall || wall->IsBroken() || !wall->gameObject().activeInHierarchy()) continue;
      const sr::Collider* c = wall->GetComponent<sr::Collider>();
      if (!c || !c->enabled()) continue;
      const sr::Aabb b = c->bounds();
      const float dz = squad.z - b.max.z;
      if (dz < -0.5f || dz > kLookAhead || x < b.min.x || x > b.max.x) continue;
      score += killable(wall->Health(), dz) ? 4.0f : -8.0f;
    }
    for (const auto& ref : w.pickups) {
      const sr::Collider* c = ref.Get();
      if (!c || !c->enabled() || !c->gameObject().activeInHierarchy()) continue;
      const sr::Aabb b = c->bounds();
      const float dz = squad.z - b.max.z;
      if (dz < -1.0f || dz > kLookAhead) continue;
      if (x > b.min.x + 0.3f && x < b.max.x - 0.3f) score += 15.0f;
    }
    if (score > bestScore) bestScore = score, best = x;
  }
  return best;
}

void AutoplayBot::Steer() {
  const game::Character_Controller* cc = watch_->squad.Get();
  if (!cc) return;
  const glm::vec3 at = cc->transform().position();
  const float target = SteerTarget(at);
  const glm::vec2 screen = rt_.GetOrAddSystem<sr::Input>().screenSize();
  const double now = rt_.time().unscaledTime;
  auto& script = sr::InputScript::Of(rt_);
  const glm::vec2 rest{screen.x * 0.5f, screen.y * 0.3f};
  if (!fingerDown_ || std::abs(finger_.x - rest.x) > screen.x * 0.4f) {
    // Lift and put the finger back in the middle when it nears the edge of the screen.
    if (fingerDown_) script.TouchUp(now, finger_, 1);
    finger_ = rest;
    script.TouchDown(now, finger_, 1);
    fingerDown_ = true;
    return;
  }
  // A drag to the right moves the squad towards -x: move the finger against the error, gently.
  const float error = target - at.x;
  const float pixels = std::clamp(-error * 0.3f * screen.x * 0.12f, -screen.x * 0.05f, screen.x * 0.05f);
  if (std::abs(pixels) < 0.5f) return;
  finger_.x += pixels;
  script.TouchMove(now, finger_, 1);
}

std::string AutoplayBot::CsvHeader() {
  return "level,template,outcome,game_seconds,cash_earned,kills,gates_taken,squad_size,shots_fired,lowest_health,"
         "bought_before,cash,power_level,firerate_level,range_level";
}

std::string AutoplayBot::CsvRow(const LevelResult& r) {
  char lowest[32] = "";
  if (!std::isnan(r.lowestHealth)) std::snprintf(lowest, sizeof lowest, "%.1f", static_cast<double>(r.lowestHealth));
  char buf[256];
  std::snprintf(buf, sizeof buf, "%d,%s,%s,%.2f,%d,%d,%d,%d,%d,%s,", r.level, r.levelTemplate.c_str(), r.outcome.c_str(),
                static_cast<double>(r.gameSeconds), r.cashEarned, r.kills, r.gatesTaken, r.squadSize, r.shotsFired,
                lowest);
  char shop[96];
  std::snprintf(shop, sizeof shop, ",%d,%d,%d,%d", r.cash, r.powerLevel, r.fireRateLevel, r.rangeLevel);
  return buf + r.boughtBefore + shop;
}

}  // namespace content
