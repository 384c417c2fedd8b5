// Entering the world: zone loading, the room of the zone, spawning, the live count,
// leaving; and the known faults of these paths.
#include <gtest/gtest.h>

#include "platform/files.h"
#include "world/CharacterTriggerController.h"
#include "world/PrepareMultiPlayer.h"
#include "world_fixture.h"

namespace {

using namespace Expo::Platform;
using namespace WorldTest;
using Zelvo::Project::Scripts::Multiplayer::SceneSwitchType;

class WorldSession : public Fixture {};

TEST_F(WorldSession, ExteriorIsEnteredInARoomWithTheAvatarSpawnedAndTheLoaderHidden) {
    CreateHolders();
    OpenWorld("Exterior Scene");
    Wait(3.0);
    EXPECT_TRUE(SceneManager::GetSceneByName("Exterior Scene").isLoaded());
    EXPECT_FALSE(service->InRoom()) << "the room waits for the live count, 2.5 s after the load";
    EXPECT_FALSE(LoaderHidden());
    RunUntil([&] { return Entered(); }, 1000);
    EXPECT_TRUE(service->InRoom());
    EXPECT_EQ(service->CurrentRoomName().rfind("Exterior Scene", 0), 0u) << service->CurrentRoomName();
    EXPECT_EQ(service->CurrentRoomProperties().at("Scene"), "Exterior Scene");
    EXPECT_EQ(service->NickName(), "Nadia");
    GameObject* avatar = Hub()->player.get();
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(avatar->tag(), "Player");
    ASSERT_NE(avatar->GetComponent<NetworkView>(), nullptr);
    EXPECT_TRUE(avatar->GetComponent<NetworkView>()->IsMine());
    EXPECT_TRUE(Hub()->controllerCanvas->activeSelf());
    EXPECT_TRUE(Hub()->isMultiplayerConnected);
    EXPECT_EQ(liveCount, 1);
    EXPECT_EQ(countReads, 1);
    EXPECT_EQ(MP::additiveSceneType, Zelvo::Project::Scripts::Multiplayer::AdditiveSceneType::NetworkScene);
    EXPECT_TRUE(Files::Exists(Zelvo::Project::Scripts::Core::AllUrls::ConnectionDataDestination));
}

}  // namespace
