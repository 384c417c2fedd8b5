// End-to-end visits: the stand-in peers started in this process on loopback port 0,
// a client settings text for them with fresh secrets, and the whole client (real
// HTTP, fast-forward clock) driven by a visitor script. A failing visit's transcript
// goes into the test's failure message.
#pragma once

#include <gtest/gtest.h>
#include <algorithm>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "chat/chat_server.h"
#include "common/user_store.h"
#include "e2e/peer_settings.h"
#include "exhibition/exhibition_server.h"
#include "exhibition/settings.h"
#include "platform/config.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/result.h"
#include "runner/client_host.h"
#include "runner/script.h"

namespace E2e {

inline std::string RandomHex(std::size_t bytes) {
    std::random_device device;
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < bytes; ++i) {
        const unsigned v = device() & 0xffu;
        out += kDigits[v >> 4];
        out += kDigits[v & 0xfu];
    }
    return out;
}

inline std::string RandomDigits(std::size_t count) {
    std::random_device device;
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        out += static_cast<char>('0' + device() % 10);
    }
    return out;
}

// A folder of its own under the system's temporary folder, removed at the end.
struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        path = std::filesystem::temp_directory_path() / ("expo-e2e-" + RandomHex(8));
        std::filesystem::create_directories(path);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
};

// The whole text of a file (a transcript a visitor process wrote); empty when it cannot be read.
inline std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The demo visit (scripts/demo.visit) for a visitor alone in the world: its waits for
// the second visitor (`wait room N` with N above 1, `wait player`), whom only the demo
// launcher runs, are left out. Empty when the file cannot be read.
inline std::string DemoVisitAlone() {
    std::ifstream file(std::string(EXPO_TEST_FIXTURES) + "/../../scripts/demo.visit");
    std::string visit;
    for (std::string line; std::getline(file, line);) {
        // The conversation with the other visitor needs the other visitor.
        static const char* const kChatWithOthers[] = {
            "wait chat ",     "wait request ",           "wait message ",
            "tap ChatButton", "tap AcceptRequestButton", "type ChatInput ",
            "tap SendButton", "tap CloseChatButton"};
        const bool chatting = std::any_of(std::begin(kChatWithOthers), std::end(kChatWithOthers),
                                          [&](const char* step) { return line.rfind(step, 0) == 0; });
        const bool forOthers =
            chatting || line.rfind("wait player ", 0) == 0 ||
            (line.rfind("wait room ", 0) == 0 && line.size() > 10 && line[10] >= '2' && line[10] <= '9');
        if (forOthers) {
            continue;
        }
        visit += line + "\n";
    }
    return visit;
}

struct VisitFixture : ::testing::Test {
    TempFolder folder;
    std::string tokenUser = "e2e-app";
    std::string tokenPassword = RandomHex(16);
    Expo::Services::UserStore users{":memory:"};
    Expo::Services::Exhibition::ExhibitionSettings peerSettings;  // What the exhibition backend runs with.
    std::unique_ptr<Expo::Services::Exhibition::ExhibitionServer> exhibition;
    std::unique_ptr<Expo::Services::Chat::ChatServer> chat;
    std::uint16_t chatPort = 0;
    std::ostringstream transcript;
    std::unique_ptr<Expo::Runner::ClientHost> client;

    VisitFixture() { Expo::Platform::Log::SetConsoleLevel("off"); }
    ~VisitFixture() override {
        client.reset();  // The client first: its requests end before the server goes.
        if (chat) {
            chat->Stop();
        }
        if (exhibition) {
            exhibition->Stop();
        }
    }

    // Starts both backends; serverAppVersion is what the exhibition backend announces.
    void StartPeers(const std::string& serverAppVersion = "1.0") {
        peerSettings = PeerSettings(tokenUser, tokenPassword, serverAppVersion);
        exhibition = std::make_unique<Expo::Services::Exhibition::ExhibitionServer>(peerSettings, users);
        exhibition->Start("127.0.0.1", 0);
        chat = std::make_unique<Expo::Services::Chat::ChatServer>(Expo::Services::Chat::ChatServerOptions{},
                                                                  exhibition->Directory());
        chatPort = chat->Start();
        ASSERT_NE(chatPort, 0) << "the chat backend did not start";
    }

    std::string BackendUrl() const { return exhibition->BaseUrl(); }

    std::string realtimeUrl;  // The realtime service the clients use (empty: the in-process one).

    // The client's settings for the running peers, with fresh secrets.
    Expo::Platform::Config ClientConfig(const std::string& appVersion = "1.0") {
        auto config = Expo::Platform::Config::FromText(
            ClientSettingsText(appVersion), folder.path, [](const std::string&) {
                return std::optional<std::string>();  // the machine's EXPO_* variables do not apply
            });
        EXPECT_TRUE(config.Ok()) << config.Error();
        return config.Ok() ? *config : Expo::Platform::Config{};
    }

    // The settings file's text for the running peers, with fresh secrets; dataFolder is
    // relative to the folder the file is read from.
    std::string ClientSettingsText(const std::string& appVersion = "1.0",
                                   const std::string& dataFolder = "client") {
        using Expo::Platform::Json::Value;
        const std::string backend = BackendUrl();
        const std::string chatAddress = "127.0.0.1:" + std::to_string(chatPort);
        const std::string text = Value::MakeObject()
                                     .Set("backendBaseUrl", backend)
                                     .Set("chatHost", chatAddress)
                                     .Set("chatRestBaseUrl", "http://" + chatAddress)
                                     .Set("chatSocketUrl", "ws://" + chatAddress + "/ws?authToken=")
                                     .Set("flagServiceBaseUrl", backend + "/flags")
                                     .Set("sessionCipherKey", RandomHex(16))
                                     .Set("sessionCipherIv", RandomDigits(16))
                                     .Set("tokenUserName", tokenUser)
                                     .Set("tokenPassword", tokenPassword)
                                     .Set("realtimeAppId", "e2e")
                                     .Set("realtimeChatAppId", "e2e")
                                     .Set("realtimeVoiceAppId", "e2e")
                                     .Set("realtimeRegion", "local")
                                     .Set("realtimeServer", "127.0.0.1:0")
                                     .Set("realtimeProtocol", "udp")
                                     .Set("realtimeChatHistory", 20)
                                     .Set("gameVersion", "1")
                                     .Set("maxCCU", 12)
                                     .Set("hostedVideoApiBaseUrl", backend)
                                     .Set("hostedVideoAccessToken", RandomHex(8))
                                     .Set("homePage", backend + "/")
                                     .Set("appVersion", appVersion)
                                     .Set("dataFolder", dataFolder)
                                     .Set("logLevel", "off")
                                     .Set("httpTimeoutSeconds", 30)
                                     .Set("socketTimeoutSeconds", 30)
                                     .Set("realtimeUrl", realtimeUrl)
                                     .Dump();
        return text;
    }

    // Starts the client with the given options (settings, scenes, first scene) on the
    // fast-forward clock, its transcript going into `transcript`; a client already
    // running ends first.
    Expo::Platform::Result<void> StartClient(Expo::Runner::ClientOptions options) {
        client.reset();
        options.clock = Expo::Runner::ClockMode::FastForward;
        options.transcript = &transcript;
        client = std::make_unique<Expo::Runner::ClientHost>(std::move(options));
        return client->Start();
    }

    // Starts the client with the given options and runs the visit.
    Expo::Runner::RunResult Visit(const std::string& script, Expo::Runner::ClientOptions options) {
        Expo::Runner::Script parsed = Expo::Runner::ParseScript(script);
        EXPECT_TRUE(parsed.ok()) << (parsed.ok() ? "" : parsed.errors.front().ToString());
        if (auto started = StartClient(std::move(options)); !started) {
            return Expo::Runner::RunResult{false, 0, started.Error()};
        }
        return client->RunScript(parsed);
    }
};

}  // namespace E2e
