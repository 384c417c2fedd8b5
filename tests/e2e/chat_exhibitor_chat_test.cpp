// The exhibitor chat service end to end: the real HTTP and WebSocket clients
// against the stand-in chat backend on loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/PopupScript.h"
#include "chat/ChatUI.h"
#include "chat/ChatUICommunicator.h"
#include "chat/ExhibitorChatManager.h"
#include "chat/WebSocketConnectionManager.h"
#include "chat/chat_server.h"
#include "platform/beast/beast_websocket.h"
#include "platform/curl/curl_http.h"
#include "platform/engine.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "scenes/ChatWindow.h"
#include "scenes/templates/BasicPopup.h"

using namespace Expo::Platform;
using Expo::Services::ChatDirectory;
using Expo::Services::ChatIdentity;
using Zelvo::Project::WebSocket::Scripts::Connection::ChatManager;
using Zelvo::Project::WebSocket::Scripts::Connection::WebSocketConnectionManager;

namespace {

constexpr std::int64_t kVisitor = 40;
constexpr std::int64_t kSecondVisitor = 41;
// The lowest id of the three, so the exhibitor comes first in the sorted user list.
constexpr std::int32_t kExhibitor = 12;
const std::string kVisitorToken = "eyJ2aXNpdG9yIjo0MH0.visitor-sig";
const std::string kSecondToken = "eyJ2aXNpdG9yIjo0MX0.second-sig";

struct Account {
    std::string token;
    ChatIdentity identity;
};

// A small user store shared with the chat backend.
ChatDirectory MakeDirectory() {
    static const std::vector<Account> accounts = {
        {"staff-token-never-used", {kExhibitor, "Acme Staff", "staff@acme.invalid", "", true}},
        {kVisitorToken, {kVisitor, "Vera Visitor", "vera@example.invalid", "", false}},
        {kSecondToken, {kSecondVisitor, "Sam Second", "sam@example.invalid", "", false}},
    };
    ChatDirectory directory;
    directory.resolveToken = [](const std::string& token) -> std::optional<ChatIdentity> {
        for (const Account& a : accounts) {
            if (a.token == token) {
                return a.identity;
            }
        }
        return std::nullopt;
    };
    directory.listUsers = [] {
        std::vector<ChatIdentity> users;
        for (const Account& a : accounts) {
            users.push_back(a.identity);
        }
        // Gives 12, 40, 41 whatever the order of the table; a test below checks the first entry.
        std::sort(users.begin(), users.end(),
                  [](const auto& a, const auto& b) { return a.userId < b.userId; });
        return users;
    };
    directory.findUser = [](std::int64_t id) -> std::optional<ChatIdentity> {
        for (const Account& a : accounts) {
            if (a.identity.userId == id) {
                return a.identity;
            }
        }
        return std::nullopt;
    };
    return directory;
}

// Runs a real chat server and steps the client's engine by hand. The subscriptions turn client
// events into lines of journal, in order of arrival, and tests wait for those lines and compare
// them. The frames list is filled from the connection manager instead of ChatManager, so it also
// shows messages that ChatManager doesn't pass on.
class ExhibitorChat : public testing::Test {
protected:
    void SetUp() override {
        Expo::Services::Chat::ChatServerOptions options;
        options.keepAliveInterval = std::chrono::milliseconds(50);  // keep-alives arrive during the test
        options.staffResponder = true;
        options.staffReplyText = "Thanks, we will be right with you.";
        options.staffFollowUps = {};  // one reply only: the history below is exact
        server = std::make_unique<Expo::Services::Chat::ChatServer>(options, MakeDirectory());
        port = server->Start();
        ASSERT_NE(port, 0);

        GameObject& object = GameObject::Create("Chat Service");
        socket = &object.AddComponent<WebSocketConnectionManager>();
        chat = &object.AddComponent<ChatManager>();
        // Needs both components, and must come before a test calls InitChat.
        PointAt(port);

        using M = WebSocketConnectionManager;
        subscriptions.push_back(M::onChatConnected.Subscribe([this] { journal.push_back("connected"); }));
        subscriptions.push_back(
            M::onChatDisconnected.Subscribe([this] { journal.push_back("disconnected"); }));
        subscriptions.push_back(M::onChatNewMessageReceived.Subscribe(
            [this](const NewMessagePayload& m) { frames.push_back(m.payload ? m.payload->message : "?"); }));
        // An absent list and an empty one stay apart: "users none" against "users 0".
        subscriptions.push_back(ChatManager::onChatUsersReceived.Subscribe([this](const auto& users) {
            journal.push_back(users ? "users " + std::to_string(users->size()) : "users none");
        }));
        subscriptions.push_back(ChatManager::onChatMessageReceived.Subscribe(
            [this](const ChatManager::Message& m) { journal.push_back("message " + m.message); }));
        // The whole history becomes one entry, such as "history [40: Hi] [12: Hello]", so a single
        // comparison covers senders, texts and order. An empty history gives just "history".
        subscriptions.push_back(ChatManager::onChatMessagesReceived.Subscribe([this](const auto& messages) {
            std::string text = "history";
            for (const auto& m : messages) {
                text += " [" + std::to_string(m.sender) + ": " + m.message + "]";
            }
            journal.push_back(text);
        }));
        subscriptions.push_back(ChatManager::onStartNewChat.Subscribe([this](const std::string& window) {
            // Stored before the journal entry, so a test that has seen "started" can use windowId.
            windowId = window;
            journal.push_back("started");
        }));
    }

    void TearDown() override {
        // Templates are shared beyond this fixture, so the one the offline test registers must not
        // reach the next test.
        UI::PopupTemplates::Clear();
        if (server) {
            server->Stop();
        }
    }

    // Only the first address has no scheme. The socket address ends at "authToken=", ready for the
    // token to follow.
    void PointAt(std::uint16_t p) {
        socket->BASE_SERVER_URL = "127.0.0.1:" + std::to_string(p);
        socket->BASE_SOCKET_URL = "ws://127.0.0.1:" + std::to_string(p) + "/ws?authToken=";
        chat->restBaseUrl = "http://127.0.0.1:" + std::to_string(p);
    }

    // Matches a whole entry, and entries stay until a test clears the journal, so an old one can
    // satisfy a new wait.
    bool Seen(const std::string& entry) const {
        return std::find(journal.begin(), journal.end(), entry) != journal.end();
    }

    // Runs frames until `done` holds; fails loudly after a generous bound instead of hanging.
    void RunUntil(const std::function<bool()>& done, const std::string& what) {
        // 4000 frames are about 67 seconds of engine time, but with a 2 ms sleep per frame they
        // can pass in little more than 8 seconds of real time.
        for (int frame = 0; frame < 4000; ++frame) {
            if (done()) {
                return;
            }
            engine.RunFrame(1.0 / 60.0);
            // The socket works on its own thread: give it real time between frames.
            if (http->Busy()) {
                http->WaitForActivity(2);
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        FAIL() << "gave up waiting for " << what << "; journal so far:\n"
               << testing::PrintToString(journal) << "\nlog:\n"
               << log.Joined();
    }

    void SignIn(const std::string& token) {
        chat->InitChat(token);
        // The socket and the users request can finish in either order, so both are awaited. The 3
        // is the size of the directory, the signed-in visitor included; a new account changes it.
        RunUntil([&] { return Seen("connected") && Seen("users 3"); }, "the socket and the users list");
    }

    std::unique_ptr<Expo::Services::Chat::ChatServer> server;
    std::uint16_t port = 0;
    LogCapture log;
    std::shared_ptr<CurlHttpTransport> http = std::make_shared<CurlHttpTransport>();
    // Set up before the engine, so requests go to the same http object that httpPolling drives.
    Http::ScopedTransport scopedTransport{http};
    WebSockets::ScopedFactory scopedSockets{[] { return MakeBeastWebSocket(); }};
    // Declared before subscriptions and engine, and so destroyed after them: the handlers that
    // write here don't outlive what they write to.
    std::vector<std::string> journal;
    std::vector<std::string> frames;  // every NEW_MESSAGE the socket delivered
    std::string windowId;
    std::vector<Subscription> subscriptions;
    Engine engine;
    // RunFrame moves HTTP transfers on through this source; nothing else here calls Poll. Declared
    // after engine, it is dropped before it.
    Subscription httpPolling = engine.AddIoSource([this] { http->Poll(); }, [this] { return http->Busy(); });
    WebSocketConnectionManager* socket = nullptr;
    ChatManager* chat = nullptr;
};

TEST_F(ExhibitorChat, TheWindowShowsTheTypedTextOnceAndTheStaffReplyWithTheNamePrefix) {
    SignIn(kVisitorToken);
    UI::Canvas& canvas = UI::CreateCanvas("Chat Canvas");
    Expo::Scenes::ChatWindow::Window window = Expo::Scenes::ChatWindow::Build(canvas.gameObject());
    Expo::Scenes::ChatWindow::Open(window, kExhibitor);
    // An idle http means the history request is over too; otherwise the history could hold the
    // typed text and show it a second time.
    RunUntil([&] { return !window.communicator->chatWindowId.empty() && !http->Busy(); }, "the chat to open");
    EXPECT_EQ(window.communicator->exhibitorNameText->text(), "Acme Staff");

    ASSERT_TRUE(window.input->Type("Do you ship to Norway?"));
    RunUntil([&] { return Seen("message Thanks, we will be right with you."); },
             "the echo and the staff reply");
    engine.RunFrame(1.0 / 60.0);
    std::vector<std::string> bubbles;
    for (const ChatItem& item : window.ui->GetChatItems()) {
        if (item.itemType != ChatItem::enumChatItemType::DateTimeTag) {
            bubbles.push_back((item.itemType == ChatItem::enumChatItemType::RightChatMessage ? "R " : "L ") +
                              item.text.value_or(""));
        }
    }
    // Exactly two bubbles: if the backend's echo were shown as well as the typed text, a third
    // would appear. Only the staff side gets the name prefix.
    EXPECT_EQ(bubbles,
              (std::vector<std::string>{"R Do you ship to Norway?",
                                        "L <b><i>Acme Staff: </i></b>Thanks, we will be right with you."}));
    ASSERT_FALSE(window.ui->GetChatItems().empty());
    EXPECT_EQ(window.ui->GetChatItems()[0].itemType, ChatItem::enumChatItemType::DateTimeTag);
}

TEST_F(ExhibitorChat, SignInFetchesTheProfileThenTheUsers) {
    SignIn(kVisitorToken);
    ASSERT_TRUE(chat->selfProfile.has_value());
    EXPECT_EQ(chat->GetOwnUserId(), kVisitor);
    EXPECT_EQ(chat->selfProfile->username, "Vera Visitor");
    ASSERT_TRUE(chat->otherProfiles.has_value());
    // Despite its name, the list holds the visitor's own profile too.
    ASSERT_EQ(chat->otherProfiles->size(), 3u);
    EXPECT_EQ((*chat->otherProfiles)[0].userId, kExhibitor);
    EXPECT_EQ((*chat->otherProfiles)[0].username, "Acme Staff");
    // The token is part of the socket address, so logging that address would fail this check.
    EXPECT_FALSE(log.Contains(kVisitorToken));
}

TEST_F(ExhibitorChat, TextsGoOutAsSendFramesAndComeBackOnlyWhileTheirWindowIsCurrent) {
    SignIn(kVisitorToken);
    chat->StartChatThread(kExhibitor);
    // The (empty) history is loaded before anything is sent, so that it cannot hold the new texts.
    RunUntil([&] { return Seen("started") && !http->Busy(); }, "the chat to open and its history to load");
    EXPECT_EQ(chat->GetCurrentExhibitorName(), "Acme Staff");
    ASSERT_FALSE(windowId.empty());

    socket->SendSocketMessage({"send", windowId, "Do you ship to Norway?"});
    RunUntil([&] { return Seen("message Thanks, we will be right with you."); },
             "the echo and the staff reply");
    const std::vector<std::string> live = {"message Do you ship to Norway?",
                                           "message Thanks, we will be right with you."};
    // Only the last two entries are compared, because the order of the sign-in entries before them
    // can vary. The echo has to come before the staff reply.
    EXPECT_EQ(std::vector<std::string>(journal.end() - 2, journal.end()), live);

    // With the chat stopped, the backend's echo arrives but no longer reaches the window.
    chat->StopChatThread();
    // Goes straight to the socket, so it is sent even with no current chat.
    socket->SendSocketMessage({"send", windowId, "One more thing"});
    // The first two frames are the earlier echo and the single staff reply, so the third is this
    // text's echo. Without the wait, the check below would pass before anything arrived.
    RunUntil([&] { return frames.size() == 3; }, "the echo of the late text");
    EXPECT_FALSE(Seen("message One more thing"));

    // Reopened, the chat loads everything it holds, oldest first.
    journal.clear();
    chat->StartChatThread(kExhibitor);
    // The two entries are "started" and the history. The late text is in that history, since the
    // backend kept it although the window never showed it.
    RunUntil([&] { return journal.size() >= 2; }, "the reopened chat and its history");
    EXPECT_EQ(journal, (std::vector<std::string>{"started",
                                                 "history [40: Do you ship to Norway?] [12: Thanks, we "
                                                 "will be right with you.] [40: One more thing]"}));
    EXPECT_FALSE(log.Contains(kVisitorToken));
}

TEST_F(ExhibitorChat, CloseChatThenInitChatWithAnotherToken) {
    SignIn(kVisitorToken);
    // Removes the first sign-in's "connected" and "users 3"; left in place, they would let the
    // second SignIn return at once.
    journal.clear();
    chat->CloseChat();
    RunUntil([&] { return Seen("disconnected"); }, "the socket to close");
    EXPECT_EQ(chat->GetOwnUserId(), std::nullopt);

    SignIn(kSecondToken);
    EXPECT_EQ(chat->GetOwnUserId(), kSecondVisitor);
    chat->StartChatThread(kExhibitor);
    RunUntil([&] { return Seen("started") && !http->Busy(); }, "the second visitor's chat");
    // Another pair of users, another chat: nothing of the first visitor's shows.
    socket->SendSocketMessage({"send", windowId, "Hello from Sam"});
    RunUntil([&] { return Seen("message Hello from Sam"); }, "the second visitor's echo");
    EXPECT_FALSE(log.Contains(kVisitorToken));
    EXPECT_FALSE(log.Contains(kSecondToken));
}

TEST_F(ExhibitorChat, UnreachableBackendGivesTheOfflinePopupAndNoNotification) {
    Expo::Scenes::RegisterBasicPopupTemplate();
    // The client's addresses keep the old port, where the server no longer listens.
    server->Stop();
    chat->InitChat(kVisitorToken);
    chat->StartChatThread(kExhibitor);
    using Zelvo::Project::Scripts::Core::PopupScript;
    // All three conditions are needed: the socket and the HTTP requests fail separately, and the
    // journal is compared only once both are over.
    RunUntil([&] { return Seen("disconnected") && !http->Busy() && PopupScript::s_popup; },
             "every request and the socket to fail");
    EXPECT_EQ(PopupScript::s_popup->title(), "");
    EXPECT_EQ(PopupScript::s_popup->message(),
              "This Exhibitor is currently offline. Please try again later.");
    // No "users none" or "started" entry: the failed requests raise no event, and only the
    // socket's end is reported.
    EXPECT_EQ(journal, (std::vector<std::string>{"disconnected"}));
    EXPECT_FALSE(chat->selfProfile.has_value());
    // The chosen exhibitor stays set although the chat never opened.
    EXPECT_EQ(chat->currentExhibitorId, kExhibitor);
    EXPECT_TRUE(log.Contains("Error: "));
    EXPECT_FALSE(log.Contains(kVisitorToken));
}

}  // namespace
