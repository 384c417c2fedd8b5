// Clients of a realtime service with their events in a journal, a networked
// test object, and a fixture that runs frames in real time with a bound.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/curl/curl_http.h"
#include "platform/engine.h"
#include "platform/http.h"
#include "platform/realtime.h"
#include "support/realtime_server.h"

namespace RealtimeTests {

using namespace Expo::Platform;

// What every Listener saw, in order: "built" when a copy is made, "Nick:arg" per call.
inline std::vector<std::string> g_built;

// A networked object that notes every remote call it receives.
class Listener : public Component {
public:
    std::vector<std::string> calls;

protected:
    void Awake() override {
        g_built.push_back("built");
        GetComponent<NetworkView>()->RegisterRpc(
            "RPC_Hello", [this](const std::vector<Json::Value>& args, const RealtimePlayer& sender) {
                const std::string entry = sender.nickName + ":" + args.at(0).AsString();
                calls.push_back(entry);
                g_built.push_back(entry);
            });
    }
};

inline void RegisterListenerTemplate() {
    Templates::Register("Avatar", [](GameObject& root) {
        root.AddComponent<NetworkView>();
        root.AddComponent<Listener>();
    });
}

inline std::set<Listener*> Listeners() {
    const auto all = FindObjectsOfType<Listener>();
    return std::set<Listener*>(all.begin(), all.end());
}

inline RoomOptions ZoneRoom(const std::string& scene, std::uint8_t max) {
    RoomOptions o;
    o.customRoomProperties = {{"Scene", scene}};
    o.customRoomPropertiesForLobby = {"Scene"};
    o.maxPlayers = max;
    return o;
}

// One client polled by the engine, its events written into a journal. An event
// raised anywhere but inside the service's Poll() fails the test.
struct Client {
    Client(Engine& engine, std::shared_ptr<RealtimeService> s, const std::string& nick,
           const std::string& version)
        : service(std::move(s)) {
        io = engine.AddIoSource(
            [this] {
                polling = true;
                service->Poll();
                polling = false;
            },
            [this] { return service->Busy(); });
        service->SetNickName(nick);
        service->SetGameVersion(version);
        auto& e = service->events();
        subs.push_back(e.connectedToMaster.Subscribe([this] { Note("master"); }));
        subs.push_back(e.joinedLobby.Subscribe([this] { Note("lobby"); }));
        subs.push_back(e.joinRandomFailed.Subscribe(
            [this](short code, const std::string&) { Note("randomFailed " + std::to_string(code)); }));
        subs.push_back(e.createRoomFailed.Subscribe(
            [this](short code, const std::string&) { Note("createFailed " + std::to_string(code)); }));
        subs.push_back(e.joinedRoom.Subscribe([this] { Note("joined " + service->CurrentRoomName()); }));
        subs.push_back(e.leftRoom.Subscribe([this] { Note("left"); }));
        subs.push_back(e.playerEnteredRoom.Subscribe(
            [this](const RealtimePlayer& p) { Note("entered " + p.nickName); }));
        subs.push_back(
            e.playerLeftRoom.Subscribe([this](const RealtimePlayer& p) { Note("gone " + p.nickName); }));
        subs.push_back(e.disconnected.Subscribe([this](DisconnectCause c) {
            Note(c == DisconnectCause::DisconnectByClientLogic ? "disconnected by client"
                 : c == DisconnectCause::ExceptionOnConnect    ? "disconnected unreachable"
                 : c == DisconnectCause::ServerTimeout         ? "disconnected timeout"
                                                               : "disconnected other");
        }));
    }
    ~Client() { EXPECT_EQ(outsidePoll, 0) << "events raised outside Poll(): " << Journal(); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    void Note(std::string entry) {
        if (!polling) {
            ++outsidePoll;
        }
        log.push_back(std::move(entry));
    }
    // An entry with that prefix at or after position `from` of the journal.
    bool Saw(const std::string& prefix, std::size_t from = 0) const {
        for (std::size_t i = from; i < log.size(); ++i) {
            if (log[i].starts_with(prefix)) {
                return true;
            }
        }
        return false;
    }
    std::string Last() const { return log.empty() ? std::string() : log.back(); }
    std::string Journal() const {
        std::string all;
        for (const auto& entry : log) {
            all += (all.empty() ? "" : ", ") + entry;
        }
        return "[" + all + "]";
    }

    std::shared_ptr<RealtimeService> service;
    Subscription io;
    std::vector<Subscription> subs;
    std::vector<std::string> log;
    bool polling = false;
    int outsidePoll = 0;
};

class RealtimeFixture : public testing::Test {
protected:
    RealtimeFixture() { g_built.clear(); }

    // Runs frames (with real time passing, for network answers) until done; false after the bound.
    bool RunUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            engine.RunFrame(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine.RunFrame(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    Engine engine;
};

// The same with the real service started for each test (skipped without its node modules).
class RealtimeServerFixture : public RealtimeFixture {
protected:
    void SetUp() override {
        if (const std::string why = TestSupport::RealtimeServer::Unavailable(); !why.empty()) {
            GTEST_SKIP() << "the realtime service cannot run: " << why;
        }
        ASSERT_TRUE(server.Start()) << "the realtime service did not start";
        RegisterListenerTemplate();
    }

    TestSupport::RealtimeServer server;
    std::shared_ptr<HttpTransport> http = std::make_shared<CurlHttpTransport>();
};

}  // namespace RealtimeTests
