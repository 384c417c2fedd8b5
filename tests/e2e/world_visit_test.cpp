// Into the shared world and back, driven by a visitor script as the demo runs the client:
// the real HTTP client against the stand-in exhibition backend (live count included) and
// the in-process realtime service the client host installs when no realtime peer runs.
#include <cstdlib>
#include <iostream>

#include "e2e/visit_support.h"
#include "platform/engine.h"
#include "scenes/register_all.h"
#include "world/MultiplayerCounterManager.h"

using namespace Expo::Platform;

namespace {

struct WorldVisit : E2e::VisitFixture {
    std::size_t Find(const std::string& fragment) const { return transcript.str().find(fragment); }
};

}  // namespace

TEST_F(WorldVisit, FromTheLobbyIntoTheExteriorThroughAHallEntranceAndBackWithoutAPopup) {
    StartPeers("1.0");
    Expo::Runner::ClientOptions options;
    options.config = ClientConfig("1.0");
    const Expo::Runner::RunResult visit = Visit(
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
        "wait scene \"Menu Scene\" within 20s\n",
        std::move(options));
    ASSERT_TRUE(visit.ok) << "line " << visit.line << ": " << visit.reason << "\n" << transcript.str();
    if (std::getenv("EXPO_SHOW_TRANSCRIPT"))
        std::cerr << transcript.str();
    EXPECT_EQ(Find("popup"), std::string::npos) << transcript.str();
    EXPECT_NE(Find("scene added \"Exterior Scene\""), std::string::npos) << transcript.str();
    EXPECT_NE(Find("room \"Exterior Scene"), std::string::npos) << transcript.str();
    EXPECT_NE(Find("joined, 1 player"), std::string::npos) << transcript.str();
    EXPECT_NE(Find("room \"Exhibitor_Hall_0"), std::string::npos) << transcript.str();
    EXPECT_NE(Find("Avatar at ("), std::string::npos) << transcript.str();
    EXPECT_FALSE(
        Zelvo::Project::Scripts::Menu_Scene::MultiplayerCounter::MultiplayerCounterManager::s_counted)
        << "the visitor is no longer counted live";
}
