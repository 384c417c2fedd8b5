// The client host installs the realtime services the settings name.
#include <gtest/gtest.h>

#include "platform/colyseus/colyseus_chat.h"
#include "platform/colyseus/colyseus_realtime.h"
#include "platform/headless/local_chat.h"
#include "platform/headless/local_realtime.h"
#include "runner/client_host.h"

namespace {

using namespace Expo::Platform;

TEST(ClientHostRealtime, TheConfiguredServiceIsInstalledAndTheInProcessOneWithoutIt) {
    struct Case {
        std::string url;
        bool colyseus;
    };
    for (const Case& c : {Case{"http://127.0.0.1:2567", true}, Case{"", false}}) {
        Expo::Runner::ClientOptions options;
        options.config.realtimeUrl = c.url;
        options.config.gameVersion = "7";
        options.clock = Expo::Runner::ClockMode::Virtual;
        options.registerScenes = [](const Config&) {};
        Expo::Runner::ClientHost host(std::move(options));
        EXPECT_EQ(dynamic_cast<ColyseusRealtimeService*>(&Realtime::Service()) != nullptr, c.colyseus)
            << c.url;
        EXPECT_EQ(dynamic_cast<ColyseusChatService*>(&RealtimeChat::Service()) != nullptr, c.colyseus)
            << c.url;
        EXPECT_EQ(dynamic_cast<LocalRealtimeService*>(&Realtime::Service()) != nullptr, !c.colyseus) << c.url;
        EXPECT_EQ(dynamic_cast<LocalChatService*>(&RealtimeChat::Service()) != nullptr, !c.colyseus) << c.url;
    }
    // The host takes its services with it.
    EXPECT_EQ(dynamic_cast<ColyseusRealtimeService*>(&Realtime::Service()), nullptr);
    EXPECT_EQ(dynamic_cast<LocalChatService*>(&RealtimeChat::Service()), nullptr);
}

}  // namespace
