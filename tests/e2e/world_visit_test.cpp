// Into the shared world and back, driven by a visitor script as the demo runs the client:
// the real HTTP client against the stand-in exhibition backend (live count included) and
// the in-process realtime service the client host installs when no realtime peer runs.
#include <cstdlib>
#include <iostream>

#include "e2e/visit_support.h"
#include "e2e/world_visit.h"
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
    const Expo::Runner::RunResult visit = Visit(E2e::kWorldHallAndBack, std::move(options));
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
