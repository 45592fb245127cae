// The bot waits a moment after each screen appears (panels slide and fade in), then presses the one
// button that moves the game on. While running it keeps one finger on the lower half of the screen
// and drags towards the lane it wants the squad in: each frame it scores a row of lanes across the
// road by what lies ahead in them (spikes, enemies and blocks it can or cannot shoot down in time,
// gates, towers, walls, pickups) and steers to the best one.
#include "content/autoplay_bot.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>

#include "content/ui/ui_names.h"
#include "engine/core/bitwise_equal.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/input/input_script.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/tween/tween_animation.h"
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
#include "game/level/level.h"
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
// The lanes across the road, rising: the x the bot may steer to, kLaneStep apart as float additions
// make them.
constexpr std::size_t kLaneCount = [] {
  std::size_t n = 0;
  for (float x = -kEdge; x <= kEdge + 0.001f; x += kLaneStep) ++n;
  return n;
}();
using Lanes = std::array<float, kLaneCount>;
constexpr Lanes kLanes = [] {
  Lanes lanes{};
  std::size_t i = 0;
  for (float x = -kEdge; x <= kEdge + 0.001f; x += kLaneStep) lanes[i++] = x;
  return lanes;
}();

// The lanes are scored four at a time: vector types of GCC and clang, so one compare, select or
// add covers four lanes on every target (SSE, NEON) with the same single-precision operations a
// lane-by-lane loop makes. The room after the last lane, which fills its block, scores minus
// infinity and is never chosen.
using Float4 = float __attribute__((vector_size(16)));
using Mask4 = std::int32_t __attribute__((vector_size(16)));
constexpr std::size_t kBlockCount = (kLaneCount + 3) / 4;
constexpr std::size_t kLaneRoom = 4 * kBlockCount;
struct alignas(16) LaneRow {
  std::array<float, kLaneRoom> x;
  Float4 Block(std::size_t k) const {
    Float4 v;
    std::memcpy(&v, &x[4 * k], sizeof v);
    return v;
  }
  void SetBlock(std::size_t k, Float4 v) { std::memcpy(&x[4 * k], &v, sizeof v); }
};
constexpr LaneRow kLaneRow = [] {
  LaneRow row{};
  for (std::size_t i = 0; i < kLaneRoom; ++i) row.x[i] = i < kLaneCount ? kLanes[i] : kLanes[kLaneCount - 1];
  return row;
}();
Float4 Splat(float v) { return Float4{v, v, v, v}; }
Float4 Select(Mask4 m, Float4 yes, Float4 no) {
  return std::bit_cast<Float4>((std::bit_cast<Mask4>(yes) & m) | (std::bit_cast<Mask4>(no) & ~m));
}
Float4 Abs(Float4 v) {  // std::abs lane by lane: the sign bit cleared
  constexpr Mask4 kMagnitude = {0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff};
  return std::bit_cast<Float4>(std::bit_cast<Mask4>(v) & kMagnitude);
}
}  // namespace

namespace {

// What the bot presses and reads by name: the overlays' buttons, the screens' buttons and the shop's
// cards (three each, in the order power, fire rate, range).
enum WatchedName : int {
  kConsentAgree,
  kAdClose,
  kContinue,
  kPlay,
  kTakeSkin,
  kRetry,
  kClaim,
  kNoThanks,
  kUpgrade,
  kUpgradeAd = kUpgrade + 3,
  kUpgradeCover = kUpgradeAd + 3,
  kUpgradePrice = kUpgradeCover + 3,
  kWatchedNameCount = kUpgradePrice + 3
};
constexpr std::array<std::string_view, kWatchedNameCount> kWatchedNames = {
    sr::overlay_names::ConsentAgree, sr::overlay_names::AdClose, ui_names::Continue,
    ui_names::Play, ui_names::TakeSkin, ui_names::Retry, ui_names::Claim, ui_names::NoThanks,
    ui_names::UpgradeButtons[0], ui_names::UpgradeButtons[1], ui_names::UpgradeButtons[2],
    ui_names::UpgradeAdButtons[0], ui_names::UpgradeAdButtons[1], ui_names::UpgradeAdButtons[2],
    ui_names::UpgradeCovers[0], ui_names::UpgradeCovers[1], ui_names::UpgradeCovers[2],
    ui_names::UpgradePriceTexts[0], ui_names::UpgradePriceTexts[1], ui_names::UpgradePriceTexts[2]};
// The watched names by length: row n lists the ids of the names n characters long, so an object of
// the scene is compared only with the names of its own length.
struct NamesByLength {
  static constexpr std::size_t kRows = 32;  // every name is shorter
  std::array<std::array<std::uint8_t, kWatchedNameCount>, kRows> ids{};
  std::array<std::uint8_t, kRows> count{};
};
constexpr NamesByLength kNamesByLength = [] {
  NamesByLength t;
  for (std::size_t id = 0; id < kWatchedNames.size(); ++id) {
    const std::size_t n = kWatchedNames[id].size();
    t.ids[n][t.count[n]++] = static_cast<std::uint8_t>(id);
  }
  return t;
}();

// The first component of type T on `go`, held while it lives: a component added later comes after
// it, so the held one stays the first until it goes, and then the object is asked again.
template <class T>
T* FirstHeld(const sr::GameObject& go, sr::Ref<T>& held) {
  if (T* t = held.Get()) return t;
  held = go.GetComponent<T>();
  return held.Get();
}

// Every object of a watched name is found once and kept as a reference: the whole scene is searched
// on the first look only; after that just the objects made since (the runtime tells the watch of
// each as it is made, and its name is read at the next look, once it is built). What is destroyed
// reads as empty and is dropped, so a frame normally searches nothing. Find gives what Runtime::Find
// gives, the first active object of that name not waiting to be destroyed: when one kept object
// qualifies it is that one, and when several do (the scene's order among them is not kept here) the
// runtime is asked. Names are given as objects are built; an object renamed later to a watched name
// would not be seen.
class WatchedObjects {
 public:
  struct Found {
    sr::Ref<sr::GameObject> object;
    sr::Ref<sr::Button> button;  // taken on first use
    sr::Ref<sr::Text> text;
    sr::Button* Button() { return FirstHeld(*object, button); }
    sr::Text* Text() { return FirstHeld(*object, text); }
  };

  void Made(sr::GameObject& go) {
    if (searched_) made_.emplace_back(go);
  }

  // Most looks are for what is not there (the overlays, every frame): with nothing of the name
  // kept and nothing made since the last look, Find would find nothing and need not be asked.
  bool MayFind([[maybe_unused]] const sr::Runtime& rt, int id) const {
    if (searched_ && made_.empty() && found_[static_cast<std::size_t>(id)].empty()) [[likely]] {
      assert(!rt.Find(kWatchedNames[static_cast<std::size_t>(id)]));
      return false;
    }
    return true;
  }
  Found* Find(sr::Runtime& rt, int id) { return MayFind(rt, id) ? Look(rt, id) : nullptr; }

 private:
  [[gnu::noinline]] Found* Look(sr::Runtime& rt, int id) {
    TakeInMade(rt);
    const std::string_view name = kWatchedNames[static_cast<std::size_t>(id)];
    std::vector<Found>& kept = found_[static_cast<std::size_t>(id)];
    if (kept.empty()) {
      assert(!rt.Find(name));
      return nullptr;
    }
    // One pass drops what is gone (keeping the order) and finds what qualifies.
    Found* answer = nullptr;
    int qualifying = 0;
    std::size_t live = 0;
    for (std::size_t i = 0; i < kept.size(); ++i) {
      const sr::GameObject* go = kept[i].object.Get();
      if (!go) continue;
      if (live != i) kept[live] = std::move(kept[i]);
      Found& f = kept[live++];
      if (go->activeInHierarchy() && !go->destroyQueued() && go->name == name) {
        if (!answer) answer = &f;
        ++qualifying;
      }
    }
    kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(live), kept.end());
    if (qualifying > 1) {
      const sr::GameObject* first = rt.Find(name);
      answer = nullptr;
      for (Found& f : kept)
        if (f.object.Get() == first) answer = &f;
    }
    assert((answer ? answer->object.Get() : nullptr) == rt.Find(name));
    return answer;
  }

  // What was made since the last look is taken in one by one; when that is much of the scene (a
  // scene load makes it all anew) the scene itself is read instead, which holds just the live
  // objects and asks no reference of each: the same objects are kept either way.
  void TakeInMade(sr::Runtime& rt) {
    if (!searched_ || 2 * made_.size() > rt.objects().size()) {
      searched_ = true;
      for (std::vector<Found>& kept : found_) kept.clear();
      for (const auto& o : rt.objects()) Keep(*o);
      made_.clear();
      return;
    }
    for (const auto& ref : made_)
      if (sr::GameObject* go = ref.Get()) Keep(*go);
    made_.clear();
  }
  // Kept when it has a watched name; an object is compared only with the names of its length.
  void Keep(sr::GameObject& go) {
    const std::size_t n = go.name.size();
    if (n >= NamesByLength::kRows) return;
    for (std::size_t k = 0; k < kNamesByLength.count[n]; ++k) {
      const std::size_t id = kNamesByLength.ids[n][k];
      if (go.name == kWatchedNames[id]) {
        found_[id].push_back({&go, nullptr, nullptr});
        return;  // the names differ
      }
    }
  }

  std::array<std::vector<Found>, kWatchedNameCount> found_;
  std::vector<sr::Ref<sr::GameObject>> made_;  // since the last look; keeps its capacity
  bool searched_ = false;
};

// One thing ahead as the steering weighs it: the lanes it covers and what it adds to their score.
struct SteerMark {
  enum class Test : std::uint8_t {
    Between,  // a < x < b
    Within,   // neither x < a nor x > b
    Near,     // |x - a| not above b
  };
  Test test;
  float a, b;
  float add;
  std::uint8_t first = 0, end = 0;  // the blocks that can hold a lane it covers (Blocks), set as it is added
  bool Covers(float x) const {
    switch (test) {
      case Test::Between: return x > a && x < b;
      case Test::Within: return !(x < a || x > b);
      case Test::Near: return !(std::abs(x - a) > b);
    }
    return false;
  }
  // Adds `add` to the score of every lane it covers, lane for lane what Covers says, four lanes at
  // a time over the blocks that can hold one (a checked build compares every lane with Covers).
  void AddTo(LaneRow& scores) const {
    switch (test) {
      case Test::Between: return AddWhere(scores, [this](Float4 x) { return (x > a) & (x < b); });
      case Test::Within: return AddWhere(scores, [this](Float4 x) { return ~((x < a) | (x > b)); });
      case Test::Near: return AddWhere(scores, [this](Float4 x) { return ~(Abs(x - a) > b); });
    }
  }

 private:
  template <class Covers4>
  void AddWhere(LaneRow& scores, Covers4 covers) const {
    assert(Blocks() == (std::pair<std::size_t, std::size_t>{first, end}));
    for (std::size_t k = first; k < end; ++k) {
      const Float4 s = scores.Block(k);
      const Mask4 covered = covers(kLaneRow.Block(k));
      for (std::size_t j = 0; j < 4; ++j) assert((covered[j] != 0) == Covers(kLaneRow.x[4 * k + j]));
      scores.SetBlock(k, Select(covered, s + add, s));
    }
    for (std::size_t i = 0; i < kLaneCount; ++i) assert(!Covers(kLanes[i]) || (i / 4 >= first && i / 4 < end));
  }

 public:
  // The blocks of four lanes that can hold a lane it covers, as [first, end): the lanes between
  // its edges and half a lane more each side. Between and Within compare with the edges as they
  // are; Near's x - a rounds, but by far less than half a lane while a and b are near the road,
  // and every block is taken otherwise. An edge that is not a number takes every block on its side.
  std::pair<std::size_t, std::size_t> Blocks() const {
    constexpr float kFar = 1e4f;
    if (test == Test::Near && !(std::abs(a) < kFar && std::abs(b) < kFar)) return {0, kBlockCount};
    const float lo = test == Test::Near ? a - b : a, hi = test == Test::Near ? a + b : b;
    // In blocks: the first lane at most (lo - kLanes[0]) / kLaneStep - 0.5 and the last at least
    // (hi - kLanes[0]) / kLaneStep + 0.5, rounded down, then the blocks that hold them. std::max(0, v)
    // and std::min(n, v) take a value that is not a number to the bound.
    constexpr float kPerBlock = 1.0f / (4.0f * kLaneStep), n = static_cast<float>(kBlockCount);
    const float f = std::min(n, std::max(0.0f, (lo - kLanes[0]) * kPerBlock - 0.5f / 4.0f));
    const float e = std::max(0.0f, std::min(n, (hi - kLanes[0]) * kPerBlock + (1.5f + 3.0f) / 4.0f));
    const auto first = static_cast<std::size_t>(static_cast<int>(f));
    return {first, std::max(first, static_cast<std::size_t>(static_cast<int>(e)))};
  }
};

// The blocks of a thing's first mark, as far as they are known.
struct KnownBlocks {
  std::uint8_t first = 0, end = 0;
  bool known = false;
};

// The marks of one frame, in the order they are made. Room for every thing of the level is made at
// its load, so adding one is a store.
class Marks {
 public:
  void Reserve(std::size_t n) {
    if (all_.size() < n) all_.resize(n);
  }
  void clear() { n_ = 0; }
  void push_back(SteerMark m) {
    const auto [first, end] = m.Blocks();
    m.first = static_cast<std::uint8_t>(first);
    m.end = static_cast<std::uint8_t>(end);
    Store(m);
  }
  // A mark whose test and edges follow from where its thing stands: its blocks are worked out once
  // for as long as `known` is kept (the thing's reading).
  void push_back(SteerMark m, KnownBlocks& known) {
    if (!known.known) [[unlikely]] {
      const auto [first, end] = m.Blocks();
      known = {static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(end), true};
    }
    m.first = known.first;
    m.end = known.end;
    Store(m);
  }
  std::size_t size() const { return n_; }
  const SteerMark& operator[](std::size_t i) const { return all_[i]; }
  const SteerMark* begin() const { return all_.data(); }
  const SteerMark* end() const { return all_.data() + n_; }

 private:
  void Store(const SteerMark& m) {
    if (n_ < all_.size()) [[likely]]
      all_[n_++] = m;
    else
      Grow(m);
  }
  [[gnu::noinline]] void Grow(const SteerMark& m) {
    all_.push_back(m);
    ++n_;
  }
  std::vector<SteerMark> all_;
  std::size_t n_ = 0;
};

// The first collider of `owner`, held while it lives; looked up again once it is gone.
const sr::Collider* HeldCollider(const sr::Component& owner, sr::Ref<sr::Collider>& held) {
  if (const sr::Collider* c = held.Get()) return c;
  held = owner.GetComponent<sr::Collider>();
  return held.Get();
}

// Which of the watched kinds a component's class is, read by its type: a class is tried with
// dynamic_cast the first time it is met, so a load sorts thousands of components with a few casts.
// Components of one dynamic type answer every cast alike, so the answer kept is the cast's answer.
// The answers sit in an open table keyed by the type's address (a load asks once per component).
class KindsByClass {
 public:
  enum : std::uint16_t {
    Spikes = 1, Insect = 2, Block = 4, Gate = 8, Tower = 16, Wall = 32, Pet = 64,
    Moves = 128,  // a tweened motion or a rigid body: it moves its object
    Level = 256,  // assigns its blocks' health as it starts
  };
  std::uint16_t Of(const sr::Component& c) {
    const std::type_info* type = &typeid(c);
    for (std::size_t i = Slot(type);; i = (i + 1) & (slots_.size() - 1)) {
      if (slots_[i].type == type) return slots_[i].kinds;
      if (!slots_[i].type) return Learn(i, type, c);
    }
  }

 private:
  struct Entry {
    const std::type_info* type = nullptr;
    std::uint16_t kinds = 0;
  };
  std::size_t Slot(const std::type_info* type) const {
    return (reinterpret_cast<std::uintptr_t>(type) >> 4) * 0x9E3779B97F4A7C15ull >> 32 & (slots_.size() - 1);
  }
  std::uint16_t Learn(std::size_t at, const std::type_info* type, const sr::Component& c) {
    std::uint16_t k = 0;
    if (dynamic_cast<const game::Spikes*>(&c)) k |= Spikes;
    if (dynamic_cast<const game::Level_Insect*>(&c)) k |= Insect;
    if (dynamic_cast<const game::BreakLogic*>(&c)) k |= Block;
    if (dynamic_cast<const game::Gate_Colored*>(&c)) k |= Gate;
    if (dynamic_cast<const game::Level_Tower_Money*>(&c)) k |= Tower;
    if (dynamic_cast<const game::Wood_Wall*>(&c)) k |= Wall;
    if (dynamic_cast<const game::Pet*>(&c)) k |= Pet;
    if (dynamic_cast<const game::Level*>(&c)) k |= Level;
    if (dynamic_cast<const sr::TweenAnimation*>(&c) || dynamic_cast<const sr::Rigidbody*>(&c)) k |= Moves;
    slots_[at] = {type, k};
    if (4 * ++used_ > 3 * slots_.size()) Grow();
    return k;
  }
  void Grow() {
    std::vector<Entry> old(2 * slots_.size());
    old.swap(slots_);
    for (const Entry& e : old)
      if (e.type) {
        std::size_t i = Slot(e.type);
        while (slots_[i].type) i = (i + 1) & (slots_.size() - 1);
        slots_[i] = e;
      }
  }
  std::vector<Entry> slots_ = std::vector<Entry>(256);  // a power of two
  std::size_t used_ = 0;
};

// What the steering knows of the squad while it weighs what lies ahead.
struct Weighing {
  glm::vec3 squad{0.0f};
  float dps = 0.0f, reach = 0.0f, speed = 6.0f;  // damage per second in one lane, bullet reach, closing speed
  const game::Shooting_Mechanic* shooter = nullptr;
  // Can the squad shoot down `health` before it reaches something `dz` ahead?
  bool Killable(float health, float dz) const { return health <= dps * std::min(dz, reach) / speed; }
  // What a gate would add, relative to the value it changes now.
  float GateGain(const game::Gate_Colored& gate) const {
    float base = 1.0f;
    if (shooter) {
      switch (gate.Gate_Powerup_Type) {
        case game::Gate_Powerup_Type::Power: base = shooter->Shoot_Power; break;
        case game::Gate_Powerup_Type::Range: base = shooter->Shoot_Range; break;
        case game::Gate_Powerup_Type::FireRate: base = shooter->Shoot_FireRate; break;
      }
    }
    return gate.Effect() / std::max(base, 0.1f);
  }
};

// True when nothing moves `go` by itself: no tweened motion and no rigid body on it. Above a
// thing of the level nothing moves it (an insect is moved only once it is down, a wall only once it
// is broken); a thing that moves itself (a gate's pop, a row of spikes bobbing) moves only by its own
// local values.
bool MovesNothing(const sr::GameObject& go, KindsByClass& kinds) {
  for (const auto& c : go.components())
    if (kinds.Of(*c) & KindsByClass::Moves) return false;
  return true;
}
bool StandsStill(const sr::GameObject& go, KindsByClass& kinds) {
  for (const sr::Transform* t = &go.transform(); t; t = t->parent())
    if (!MovesNothing(t->gameObject(), kinds)) return false;
  return true;
}

// What decides where a thing stands: its transform's world pose, by version (equal versions mean an
// equal pose and the same parent chain), and its collider's centre (a collider's size is set on the
// template and never changed).
struct Pose {
  std::uint64_t version = 0;  // 0: never read
  glm::vec3 center{0.0f};
};

// The kinds of things ahead. Each says what it holds (Thing), where it stands (a point or its
// collider's box), whether it still counts, whether it is done for good (a latch that never opens
// again, so it never counts again), and what it adds to the lanes it covers (Weigh). Those
// near in one way only (their distance ahead, dz, within [kNear, kLookAhead] along Key) say kWindowed.
struct PointKind {
  using Where = glm::vec3;
  static constexpr bool kWindowed = true;
  static constexpr float kNear = -0.5f;
  static float Key(const Where& p) { return p.z; }
  template <class T>
  static const sr::Collider* Collider(const T&, sr::Ref<sr::Collider>&) { return nullptr; }
  template <class T>
  static Where Read(const T& thing, const sr::Collider*) { return thing.transform().position(); }
};
struct BoxKind {
  using Where = sr::Aabb;
  static constexpr bool kWindowed = true;
  static constexpr float kNear = -0.5f;
  static float Key(const Where& b) { return b.max.z; }
  template <class T>
  static const sr::Collider* Collider(const T& thing, sr::Ref<sr::Collider>& held) {
    if constexpr (std::is_base_of_v<sr::Collider, T>) return &thing;  // the thing is its collider
    else return HeldCollider(thing, held);
  }
  template <class T>
  static Where Read(const T&, const sr::Collider* c) { return c->bounds(); }
};

// Is something `dz` ahead near enough to weigh?
template <class Kind>
bool InReach(float dz) {
  return !(dz < Kind::kNear || dz > kLookAhead);
}

// A thing the squad can shoot down where it stands (`p`, within `radius` of a lane): worth `gain`
// (less the farther it is) if the squad's fire breaks its `health` in time, else `penalty`.
template <class Kind>
void MarkTarget(const glm::vec3& p, float radius, float health, float gain, float penalty, const Weighing& w,
                Marks& marks, KnownBlocks& known) {
  const float dz = w.squad.z - p.z;
  if (!InReach<Kind>(dz)) return;
  marks.push_back({SteerMark::Test::Near, p.x, radius, w.Killable(health, dz) ? gain / (1.0f + dz / 20.0f) : penalty}, known);
}

struct SpikeKind : BoxKind {
  using Thing = sr::Collider;
  static constexpr bool kWindowed = false;  // near by its far end and by its near end
  static bool Counts(const Thing& c, const sr::Collider*) { return c.enabled() && c.gameObject().activeInHierarchy(); }
  static bool Done(const Thing&) { return false; }
  static void Weigh(const Thing&, const Where& b, const Weighing& w, Marks& marks, KnownBlocks& known) {
    const glm::vec3& squad = w.squad;
    if (b.max.z < squad.z - kSpikeLookAhead || b.min.z > squad.z + 1.0f) return;
    const float lo = b.min.x - kSpikeMargin, hi = b.max.x + kSpikeMargin;
    marks.push_back({SteerMark::Test::Between, lo, hi, -1000.0f}, known);
    // Beside a spike or about to meet it, the way to a lane on its other side runs through it.
    if (b.max.z > squad.z - kSpikeCrossing) {
      constexpr float kFar = std::numeric_limits<float>::infinity();
      marks.push_back({SteerMark::Test::Between, squad.x <= lo ? lo : -kFar, squad.x >= hi ? hi : kFar, -1000.0f});
    }
  }
};

struct EnemyKind : PointKind {
  using Thing = game::Level_Insect;
  static bool Counts(const Thing& t, const sr::Collider*) { return !t.isDown() && t.gameObject().activeInHierarchy(); }
  static bool Done(const Thing& t) { return t.isDown(); }
  static void Weigh(const Thing& t, const Where& p, const Weighing& w, Marks& marks, KnownBlocks& known) {
    MarkTarget<EnemyKind>(p, 0.9f, t.health(), 10.0f, -6.0f, w, marks, known);
  }
};

struct BlockKind : PointKind {
  using Thing = game::BreakLogic;
  static bool Counts(const Thing& t, const sr::Collider*) { return !t.IsBroken() && t.gameObject().activeInHierarchy(); }
  static bool Done(const Thing& t) { return t.IsBroken(); }
  static void Weigh(const Thing& t, const Where& p, const Weighing& w, Marks& marks, KnownBlocks& known) {
    MarkTarget<BlockKind>(p, 1.0f, t.Health, 6.0f, -3.0f, w, marks, known);
  }
};

// A gate changes a firing value by its count: weigh the change against the value it changes, so of
// a pair the one that helps most wins and a red one is avoided.
struct GateKind : BoxKind {
  using Thing = game::Gate_Colored;
  // Gate_Colored::IsOpen, with the collider held instead of looked up.
  static bool Counts(const Thing& g, const sr::Collider* c) {
    assert(c == g.GetComponent<sr::Collider>());
    return c && !g.Passed() && g.gameObject().activeInHierarchy() && c->enabled();
  }
  static bool Done(const Thing& g) { return g.Passed(); }
  static void Weigh(const Thing& g, const Where& b, const Weighing& w, Marks& marks, KnownBlocks& known) {
    const float dz = w.squad.z - b.max.z;
    if (!InReach<GateKind>(dz)) return;
    marks.push_back({SteerMark::Test::Within, b.min.x + 0.4f, b.max.x - 0.4f, 30.0f * std::clamp(w.GateGain(g), -1.0f, 1.0f)}, known);
  }
};

// A tower takes the insects that walk into it: shoot it down in time (it pays) or keep clear.
struct TowerKind : PointKind {
  using Thing = game::Level_Tower_Money;
  static bool Counts(const Thing& t, const sr::Collider*) { return !t.collapsed() && t.gameObject().activeInHierarchy(); }
  static bool Done(const Thing& t) { return t.collapsed(); }
  static void Weigh(const Thing& t, const Where& p, const Weighing& w, Marks& marks, KnownBlocks& known) {
    MarkTarget<TowerKind>(p, 1.6f, t.Health, 8.0f, -40.0f, w, marks, known);
  }
};

// A wall pushes the squad back: aim where the squad's fire breaks it in time.
struct WallKind : BoxKind {
  using Thing = game::Wood_Wall;
  static bool Counts(const Thing& t, const sr::Collider* c) {
    return !t.IsBroken() && t.gameObject().activeInHierarchy() && c && c->enabled();
  }
  static bool Done(const Thing& t) { return t.IsBroken(); }
  static void Weigh(const Thing& t, const Where& b, const Weighing& w, Marks& marks, KnownBlocks& known) {
    const float dz = w.squad.z - b.max.z;
    if (!InReach<WallKind>(dz)) return;
    marks.push_back({SteerMark::Test::Within, b.min.x, b.max.x, w.Killable(t.Health(), dz) ? 4.0f : -8.0f}, known);
  }
};

struct PickupKind : BoxKind {
  using Thing = sr::Collider;
  static constexpr float kNear = -1.0f;
  static bool Counts(const Thing& c, const sr::Collider*) { return c.enabled() && c.gameObject().activeInHierarchy(); }
  static bool Done(const Thing&) { return false; }
  static void Weigh(const Thing&, const Where& b, const Weighing& w, Marks& marks, KnownBlocks& known) {
    const float dz = w.squad.z - b.max.z;
    if (!InReach<PickupKind>(dz)) return;
    marks.push_back({SteerMark::Test::Between, b.min.x + 0.3f, b.max.x - 0.3f, 15.0f}, known);
  }
};

// The things of one kind in the level, in the order the level lists them (the marks they make are
// summed in that order, so the scores are the same bit for bit however they are found). Where a thing
// stands is read again only when what it follows from has changed (its pose's version or its
// collider's centre); a thing that nothing moves is never read again. When every thing of a kind
// stands still and the kind is near in one way only, a window over the things sorted by where they
// stand follows the squad, so a frame visits only those within reach; it moves both ways (a
// knock-back sends the squad back). Otherwise a frame visits the things not gone or done for good.
template <class Kind>
class ThingsAhead {
 public:
  using Thing = typename Kind::Thing;
  using Where = typename Kind::Where;
  struct Item {
    sr::Ref<Thing> thing;
    sr::Ref<sr::Collider> collider;  // held for box kinds whose thing is not the collider
    Where where{};                   // the last reading, made at `pose` from `readFrom`
    Pose pose;
    const sr::Collider* readFrom = nullptr;
    KnownBlocks blocks;  // of the first mark made from `where`
    bool still = false;  // nothing moves it at all: it is never read again and may be windowed
  };

  std::vector<Item> items;

  void Clear() {
    items.clear();
    byKey_.clear();
    window_.clear();
    live_.clear();
    liveCount_ = 0;
    lo_ = hi_ = 0;
    lastZ_ = std::numeric_limits<float>::quiet_NaN();
    windowed_ = false;
  }
  void Add(Thing& thing) { items.push_back({&thing, nullptr, Where{}, Pose{}, nullptr, KnownBlocks{}, false}); }

  // Once the level's things are listed: reads where they stand and sorts the still ones for the window.
  void Settle(KindsByClass& kinds) {
    windowed_ = Kind::kWindowed;
    for (std::uint32_t i = 0; i < items.size(); ++i) {
      Item& item = items[i];
      const Thing* t = item.thing.Get();
      if (!t) continue;  // gone already: never weighed
      live_.push_back(i);
      ++liveCount_;
      const sr::Collider* c = Kind::Collider(*t, item.collider);
      if (!std::is_same_v<Where, glm::vec3> && !c) {  // read once it has a collider, if ever
        windowed_ = false;
        continue;
      }
      Read(item, *t, c);
      const sr::Transform* up = t->transform().parent();
      // Sorting needs a number.
      item.still = (!up || StandsStill(up->gameObject(), kinds)) && MovesNothing(t->gameObject(), kinds) &&
                   std::isfinite(Kind::Key(item.where));
      if (!item.still) windowed_ = false;
    }
    if (!windowed_) return;
    for (std::uint32_t i = 0; i < items.size(); ++i)
      if (items[i].still) byKey_.push_back(i);
    std::sort(byKey_.begin(), byKey_.end(), [this](std::uint32_t a, std::uint32_t b) {
      return Kind::Key(items[a].where) < Kind::Key(items[b].where);
    });
    window_.reserve(byKey_.size());
  }

  // Adds the marks of the things within reach of the squad, in the level's order.
  void Weigh(const Weighing& w, Marks& marks) {
    if (items.empty()) return;  // a kind the level does not hold
    if (windowed_) {
      Follow(w.squad.z);
      for (const std::uint32_t i : window_) WeighOne(items[i], w, marks);
      return;
    }
    // What is gone or done for good leaves the list, which keeps the level's order.
    std::size_t kept = 0;
    for (std::size_t j = 0; j < liveCount_; ++j)
      if (WeighOne(items[live_[j]], w, marks)) live_[kept++] = live_[j];
    liveCount_ = kept;
  }

  // Every thing, in the level's order: what Weigh adds when nothing is left out.
  void WeighAll(const Weighing& w, Marks& marks, bool readAgain = false) {
    for (Item& item : items) WeighOne(item, w, marks, readAgain);
  }

 private:
  // False when the thing is gone or done for good.
  bool WeighOne(Item& item, const Weighing& w, Marks& marks, bool readAgain = false) {
    const Thing* t = item.thing.Get();
    if (!t) return false;
    const sr::Collider* c = Kind::Collider(*t, item.collider);
    if (!Kind::Counts(*t, c)) return !Kind::Done(*t);
    if (readAgain) {
      KnownBlocks fresh;
      Kind::Weigh(*t, Kind::Read(*t, c), w, marks, fresh);
    } else {
      const Where& where = WhereNow(item, *t, c);
      Kind::Weigh(*t, where, w, marks, item.blocks);
    }
    return true;
  }
  const Where& WhereNow(Item& item, const Thing& t, const sr::Collider* c) {
    if (!item.still && (c != item.readFrom || t.transform().worldVersion() != item.pose.version ||
                        (c && !sr::BitwiseEqual(c->center, item.pose.center))))
      Read(item, t, c);
    return item.where;
  }
  static void Read(Item& item, const Thing& t, const sr::Collider* c) {
    item.pose = {t.transform().worldVersion(), c ? c->center : glm::vec3(0.0f)};
    item.readFrom = c;
    item.where = Kind::Read(t, c);
    item.blocks = {};
  }

  // The window holds the still things whose distance ahead is within [kNear, kLookAhead]: sorted
  // by Key, those too far ahead come first and those passed last (the distance falls as Key rises,
  // exactly as the subtraction rounds), so the window is one run of byKey_ between two cursors. The
  // rounded distance follows the squad's z both ways (it never falls as z rises), so a squad gone
  // on (z fell) brings things nearer and passes them but never sends one back out of reach: each
  // cursor is tried only in the way it can move.
  void Follow(float squadZ) {
    const auto tooFar = [&](std::uint32_t i) { return squadZ - Kind::Key(items[i].where) > kLookAhead; };
    const auto passed = [&](std::uint32_t i) { return squadZ - Kind::Key(items[i].where) < Kind::kNear; };
    const std::size_t n = byKey_.size(), lo = lo_, hi = hi_;
    const bool on = squadZ < lastZ_, back = squadZ > lastZ_;
    if (!on && !back && sr::BitwiseEqual(squadZ, lastZ_)) return;  // the same z: the same window
    lastZ_ = squadZ;
    if (!back) {  // on, or no order with the last z (not a number, the other zero): both ways
      while (lo_ > 0 && !tooFar(byKey_[lo_ - 1])) --lo_;
      while (hi_ > 0 && passed(byKey_[hi_ - 1])) --hi_;
    }
    if (!on) {
      while (lo_ < n && tooFar(byKey_[lo_])) ++lo_;
      while (hi_ < n && !passed(byKey_[hi_])) ++hi_;
    }
    hi_ = std::max(hi_, lo_);
    if (lo == lo_ && hi == hi_) return;
    window_.assign(byKey_.begin() + static_cast<std::ptrdiff_t>(lo_), byKey_.begin() + static_cast<std::ptrdiff_t>(hi_));
    std::sort(window_.begin(), window_.end());
  }

  std::vector<std::uint32_t> byKey_;   // the still things by Key, rising
  std::vector<std::uint32_t> window_;  // byKey_[lo_, hi_) in the level's order
  std::vector<std::uint32_t> live_;    // not windowed: the things not gone or done, in the level's order,
  std::size_t liveCount_ = 0;          // in its first liveCount_
  std::size_t lo_ = 0, hi_ = 0;
  float lastZ_ = std::numeric_limits<float>::quiet_NaN();  // the squad's z the window was made for
  bool windowed_ = false;
};

}  // namespace

// What the bot watches in the current level, looked up once per scene load. It is a runtime system
// so that it can read the fights after each physics step, while a target that has just gone down
// (and is destroyed at the end of the frame) still shows its last health.
class AutoplayWatch : public sr::RuntimeSystem {
 public:
  WatchedObjects named;  // the buttons and labels, across scene loads
  Marks marks;                   // the steering's scratch
  Weighing weighed;              // what this frame's steering knew of the squad
  bool steered = false;          // this frame's Tick weighed what lies ahead
  Marks every;                   // what weighing every thing makes, for CheckSteering
  LaneRow preferred{};           // each lane's 0.05 |x - preferredX| ...
  float preferredFrom = std::numeric_limits<float>::quiet_NaN();  // ... for this preferredX
  ThingsAhead<SpikeKind> spikes;
  ThingsAhead<EnemyKind> enemies;
  ThingsAhead<BlockKind> blocks;
  ThingsAhead<GateKind> gates;
  ThingsAhead<TowerKind> towers;
  ThingsAhead<WallKind> walls;
  ThingsAhead<PickupKind> pickups;
  // What the fights can still change, sampled after a physics step: the enemies not yet down,
  // the gates not yet passed and the health of every block, tower and wall. An enemy that is down
  // takes no further hit (its collider goes first) and a passed gate stays passed, so they leave
  // their lists once counted, as does whatever is destroyed; a list's order does not matter (it
  // adds to a count and lowers a minimum).
  template <class T>
  struct Followed {
    sr::Ref<T> thing;
    float start = 0.0f;  // its health when the run started
  };
  std::vector<Followed<game::Level_Insect>> enemiesUp;
  std::vector<Followed<game::Gate_Colored>> gatesOpen;
  std::vector<Followed<game::BreakLogic>> blockHealth;
  std::vector<Followed<game::Level_Tower_Money>> towerHealth;
  std::vector<Followed<game::Wood_Wall>> wallHealth;
  int gatesTaken = 0;
  sr::Ref<game::Character_Controller> squad;
  sr::Ref<game::Shooting_Mechanic> shooter;
  sr::Ref<game::Bullet_Pooler> pool;
  const sr::Physics* physics = nullptr;  // a system of the runtime, as the watch is

  bool sampling = false;
  int kills = 0;
  int shotsAtStart = 0;  // the pool's flights before the run (a pool counts one as it wakes each bullet)
  float lowest = std::numeric_limits<float>::quiet_NaN();

  // Every kind, in the order their marks are summed.
  template <class F>
  void EachKind(F&& f) {
    f(spikes);
    f(enemies);
    f(blocks);
    f(gates);
    f(towers);
    f(walls);
    f(pickups);
  }

  // Inactive objects are kept too: a part of the level that wakes later (a second stage) is
  // watched from the moment it shows. One pass lists what FindObjectsOfType(true) would list for
  // each kind, in the same order.
  void Load(sr::Runtime& rt) {
    EachKind([](auto& kind) { kind.Clear(); });
    levels_.clear();
    for (const auto& o : rt.objects()) {
      if (o->destroyQueued()) continue;
      for (const auto& owned : o->components()) {
        sr::Component* c = owned.get();
        if (!c->registry()) continue;  // destroyed: it has left the registry
        const std::uint16_t kinds = kinds_.Of(*c);
        if (kinds == 0) continue;
        if (kinds & KindsByClass::Spikes)
          if (auto* col = c->GetComponent<sr::Collider>()) spikes.Add(*col);
        if (kinds & KindsByClass::Insect) enemies.Add(*dynamic_cast<game::Level_Insect*>(c));
        if (kinds & KindsByClass::Block) blocks.Add(*dynamic_cast<game::BreakLogic*>(c));
        if (kinds & KindsByClass::Gate) gates.Add(*dynamic_cast<game::Gate_Colored*>(c));
        if (kinds & KindsByClass::Tower) towers.Add(*dynamic_cast<game::Level_Tower_Money*>(c));
        if (kinds & KindsByClass::Wall) walls.Add(*dynamic_cast<game::Wood_Wall*>(c));
        if (kinds & KindsByClass::Pet)
          if (auto* col = c->GetComponent<sr::Collider>()) pickups.Add(*col);
        if (kinds & KindsByClass::Level) levels_.emplace_back(dynamic_cast<game::Level*>(c));
      }
    }
    std::size_t most = 0;  // marks a frame can make: two for a row of spikes, one for anything else
    EachKind([&](auto& kind) {
      kind.Settle(kinds_);
      most += kind.items.size();
    });
    marks.Reserve(most + spikes.items.size());
    squad = game::Character_Controller::instance;
    shooter = game::Shooting_Mechanic::instance;
    pool = game::Bullet_Pooler::instance;
    sampling = false;
  }

  void BeginRun() {
    kills = 0;
    lowest = std::numeric_limits<float>::quiet_NaN();
    gatesTaken = 0;
    enemiesUp.clear();
    for (const auto& e : enemies.items)
      if (e.thing) enemiesUp.push_back({e.thing});
    gatesOpen.clear();
    for (const auto& g : gates.items)
      if (g.thing && !g.thing->Passed()) gatesOpen.push_back({g.thing});
    blockHealth.clear();
    for (const auto& b : blocks.items)
      if (b.thing) blockHealth.push_back({b.thing, b.thing->Health});
    towerHealth.clear();
    for (const auto& t : towers.items)
      if (t.thing) towerHealth.push_back({t.thing, t.thing->Health});
    wallHealth.clear();
    for (const auto& wall : walls.items)
      if (wall.thing) wallHealth.push_back({wall.thing, wall.thing->Health()});
    levelsToStart_.clear();
    for (const auto& level : levels_)
      if (level && !level->started()) levelsToStart_.push_back(level);
    shotsAtStart = ShotsFired();
    sampling = true;
    sampleNext_ = true;
  }

  int ShotsFired() const {
    int n = 0;
    if (const game::Bullet_Pooler* p = pool.Get())
      for (std::size_t i = 0; i < p->BulletCount(); ++i)
        if (sr::GameObject* b = p->BulletAt(i))
          if (auto* bullet = b->GetComponent<game::Bullet>()) n += static_cast<int>(bullet->flightCount());
    return n;
  }

  void OnObjectCreated(sr::Runtime&, sr::GameObject& go) override { named.Made(go); }

  // Sampled after every physics step: a tower's health, which is also drawn again on a timer (a
  // pair of towers made to differ). The rest changes only in a trigger handler (a bullet lowers a
  // health and so downs an enemy, the squad passes a gate) and as a level starts (it assigns its
  // blocks' health), so it is sampled at the first step of a run, after a step with a beginning
  // overlap and once a level has started. A checked build samples it every step and asserts that
  // the steps left out changed nothing.
  void FixedStep(sr::Runtime&, float) override {
    if (!sampling) return;
    Sweep(towerHealth, [this](const game::Level_Tower_Money& t, float start) { return LowerBelow(t.Health, start); });
    bool now = sampleNext_ || !physics || physics->lastStep().enters > 0;
    for (std::size_t i = 0; i < levelsToStart_.size();) {
      const game::Level* level = levelsToStart_[i].Get();
      if (level && !level->started()) {
        ++i;
        continue;
      }
      levelsToStart_[i] = levelsToStart_.back();
      levelsToStart_.pop_back();
      now = true;
    }
    if (!now) {
#ifndef NDEBUG
      const int k = kills, g = gatesTaken;
      const float low = lowest;
      SampleFights();
      assert(kills == k && gatesTaken == g && sr::BitwiseEqual(low, lowest));
#endif
      return;
    }
    sampleNext_ = false;
    SampleFights();
  }

 private:
  KindsByClass kinds_;
  bool sampleNext_ = false;                          // the run has just begun
  std::vector<sr::Ref<game::Level>> levels_;         // of this scene
  std::vector<sr::Ref<game::Level>> levelsToStart_;  // not started when the run began
  void SampleFights() {
    Sweep(enemiesUp, [this](const game::Level_Insect& insect, float) {
      if (insect.health() < insect.startingHealth()) Lower(insect.health());
      if (!insect.isDown()) return true;
      ++kills;
      return false;
    });
    Sweep(gatesOpen, [this](const game::Gate_Colored& gate, float) {
      if (!gate.Passed()) return true;
      ++gatesTaken;
      return false;
    });
    Sweep(blockHealth, [this](const game::BreakLogic& b, float start) { return LowerBelow(b.Health, start); });
    Sweep(wallHealth, [this](const game::Wood_Wall& wall, float start) { return LowerBelow(wall.Health(), start); });
  }
  void Lower(float h) {
    if (std::isnan(lowest) || h < lowest) lowest = h;
  }
  bool LowerBelow(float h, float start) {
    if (h < start) Lower(h);
    return true;
  }
  // Samples each thing of `list` with `keep`, which says whether it stays; what is gone leaves too.
  template <class T, class Keep>
  static void Sweep(std::vector<Followed<T>>& list, Keep keep) {
    for (std::size_t i = 0; i < list.size();) {
      const T* t = list[i].thing.Get();
      if (t && keep(*t, list[i].start)) {
        ++i;
        continue;
      }
      list[i] = list.back();
      list.pop_back();
    }
  }
};

AutoplayBot::AutoplayBot(sr::Runtime& runtime, std::uint64_t seed) : rt_(runtime), random_(seed) {
  // After the physics, so each sample sees the contacts of its step.
  const sr::Physics& physics = rt_.GetOrAddSystem<sr::Physics>();
  watch_ = rt_.GetSystem<AutoplayWatch>();
  if (!watch_) watch_ = &rt_.AddSystem<AutoplayWatch>();
  watch_->physics = &physics;
}

float AutoplayBot::runSeconds() const {
  return running_ ? static_cast<float>(rt_.time().time - runStartedAt_) : 0.0f;
}

sr::InputScript& AutoplayBot::Script() {
  if (!script_) script_ = &sr::InputScript::Of(rt_);
  return *script_;
}

bool AutoplayBot::ReadyToPress(double now) const {
  return !(now - sceneSeenAt_ < kReactSeconds || now - lastClickAt_ < kReactSeconds);
}

bool AutoplayBot::TryClick(int button) {
  // Nothing is pressed, so nothing need be looked for, while the last press or screen is fresh.
  const double now = rt_.time().unscaledTime;
  if (!ReadyToPress(now)) return false;
  WatchedObjects::Found* found = watch_->named.Find(rt_, button);
  if (!found) return false;
  const sr::Button* b = found->Button();
  assert(b == found->object->GetComponent<sr::Button>());
  if (!b || !b->isActiveAndEnabled() || !b->interactable) return false;
  lastClickAt_ = now;
  Script().Click(now, kWatchedNames[static_cast<std::size_t>(button)].data());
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
  watch_->steered = false;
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
  // A button that cannot be there is not tried (most frames show no overlay).
  const auto press = [this](int button) { return watch_->named.MayFind(rt_, button) && TryClick(button); };
  if (press(kConsentAgree)) return;
  if (press(kAdClose)) return;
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
      Script().TouchUp(now, finger_, 1);
      fingerDown_ = false;
    }
  }

  if (running_) {
    Steer();
    return;
  }
  // Screens, in the order a player meets them. Claim or decline the reward at random.
  if (press(kContinue)) return;
  if (state == game::GameState::Home && buyUpgrades && TryBuyUpgrade()) return;
  if (press(kPlay)) return;
  if (press(kTakeSkin)) return;
  if (press(kRetry)) return;
  const bool claim = random_.Range(0, 2) == 0;
  if (press(claim ? kClaim : kNoThanks)) return;
  press(claim ? kNoThanks : kClaim);
}

bool AutoplayBot::TryBuyUpgrade() {
  if (!ReadyToPress(rt_.time().unscaledTime)) return false;  // the card could not be pressed yet
  // A card can be bought while it shows neither its ad overlay (cash short) nor its MAX cover; the
  // cheapest of those goes first, power before fire rate before range at equal prices.
  int best = -1;
  int bestPrice = 0;
  for (int i = 0; i < 3; ++i) {
    WatchedObjects& named = watch_->named;
    if (!named.Find(rt_, kUpgrade + i) || named.Find(rt_, kUpgradeAd + i) || named.Find(rt_, kUpgradeCover + i))
      continue;
    WatchedObjects::Found* label = named.Find(rt_, kUpgradePrice + i);
    const sr::Text* text = label ? label->Text() : nullptr;
    assert(!label || text == label->object->GetComponent<sr::Text>());
    if (!text) continue;
    int price = 0;
    const auto [end, ec] = std::from_chars(text->text.data(), text->text.data() + text->text.size(), price);
    if (ec != std::errc() || end != text->text.data() + text->text.size()) continue;
    if (best < 0 || price < bestPrice) {
      best = i;
      bestPrice = price;
    }
  }
  if (best < 0 || !TryClick(kUpgrade + best)) return false;
  static constexpr const char* kUpgrades[3] = {"power", "fire_rate", "range"};
  // Appended piece by piece: a temporary string here trips a false overlap warning of GCC 12 in Release.
  if (!bought_.empty()) bought_ += ' ';
  bought_ += kUpgrades[best];
  return true;
}

float AutoplayBot::SteerTarget(const glm::vec3& squad) {
  if (careless_) return std::clamp(preferredX_, -kEdge, kEdge);
  AutoplayWatch& w = *watch_;
  // What the squad can shoot: damage per second straight ahead in one lane, how far its bullets
  // reach and how fast it closes in.
  Weighing weighing;
  weighing.squad = squad;
  if (const game::Shooting_Mechanic* s = w.shooter.Get()) {
    int points = 0;
    for (const auto& p : s->shootPoints) points += p ? 1 : 0;
    // Insects beside the leader hit a lane as well; count the leader's share and half the others'.
    const float share = points > 0 ? 1.0f + 0.5f * static_cast<float>(points - 1) : 0.0f;
    weighing.dps = share * s->Shoot_Power * s->Shoot_FireRate / 5.0f;
    weighing.reach = std::min(s->Shoot_Range, game::Shooting_Mechanic::RangeCap) * 10.0f;  // range/5 s at 50 u/s
    weighing.shooter = s;
  }
  if (const game::Character_Controller* cc = w.squad.Get()) weighing.speed = std::max(cc->CharacterSpeed, 0.5f);

  // Everything within reach is weighed once: the lanes it covers and what it adds to each. Every
  // lane then sums the marks that cover it in the order they were made.
  Marks& marks = w.marks;
  marks.clear();
  w.EachKind([&](auto& kind) { kind.Weigh(weighing, marks); });
  w.weighed = weighing;
  w.steered = true;
  assert(CheckSteering().agrees);

  // Each lane's score, lane for lane what scores[i] += m.add over the marks that cover it makes.
  constexpr float kNone = -std::numeric_limits<float>::infinity();
  if (!sr::BitwiseEqual(w.preferredFrom, preferredX_)) {  // the pull towards the preferred lane, once per attempt
    w.preferredFrom = preferredX_;
    for (std::size_t k = 0; k < kBlockCount; ++k) w.preferred.SetBlock(k, 0.05f * Abs(kLaneRow.Block(k) - preferredX_));
  }
  LaneRow scores;
  for (std::size_t k = 0; k < kBlockCount; ++k) {
    const Float4 x = kLaneRow.Block(k);
    scores.SetBlock(k, -0.15f * Abs(x - squad.x) - w.preferred.Block(k));
  }
  for (std::size_t i = kLaneCount; i < kLaneRoom; ++i) scores.x[i] = kNone;
  for (const SteerMark& m : marks) m.AddTo(scores);
  // The first lane of the highest score wins (a score that is not a number never does): each of
  // four columns keeps its highest and the first lane that has it, then the columns are compared.
  Float4 top = Splat(kNone);
  Mask4 at{};
  for (std::size_t k = 0; k < kBlockCount; ++k) {
    const Float4 s = scores.Block(k);
    const Mask4 higher = top < s;
    const auto lane = static_cast<std::int32_t>(4 * k);
    top = Select(higher, s, top);
    at = (higher & Mask4{lane, lane + 1, lane + 2, lane + 3}) | (~higher & at);
  }
  float highest = kNone;
  std::int32_t first = -1;
  for (std::size_t j = 0; j < 4; ++j)
    if (top[j] > highest || (top[j] == highest && first >= 0 && at[j] < first)) highest = top[j], first = at[j];
  if (first >= 0) return kLanes[static_cast<std::size_t>(first)];
  return std::clamp(preferredX_, -kEdge, kEdge);
}

AutoplayBot::SteeringCheck AutoplayBot::CheckSteering() {
  AutoplayWatch& w = *watch_;
  if (!w.steered) return {};
  w.every.clear();
  w.EachKind([&](auto& kind) { kind.WeighAll(w.weighed, w.every, /*readAgain=*/true); });
  SteeringCheck check;
  check.marks = w.marks.size();
  check.agrees = w.every.size() == w.marks.size();
  for (std::size_t i = 0; check.agrees && i < w.every.size(); ++i) {
    const SteerMark& a = w.every[i];
    const SteerMark& b = w.marks[i];
    check.agrees = a.test == b.test && sr::BitwiseEqual(a.a, b.a) && sr::BitwiseEqual(a.b, b.b) &&
                   sr::BitwiseEqual(a.add, b.add);
  }
  return check;
}

void AutoplayBot::Steer() {
  const game::Character_Controller* cc = watch_->squad.Get();
  if (!cc) return;
  const glm::vec3 at = cc->transform().position();
  const float target = SteerTarget(at);
  if (!input_) input_ = &rt_.GetOrAddSystem<sr::Input>();
  const glm::vec2 screen = input_->screenSize();
  const double now = rt_.time().unscaledTime;
  sr::InputScript& script = Script();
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
