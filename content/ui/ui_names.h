// The names of the screen objects that other code finds by name: the autoplay bot clicks buttons by
// GameObject name, tests and screenshots look panels up. Keep them stable; change them only here.
#pragma once

namespace content::ui_names {

// Canvases.
inline constexpr const char* MainCanvas = "Main_Canvas";
inline constexpr const char* SplashCanvas = "Splash_Canvas";

// Buttons.
inline constexpr const char* Play = "Button_Play";
inline constexpr const char* Claim = "Claim_Button";
inline constexpr const char* NoThanks = "NoThanks_Button";
inline constexpr const char* Retry = "Retry_Button";
inline constexpr const char* TakeSkin = "Take_Skin_Button";
inline constexpr const char* Continue = "Continue_Button";
// The shop's cards (cash), their ad overlays and their caps, in the order power, fire rate, range.
inline constexpr const char* UpgradeButtons[3] = {"Upgrade_Power", "Upgrade_FireRate", "Upgrade_Range"};
inline constexpr const char* UpgradeAdButtons[3] = {"Upgrade_Power_Ad", "Upgrade_FireRate_Ad", "Upgrade_Range_Ad"};
inline constexpr const char* UpgradeCovers[3] = {"Upgrade_Power_Max", "Upgrade_FireRate_Max", "Upgrade_Range_Max"};
inline constexpr const char* UpgradeLevelTexts[3] = {"Power_Level_Text", "FireRate_Level_Text", "Range_Level_Text"};
inline constexpr const char* UpgradePriceTexts[3] = {"Power_Price_Text", "FireRate_Price_Text", "Range_Price_Text"};
inline constexpr const char* SettingsGear = "Settings_Gear";
inline constexpr const char* SettingsClose = "Settings_Close";
inline constexpr const char* SettingsPrivacy = "Settings_Privacy";  // reopens the consent form
// The switches, in the order music, sound, vibration.
inline constexpr const char* SettingSwitches[3] = {"Switch_Music", "Switch_Sound", "Switch_Vibration"};

// Panels and pieces.
inline constexpr const char* PanelHome = "Panel_Home";
inline constexpr const char* PanelGameplay = "Panel_Gameplay";
inline constexpr const char* PanelMissionPassed = "Panel_MissionPassed";
inline constexpr const char* PanelMissionFail = "Panel_MissionFail";
inline constexpr const char* PanelNewSkin = "Panel_NewSKin";
inline constexpr const char* PanelBonusLevel = "Panel_BonusLevel";
inline constexpr const char* PanelConfetti = "Panel_Confetti";
inline constexpr const char* PanelShop = "Panel_Shop";
inline constexpr const char* PanelSettings = "Panel_Settings";
inline constexpr const char* Settings = "Settings";
inline constexpr const char* LevelText = "Level_Text";
inline constexpr const char* CashDisplay = "Cash_Display";
inline constexpr const char* CashIcon = "Cash_Icon";
inline constexpr const char* CashText = "Cash_Text";
inline constexpr const char* RewardImages = "Reward_Images";
inline constexpr const char* SkinPreview = "Skin_Preview";
inline constexpr const char* LoadingSlider = "Loading_Slider";

}  // namespace content::ui_names
