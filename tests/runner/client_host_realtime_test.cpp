// The client host installs the realtime services the settings name.
#include <gtest/gtest.h>

#include "platform/colyseus/colyseus_chat.h"
#include "platform/colyseus/colyseus_realtime.h"
#include "platform/engine.h"
#include "platform/headless/local_chat.h"
#include "platform/headless/local_realtime.h"
#include "platform/voice.h"
#include "runner/client_host.h"

#include <unistd.h>
#include <filesystem>

namespace {

using namespace Expo::Platform;

// Builds client hosts from small settings and looks at the global service accessors to see what
// was installed. A set realtimeUrl must bring the Colyseus realtime and chat services, an empty
// one the local pair. The voice test starts a host fully, compares the voice transport with the
// one of the realtime service, and then looks at what stays behind. Because the services are
// global, hosts that must be gone live in inner scopes, and the checks after a scope read the
// state their destructors left.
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
        // Start is not called, so the constructor alone must install the services. The host dies
        // at the end of the turn, before the next case builds its own.
        Expo::Runner::ClientHost host(std::move(options));
        // The cast takes an address because a failed pointer cast gives null, while a failed
        // reference cast would throw.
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

// The voice devices of the settings go over the installed service's rooms, and the mix
// file is whole once the host is gone; a microphone file that cannot be read stops the start.
TEST(ClientHostRealtime, TheSettingsVoiceDevicesUseTheRoomsCarrierAndTheMixIsWrittenAtShutdown) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("expo-host-voice-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // Both hosts get the same settings apart from the microphone, so a different outcome of Start
    // comes from that one value.
    auto options = [&](const std::string& microphone) {
        Expo::Runner::ClientOptions o;
        o.config.gameVersion = "7";
        o.config.dataFolder = (folder / "data").string();
        o.config.voiceMicrophone = microphone;
        o.config.voiceOutputFile = (folder / "heard.wav").string();
        o.clock = Expo::Runner::ClockMode::Virtual;
        o.registerScenes = [](const Config&) { SceneManager::Register("Empty", [](Scene) {}); };
        o.firstScene = "Empty";
        return o;
    };
    {
        Expo::Runner::ClientHost host(options("tone:440"));
        ASSERT_TRUE(host.Start());
        EXPECT_EQ(Voice::Client()->transport(), &Realtime::Service().Voice());
        ASSERT_NE(Voice::Client()->microphone(), nullptr);
        EXPECT_NE(Voice::Client()->microphone()->Describe().find("440"), std::string::npos);
        EXPECT_NE(Voice::Client()->output(), nullptr);
    }
    EXPECT_EQ(Voice::Client()->transport(), nullptr);                  // the host took its client with it
    // 44 bytes are the header of a plain PCM WAV file: 12 for RIFF, 24 for the format chunk and 8
    // for the head of the data chunk, with no samples after it.
    EXPECT_EQ(std::filesystem::file_size(folder / "heard.wav"), 44u);  // a whole file, nothing heard

    // Nothing writes missing.wav, so there is no file to open. The constructor still succeeds, and
    // Start returns the failure.
    Expo::Runner::ClientHost host(options("file:" + (folder / "missing.wav").string()));
    const Result<void> started = host.Start();
    ASSERT_FALSE(started);
    EXPECT_NE(started.Error().find("voiceMicrophone"), std::string::npos) << started.Error();
    EXPECT_EQ(Voice::Client()->microphone(), nullptr);
    std::filesystem::remove_all(folder);
}

}  // namespace
