// "Auth Scene": sign-in with a one-time password, registration, the restored
// session and the country list.
//
// Names scripts use: panels "SignInPanel", "OtpPanel", "RegistrationPanel"; tabs
// "LoginTab", "RegisterTab"; toggles "PhoneToggle", "EmailToggle"; inputs
// "PhoneInput", "EmailInput", "OtpInput", "NameInput", "AgeInput", "RegPhoneInput";
// buttons "SignInButton", "SignUpButton", "SubmitOtpButton", "ResendOtpButton",
// "CompleteRegistrationButton", "CountryButton"; gender toggles "MaleToggle",
// "FemaleToggle", "OthersToggle"; country entries "Country_<code>" in "CountryList".
#pragma once

#include "platform/config.h"

namespace Expo::Scenes {

inline constexpr const char* kAuthScene = "Auth Scene";

// Registers the scene's builder with the current engine and installs the session
// cipher's vector from the settings.
void RegisterAuthScene(const Platform::Config& config);

}  // namespace Expo::Scenes
