// The settings card. A switch is a pill: the grey back is always there, the green back lies over it
// while on, and the white handle sits right (on) or left (off).
#include "content/ui/settings_screen.h"

#include <array>
#include <cmath>

#include "content/ui/ui_kit.h"
#include "content/ui/ui_names.h"
#include "game/services/gdpr_script.h"

namespace content {

namespace {

using namespace ui_kit;
namespace names = ui_names;

constexpr glm::vec2 kSwitchSize{220.0f, 110.0f};
// The index ties four things together: the label here, the name in SettingSwitches, the slot in
// ToggleImages and the test in the click handler. Reordering one means reordering them all.
constexpr std::array<const char*, 3> kRowLabels = {"MUSIC", "SOUND", "VIBRATION"};

// Carries the four state images and the button out of BuildSwitch, so the caller can hand the
// images to Settings_Panel and attach the click. All are non-owning pointers into the scene.
struct Switch {
  game::Pics pics;
  sr::Button* button = nullptr;
};

// A switch whose button is the named object.
Switch BuildSwitch(sr::Runtime& rt, sr::GameObject& row, const char* name) {
  auto& rect = Place(rt, row, name, {1.0f, 0.5f}, {-140, 0}, kSwitchSize);
  auto& go = rect.gameObject();
  // Alpha 0 hides the image, while raycastTarget lets the whole 220 x 110 area take the finger,
  // not just the handle.
  auto& hit = go.AddComponent<sr::Image>();  // the touch area, invisible
  hit.color = {1.0f, 1.0f, 1.0f, 0.0f};
  hit.raycastTarget = true;
  auto& button = go.AddComponent<sr::Button>();
  button.targetGraphic = &hit;
  button.pressedScale = 0.94f;
  Switch out;
  out.button = &button;
  game::Pics& pics = out.pics;
  // Half the height rounds the ends fully: 110 gives a radius of 55.
  const float r = kSwitchSize.y * 0.5f;
  // Creation order is draw order, so the backs come before the handles, and the green back, equal
  // in size, covers the grey one. No state is chosen here.
  pics.ImageBackOff =
      &Shape(rt, go, "Back_Off", sr::ImageShape::RoundedRectangle, {0.62f, 0.64f, 0.70f, 1.0f}, kCentre, {0, 0}, kSwitchSize, r);
  pics.ImageBackOn = &Shape(rt, go, "Back_On", sr::ImageShape::RoundedRectangle, Green, kCentre, {0, 0}, kSwitchSize, r);
  const glm::vec2 knob{kSwitchSize.y - 16.0f};
  // Puts the handle's centre on that of the pill's round end: (220 - 110) / 2 = 55. The 94-unit
  // knob then reaches 102 of the 110 units to the edge, leaving a rim of 8.
  const float travel = (kSwitchSize.x - kSwitchSize.y) * 0.5f;
  pics.ImageHandleOn = &Shape(rt, go, "Handle_On", sr::ImageShape::Circle, White, kCentre, {travel, 0}, knob);
  pics.ImageHandleOff = &Shape(rt, go, "Handle_Off", sr::ImageShape::Circle, White, kCentre, {-travel, 0}, knob);
  return out;
}

// The gear is a child of the home panel and so shows only with it, while the panel it opens hangs
// elsewhere on the canvas.
void BuildGear(sr::Runtime& rt, sr::GameObject& home, sr::GameObject& panel) {
  constexpr glm::vec2 kSize{130.0f, 130.0f};
  auto& base = Shape(rt, home, names::SettingsGear, sr::ImageShape::Circle, {0.05f, 0.1f, 0.3f, 0.55f},
                     {0.0f, 1.0f}, {110, -110}, kSize);
  base.raycastTarget = true;
  auto& go = base.gameObject();
  // Eight teeth around a wheel with a hole: reads as a gear at a glance.
  const glm::vec4 metal{0.93f, 0.95f, 1.0f, 1.0f};
  for (int k = 0; k < 8; ++k) {
    const float a = glm::radians(45.0f * static_cast<float>(k));
    // Sine for x and cosine for y start at the top and go clockwise: k = 2 gives (38, 0). Teeth
    // reach 51 units out along the axes, past the wheel's radius of 40, and their inner ends are
    // hidden by the wheel drawn next.
    Shape(rt, go, "Tooth", sr::ImageShape::RoundedRectangle, metal, kCentre, {38.0f * std::sin(a), 38.0f * std::cos(a)},
          {26, 26}, 5);
  }
  Shape(rt, go, "Wheel", sr::ImageShape::Circle, metal, kCentre, {0, 0}, {80, 80});
  Shape(rt, go, "Hole", sr::ImageShape::Circle, {0.16f, 0.22f, 0.42f, 1.0f}, kCentre, {0, 0}, {32, 32});
  auto& button = go.AddComponent<sr::Button>();
  button.pressedScale = 0.9f;
  button.onClick.Add(panel, [&panel] { panel.SetActive(true); });
}

}  // namespace

game::Settings_Panel& BuildSettingsScreen(sr::Runtime& rt, sr::GameObject& canvas, sr::GameObject& home) {
  auto& holder = Panel(rt, canvas, names::Settings);
  // The component sits on the holder, which stays active; opening and closing toggles only the
  // inner panel.
  auto& settings = holder.AddComponent<game::Settings_Panel>();

  auto& panel = Panel(rt, holder, names::PanelSettings);
  Dimmer(rt, panel, {0.02f, 0.04f, 0.14f, 0.6f});
  // A fourth row, the privacy entry, when this run asks for consent.
  const bool privacy = game::GDPRScript::HasPrivacyOptions(rt);
  // The extra 190 is exactly one row step, so the space below the last row is the same with or
  // without privacy.
  const glm::vec2 kCard{800.0f, privacy ? 1010.0f : 820.0f};  // fits 864 units, the narrowest canvas
  Shape(rt, panel, "Card_Base", sr::ImageShape::RoundedRectangle, Shade(Blue, 0.55f), kCentre, {0, -16}, kCard, 70);
  auto& card = Shape(rt, panel, "Card", sr::ImageShape::RoundedRectangle, {0.97f, 0.98f, 1.0f, 1.0f}, kCentre, {0, 0},
                     kCard, 70).gameObject();
  auto& header = Shape(rt, card, "Header", sr::ImageShape::RoundedRectangle, Blue, {0.5f, 1.0f}, {0, -90},
                       {kCard.x - 40, 140}, 56).gameObject();
  Label(rt, header, "Title", "SETTINGS", 90, White, kCentre, {0, 0}, {kCard.x, 140}, 8, Shade(Blue, 0.4f));

  for (int i = 0; i < 3; ++i) {
    // Rows sit at -290, -480 and -670; a step of 190 leaves 40 between rows 150 high.
    auto& row = Place(rt, card, "Row", {0.5f, 1.0f}, {0, -290.0f - 190.0f * static_cast<float>(i)}, {kCard.x - 70, 150})
                    .gameObject();
    auto& rowBack = row.AddComponent<sr::Image>();
    rowBack.shape = sr::ImageShape::RoundedRectangle;
    rowBack.cornerRadius = 40;
    rowBack.color = {0.88f, 0.91f, 0.98f, 1.0f};
    rowBack.raycastTarget = false;
    auto& label = Label(rt, row, "Label", kRowLabels[static_cast<std::size_t>(i)], 64, Ink, {0.0f, 0.5f}, {240, 0},
                        {420, 100});
    label.alignment = sr::TextAlignment::MiddleLeft;
    const Switch sw = BuildSwitch(rt, row, names::SettingSwitches[i]);
    settings.ToggleImages[static_cast<std::size_t>(i)] = sw.pics;
    game::Settings_Panel* s = &settings;
    // The pointer and index are captured by value because the handler runs long after this loop
    // has ended.
    sw.button->onClick.Add(settings, [s, i] {
      if (i == 0) s->SwitchMusic();
      if (i == 1) s->SwitchSound();
      if (i == 2) s->SwitchVibration();
    });
  }

  if (privacy) {
    // Continues the row spacing: -290 - 3 * 190 = -860.
    auto& row = Place(rt, card, names::SettingsPrivacy, {0.5f, 1.0f}, {0, -860.0f}, {kCard.x - 70, 150}).gameObject();
    auto& rowBack = row.AddComponent<sr::Image>();
    rowBack.shape = sr::ImageShape::RoundedRectangle;
    rowBack.cornerRadius = 40;
    rowBack.color = {0.88f, 0.91f, 0.98f, 1.0f};
    // Here the whole row is the button, so its back takes touches, unlike the backs of the switch
    // rows.
    rowBack.raycastTarget = true;
    auto& label = Label(rt, row, "Label", "PRIVACY", 64, Ink, {0.0f, 0.5f}, {240, 0}, {420, 100});
    label.alignment = sr::TextAlignment::MiddleLeft;
    Label(rt, row, "Chevron", ">", 72, Blue, {1.0f, 0.5f}, {-80, 0}, {100, 100});
    auto& open = row.AddComponent<sr::Button>();
    open.targetGraphic = &rowBack;
    open.pressedScale = 0.97f;
    sr::Runtime* runtime = &rt;
    open.onClick.Add(row, [runtime] { game::GDPRScript::ShowPrivacyOptions(*runtime); });
  }

  sr::Button& close = ChunkyButton(rt, header, names::SettingsClose, "X", Red, {1.0f, 0.5f}, {-70, 0}, {110, 110}, 70);
  sr::GameObject* p = &panel;
  close.onClick.Add(panel, [p] { p->SetActive(false); });
  // Starts closed; the gear activates this same object and the X deactivates it.
  panel.SetActive(false);

  BuildGear(rt, home, panel);
  return settings;
}

}  // namespace content
