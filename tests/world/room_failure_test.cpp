// A service whose room creations all fail: one failed random join leads to at most two
// creations, then the disconnect popup.
#include <gtest/gtest.h>

#include <deque>

#include "world_fixture.h"

namespace {

using namespace Expo::Platform;
using Zelvo::Project::Scripts::Core::PopupScript;

// The in-process service, except that every room creation is refused.
class RefusingCreation final : public RealtimeService {
public:
    // Five events of the inner service are raised again on the wrapper's own events(), so code
    // subscribed to the wrapper still hears them. createRoomFailed is not among them, because Poll
    // raises it itself. The lambdas hold this, so the wrapper has to stay at one address while the
    // subscriptions live. m_forward is declared after m_inner and is therefore destroyed before
    // it.
    explicit RefusingCreation(std::shared_ptr<LocalRealtimeService> inner) : m_inner(std::move(inner)) {
        RealtimeEvents& in = m_inner->events();
        m_forward.push_back(in.connectedToMaster.Subscribe([this] { events().connectedToMaster.Raise(); }));
        m_forward.push_back(in.joinedLobby.Subscribe([this] { events().joinedLobby.Raise(); }));
        m_forward.push_back(in.joinRandomFailed.Subscribe(
            [this](short c, const std::string& m) { events().joinRandomFailed.Raise(c, m); }));
        m_forward.push_back(in.joinedRoom.Subscribe([this] { events().joinedRoom.Raise(); }));
        m_forward.push_back(
            in.disconnected.Subscribe([this](DisconnectCause c) { events().disconnected.Raise(c); }));
    }
    // Counts calls to CreateRoom, including the ones whose refusal has not been raised yet.
    int creations = 0;

    void Poll() override {
        m_inner->Poll();
        // The number of refusals is taken once, before the loop. A handler that answers a failure
        // by creating again raises m_refusals, and that refusal waits for the next Poll. With one
        // pending, n is 1, the count drops to 0, the handler's retry puts it back to 1 and the
        // loop still ends after one event.
        for (std::size_t n = m_refusals; n > 0; --n) {
            --m_refusals;
            events().createRoomFailed.Raise(RealtimeErrorCode::GameIdAlreadyExists, "refused");
        }
    }
    // A refusal still to be raised counts as outstanding work even when the inner service is idle.
    bool Busy() const override { return m_inner->Busy() || m_refusals > 0; }
    bool ConnectUsingSettings(const RealtimeSettings& s) override { return m_inner->ConnectUsingSettings(s); }
    void SetGameVersion(std::string v) override { m_inner->SetGameVersion(std::move(v)); }
    const std::string& GameVersion() const override { return m_inner->GameVersion(); }
    void SetNickName(std::string n) override { m_inner->SetNickName(std::move(n)); }
    const std::string& NickName() const override { return m_inner->NickName(); }
    bool IsConnected() const override { return m_inner->IsConnected(); }
    bool IsConnectedAndReady() const override { return m_inner->IsConnectedAndReady(); }
    bool InRoom() const override { return m_inner->InRoom(); }
    void Disconnect() override { m_inner->Disconnect(); }
    bool JoinLobby() override { return m_inner->JoinLobby(); }
    bool JoinRandomRoom(const RoomProperties& p, std::uint8_t m) override {
        return m_inner->JoinRandomRoom(p, m);
    }
    // Returning true means the request was taken, as with a real service, and the failure arrives
    // later as an event from Poll. The inner service never hears of the request, so no room can
    // come into being in the hub.
    bool CreateRoom(const std::string&, const RoomOptions&) override {
        ++creations;
        ++m_refusals;
        return true;
    }
    bool LeaveRoom() override { return m_inner->LeaveRoom(); }
    std::string CurrentRoomName() const override { return m_inner->CurrentRoomName(); }
    RoomProperties CurrentRoomProperties() const override { return m_inner->CurrentRoomProperties(); }
    std::vector<RealtimePlayer> PlayerListOthers() const override { return m_inner->PlayerListOthers(); }
    RealtimePlayer LocalPlayer() const override { return m_inner->LocalPlayer(); }
    void SetAutomaticallySyncScene(bool on) override { m_inner->SetAutomaticallySyncScene(on); }
    bool AutomaticallySyncScene() const override { return m_inner->AutomaticallySyncScene(); }
    void LoadLevel(const std::string& s) override { m_inner->LoadLevel(s); }
    GameObject* Instantiate(const std::string& t, glm::vec3 p, glm::quat r) override {
        return m_inner->Instantiate(t, p, r);
    }
    void SendRpc(const NetworkView& v, const std::string& m, RpcTarget t,
                 std::vector<Json::Value> a) override {
        m_inner->SendRpc(v, m, t, std::move(a));
    }
    VoiceTransport& Voice() override { return m_inner->Voice(); }

private:
    std::shared_ptr<LocalRealtimeService> m_inner;
    std::vector<Subscription> m_forward;
    std::size_t m_refusals = 0;
};

class RoomFailure : public WorldTest::Fixture {};

TEST_F(RoomFailure, TwoRefusedCreationsAfterAFailedRandomJoinEndInTheDisconnectPopup) {
    auto refusing = std::make_shared<RefusingCreation>(service);
    // Takes the place of the fixture's plain service for the rest of this test, so the world has
    // to be opened after this line.
    Realtime::ScopedService current(refusing);
    Subscription polled = engine.AddIoSource(*refusing);
    m_realtime.Reset();  // the wrapper polls the inner service
    CreateHolders();
    OpenWorld("Exterior Scene");
    // The handle is tested before isVisible because there is no popup at first. The wait can also
    // end at its bound, which is why the next line asserts the popup before it is read.
    RunUntil([] { return PopupScript::s_popup && PopupScript::s_popup->isVisible(); }, 1500);
    ASSERT_NE(PopupScript::s_popup.get(), nullptr);
    EXPECT_EQ(refusing->creations, 2);
    EXPECT_EQ(PopupScript::s_popup->title(), "Disconnected");
    EXPECT_EQ(PopupMessage(), "Failed to connect. Please try again later.");
    // The same message has to stand in the scene's own status text, not only in the popup.
    auto* status = UI::FindUIElement<UI::Text>("StatusText");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), "Failed to connect. Please try again later.");
    // Without a room no avatar may be spawned, so the hub's player stays empty.
    EXPECT_EQ(Hub()->player.get(), nullptr);
}

}  // namespace
