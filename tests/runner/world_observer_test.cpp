// The transcript's room lines: joins with the room name and player count, players coming
// and going, leaving.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/engine.h"
#include "platform/headless/local_realtime.h"
#include "runner/transcript.h"
#include "runner/world_steps.h"

namespace {

using namespace Expo::Platform;
using Expo::Runner::Transcript;
using Expo::Runner::WorldObserver;

TEST(WorldObserver, WritesRoomJoinsPlayersAndLeaves) {
    Engine engine;
    auto rooms = std::make_shared<LocalRealtimeHub>();
    auto me = std::make_shared<LocalRealtimeService>(rooms);
    auto other = std::make_shared<LocalRealtimeService>(rooms);
    Subscription polledMe = engine.AddIoSource(*me);
    Subscription polledOther = engine.AddIoSource(*other);
    Realtime::ScopedService current(me);
    std::ostringstream out;
    Transcript transcript(out, [] { return 1.0; });
    WorldObserver observer(transcript);
    auto run = [&](const std::function<bool()>& done) { ASSERT_TRUE(engine.RunUntil(done, 200)); };

    RoomOptions options;
    options.customRoomProperties = {{"Scene", "Exterior Scene"}};
    options.customRoomPropertiesForLobby = {"Scene"};
    me->SetNickName("Nadia");
    other->SetNickName("Rafi");
    me->ConnectUsingSettings({});
    other->ConnectUsingSettings({});
    run([&] { return me->IsConnectedAndReady() && other->IsConnectedAndReady(); });
    me->CreateRoom("Exterior Scene42", options);
    run([&] { return me->InRoom(); });
    other->JoinRandomRoom({{"Scene", "Exterior Scene"}}, 0);
    run([&] { return me->PlayerListOthers().size() == 1; });
    engine.RunFrame(1.0 / 60);
    other->LeaveRoom();
    run([&] { return me->PlayerListOthers().empty(); });
    engine.RunFrame(1.0 / 60);
    me->LeaveRoom();
    run([&] { return !me->InRoom(); });
    engine.RunFrame(1.0 / 60);

    const std::string text = out.str();
    const auto at = [&](const char* line) { return text.find(line); };
    ASSERT_NE(at("room \"Exterior Scene42\" joined, 1 player"), std::string::npos) << text;
    ASSERT_NE(at("player \"Rafi\" entered, 2 players"), std::string::npos) << text;
    ASSERT_NE(at("player \"Rafi\" left, 1 player"), std::string::npos) << text;
    ASSERT_NE(at("room left"), std::string::npos) << text;
    EXPECT_LT(at("joined"), at("entered"));
    EXPECT_LT(at("entered"), at("left, 1 player"));
    EXPECT_LT(at("left, 1 player"), at("room left"));
}

}  // namespace
