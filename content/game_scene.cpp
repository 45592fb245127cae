// Scene assembly: every manager with the values "set in the scene", the level container, the squad,
// the cameras and the screens. Order of creation does not matter for behaviour: the execution orders
// of the components fix who wakes and subscribes first.
#include "content/game_scene.h"

#include "content/bullet_builder.h"
#include "content/camera_rig_builder.h"
#include "content/effect_templates.h"
#include "content/level_objects/enemies.h"
#include "content/level_objects/gates.h"
#include "content/level_objects/towers.h"
#include "content/squad_builder.h"
#include "content/ui/game_canvas.h"
#include "content/services_builder.h"
#include "content/ui/splash_canvas.h"
#include "engine/audio/audio_source.h"
#include "engine/haptics/haptics.h"
#include "engine/render/light.h"
#include "game/combat/bullet_pooler.h"
#include "game/combat/particle_manager.h"
#include "game/combat/shooting_mechanic.h"
#include "game/core/game_controller.h"
#include "game/core/global_events.h"
#include "game/core/level_manager.h"
#include "game/core/reference_manager.h"
#include "game/level/bonus_chooser.h"
#include "game/ui/sound_manager.h"

namespace content {

namespace {

// Both sources hang under the Sound_Manager object. The music source gets a clip and starts by
// itself; the effects source is left without one, as the effect clips are held by the manager,
// which is given both sources by pointer.
void BuildSound(sr::Runtime& rt, const ContentLibrary& lib) {
  auto& go = rt.CreateGameObject("Sound_Manager");
  auto& sm = go.AddComponent<game::Sound_Manager>();
  auto& music = rt.CreateGameObject("Music", &go.transform()).AddComponent<sr::AudioSource>();
  music.clip = lib.Clip("Music");
  music.loop = true;
  music.playOnEnable = true;
  music.SetVolume(0.45f);
  auto& effects = rt.CreateGameObject("Effects", &go.transform()).AddComponent<sr::AudioSource>();
  sm.bgSoundSource = &music;
  sm.effectSource = &effects;
  sm.MissionPass = lib.Clip("MissionPass");
  sm.MissionFail = lib.Clip("MissionFail");
  sm.New_Skin_Unlocked = lib.Clip("New_Skin_Unlocked");
  sm.ToggleAudio = lib.Clip("ToggleAudio");
  sm.ButtonPressed = lib.Clip("ButtonPressed");
  sm.Shoot_Sound = lib.Clip("Shoot_Sound");
  sm.Hit_Effect_Sound = lib.Clip("Hit_Effect_Sound");
  sm.Spider_Death = lib.Clip("Spider_Death");
  sm.Wall_Smash = lib.Clip("Wall_Smash");
  sm.MoneyCollect = lib.Clip("MoneyCollect");
  sm.Hurt = lib.Clip("Hurt");
  sm.Upgrade = lib.Clip("Upgrade");
  sm.GridPlacing = lib.Clip("GridPlacing");
  sm.PositiveGate = lib.Clip("PositiveGate");
  sm.NegativeGate = lib.Clip("NegativeGate");
}

}  // namespace

// Where one object is handed to another, the steps depend on each other: the level container comes
// before the squad, the squad before its pet, cameras and bonus chooser, and the chooser before
// the screens that point to it. Those steps cannot simply be swapped.
void BuildGameScene(sr::Runtime& rt, const ContentLibrary& lib) {
  // The haptics service is made with the scene, so the level's first pulse allocates nothing.
  rt.GetOrAddSystem<sr::Haptics>();
  auto& sun = rt.CreateGameObject("Sun");
  sun.transform().SetEulerAngles({50.0f, -30.0f, 0.0f});
  sun.AddComponent<sr::Light>();

  auto& levels = rt.CreateGameObject("Levels");
  auto& levelsRef = levels.AddComponent<game::Levels_Ref>();
  FillPlayerInsectTables(levelsRef);
  FillEnemyInsectTables(levelsRef);

  auto& managers = rt.CreateGameObject("Managers");
  auto& refs = managers.AddComponent<game::Reference_Manager>();
  auto& hub = managers.AddComponent<game::Global_Events>();
  auto& controller = managers.AddComponent<game::Game_Controller>();
  auto& levelManager = managers.AddComponent<game::Level_Manager>();
  levelManager.Levels_Transform = &levels.transform();
  levelManager.levels = lib.LevelTemplates();
  // The three components sit on the same object as the Reference_Manager that points to them.
  refs.Game_Controller = &controller;
  refs.Global_Events = &hub;
  refs.Level_Manager = &levelManager;

  BuildSound(rt, lib);
  BuildParticleManager(rt);

  auto& pool = rt.CreateGameObject("Bullet_Pooler").AddComponent<game::Bullet_Pooler>();
  pool.bulletPrefab = kBulletTemplate;
  // The pool and, below, the shooting component are given addresses inside the library, not
  // copies, so the library must stay alive and in place while this scene exists.
  pool.ColorDataSheet = &lib.bulletColors;

  Squad squad = BuildSquad(rt, levels.transform());
  squad.squad->AddComponent<game::Shooting_Mechanic>().Upgrade_Data = &lib.upgrades;
  BuildPetCompanion(rt, squad.squad->transform());
  BuildCameraRigs(rt, squad.root->transform());

  game::BonusChooser& bonus = AddBonusChooser(rt, *squad.squad);

  GameCanvasOptions canvas;
  canvas.cashPrefab = kCashDropTemplate;
  canvas.cashParticleSystem = kCashBurstTemplate;
  GameCanvas screens = BuildGameCanvas(rt, canvas);
  // The chooser is linked after the canvas is built, because the ui component it is set on only
  // exists once BuildGameCanvas has returned.
  screens.ui->BonusChooser = &bonus;
}

// BuildServices is called here and not in BuildGameScene, so loading the game scene again for
// another attempt does not call it again.
void BuildSplashScene(sr::Runtime& rt, const ContentLibrary&) {
  SplashOptions options;
  options.sceneReloadTime = 1.5f;
  options.sceneToReload = kGameScene;
  BuildServices(rt);
  BuildSplashCanvas(rt, options);
}

void RegisterScenes(sr::Runtime& rt, const ContentLibrary& lib) {
  // Templates are registered before the scenes whose builders refer to them by name, so those
  // names are known by the time a scene is built.
  RegisterEffectTemplates(rt);
  RegisterTowerTemplates(rt);
  RegisterPlayerInsectTemplates(rt);
  RegisterEnemyTemplates(rt);
  RegisterBulletTemplate(rt);
  RegisterLevels(rt, lib.levels, lib.levelBuilder);
  // Both lambdas hold a reference to the library and run after this call has returned, so a
  // temporary passed as `lib` would be left dangling.
  rt.RegisterScene(kSplashScene, "Splash", [&lib](sr::Runtime& r) { BuildSplashScene(r, lib); });
  rt.RegisterScene(kGameScene, "Game", [&lib](sr::Runtime& r) { BuildGameScene(r, lib); });
}

}  // namespace content
