// The insect sheet. Colours are saturated and far apart so a squad of mixed skins reads at a glance
// on a small screen; sizes differ so kinds also read by silhouette.
#include "content/models/insect_kind.h"

#include "content/models/model_kit.h"

namespace content {

namespace {

// The braces fill InsectSpec by position, in its declaration order: name, body, accent, limb,
// pupil, size, legs, abdomen, head size, leg length, head. Four colours stand side by side, so
// reordering those fields would swap them without a compile error. Optional features keep their
// defaults unless set by name below.
InsectSpec MakeAnt() {
  InsectSpec s{"Ant", Rgb(0xFF6A13), Rgb(0xB23A06), Rgb(0x4A1E0C), Rgb(0x1A1A1A), 0.92f, 6,
               {0.46f, 0.42f, 0.56f}, 0.40f, 0.36f, InsectHead::Antennae};
  s.stepsPerSecond = 3.4f;
  return s;
}
InsectSpec MakeBeetle() {
  InsectSpec s{"Beetle", Rgb(0x1E9BE8), Rgb(0x0B4F8A), Rgb(0x123250), Rgb(0x101828), 1.0f, 6,
               {0.60f, 0.42f, 0.66f}, 0.32f, 0.36f, InsectHead::Horn};
  s.shellSeam = true;
  s.stepsPerSecond = 2.8f;
  return s;
}
InsectSpec MakeLadybug() {
  InsectSpec s{"Ladybug", Rgb(0xE8141E), Rgb(0x141414), Rgb(0x1C1C1C), Rgb(0x141414), 0.9f, 6,
               {0.64f, 0.46f, 0.66f}, 0.30f, 0.32f, InsectHead::Antennae};
  // Spots also make BuildInsect colour the skull with the accent instead of the body.
  s.spots = true;
  s.shellSeam = true;
  s.stepsPerSecond = 3.2f;
  return s;
}
InsectSpec MakeWasp() {
  InsectSpec s{"Wasp", Rgb(0xFFE01A), Rgb(0x1E1E1E), Rgb(0x2A2A2A), Rgb(0x141414), 0.95f, 6,
               {0.40f, 0.38f, 0.62f}, 0.34f, 0.36f, InsectHead::Antennae};
  s.wings = true;
  s.stripes = true;
  s.stepsPerSecond = 3.6f;
  return s;
}
InsectSpec MakeMantis() {
  InsectSpec s{"Mantis", Rgb(0x5ED62E), Rgb(0x2E8A12), Rgb(0x3FA41E), Rgb(0x1A3A0A), 1.1f, 6,
               {0.30f, 0.30f, 0.78f}, 0.34f, 0.44f, InsectHead::Antennae};
  // Raptor arms also change the wings: BuildAbdomen folds them in the accent colour and does not
  // register them with the gait, so they stay still.
  s.raptorArms = true;
  s.wings = true;
  s.stepsPerSecond = 2.6f;
  return s;
}
InsectSpec MakeStagBeetle() {
  InsectSpec s{"StagBeetle", Rgb(0x8A4BE0), Rgb(0x4A1F8A), Rgb(0x2A1240), Rgb(0x180A28), 1.15f, 6,
               {0.58f, 0.40f, 0.70f}, 0.36f, 0.38f, InsectHead::Mandibles};
  s.shellSeam = true;
  s.stepsPerSecond = 2.7f;
  return s;
}
InsectSpec MakeSpider() {
  // The builders test for exactly eight legs to pick the spider's proportions and its shorter
  // swing.
  InsectSpec s{"Spider", Rgb(0x3A2A48), Rgb(0xE8202A), Rgb(0x2A1E36), Rgb(0xFF2A2A), 1.4f, 8,
               {0.62f, 0.54f, 0.66f}, 0.34f, 0.52f, InsectHead::Fangs};
  s.stepsPerSecond = 3.0f;
  return s;
}
InsectSpec MakeLeader() {
  InsectSpec s{"Leader", Rgb(0xD9A21A), Rgb(0xFFF1A0), Rgb(0x8A5E0A), Rgb(0x1A1A1A), 1.6f, 6,
               {0.46f, 0.40f, 0.56f}, 0.40f, 0.36f, InsectHead::Antennae};
  s.crown = true;
  s.glow = true;
  s.stepsPerSecond = 2.6f;
  return s;
}

// Entries must stay in InsectKind order, because the enum value is the index. The table is built
// on the first call and lives until exit, so references into it stay valid.
const std::array<InsectSpec, kInsectKindCount>& Sheet() {
  static const std::array<InsectSpec, kInsectKindCount> sheet = {
      MakeAnt(), MakeBeetle(), MakeLadybug(), MakeWasp(), MakeMantis(), MakeStagBeetle(), MakeSpider(), MakeLeader()};
  return sheet;
}

}  // namespace

const InsectSpec& GetInsectSpec(InsectKind kind) { return Sheet()[static_cast<std::size_t>(kind)]; }

// Works on a copy, so the shared sheet entry keeps its colours.
InsectSpec EnemyInsectSpec(InsectKind kind) {
  InsectSpec s = GetInsectSpec(kind);
  // Towards a dark, slightly purple ink: the kind's own hue stays readable, but dimmed.
  const glm::vec4 ink = Rgb(0x1A1024);
  // `keep` is the share of the original colour left, and alpha passes through. The ant's red at
  // 0.5 goes from 255 to halfway towards the ink's 26, about 140.
  auto darken = [&](glm::vec4 c, float keep) { return glm::vec4(glm::mix(glm::vec3(ink), glm::vec3(c), keep), c.a); };
  if (kind != InsectKind::Spider) {
    s.body = darken(s.body, 0.5f);
    s.accent = darken(s.accent, 0.6f);
    s.limb = darken(s.limb, 0.45f);
  }
  // BuildEyes shows this pupil on a Fangs head; for other enemy heads it picks its own eye
  // colours.
  s.pupil = Rgb(0xFF2A1A);
  s.glow = false;
  s.crown = false;
  s.enemy = true;
  return s;
}

std::string_view InsectKindName(InsectKind kind) { return GetInsectSpec(kind).name; }

}  // namespace content
