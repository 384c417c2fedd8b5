// The world visit that the in-process and the real realtime service both carry: from
// the lobby into the exterior, through the hall entrance into a hall drawn at random,
// and back to the lobby with the lobby button.
#pragma once

namespace E2e {

inline constexpr const char* kWorldHallAndBack =
    "wait scene \"Auth Scene\" within 40s\n"
    "wait visible SignInPanel\n"
    "type PhoneInput \"01711000000\"\n"
    "tap SignInButton\n"
    "wait visible OtpPanel within 10s\n"
    "code OtpInput \"+8801711000000\"\n"
    "tap SubmitOtpButton\n"
    "wait scene \"Character Customization Scene\" within 20s\n"
    "wait visible PlayButton\n"
    "tap PlayButton\n"
    "wait scene \"Menu Scene\" within 20s\n"
    "tap ExteriorButton\n"
    "wait scene \"MultiplayerBaseScene\" within 10s\n"
    "wait scene \"Exterior Scene\" within 10s\n"
    "wait room within 30s\n"
    "wait visible Joystick within 10s\n"
    "dump\n"
    "joystick up for 2s\n"
    "wait inside HallEntrance\n"
    "wait visible RandomGalleryButton\n"
    "tap RandomGalleryButton\n"
    "wait near HallCentre 30 within 30s\n"
    "wait room within 30s\n"
    "wait visible Joystick within 10s\n"
    "drag camera 100 0\n"
    "joystick up for 1s\n"
    "dump\n"
    "tap LobbyButton\n"
    "wait scene \"Menu Scene\" within 20s\n";

}  // namespace E2e
