// A peer that accepts the WebSocket and then goes silent (no frame, no answer to a
// ping, the TCP connection left up) is reported as gone within the socket time limit:
// the chat socket raises its disconnect, the push client opens a new connection. The
// sockets are made as the app makes them, from the process-wide defaults its settings set.
#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "chat/WebSocketConnectionManager.h"
#include "platform/beast/beast_websocket.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/relay/relay_push.h"
#include "support/scripted_engine_fixture.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;
using namespace Expo::Platform;
using Zelvo::Project::WebSocket::Scripts::Connection::WebSocketConnectionManager;

// Completes every WebSocket upgrade, then never reads or writes on it again.
class SilentPeer {
public:
    SilentPeer() : m_acceptor(m_io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
        Accept();
        m_thread = std::thread([this] { m_io.run(); });
    }
    ~SilentPeer() {
        m_io.stop();
        m_thread.join();
    }
    std::string Url(const std::string& target) const {
        return "ws://127.0.0.1:" + std::to_string(m_acceptor.local_endpoint().port()) + target;
    }
    int Upgrades() const { return m_upgrades; }

private:
    void Accept() {
        m_acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
            if (ec) {
                return;
            }
            auto ws = std::make_shared<beast::websocket::stream<beast::tcp_stream>>(std::move(socket));
            m_held.push_back(ws);
            ws->async_accept([this](beast::error_code e) { m_upgrades += e ? 0 : 1; });
            Accept();
        });
    }

    asio::io_context m_io;
    tcp::acceptor m_acceptor;
    std::vector<std::shared_ptr<beast::websocket::stream<beast::tcp_stream>>> m_held;  // I/O thread only
    std::atomic<int> m_upgrades{0};
    std::thread m_thread;
};

class SilentPeerTest : public TestSupport::ScriptedEngineFixture {
protected:
    SilentPeerTest() : ScriptedEngineFixture("silent_peer_settings.json", Expo::Platform::Config{}) {
        Log::SetConsoleLevel("off");
        m_saved = DefaultBeastWebSocketOptions();
        BeastWebSocketOptions options = m_saved;
        options.idleTimeout = std::chrono::milliseconds(600);
        SetDefaultBeastWebSocketOptions(options);
    }
    ~SilentPeerTest() override { SetDefaultBeastWebSocketOptions(m_saved); }

    // Runs frames in real time until done holds, at most `bound`.
    bool RunFor(const std::function<bool()>& done, std::chrono::seconds bound = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            engine.RunFrame(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    SilentPeer peer;

private:
    BeastWebSocketOptions m_saved;
    // The chat manager opens its socket through the installed factory, as in the app.
    Expo::Platform::WebSockets::ScopedFactory m_sockets{[] { return MakeBeastWebSocket(); }};
};

TEST_F(SilentPeerTest, TheChatSocketReportsTheDisconnectOfASilentBackend) {
    GameObject& go = GameObject::Create("Chat");
    auto& manager = go.AddComponent<WebSocketConnectionManager>();
    manager.BASE_SOCKET_URL = peer.Url("/ws?authToken=");
    std::vector<std::string> journal;
    Subscription connected =
        WebSocketConnectionManager::onChatConnected.Subscribe([&] { journal.push_back("open"); });
    Subscription gone =
        WebSocketConnectionManager::onChatDisconnected.Subscribe([&] { journal.push_back("disconnected"); });
    LogCapture log;

    manager.InitSocket("silent-peer-token");
    ASSERT_TRUE(RunFor([&] { return journal.size() == 2; })) << "no disconnect from a silent peer";
    EXPECT_EQ(journal, (std::vector<std::string>{"open", "disconnected"}));
    EXPECT_TRUE(log.Contains("Connection closed!")) << log.Joined();
    EXPECT_FALSE(log.Contains("silent-peer-token")) << log.Joined();
}

TEST_F(SilentPeerTest, ThePushClientGivesUpASilentRelayAndConnectsAgain) {
    RelayPushOptions options;
    options.relayUrl = peer.Url("");
    options.sockets = [] { return MakeBeastWebSocket(); };
    options.reconnectDelay = std::chrono::milliseconds(50);
    RelayPushMessaging push(options);
    push.CheckAndFixDependenciesAsync([](PushDependencyStatus) {});
    ASSERT_TRUE(RunFor([&] {
        push.Poll();
        return push.Connections() >= 2;
    })) << "the push client never noticed its relay had gone silent";
    EXPECT_GE(peer.Upgrades(), 1);
}

}  // namespace
