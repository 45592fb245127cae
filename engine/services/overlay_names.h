// Names of the buttons that providers draw over the game (the built-in ads and consent dialog), for
// whoever presses them by name: the autoplay bot, screenshots, tests.
#pragma once

namespace sr::overlay_names {

inline constexpr const char* AdClose = "Ad_Close";            // close a full-screen ad
inline constexpr const char* AdSkip = "Ad_Skip";              // leave a rewarded ad before its reward
inline constexpr const char* AdContinue = "Ad_Continue";      // back to the game from an app-open ad
inline constexpr const char* AdLearnMore = "Ad_LearnMore";    // the ad's own call to action
inline constexpr const char* AdBanner = "Ad_Banner_Strip";    // the banner, clickable
inline constexpr const char* ConsentAgree = "Consent_Agree";
inline constexpr const char* ConsentDisagree = "Consent_Disagree";

}  // namespace sr::overlay_names
