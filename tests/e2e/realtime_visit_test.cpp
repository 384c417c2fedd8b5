// Visits of the shared world with the real realtime service (node, started on a free
// port): the client of this process driven by visitor scripts, and a second visitor as
// an expo process of its own on the same peers. Without the service's node modules the
// tests skip.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "chat/RoomChatManager.h"
#include "e2e/other_visitor.h"
#include "e2e/visit_support.h"
#include "e2e/world_visit.h"
#include "platform/files.h"
#include "platform/ui.h"
#include "support/realtime_server.h"
#include "world/ChatRequestHandler.h"
#include "world/MultiplayerReferenceManager.h"
#include "world/UserInfoUiController.h"

namespace {

using E2e::IntoTheExterior;
using E2e::OtherVisitor;

struct RealtimeVisit : E2e::VisitFixture {
    TestSupport::RealtimeServer service;

    void SetUp() override {
        if (const std::string why = TestSupport::RealtimeServer::Unavailable(); !why.empty()) {
            GTEST_SKIP() << why;
        }
        ASSERT_TRUE(service.Start()) << "the realtime service did not start";
        realtimeUrl = service.Url();
        StartPeers("1.0");
    }
    std::size_t Find(const std::string& fragment) const { return transcript.str().find(fragment); }
    Expo::Runner::RunResult More(const std::string& script) {
        return client->RunScript(Expo::Runner::ParseScript(script));
    }
    // Runs the client until done holds, at most `limit` of real time: for what another
    // process does, which no jump of the fast-forward clock brings nearer.
    bool RunUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            client->engine().Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    // The places "Avatar at (X, Y, Z)" of each dump of a transcript, as printed.
    static std::vector<std::string> AvatarPlaces(const std::string& text) {
        std::vector<std::string> places;
        const std::string mark = "Avatar at ";
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
            const std::size_t end = text.find(')', at);
            if (end == std::string::npos) {
                break;  // still being written
            }
            places.push_back(text.substr(at + mark.size(), end - at - mark.size() + 1));
        }
        return places;
    }
    // The app time at the start of the first transcript line holding the fragment (-1: none).
    double TimeOf(const std::string& fragment) const {
        const std::string text = transcript.str();
        const std::size_t at = text.find(fragment);
        if (at == std::string::npos) {
            return -1;
        }
        const std::size_t line = text.rfind('\n', at);
        return std::stod(text.substr(line == std::string::npos ? 1 : line + 2));
    }
};

#define EXPECT_VISIT(visit) \
    ASSERT_TRUE((visit).ok) << "line " << (visit).line << ": " << (visit).reason << "\n" << transcript.str()

}  // namespace

// The first visitor is alone in the room; the second joins later and gets her buffered
// look with the replay, while she sees him come in and dress. Each shows the other's name
// plate and the look its owner chose.
TEST_F(RealtimeVisit, TwoVisitorsInOneRoomSeeEachOtherDressedAndNamed) {
    Expo::Runner::ClientOptions options;
    options.config = ClientConfig();
    options.config.socketTimeoutSeconds = 4;  // a retired room socket lingers half of it (see below)
    EXPECT_VISIT(Visit(IntoTheExterior("01711000000", "set FemaleToggle on\ntap HairNext\ntap ShirtNext\n") +
                           "wait room within 20s\n",
                       std::move(options)));
    ASSERT_NE(Find("joined, 1 player"), std::string::npos) << transcript.str();

    std::filesystem::create_directories(folder.path / "other");
    OtherVisitor other(folder.path / "other", ClientSettingsText("1.0", "data"),
                       IntoTheExterior("01811000000", "set MaleToggle on\ntap BeardNext\ntap GlassNext\n") +
                           "wait room 2 within 30s\n"
                           "wait player \"Demo Visitor\" within 20s\n"
                           "dump\n"
                           "joystick up for 2s\n"
                           "dump\n"
                           "wait room 3 within 60s\n");  // stays until stopped
    EXPECT_VISIT(More("wait room 2 within 40s\nwait player \"Second Visitor\" within 20s\ndump\n"));
    EXPECT_NE(Find("player \"Second Visitor\" entered, 2 players"), std::string::npos) << transcript.str();
    EXPECT_NE(
        Find("name plate \"Second Visitor\", male avatar: hair 0, shirt 0, pant 0, shoe 0, beard 1, glass 1"),
        std::string::npos)
        << transcript.str();

    ASSERT_TRUE(other.WaitFor("dump (line", std::chrono::seconds(20))) << other.Output();
    ASSERT_TRUE(other.WaitFor("name plate \"Demo Visitor\"", std::chrono::seconds(5))) << other.Output();
    const std::string seen = other.Output();
    EXPECT_NE(seen.find("joined, 2 players"), std::string::npos) << seen;
    EXPECT_NE(seen.find("name plate \"Demo Visitor\", female avatar: hair 1, shirt 1"), std::string::npos)
        << seen;

    // He walks: her dump shows his avatar where his own dump says he stopped.
    std::vector<std::string> his;
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         his.size() < 2 && std::chrono::steady_clock::now() < until;
         std::this_thread::sleep_for(std::chrono::milliseconds(50))) {
        his = AvatarPlaces(other.Output());
    }
    ASSERT_EQ(his.size(), 2u) << other.Output();
    ASSERT_NE(his[0], his[1]) << "the joystick moved him";
    const std::string walked = "at " + his[1] + ": name plate \"Second Visitor\"";
    auto lastDump = std::chrono::steady_clock::now();
    EXPECT_TRUE(RunUntil(
        [&] {
            if (std::chrono::steady_clock::now() - lastDump > std::chrono::milliseconds(250)) {
                lastDump = std::chrono::steady_clock::now();
                (void)More("dump\n");
            }
            return Find(walked) != std::string::npos;
        },
        std::chrono::seconds(10)))
        << walked << "\n"
        << transcript.str();

    // He leaves: his avatar goes from her room.
    other.Stop();
    EXPECT_TRUE(RunUntil([&] { return Find("player \"Second Visitor\" left") != std::string::npos; },
                         std::chrono::seconds(10)));
    EXPECT_NE(Find("player \"Second Visitor\" left, 1 player"), std::string::npos) << transcript.str();
}

// The live count at the limit: the zone is entered alone, without a room, 2 s after the
// count came back (itself asked 2.5 s after the zone loaded).
TEST_F(RealtimeVisit, WithTheLiveCountAtTheLimitTheZoneIsEnteredAloneAfterTwoSeconds) {
    Expo::Runner::ClientOptions options;
    options.config = ClientConfig();
    options.config.maxCCU = 0;  // nobody counted yet, and already at the limit
    options.echoSteps = true;
    EXPECT_VISIT(Visit(IntoTheExterior("01711000000", "") + "wait visible Joystick within 20s\ndump\n",
                       std::move(options)));
    EXPECT_EQ(Find("room \""), std::string::npos) << transcript.str();
    EXPECT_EQ(Find("popup"), std::string::npos) << transcript.str();
    EXPECT_NE(Find("Avatar at ("), std::string::npos) << transcript.str();
    const double loaded = TimeOf("scene added \"Exterior Scene\"");
    const double spawned = TimeOf("dump (line");
    ASSERT_GE(loaded, 0) << transcript.str();
    EXPECT_GE(spawned - loaded, 4.5) << transcript.str();
    EXPECT_LT(spawned - loaded, 8.0) << transcript.str();
}

// The service goes away mid-visit (killed, as a crash would): the disconnect popup with
// its message, and OK leads back to the lobby.
TEST_F(RealtimeVisit, StoppingTheServiceMidVisitShowsDisconnectedAndOkReturnsToTheLobby) {
    Expo::Runner::ClientOptions options;
    options.config = ClientConfig();
    // Leaving the world after the lost service waits for a retired room socket's I/O thread,
    // which lingers until its keep-alive ping (half this timeout): a short one keeps it brief.
    options.config.socketTimeoutSeconds = 4;
    EXPECT_VISIT(Visit(IntoTheExterior("01711000000", "") + "wait room within 20s\nwait visible Joystick\n",
                       std::move(options)));
    service.Kill();
    ASSERT_TRUE(RunUntil([&] { return Find("popup \"Disconnected\"") != std::string::npos; },
                         std::chrono::seconds(15)))
        << transcript.str();
    EXPECT_NE(Find("popup \"Disconnected\": \"Server is not responding. Please try again later.\""),
              std::string::npos)
        << transcript.str();
    EXPECT_VISIT(More("wait popup Disconnected\npress\nwait scene \"Menu Scene\" within 10s\n"));
}

// Through a hall entrance into a hall's room and back with the lobby button: the rooms
// change on the real service, and no popup comes.
TEST_F(RealtimeVisit, TheLobbyButtonAndZoneChangesShowNoPopup) {
    Expo::Runner::ClientOptions options;
    options.config = ClientConfig();
    EXPECT_VISIT(Visit(E2e::kWorldHallAndBack, std::move(options)));
    EXPECT_EQ(Find("popup"), std::string::npos) << transcript.str();
    EXPECT_NE(Find("room \"Exterior Scene"), std::string::npos) << transcript.str();
    EXPECT_NE(Find("room \"Exhibitor_Hall_0"), std::string::npos) << transcript.str();
    EXPECT_NE(Find("room left"), std::string::npos) << transcript.str();
}

// Two visitors meet: after a request in somebody else's name, which the second visitor's
// client ignores, the first asks and the second accepts; they write to each other, the
// second blocks the first, who sees the blocked text and can no longer send. After a
// restart of the world scene the stored lists still say so.
TEST_F(RealtimeVisit, ARequestAcceptedOpensAConversationBothWaysUntilABlockAndTheListsSurviveARestart) {
    using Zelvo::Project::Scripts::Multiplayer::ChatRequestHandler;
    using Zelvo::Project::Scripts::Multiplayer::MultiplayerReferenceManager;
    Expo::Runner::ClientOptions options;
    options.config = ClientConfig();
    options.config.socketTimeoutSeconds = 4;
    EXPECT_VISIT(Visit(IntoTheExterior("01711000000", "set FemaleToggle on\n") + "wait room within 20s\n",
                       std::move(options)));
    std::filesystem::create_directories(folder.path / "other");
    OtherVisitor other(folder.path / "other", ClientSettingsText("1.0", "data"),
                       IntoTheExterior("01811000000", "set MaleToggle on\n") +
                           "wait room 2 within 30s\n"
                           "wait player \"Demo Visitor\" within 20s\n"
                           "wait request \"Demo Visitor\" within 60s\n"
                           "tap AcceptRequestButton\n"
                           "wait message \"Hello from Demo\" within 60s\n"
                           "type ChatInput \"Hello from Second\"\n"
                           "tap SendButton\n"
                           "wait 1s\n"
                           "tap BlockButton\n"
                           "wait text \"This user has been blocked\" within 5s\n"
                           "dump\n"
                           "wait room 3 within 120s\n");  // stays until stopped
    EXPECT_VISIT(More("wait room 2 within 40s\nwait player \"Second Visitor\" within 20s\n"));

    // His avatar here, once it has announced his chat name.
    const auto hisAvatar = []() -> ChatRequestHandler* {
        for (auto* h : Expo::Platform::FindObjectsOfType<ChatRequestHandler>()) {
            const auto* view = h->GetComponent<Expo::Platform::NetworkView>();
            if (view != nullptr && !view->IsMine() && !h->chatUsername.empty()) {
                return h;
            }
        }
        return nullptr;
    };
    ASSERT_TRUE(RunUntil([&] { return hisAvatar() != nullptr; }, std::chrono::seconds(30)))
        << transcript.str();
    const std::string him = hisAvatar()->chatUsername;
    EXPECT_TRUE(him.starts_with("Second Visitor//@-//")) << him;
    // A request in another visitor's name, sent as a dishonest client would.
    hisAvatar()->GetComponent<Expo::Platform::NetworkView>()->RPC(
        ChatRequestHandler::kShowChatRequest, Expo::Platform::RpcTarget::All,
        {him, std::string("Someone Else//@-//999")});
    // What the other process does comes in real time, which no jump of this clock brings nearer.
    const auto seenHere = [&](const std::string& fragment) {
        return RunUntil([&] { return Find(fragment) != std::string::npos; }, std::chrono::seconds(60));
    };
    EXPECT_VISIT(More("wait visible ChatButton within 20s\ntap ChatButton\n"));
    ASSERT_TRUE(seenHere("chat with \"Second Visitor\" opened")) << transcript.str() << other.Output();
    EXPECT_VISIT(More("type ChatInput \"Hello from Demo\"\ntap SendButton\n"));
    ASSERT_TRUE(seenHere("chat message from \"Second Visitor\": \"Hello from Second\""))
        << transcript.str() << other.Output();
    ASSERT_TRUE(seenHere("You have been blocked")) << transcript.str() << other.Output();
    EXPECT_VISIT(More("wait text \"You have been blocked\"\ndump\n"));
    MultiplayerReferenceManager* hub = MultiplayerReferenceManager::Instance();
    ASSERT_NE(hub, nullptr);
    EXPECT_FALSE(hub->sendButton->IsInteractable());
    EXPECT_FALSE(hub->chatManager->inputFieldChat->IsInteractable());
    EXPECT_NE(Find("chat with \"Second Visitor\" opened"), std::string::npos) << transcript.str();
    EXPECT_NE(Find("chat message from \"Second Visitor\": \"Hello from Second\""), std::string::npos)
        << transcript.str();
    EXPECT_NE(Find("chat message to \"Second Visitor\": \"Hello from Demo\""), std::string::npos)
        << transcript.str();
    EXPECT_NE(Find("chat with \"Second Visitor\": \"You have been blocked."), std::string::npos)
        << transcript.str();

    ASSERT_TRUE(other.WaitFor("dump (line", std::chrono::seconds(20))) << other.Output();
    const std::string seen = other.Output();
    EXPECT_NE(seen.find("chat request shown: \"Demo Visitor\""), std::string::npos) << seen;
    EXPECT_EQ(seen.find("Someone Else"), std::string::npos) << seen;
    EXPECT_NE(seen.find("RPCShowChatRequest ignored: its sender is not the visitor it names"),
              std::string::npos)
        << "the request in another's name reached him and was dropped\n"
        << seen;
    EXPECT_NE(seen.find("chat message from \"Demo Visitor\": \"Hello from Demo\""), std::string::npos)
        << seen;
    EXPECT_NE(seen.find("chat with \"Demo Visitor\": \"This user has been blocked."), std::string::npos)
        << seen;

    // The world scene again: his block stays in the stored lists, and his button says so.
    EXPECT_VISIT(
        More("tap LobbyButton\nwait scene \"Menu Scene\" within 30s\ntap ExteriorButton\n"
             "wait scene \"Exterior Scene\" within 30s\nwait room 2 within 30s\n"));
    hub = MultiplayerReferenceManager::Instance();
    ASSERT_NE(hub, nullptr);
    // The room chat of the new world scene connects again under the same name.
    ASSERT_TRUE(
        RunUntil([&] { return hub->chatManager && hub->chatManager->isConnected; }, std::chrono::seconds(20)))
        << transcript.str();
    const std::vector<std::string> blockedBy{him};
    EXPECT_EQ(hub->connectionData.rejectedBy, blockedBy);
    EXPECT_TRUE(hub->connectionData.acceptedBy.empty());
    const auto stored = Expo::Platform::Files::ReadAllText(hub->ConnectionDataPath());
    ASSERT_TRUE(stored.Ok());
    EXPECT_NE(stored.Value().find("\"rejectedBy\":[\"" + him + "\"]"), std::string::npos) << stored.Value();
    ASSERT_TRUE(RunUntil([&] { return hisAvatar() != nullptr; }, std::chrono::seconds(20)));
    Expo::Platform::UI::Button* button = hisAvatar()->userInfoUiController->chatButton.get();
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->interactable);
    EXPECT_EQ(button->GetComponent<Expo::Platform::UI::Image>()->sprite, hub->rejectedImage);
}
