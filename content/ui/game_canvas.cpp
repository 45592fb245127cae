// The main canvas. Draw order is creation order: panels first, then the cash display (always on top
// of the panels, the reward coins fly to it), the coins, the bonus notice, confetti, and the settings
// panel over everything.
#include "content/ui/game_canvas.h"

#include <array>
#include <vector>

#include "content/squad_builder.h"
#include "content/ui/settings_screen.h"
#include "content/ui/shop_cards.h"
#include "content/ui/ui_kit.h"
#include "content/ui/ui_names.h"
#include "engine/physics/collider.h"
#include "engine/tween/tween_animation.h"
#include "engine/ui/canvas.h"
#include "engine/ui/model_view.h"
#include "game/core/reference_manager.h"
#include "game/player/levels_ref.h"
#include "game/ui/new_panel.h"

namespace content {

namespace {

using namespace ui_kit;
namespace names = ui_names;


sr::GameObject& BuildHome(sr::Runtime& rt, sr::GameObject& canvas, game::UI_Manager& ui) {
  auto& home = Panel(rt, canvas, names::PanelHome);
  // The level pill at the top.
  Shape(rt, home, "Level_Pill", sr::ImageShape::RoundedRectangle, {0.05f, 0.1f, 0.3f, 0.45f}, kTop, {0, -250},
        {560, 150}, 75);
  ui.text_Level = &Label(rt, home, names::LevelText, "", 96, White, kTop, {0, -250}, {560, 150}, 7);
  // Play right above the shop's cards; the hint under the level pill, clear of the squad.
  ui.Button_Play = &ChunkyButton(rt, home, names::Play, "PLAY", Green, {0.5f, 0.0f}, {0, 530}, {600, 200}, 120);
  Label(rt, home, "Drag_Hint", "HOLD & DRAG TO STEER", 50, White, kTop, {0, -380}, {1000, 80}, 5);
  ui.Panel_Home = &home;
  return home;
}

sr::GameObject& BuildGameplay(sr::Runtime& rt, sr::GameObject& canvas, game::UI_Manager& ui) {
  // The run itself needs the whole screen for the finger; the in-level panel shows nothing that could
  // take a touch (the cash display, on the canvas above every panel, stays in view).
  auto& gameplay = Panel(rt, canvas, names::PanelGameplay);
  ui.Panel_Gameplay = &gameplay;
  gameplay.SetActive(false);
  return gameplay;
}

sr::GameObject& BuildPassed(sr::Runtime& rt, sr::GameObject& canvas, game::UI_Manager& ui) {
  auto& pass = Panel(rt, canvas, names::PanelMissionPassed);
  Dimmer(rt, pass, {0.02f, 0.05f, 0.18f, 0.62f});
  // A burst of light behind the title.
  Shape(rt, pass, "Glow", sr::ImageShape::Circle, {1.0f, 0.9f, 0.35f, 0.22f}, {0.5f, 0.72f}, {0, 0}, {900, 900});
  Label(rt, pass, "Title", "LEVEL", 120, White, {0.5f, 0.78f}, {0, 40}, {1000, 140}, 10);
  Label(rt, pass, "Title_2", "COMPLETE!", 140, Gold, {0.5f, 0.78f}, {0, -110}, {1040, 170}, 12);
  // The reward card: a coin and the word, the coins of the flight start here.
  Shape(rt, pass, "Reward_Card", sr::ImageShape::RoundedRectangle, {1.0f, 1.0f, 1.0f, 0.95f}, {0.5f, 0.53f}, {0, 0},
        {760, 330}, 60);
  Shape(rt, pass, "Reward_Coin_Big", sr::ImageShape::Circle, Shade(Gold, 0.8f), {0.5f, 0.53f}, {0, 30}, {190, 190});
  Shape(rt, pass, "Reward_Coin_Face", sr::ImageShape::Circle, Gold, {0.5f, 0.53f}, {0, 38}, {160, 160});
  Label(rt, pass, "Reward_Label", "REWARD", 64, Ink, {0.5f, 0.53f}, {0, -110}, {700, 80});
  ui.Claim_Button = &ChunkyButton(rt, pass, names::Claim, "CLAIM", Orange, {0.5f, 0.33f}, {0, 0}, {700, 230}, 120);
  ui.NoThanks_Button = &TextButton(rt, pass, names::NoThanks, "NO THANKS", {0.5f, 0.19f}, {0, 0}, {600, 130});
  ui.NoThanks_Button->gameObject().SetActive(false);  // shown one second after the panel
  ui.Panel_MissionPassed = &pass;
  pass.SetActive(false);
  return pass;
}

sr::GameObject& BuildFailed(sr::Runtime& rt, sr::GameObject& canvas, game::UI_Manager& ui) {
  auto& fail = Panel(rt, canvas, names::PanelMissionFail);
  Dimmer(rt, fail, {0.22f, 0.02f, 0.04f, 0.62f});
  Label(rt, fail, "Title", "LEVEL", 120, White, {0.5f, 0.7f}, {0, 60}, {1000, 140}, 10);
  Label(rt, fail, "Title_2", "FAILED", 160, Red, {0.5f, 0.7f}, {0, -100}, {1040, 190}, 13);
  Label(rt, fail, "Subtitle", "TRY AGAIN!", 60, White, {0.5f, 0.5f}, {0, 0}, {900, 90}, 5);
  ui.Retry_Button = &ChunkyButton(rt, fail, names::Retry, "RETRY", Orange, {0.5f, 0.33f}, {0, 0}, {700, 230}, 120);
  // Retry starts the same level again in a fresh scene.
  ui.Retry_Button->onClick.Add([] {
    game::Reference_Manager* refs = game::Reference_Manager::instance;
    if (refs && refs->Level_Manager) refs->Level_Manager->ReloadLevel();
  });
  ui.Panel_MissionFail = &fail;
  fail.SetActive(false);
  return fail;
}

// The skins the new-skin screen offers: at stored skin s it offers s + 1, the skin the take button
// grants, so entry s of the preview list is the model of skin s + 1 (skins 1..19, for s = 0..18).
constexpr int kPreviewSkins = kPlayerInsectRows - game::Levels_Ref::LeaderRowOffset - 1;

// The new-skin preview: a stage far below the level (no level camera or fog reaches it) with the
// holder and one model per skin on offer, all inactive, drawn only by the card's ModelView. The
// models are squad insects for show: their triggers are switched off so they never meet anything.
void BuildSkinPreview(sr::Runtime& rt, sr::GameObject& panel, sr::GameObject& card) {
  auto& stage = rt.CreateGameObject("Skin_Stage");
  stage.transform().SetLocalPosition({0.0f, -500.0f, 0.0f});
  auto& holder = rt.CreateGameObject("Model_Character", &stage.transform());
  // A three-quarter view while it walks in; the spin takes over when it idles.
  holder.transform().SetLocalRotation(glm::angleAxis(glm::radians(-30.0f), glm::vec3(0, 1, 0)));
  auto& grow = holder.AddComponent<sr::TweenAnimation>();
  grow.id = "Scale";
  grow.preset = sr::TweenPreset::Punch;
  grow.value = glm::vec3(0.25f);
  grow.duration = 0.6f;
  grow.autoplay = false;
  grow.realClock = true;
  auto& spin = holder.AddComponent<sr::TweenAnimation>();
  spin.id = "Rotate";
  spin.preset = sr::TweenPreset::Spin;
  spin.value = glm::vec3(0.0f, 1.0f, 0.0f);
  spin.duration = 6.0f;
  spin.loops = -1;
  spin.autoplay = false;
  spin.realClock = true;

  std::vector<sr::Ref<sr::GameObject>> insects;
  for (int stored = 0; stored < kPreviewSkins; ++stored) {
    const std::string name = PlayerInsectTemplate(stored + 1 + game::Levels_Ref::LeaderRowOffset);
    if (!rt.HasPrefab(name)) break;  // a canvas built without the squad's templates shows no model
    sr::GameObject& insect = rt.Instantiate(name, &holder.transform());
    for (sr::Collider* c : insect.GetComponentsInChildren<sr::Collider>(true)) c->SetEnabled(false);
    insect.SetActive(false);
    insects.emplace_back(insect);
  }
  if (!insects.empty()) {
    auto& preview = panel.AddComponent<game::NewPanel>();
    preview.Model_Character = &holder.transform();
    preview.Insects = std::move(insects);
  }

  auto& view = card.AddComponent<sr::ModelView>();
  view.stage = &stage.transform();
  view.cameraOffset = {0.0f, 1.3f, 3.2f};
  view.lookAt = {0.0f, 0.35f, 0.0f};
  view.fieldOfView = 30.0f;
}

sr::GameObject& BuildNewSkin(sr::Runtime& rt, sr::GameObject& canvas, game::UI_Manager& ui, GameCanvas& out) {
  auto& skin = Panel(rt, canvas, names::PanelNewSkin);
  Dimmer(rt, skin, {0.12f, 0.03f, 0.28f, 0.66f});
  Label(rt, skin, "Title", "NEW SKIN!", 150, Gold, {0.5f, 0.8f}, {0, 0}, {1040, 180}, 12);
  // One clean object: a soft halo around a solid disc, so nothing of the level shows through the
  // insect's legs, and the card itself draws nothing but the insect its ModelView puts over the disc.
  Shape(rt, skin, "Glow", sr::ImageShape::Circle, {0.6f, 0.85f, 1.0f, 0.3f}, {0.5f, 0.53f}, {0, 0}, {860, 860});
  Shape(rt, skin, "Disc", sr::ImageShape::Circle, {0.86f, 0.94f, 1.0f, 1.0f}, {0.5f, 0.53f}, {0, 0}, {700, 700});
  auto& card = Shape(rt, skin, names::SkinPreview, sr::ImageShape::RoundedRectangle, {1.0f, 1.0f, 1.0f, 0.0f},
                     {0.5f, 0.53f}, {0, 0}, {640, 640}, 80);
  out.skinPreview = &card.gameObject();
  BuildSkinPreview(rt, skin, card.gameObject());
  auto& take = ChunkyButton(rt, skin, names::TakeSkin, "TAKE IT!", Blue, {0.5f, 0.24f}, {0, 0}, {700, 230}, 120);
  take.onClick.Add(ui, [&ui] { ui.OpenNewSkin(); });
  ui.Panel_NewSKin = &skin;
  skin.SetActive(false);
  return skin;
}

void BuildCashDisplay(sr::Runtime& rt, sr::GameObject& canvas, game::Cash_Manager& cash, sr::RectTransform*& icon) {
  auto& display = Place(rt, canvas, names::CashDisplay, {1.0f, 1.0f}, {-210, -110}, {360, 110}).gameObject();
  auto& pill = display.AddComponent<sr::Image>();
  pill.shape = sr::ImageShape::RoundedRectangle;
  pill.cornerRadius = 55;
  pill.color = {0.05f, 0.1f, 0.3f, 0.5f};
  pill.raycastTarget = false;
  auto& iconImage = Shape(rt, display, names::CashIcon, sr::ImageShape::Circle, Shade(Gold, 0.8f), {0.0f, 0.5f},
                          {55, 0}, {96, 96});
  icon = iconImage.gameObject().GetComponent<sr::RectTransform>();
  // The coin in the wallet pops as each reward coin lands in it.
  auto& pop = iconImage.gameObject().AddComponent<sr::TweenAnimation>();
  pop.id = std::string(game::ImageMover::LandedTween);
  pop.preset = sr::TweenPreset::Punch;
  pop.value = glm::vec3(0.25f, 0.25f, 0.0f);
  pop.duration = 0.12f;
  pop.autoplay = false;
  pop.realClock = true;
  Shape(rt, iconImage.gameObject(), "Face", sr::ImageShape::Circle, Gold, kCentre, {0, 4}, {80, 80});
  Label(rt, iconImage.gameObject(), "Sign", "$", 60, Shade(Gold, 0.55f), kCentre, {0, 4}, {80, 80});
  auto& text = Label(rt, display, names::CashText, "", 68, White, {1.0f, 0.5f}, {-130, 0}, {230, 100}, 6);
  text.alignment = sr::TextAlignment::MiddleRight;
  cash.Cash_Text = &text;
}

game::ImageMover& BuildRewardFlight(sr::Runtime& rt, sr::GameObject& canvas, sr::RectTransform& target) {
  auto& flight = Panel(rt, canvas, names::RewardImages);
  auto& mover = flight.AddComponent<game::ImageMover>();
  mover.targetTransform = &target;
  // About 0.8 s from the card to the wallet, inside the second before the next scene takes over;
  // the coins go one after another along a curve.
  mover.moveSpeed = 1050.0f;
  mover.stagger = 0.06f;
  mover.arcHeight = -170.0f;  // bowing right, clear of the title
  // A loose handful of coins over the reward card.
  constexpr std::array<glm::vec2, 8> kSpots = {{{-150, 60}, {-60, 120}, {40, 80}, {140, 130},
                                                {-120, -40}, {0, 0}, {110, -30}, {60, -110}}};
  for (std::size_t i = 0; i < kSpots.size(); ++i) {
    auto& coin = Shape(rt, flight, "Reward_Coin", sr::ImageShape::Circle, Shade(Gold, 0.75f), {0.5f, 0.53f},
                       kSpots[i], {96, 96});
    Shape(rt, coin.gameObject(), "Face", sr::ImageShape::Circle, Gold, kCentre, {0, 4}, {80, 80});
    Label(rt, coin.gameObject(), "Sign", "$", 56, Shade(Gold, 0.55f), kCentre, {0, 4}, {80, 80});
    mover.imagesToMove.push_back(coin.gameObject().GetComponent<sr::RectTransform>());
  }
  flight.SetActive(false);
  return mover;
}

void BuildBonusNotice(sr::Runtime& rt, sr::GameObject& canvas, game::UI_Manager& ui) {
  auto& notice = Panel(rt, canvas, names::PanelBonusLevel);
  Dimmer(rt, notice, {0.0f, 0.0f, 0.0f, 0.55f});
  Shape(rt, notice, "Card_Base", sr::ImageShape::RoundedRectangle, Shade(Gold, 0.7f), kCentre, {0, -14}, {880, 760},
        80);
  Shape(rt, notice, "Card", sr::ImageShape::RoundedRectangle, Gold, kCentre, {0, 0}, {880, 750}, 80);
  auto& sun = Shape(rt, notice, "Image_BonusLevel", sr::ImageShape::Circle, {1.0f, 0.97f, 0.7f, 0.85f}, kCentre,
                    {0, 130}, {420, 420});
  sun.fillMethod = sr::FillMethod::Radial;
  ui.Image_BonusLevel = &sun;
  Label(rt, notice, "Title", "BONUS", 150, White, kCentre, {0, 170}, {860, 180}, 12, {0.75f, 0.2f, 0.05f, 1.0f});
  Label(rt, notice, "Title_2", "LEVEL!", 110, White, kCentre, {0, 40}, {860, 140}, 10, {0.75f, 0.2f, 0.05f, 1.0f});
  Label(rt, notice, "Subtitle", "NEW INSECTS AHEAD", 50, Ink, kCentre, {0, -80}, {860, 80});
  auto& cont = ChunkyButton(rt, notice, names::Continue, "CONTINUE", Green, kCentre, {0, -250}, {620, 200}, 96);
  sr::GameObject* panel = &notice;
  cont.onClick.Add(*panel, [panel] { panel->SetActive(false); });
  ui.Button_Continue = &cont;
  ui.Panel_BonusLevel = &notice;
  notice.SetActive(false);
}

sr::ParticleEffect& BuildConfetti(sr::Runtime& rt, sr::GameObject& canvas, game::UI_Manager& ui) {
  auto& go = Place(rt, canvas, names::PanelConfetti, {0.5f, 0.85f}, {0, 0}, {1080, 200}).gameObject();
  auto& fx = go.AddComponent<sr::ParticleEffect>();
  fx.duration = 2.8f;
  fx.count = 140;
  fx.color = {1.0f, 0.25f, 0.6f, 1.0f};
  fx.colorB = {0.2f, 0.9f, 1.0f, 1.0f};
  fx.speed = 9.0f;
  fx.gravity = 6.0f;
  fx.size = 0.3f;
  ui.Panel_Confetti = &go;
  go.SetActive(false);
  return fx;
}

}  // namespace

GameCanvas BuildGameCanvas(sr::Runtime& rt, const GameCanvasOptions& options) {
  GameCanvas out;
  auto& canvasObject = rt.CreateGameObject(names::MainCanvas);
  auto& canvas = canvasObject.AddComponent<sr::Canvas>();
  canvas.sortingOrder = 10;
  auto& ui = canvasObject.AddComponent<game::UI_Manager>();
  ui.Panel_ActivationDelay = options.panelActivationDelay;
  auto& cash = canvasObject.AddComponent<game::Cash_Manager>();
  cash.Cash_Prefab = options.cashPrefab;
  cash.countSeconds = 0.35f;  // the wallet counts to a new amount rather than jumping
  cash.Cash_ParticleSystem = options.cashParticleSystem;

  auto& home = BuildHome(rt, canvasObject, ui);
  out.shop = &BuildShopCards(rt, home);
  BuildGameplay(rt, canvasObject, ui);
  BuildPassed(rt, canvasObject, ui);
  BuildFailed(rt, canvasObject, ui);
  BuildNewSkin(rt, canvasObject, ui, out);
  sr::RectTransform* icon = nullptr;
  BuildCashDisplay(rt, canvasObject, cash, icon);
  auto& flight = BuildRewardFlight(rt, canvasObject, *icon);
  ui.ImageMover = &flight.gameObject();
  BuildBonusNotice(rt, canvasObject, ui);
  out.confetti = &BuildConfetti(rt, canvasObject, ui);
  out.settings = &BuildSettingsScreen(rt, canvasObject, home);

  if (options.withMainCanvasController) {
    auto& side = rt.CreateGameObject("Side_Canvas");
    side.AddComponent<sr::Canvas>();
    auto& c = side.AddComponent<game::Main_Canvas_Controller>();
    c.Panel_Home = ui.Panel_Home;
    c.Panel_Gameplay = ui.Panel_Gameplay;
    c.Panel_MissionPassed = ui.Panel_MissionPassed;
    c.Panel_MissionFail = ui.Panel_MissionFail;
    out.canvasController = &c;
  }

  if (auto* refs = rt.FindObjectOfType<game::Reference_Manager>(true)) refs->UI_Manager = &ui;
  out.canvas = &canvasObject;
  out.ui = &ui;
  out.cash = &cash;
  out.rewardFlight = &flight;
  return out;
}

}  // namespace content
