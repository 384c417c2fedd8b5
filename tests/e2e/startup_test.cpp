// Start-up against the stand-in exhibition backend over real HTTP on loopback, with
// the fast-forward clock: the app goes from its first scene to "Auth Scene", or stays
// at the update popup when the backend announces a newer version.
#include <gtest/gtest.h>

#include <string>

#include "app/PopupScript.h"
#include "e2e/journey_support.h"
#include "platform/engine.h"
#include "scenes/StartScenes.h"

namespace {

using namespace Expo::Platform;
using Zelvo::Project::Scripts::Core::PopupScript;

class StartupTest : public E2e::JourneyFixture {
protected:
    // The peers announce announcedVersion; the app, version 1.2, starts at its splash.
    void LaunchAgainst(const std::string& announcedVersion) {
        StartPeers(announcedVersion);
        config = ClientConfig("1.2");
        Launch([](const Config& c) {
            Expo::Scenes::RegisterStartScenes(c);
            SceneManager::Register("Auth Scene", [](Scene) {});  // built elsewhere; a stand-in here
        });
    }
};

TEST_F(StartupTest, FromTheSplashToAuthScene) {
    LaunchAgainst("1.2");
    ASSERT_TRUE(RunUntil([] { return Active() == "App Version Check Scene"; }));
    EXPECT_GE(Time::time(), 14.0);  // the splash's time passed in engine time
    ASSERT_TRUE(RunUntil([] { return Active() == "Auth Scene"; }));
    EXPECT_EQ(PopupScript::s_popup.get(), nullptr);
}

TEST_F(StartupTest, ANewerServerVersionKeepsTheAppAtTheUpdatePopup) {
    LaunchAgainst("1.10");
    ASSERT_TRUE(RunUntil([] {
        auto* popup = PopupScript::s_popup.get();
        return popup != nullptr && popup->isVisible() && popup->title() == "Update App";
    }));
    const double shownAt = Time::time();
    ASSERT_TRUE(RunUntil([&] { return Time::time() > shownAt + 60; }));
    EXPECT_EQ(Active(), "App Version Check Scene");
    ASSERT_NE(PopupScript::s_popup.get(), nullptr);
    EXPECT_EQ(PopupScript::s_popup->title(), "Update App");
}

}  // namespace
