// The launcher's realtime service: its Node processes start on free ports, answer matchmaking,
// share rooms through the Redis started for them, and stop cleanly with the launcher.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "launcher/realtime_launch.h"
#include "service_test_support.h"

using namespace ServiceTests;
using Expo::Services::Realtime::RealtimeLaunch;
using Expo::Services::Realtime::RealtimeLaunchOptions;

namespace {

// Left without its closing brace so each test can finish it: kZone + "}" is a plain request, and
// kZone + R"(, "roomName": "Hall1"})" is the same request with a room name added.
const std::string kZone = R"({"gameVersion": "1.0", "Scene": "Exterior Scene", "nickName": "ann")";

RealtimeLaunchOptions Quiet(int processes) {
    RealtimeLaunchOptions options;
    options.processes = processes;
    options.logLevel = "warning";
    return options;
}

// Runs a shell lookup with its output thrown away; the shell's "command -v" ends with status 0
// when redis-server is on the PATH.
bool HaveRedis() {
    return std::system("command -v redis-server >/dev/null 2>&1") == 0;
}

TEST(RealtimeLaunch, OneProcessAnswersMatchmakingAndStopsCleanly) {
    RealtimeLaunch realtime(Quiet(1));
    auto urls = realtime.Start();
    ASSERT_EQ(urls.size(), 1u);
    ASSERT_EQ(realtime.Ports().size(), 1u);
    // Copied before Stop(), because Ports() is empty afterwards and the last check still needs the
    // number.
    const int port = realtime.Ports()[0];
    EXPECT_EQ(urls[0], "ws://127.0.0.1:" + std::to_string(port));
    // A single process has no other to share rooms with, so it reports no Redis address.
    EXPECT_TRUE(realtime.RedisUrl().empty());

    TestClient client(port);
    // Nothing has created a room yet, and a join does not create one: it is refused with 4211.
    Json none = client.PostJson("/matchmake/join/zone", kZone + "}").json();
    EXPECT_EQ(none["code"], 4211) << none.dump();
    Json seat =
        client.PostJson("/matchmake/create/zone", kZone + R"(, "roomName": "Exterior Scene1"})").json();
    ASSERT_TRUE(seat["sessionId"].is_string()) << seat.dump();
    EXPECT_EQ(seat["room"]["name"], "zone");
    EXPECT_EQ(seat["room"]["metadata"]["roomName"], "Exterior Scene1");
    // This body leaves out gameVersion and nickName, and is refused with the same code although
    // the call before it created a room for the scene.
    Json bad = client.PostJson("/matchmake/join/zone", R"({"Scene": "Exterior Scene"})").json();
    EXPECT_EQ(bad["code"], 4211) << bad.dump();

    EXPECT_TRUE(realtime.Stop()) << "every process exits with status 0";
    EXPECT_TRUE(realtime.Ports().empty());
    // The request has to fail at connection level; an HTTP error answer would mean something still
    // listens on the port.
    EXPECT_TRUE(TestClient(port).PostJson("/matchmake/join/zone", kZone + "}").transportError);
}

TEST(RealtimeLaunch, SeveralProcessesShareRoomsThroughTheirRedis) {
    if (!HaveRedis()) {
        GTEST_SKIP() << "redis-server is not installed";
    }
    RealtimeLaunch realtime(Quiet(2));
    auto urls = realtime.Start();
    ASSERT_EQ(urls.size(), 2u);
    ASSERT_FALSE(realtime.RedisUrl().empty());
    const auto ports = realtime.Ports();
    Json created =
        TestClient(ports[0]).PostJson("/matchmake/create/zone", kZone + R"(, "roomName": "Hall1"})").json();
    ASSERT_TRUE(created["sessionId"].is_string()) << created.dump();
    // Entering through the other process reserves a seat in the same room, at its process.
    Json joined = TestClient(ports[1]).PostJson("/matchmake/join/zone", kZone + "}").json();
    ASSERT_TRUE(joined["sessionId"].is_string()) << joined.dump();
    EXPECT_EQ(joined["room"]["roomId"], created["room"]["roomId"]);
    EXPECT_EQ(joined["room"]["publicAddress"], "127.0.0.1:" + std::to_string(ports[0]));
    // The name was taken through the first process, so this refusal from the second shows that
    // names are compared across processes.
    Json taken =
        TestClient(ports[1]).PostJson("/matchmake/create/zone", kZone + R"(, "roomName": "Hall1"})").json();
    EXPECT_EQ(taken["code"], 32766) << taken.dump();

    EXPECT_TRUE(realtime.Stop());
    EXPECT_TRUE(realtime.RedisUrl().empty());
}

TEST(RealtimeLaunch, AMissingPackageIsAClearError) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("expo-realtime-empty-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto options = Quiet(1);
    options.serviceDir = dir.string();
    RealtimeLaunch realtime(options);
    try {
        realtime.Start();
        // Reached only when Start() returns normally; this records the failure without throwing,
        // so the folder is still removed below.
        ADD_FAILURE() << "started without a package";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("the realtime service is missing"), std::string::npos)
            << e.what();
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
