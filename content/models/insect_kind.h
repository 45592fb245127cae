// InsectKind: every insect the game shows, and the sheet that says how each one looks.
// Guarantees: each kind has its own body colour, size and silhouette; player kinds have six legs,
// the spider eight; the table is indexed by the enum and covers every kind.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include <glm/glm.hpp>

namespace content {

enum class InsectKind : std::uint8_t {
  Ant,
  Beetle,
  Ladybug,
  Wasp,
  Mantis,
  StagBeetle,
  Spider,  // the enemy
  Leader,  // the golden leader of the bonus level
};

inline constexpr int kInsectKindCount = 8;
inline constexpr std::array<InsectKind, kInsectKindCount> kAllInsectKinds = {
    InsectKind::Ant,    InsectKind::Beetle,     InsectKind::Ladybug, InsectKind::Wasp,
    InsectKind::Mantis, InsectKind::StagBeetle, InsectKind::Spider,  InsectKind::Leader};
// The kinds a player's squad can be made of (skins), in unlock order.
inline constexpr std::array<InsectKind, 6> kPlayerInsectKinds = {
    InsectKind::Ant,  InsectKind::Beetle, InsectKind::Ladybug,
    InsectKind::Wasp, InsectKind::Mantis, InsectKind::StagBeetle};

enum class InsectHead : std::uint8_t { Antennae, Mandibles, Horn, Fangs };

struct InsectSpec {
  std::string_view name;
  glm::vec4 body;    // the colour that says which kind this is
  glm::vec4 accent;  // spots, stripes, shell seam, crown
  glm::vec4 limb;    // legs, antennae, mandibles
  glm::vec4 pupil;
  float size;        // overall scale; 1 is about one unit long
  int legs;          // 6, or 8 for the spider
  glm::vec3 abdomen; // abdomen scale (width, height, length)
  float headSize;
  float legLength;   // reach from hip to foot, in model units
  InsectHead head;
  bool wings = false;
  bool stripes = false;
  bool spots = false;
  bool shellSeam = false;  // a line down a beetle's wing cases
  bool raptorArms = false; // front legs held up as folded arms
  bool crown = false;
  bool glow = false;       // a faint emission so it reads as precious
  bool enemy = false;      // red glowing eyes under an angry brow: this one fights the squad
  float stepsPerSecond = 3.0f;  // full gait cycles per second at walking pace
};

const InsectSpec& GetInsectSpec(InsectKind kind);
// The enemy of a kind: the same silhouette, darker, with red eyes and a frown, so it never reads as
// one of the squad's own insects.
InsectSpec EnemyInsectSpec(InsectKind kind);
std::string_view InsectKindName(InsectKind kind);

}  // namespace content
