// The client over TLS for real: the stand-in exhibition backend, chat backend and push
// relay serve https and wss with a certificate from a throw-away authority made by
// scripts/make_test_certs. With the authority named as the client's CA bundle a visitor
// signs in, the chat socket and the push relay connect; without it the app trusts only
// the system's store, refuses the backend's certificate, and a sign-in ends at its
// failure popup.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/AppManager.h"
#include "chat/WebSocketConnectionManager.h"
#include "e2e/visit_support.h"
#include "platform/log.h"
#include "platform/websocket.h"
#include "push/push_relay.h"

namespace {

using namespace Expo::Platform;
namespace fs = std::filesystem;

struct TlsVisit : E2e::VisitFixture {
    fs::path certs;
    std::unique_ptr<Expo::Services::Push::PushRelay> relay;

    void SetUp() override {
        certs = folder.path / "tls";
        const std::string script = std::string(EXPO_TEST_FIXTURES) + "/../../scripts/make_test_certs";
        ASSERT_EQ(std::system(("'" + script + "' '" + certs.string() + "'").c_str()), 0)
            << "scripts/make_test_certs failed (is openssl installed? scripts/setup installs it)";
        const std::string cert = (certs / "server.pem").string();
        const std::string key = (certs / "server.key").string();

        peerSettings = E2e::PeerSettings(tokenUser, tokenPassword, "1.0");
        peerSettings.tlsCertificateFile = cert;
        peerSettings.tlsKeyFile = key;
        exhibition = std::make_unique<Expo::Services::Exhibition::ExhibitionServer>(peerSettings, users);
        exhibition->Start("127.0.0.1", 0);
        Expo::Services::Chat::ChatServerOptions chatOptions;
        chatOptions.tlsCertificateFile = cert;
        chatOptions.tlsKeyFile = key;
        chat = std::make_unique<Expo::Services::Chat::ChatServer>(chatOptions, exhibition->Directory());
        chatPort = chat->Start();
        ASSERT_NE(chatPort, 0) << "the chat backend did not start over TLS";
        Expo::Services::Push::PushRelayOptions relayOptions;
        relayOptions.tlsCertificateFile = cert;
        relayOptions.tlsKeyFile = key;
        relay = std::make_unique<Expo::Services::Push::PushRelay>(relayOptions);
        ASSERT_NE(relay->Start(), 0) << "the push relay did not start over TLS";
    }
    void TearDown() override {
        client.reset();
        relay->Stop();
    }

    // The client's settings for the peers over TLS; the peers' addresses are "localhost",
    // the name their certificate carries.
    Config TlsConfig(bool trustTheAuthority) {
        Config config = ClientConfig("1.0");
        auto local = [](std::string url) {
            const std::size_t at = url.find("127.0.0.1");
            return at == std::string::npos ? url : url.replace(at, 9, "localhost");
        };
        EXPECT_EQ(BackendUrl().rfind("https://", 0), 0u) << BackendUrl();
        const std::string backend = local(BackendUrl());
        const std::string chatHost = "localhost:" + std::to_string(chatPort);
        config.backendBaseUrl = backend;
        config.flagServiceBaseUrl = backend + "/flags";
        config.hostedVideoApiBaseUrl = backend;
        config.homePage = backend + "/";
        config.chatHost = chatHost;
        config.chatRestBaseUrl = "https://" + chatHost;
        config.chatSocketUrl = "wss://" + chatHost + "/ws?authToken=";
        config.pushRelayUrl = local(relay->SocketUrl());
        EXPECT_EQ(config.pushRelayUrl.rfind("wss://", 0), 0u) << config.pushRelayUrl;
        config.caBundle = trustTheAuthority ? (certs / "ca.pem").string() : std::string();
        return config;
    }
    static Expo::Runner::ClientOptions Options(Config config) {
        Expo::Runner::ClientOptions options;
        options.config = std::move(config);
        return options;
    }
};

// A returning visitor asks for a code by phone.
const std::string kAskForACode =
    "wait scene \"Auth Scene\" within 40s\n"
    "wait visible SignInPanel\n"
    "set PhoneToggle on\n"
    "type PhoneInput 01711000000\n"
    "tap SignInButton\n";

TEST_F(TlsVisit, WithTheAuthorityAVisitorSignsInAndTheSocketsConnect) {
    const Expo::Runner::RunResult r = Visit(kAskForACode +
                                                "wait visible OtpPanel within 15s\n"
                                                "code OtpInput \"+8801711000000\" within 15s\n"
                                                "tap SubmitOtpButton\n"
                                                "wait scene \"Character Customization Scene\" within 30s\n"
                                                "wait visible PlayButton\n",
                                            Options(TlsConfig(true)));
    ASSERT_TRUE(r.ok) << "line " << r.line << ": " << r.reason << "\n" << transcript.str();
    EXPECT_EQ(transcript.str().find("popup"), std::string::npos) << transcript.str();
    // The chat socket (opened at sign-in) and the push relay both came up over wss.
    auto* socket = Zelvo::Project::WebSocket::Scripts::Connection::WebSocketConnectionManager::Instance();
    ASSERT_NE(socket, nullptr);
    ASSERT_NE(socket->websocket, nullptr);
    EXPECT_TRUE(
        client->engine().RunUntil([&] { return socket->websocket->State() == WebSocketState::Open; }, 20000));
    EXPECT_TRUE(client->engine().RunUntil(
        [] {
            auto* app = Zelvo::Project::Scripts::Core::AppManager::Instance();
            return app != nullptr && !app->fcmToken.empty();
        },
        20000))
        << "no push token came from the relay over wss";
}

TEST_F(TlsVisit, WithoutTheAuthorityTheClientRefusesTheBackendAndShowsTheFailure) {
    LogCapture log;
    const Expo::Runner::RunResult r =
        Visit(kAskForACode + "wait popup \"Sing Up Failed!\" within 30s\n", Options(TlsConfig(false)));
    ASSERT_TRUE(r.ok) << "line " << r.line << ": " << r.reason << "\n" << transcript.str();
    EXPECT_TRUE(log.Contains("Unable to complete SSL connection")) << log.Joined();
    EXPECT_EQ(transcript.str().find("Character Customization Scene"), std::string::npos) << transcript.str();
}

}  // namespace
