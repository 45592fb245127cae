// Execution orders of the game's components, and the event map they are wired by.
// Guarantees: within each phase (Awake, Start, the updates) a lower order runs first, so with these
// values the level is cloned before the squad looks for its path, every subscriber subscribes before
// Game_Controller raises the first Home in its Start, and subscribers of one event run in the order
// listed below. Every component returns its constant from ExecutionOrder(); never hard-code a number.
#pragma once

namespace game::order {

// Why one number per class is enough: the runtime wakes a scene batch in order (Awake), then runs the
// pending Starts in order, so the same ranking fixes both the creation step and the subscriptions.
//
// 1. Registries first, so every later Awake or Start can reach them.
inline constexpr int Reference_Manager = -1000;
inline constexpr int Global_Events = -1000;
inline constexpr int Sound_Manager = -900;
inline constexpr int Particle_Manager = -900;
inline constexpr int Bullet_Pooler = -900;
inline constexpr int Cash_Manager = -900;
// Applies the stored music and sound settings to Sound_Manager's sources in its Awake.
inline constexpr int Settings_Panel = -890;
// The ad manager creates its banner view in its Start, before the splash asks for the banner in its.
inline constexpr int MediationManager = -1100;

// 2. The subscribers of Game_Controller's and Global_Events' events, in the order their handlers must
//    run. Level_Manager sits here as well: its Awake clones the level before Character_Controller's
//    Awake looks for the path below the level container, and its pass handler (the level advance)
//    runs before UI_Manager's, whose interstitial rule reads the advanced level number.
//    Character_Controller comes before Shooting_Mechanic, so on OnEnterMergeArea the squad switches
//    its insects to idle while Shooting_Mechanic::IsMissionStarted is still set.
inline constexpr int Cameras_Controller = -300;
inline constexpr int Main_Canvas_Controller = -290;
inline constexpr int Level_Manager = -280;
inline constexpr int UI_Manager = -270;
inline constexpr int Character_Controller = -260;
inline constexpr int Pet_Controller = -250;
inline constexpr int Shooting_Mechanic = -240;
// Raises OnCharacterUpgrade in its Start: after Shooting_Mechanic has subscribed to it.
inline constexpr int Upgrade_Manager = -230;

// 3. Everything else (level content, screens, pickups, services): the default.
inline constexpr int Default = 0;

// 4. Last: Game_Controller raises Home in its Start, which must come after every subscription above.
//    Its Awake (Instance, changeGameState) is therefore also last in a scene's wake; nothing reads
//    Game_Controller::Instance before its own Start.
inline constexpr int Game_Controller = 1000;

}  // namespace game::order

// The event map. Each subscriber adds its handlers in its Start, in the order given, and never removes
// them (the lists die with the scene). "[here]" marks handlers this code base already adds.
//
// Game_Controller::Instance events (handler order = the orders above, then within a component as listed):
//   OnHome:         Cameras_Controller.OnHome; Main_Canvas_Controller.OnHome;
//                   UI_Manager.OnHome, then UI_Manager.CheckForBonusLevel; Character_Controller.OnHome
//   OnMissionStart: Cameras_Controller.OnMissionStart; Main_Canvas_Controller.OnMissionStart;
//                   UI_Manager.OnMissionStart; Character_Controller.OnMissionStart;
//                   Shooting_Mechanic.OnMissionStart
//   OnWallSmashing: Cameras_Controller.OnWallSmashing
//   OnMissionPass:  Main_Canvas_Controller.OnMissionPass; Level_Manager.OnMissionPass [here];
//                   UI_Manager.OnMissionPass; Character_Controller.OnMissionPass;
//                   Pet_Controller.OnMissionPass; Shooting_Mechanic.OnMissionPass
//   OnMissionFail:  Main_Canvas_Controller.OnMissionFail; UI_Manager.OnMissionFail;
//                   Character_Controller.OnMissionFail; Pet_Controller.OnMissionFail;
//                   Shooting_Mechanic.OnMissionFail
//   OnNewSkin:      UI_Manager.OnNewSkin; Character_Controller.OnNewSkin; Shooting_Mechanic.OnNewSkin
//
// Reference_Manager::instance->Global_Events events:
//   OnNewSpiderAdded: Character_Controller.GetAnimators; Shooting_Mechanic.UpdateShootPoints
//   OnEnterMergeArea: Cameras_Controller.OnEnterMergeArea; Character_Controller.OnEnterMergeArea;
//                     Shooting_Mechanic.OnEnterMergeArea
//   OnExitMergeArea:  Cameras_Controller.OnExitMergeArea; Character_Controller.OnExitMergeArea;
//                     Shooting_Mechanic.OnExitMergeArea
//   OnEnterMergeGate: Character_Controller.OnEnterMergeGate
//   OnCharacterUpgrade: Shooting_Mechanic.INIT
//
// Within one component, the order of its own Add calls:
//   Cameras_Controller: OnHome, OnMissionStart, OnEnterMergeArea, OnExitMergeArea, OnWallSmashing
//   UI_Manager: OnHome -> OnHome, OnHome -> CheckForBonusLevel, OnMissionStart, OnMissionFail,
//               OnMissionPass, OnNewSkin
//   Character_Controller: OnHome, OnMissionStart, OnMissionFail, OnMissionPass, OnNewSkin,
//                         OnNewSpiderAdded -> GetAnimators, OnEnterMergeArea, OnExitMergeArea,
//                         OnEnterMergeGate
//   Pet_Controller: OnMissionFail, OnMissionPass
//   Shooting_Mechanic: OnMissionStart, OnMissionFail, OnMissionPass, OnNewSkin, OnNewSpiderAdded,
//                      OnEnterMergeArea, OnExitMergeArea, OnCharacterUpgrade
//   Level_Manager: OnMissionPass
//
// Who asks for states (through Game_Controller::Instance->changeGameState): Game_Controller (Home, in
// its Start), UI_Manager (MissionStart on Play; MissionPass from OnNewSkin past the last skin and from
// OpenNewSkin), Wall_Smashing (WallSmashing), Spikes (MissionFail), Finish_Point (NewSkin),
// BreakLogic (MissionPass). Only the first MissionPass and the first MissionFail of a scene act.
