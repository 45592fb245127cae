// The shop cards. Sizes are canvas units; the cards sit along the bottom edge, below the Play button.
// The icons are drawn from plain shapes: a bullet for power, a stopwatch for fire rate, a target for
// range.
#include "content/ui/shop_cards.h"

#include <array>
#include <string>

#include "content/ui/ui_kit.h"
#include "content/ui/ui_names.h"
#include "engine/tween/tween_animation.h"

namespace content {

namespace {

using namespace ui_kit;
namespace names = ui_names;

// Three cards fit the narrowest phone the canvas meets (864 units across at 9:20).
constexpr glm::vec2 kCardSize{264.0f, 360.0f};
constexpr float kCardRadius = 44.0f;
constexpr float kCardGap = 20.0f;
constexpr float kCardsY = 220.0f;  // centre of the row, from the bottom edge

struct CardLook {
  const char* title;
  glm::vec4 color;
};
constexpr std::array<CardLook, 3> kLooks = {{
    {"POWER", {0.93f, 0.27f, 0.30f, 1.0f}},
    {"FIRE RATE", {1.0f, 0.58f, 0.12f, 1.0f}},
    {"RANGE", {0.24f, 0.55f, 1.0f, 1.0f}},
}};

void BulletIcon(sr::Runtime& rt, sr::GameObject& badge, glm::vec4 c) {
  Shape(rt, badge, "Casing", sr::ImageShape::RoundedRectangle, Shade(Gold, 0.85f), kCentre, {0, -30}, {54, 44}, 8);
  Shape(rt, badge, "Tip", sr::ImageShape::Circle, c, kCentre, {0, 22}, {54, 54});
  Shape(rt, badge, "Body", sr::ImageShape::Rectangle, c, kCentre, {0, 0}, {54, 46});
}

void StopwatchIcon(sr::Runtime& rt, sr::GameObject& badge, glm::vec4 c) {
  Shape(rt, badge, "Knob", sr::ImageShape::RoundedRectangle, c, kCentre, {0, 58}, {30, 26}, 6);
  Shape(rt, badge, "Rim", sr::ImageShape::Circle, c, kCentre, {0, -4}, {112, 112});
  Shape(rt, badge, "Dial", sr::ImageShape::Circle, White, kCentre, {0, -4}, {86, 86});
  auto& sweep = Shape(rt, badge, "Sweep", sr::ImageShape::Circle, Shade(c, 0.85f), kCentre, {0, -4}, {70, 70});
  sweep.fillMethod = sr::FillMethod::Radial;
  sweep.fillAmount = 0.3f;
}

void TargetIcon(sr::Runtime& rt, sr::GameObject& badge, glm::vec4 c) {
  Shape(rt, badge, "Ring_1", sr::ImageShape::Circle, c, kCentre, {0, 0}, {120, 120});
  Shape(rt, badge, "Ring_2", sr::ImageShape::Circle, White, kCentre, {0, 0}, {88, 88});
  Shape(rt, badge, "Ring_3", sr::ImageShape::Circle, c, kCentre, {0, 0}, {56, 56});
  Shape(rt, badge, "Bull", sr::ImageShape::Circle, White, kCentre, {0, 0}, {22, 22});
}

// A cover over the whole card. With `blocking`, it takes the touches that land on it and does
// nothing with them (a widget that cannot be pressed).
sr::GameObject& Cover(sr::Runtime& rt, sr::GameObject& card, const std::string& name, glm::vec4 color, bool blocking) {
  auto& cover = Shape(rt, card, name, sr::ImageShape::RoundedRectangle, color, kCentre, {0, 0}, kCardSize,
                      kCardRadius);
  cover.raycastTarget = true;
  if (blocking) {
    auto& wall = cover.gameObject().AddComponent<sr::Button>();
    wall.interactable = false;
    wall.disabledColor = White;  // no tint: the cover has its own look
  }
  return cover.gameObject();
}

void BuildCard(sr::Runtime& rt, sr::GameObject& shop, int i, game::Upgrade_Button_Things& things) {
  const CardLook& look = kLooks[static_cast<std::size_t>(i)];
  const float x = static_cast<float>(i - 1) * (kCardSize.x + kCardGap);
  sr::Button& button = ChunkyButton(rt, shop, names::UpgradeButtons[i], "", look.color, {0.5f, 0.0f},
                                    {x, kCardsY}, kCardSize, 10.0f, kCardRadius);
  sr::GameObject& card = button.gameObject();
  sr::GameObject& face = button.targetGraphic.Get()->gameObject();

  Label(rt, face, "Title", look.title, 40, White, {0.5f, 1.0f}, {0, -42}, {kCardSize.x, 60}, 5, Shade(look.color, 0.4f));
  auto& badge = Shape(rt, face, "Icon", sr::ImageShape::Circle, {1.0f, 1.0f, 1.0f, 0.92f}, kCentre, {0, 40},
                      {136, 136}).gameObject();
  if (i == 0) BulletIcon(rt, badge, look.color);
  if (i == 1) StopwatchIcon(rt, badge, look.color);
  if (i == 2) TargetIcon(rt, badge, look.color);
  things.Text_Level = &Label(rt, face, names::UpgradeLevelTexts[i], "", 54, White, kCentre, {0, -64}, {kCardSize.x, 66},
                             5, Shade(look.color, 0.4f));
  // The price pill: a coin and the amount.
  auto& pill = Shape(rt, face, "Price_Pill", sr::ImageShape::RoundedRectangle, {0.05f, 0.08f, 0.25f, 0.45f},
                     {0.5f, 0.0f}, {0, 50}, {228, 78}, 39).gameObject();
  Shape(rt, pill, "Coin", sr::ImageShape::Circle, Shade(Gold, 0.8f), {0.0f, 0.5f}, {40, 0}, {60, 60});
  Shape(rt, pill, "Coin_Face", sr::ImageShape::Circle, Gold, {0.0f, 0.5f}, {40, 3}, {48, 48});
  auto& price = Label(rt, pill, names::UpgradePriceTexts[i], "", 52, White, {1.0f, 0.5f}, {-82, 0}, {150, 78}, 5);
  price.alignment = sr::TextAlignment::MiddleRight;
  things.Text_Price = &price;

  // Cash short: the card dims and an AD badge offers the level for a rewarded ad.
  auto& ad = Cover(rt, card, names::UpgradeAdButtons[i], {0.12f, 0.12f, 0.18f, 0.55f}, false);
  auto& adButton = ad.AddComponent<sr::Button>();
  adButton.pressedScale = 0.95f;
  adButton.normalColor = White;
  auto& adBadge = Shape(rt, ad, "Ad_Badge", sr::ImageShape::RoundedRectangle, {0.55f, 0.3f, 0.95f, 1.0f},
                        {1.0f, 1.0f}, {-40, 4}, {104, 60}, 30).gameObject();
  Label(rt, adBadge, "Label", "AD", 42, White, kCentre, {0, 0}, {104, 60}, 4, {0.3f, 0.1f, 0.5f, 1.0f});
  ad.SetActive(false);
  things.Button_Ad = &ad;

  // At the cap: a dark cover with MAX over everything, taking every touch.
  auto& max = Cover(rt, card, names::UpgradeCovers[i], {0.1f, 0.1f, 0.16f, 0.78f}, true);
  Label(rt, max, "Label", "MAX", 90, Gold, kCentre, {0, 10}, {kCardSize.x, 120}, 8);
  max.SetActive(false);
  things.Button_Disabled = &max;

  // The pulse of a granted level.
  auto& pulse = card.AddComponent<sr::TweenAnimation>();
  pulse.id = std::string(game::Upgrade_Manager::BoughtTween);
  pulse.preset = sr::TweenPreset::Punch;
  pulse.value = glm::vec3(0.12f, 0.12f, 0.0f);
  pulse.duration = game::Upgrade_Manager::PressGuardSeconds;
  pulse.autoplay = false;
  pulse.realClock = true;
  things.Button_Main = &card;
}

}  // namespace

game::Upgrade_Manager& BuildShopCards(sr::Runtime& rt, sr::GameObject& home) {
  auto& shop = Panel(rt, home, names::PanelShop);
  auto& manager = shop.AddComponent<game::Upgrade_Manager>();
  BuildCard(rt, shop, 0, manager.Power);
  BuildCard(rt, shop, 1, manager.FireRate);
  BuildCard(rt, shop, 2, manager.Range);
  return manager;
}

}  // namespace content
