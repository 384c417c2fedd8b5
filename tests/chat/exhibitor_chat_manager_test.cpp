// The exhibitor chat service against a scripted HTTP transport and a scripted
// WebSocket: sign-in, chats, socket messages and sign-out.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/PopupScript.h"
#include "chat/ExhibitorChatManager.h"
#include "chat/WebSocketConnectionManager.h"
#include "platform/config.h"
#include "platform/engine.h"
#include "platform/headless/scripted_http.h"
#include "platform/headless/scripted_websocket.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/ui.h"

using namespace Expo::Platform;
using Zelvo::Project::Scripts::Core::PopupScript;
using Zelvo::Project::WebSocket::Scripts::Connection::ChatManager;
using Zelvo::Project::WebSocket::Scripts::Connection::WebSocketConnectionManager;

namespace {

// The .invalid top-level domain is reserved and resolves nowhere, so a request that slipped past
// the scripted transport could not reach a real server.
constexpr const char* kBase = "https://chat.example.invalid";
constexpr const char* kToken = "tok-1";
// The record id (1) and userId (40) differ on purpose: GetOwnUserId must give 40, so a mix-up of
// the two fields shows up.
constexpr const char* kProfile =
    R"({"status":"ok","data":{"id":1,"userId":40,"username":"visitor","firstName":"Vi","lastName":"Sitor","email":"v@x"}})";
// Two records share userId 12. The service keeps all three entries, and a lookup by userId has to
// settle on the first, "Acme Staff".
constexpr const char* kUsers =
    R"({"status":"ok","data":[{"id":2,"userId":12,"username":"Acme Staff"},{"id":3,"userId":13,"username":"Beta"},)"
    R"({"id":4,"userId":12,"username":"Acme Second"}]})";

// The token is pasted in as given. A test with special characters must pass the percent-encoded
// form, because these strings are compared with the addresses actually sent.
std::string Url(const std::string& path, const std::string& token = kToken) {
    return std::string(kBase) + path + "?authToken=" + token;
}

HttpResponse Answer(std::string body, long status = 200) {
    return HttpResponse::FromStatus(status, std::move(body));
}

// Builds the JSON by plain concatenation, so window and text must not contain quotes or
// backslashes. The sender is always 12, the exhibitor that OpenChat talks to.
std::string NewMessageFrame(const std::string& window, int id, const std::string& text) {
    return R"({"event":"NEW_MESSAGE","chatWindowId":")" + window + R"(","from":12,"payload":{"id":)" +
           std::to_string(id) + R"(,"sender":12,"type":"text","message":")" + text + R"(","createdAt":""}})";
}

// Each notification becomes one line in journal, so a test can check what was raised, how often
// and in what order with a single comparison. Requests and socket frames are checked separately,
// through http and sockets.
class ChatService : public testing::Test {
protected:
    // The body runs after every member below is constructed, so the engine and both scripted
    // factories are in place before the objects are created.
    ChatService() {
        GameObject& object = GameObject::Create("Chat Service");
        socket = &object.AddComponent<WebSocketConnectionManager>();
        socket->BASE_SOCKET_URL = "wss://chat.example.invalid/ws?authToken=";
        chat = &object.AddComponent<ChatManager>();
        chat->restBaseUrl = kBase;

        // The notifications are static members of ChatManager, not tied to one instance, so the
        // fixture can subscribe without going through chat. A missing list is written as "users
        // none" and an empty one as "users 0", because the service distinguishes them.
        subscriptions.push_back(ChatManager::onChatUsersReceived.Subscribe([this](const auto& users) {
            journal.push_back(users ? "users " + std::to_string(users->size()) : "users none");
        }));
        subscriptions.push_back(ChatManager::onChatMessageReceived.Subscribe(
            [this](const ChatManager::Message& m) { journal.push_back("message " + m.message); }));
        subscriptions.push_back(ChatManager::onChatMessagesReceived.Subscribe([this](const auto& messages) {
            journal.push_back("history " + std::to_string(messages.size()));
        }));
        subscriptions.push_back(ChatManager::onStartNewChat.Subscribe(
            [this](const std::string& window) { journal.push_back("started " + window); }));
        subscriptions.push_back(
            ChatManager::onStopCurrentChat.Subscribe([this] { journal.push_back("stopped"); }));
    }

    // Three frames cover the longest chain used with the default: the profile answer, the users
    // request it triggers, and that answer. Nothing moves between calls, so a check made before
    // Frames sees only what a call did synchronously.
    void Frames(int count = 3) {
        for (int i = 0; i < count; ++i) {
            engine.RunFrame(1.0 / 60.0);
        }
    }

    std::vector<std::string> SentUrls() const {
        std::vector<std::string> urls;
        for (const auto& sent : http->Requests()) {
            urls.push_back(sent.request.method + " " + sent.request.url);
        }
        return urls;
    }

    // Signed in with the profile and the users list answered.
    void SignIn() {
        // Both replies are scripted before InitChat, since the users request goes out by itself
        // once the profile has been read.
        http->Reply(HttpMatch::Exact("GET", Url("/api/v1/users/myself")), Answer(kProfile));
        http->Reply(HttpMatch::Exact("GET", Url("/api/v1/users")), Answer(kUsers));
        chat->InitChat(kToken);
        Frames();
        // A failed ASSERT inside a helper returns from the helper only; the calling test carries
        // on.
        ASSERT_EQ(journal, (std::vector<std::string>{"users 3"}));
        // Clearing both records lets a test count from zero: after SignIn, Requests()[0] is the
        // first request the test itself causes.
        journal.clear();
        http->ClearRequests();
    }

    // A chat with exhibitor 12 opened as window `window`, with an empty history.
    void OpenChat(const std::string& window) {
        // The history is scripted as empty so that opening adds only the "started" line. Unlike
        // SignIn, this leaves its two requests in the transport's record.
        http->Reply(HttpMatch::Exact("POST", Url("/api/v1/chat/init")),
                    Answer(R"({"status":"ok","data":{"chatWindowId":")" + window + R"("}})"));
        http->Reply(HttpMatch::Exact("GET", Url("/api/v1/chat/" + window + "/messages")),
                    Answer(R"({"data":[]})"));
        chat->StartChatThread(12);
        Frames();
        // Compares the whole journal, so it must be empty on entry. That also catches a
        // notification that wrongly arrived earlier in the test.
        ASSERT_EQ(journal, (std::vector<std::string>{"started " + window}));
        journal.clear();
    }

    // Plays the server's side of the handshake, then runs a frame so the service can take notice.
    // It needs an earlier InitChat, which is what creates the socket.
    ScriptedWebSocket& OpenSocket() {
        ScriptedWebSocket* s = sockets.Last();
        EXPECT_NE(s, nullptr);
        s->PeerOpen();
        Frames(1);
        return *s;
    }

    // Declaration order matters here. The scoped factories use the pool and transport above them,
    // and destruction runs in reverse: the engine goes before the subscriptions, and those go
    // before the journal their handlers write to.
    ScriptedWebSocketPool sockets;
    WebSockets::ScopedFactory scopedSockets{sockets.Factory()};
    std::shared_ptr<ScriptedHttpTransport> http = std::make_shared<ScriptedHttpTransport>();
    Http::ScopedTransport scopedTransport{http};
    LogCapture log;
    std::vector<std::string> journal;
    std::vector<Subscription> subscriptions;
    Engine engine;
    // Ties the scripted transport to the engine, so requests advance as frames run and the tests
    // need neither threads nor real waiting.
    Subscription httpPolling = engine.AddIoSource([this] { http->Poll(); }, [this] { return http->Busy(); });
    WebSocketConnectionManager* socket = nullptr;
    ChatManager* chat = nullptr;
};

TEST_F(ChatService, SignInOpensTheSocketAndFetchesTheProfileThenTheUsers) {
    // Held answers stay back until released, which makes the gap between the two requests
    // observable.
    http->Hold(true);
    http->Reply(HttpMatch::Exact("GET", Url("/api/v1/users/myself")), Answer(kProfile));
    http->Reply(HttpMatch::Exact("GET", Url("/api/v1/users")), Answer(kUsers));
    chat->InitChat(kToken);
    EXPECT_EQ(chat->token, kToken);
    // No frame has run yet: InitChat itself creates the socket, without waiting for the profile.
    ASSERT_NE(sockets.Last(), nullptr);
    EXPECT_EQ(sockets.Last()->Url(), std::string("wss://chat.example.invalid/ws?authToken=") + kToken);

    Frames();
    EXPECT_EQ(SentUrls(), (std::vector<std::string>{"GET " + Url("/api/v1/users/myself")}))
        << "the users list waits for the profile";
    // The token travels in the query string alone; no authorization header goes with it.
    EXPECT_TRUE(http->Requests()[0].request.headers.empty());
    // Releases what is waiting at this moment, the profile. Holding stays on, so the users request
    // that follows is held in turn, which is why the journal is still empty below.
    http->ReleaseAll();
    Frames();
    EXPECT_EQ(SentUrls(), (std::vector<std::string>{"GET " + Url("/api/v1/users/myself"),
                                                    "GET " + Url("/api/v1/users")}));
    ASSERT_TRUE(chat->selfProfile.has_value());
    EXPECT_EQ(chat->GetOwnUserId(), 40);
    EXPECT_TRUE(journal.empty());
    http->ReleaseAll();
    Frames();
    EXPECT_EQ(journal, (std::vector<std::string>{"users 3"}));
    ASSERT_TRUE(chat->otherProfiles.has_value());
    EXPECT_EQ(chat->otherProfiles->size(), 3u);
}

TEST_F(ChatService, AddressesComeFromTheDeploymentSettings) {
    Config config;
    config.chatHost = "chat.deploy.invalid";
    config.chatRestBaseUrl = "https://chat.deploy.invalid";
    config.chatSocketUrl = "wss://chat.deploy.invalid/ws?authToken=";
    // Replaces the addresses set in the fixture's constructor. Settings must be applied before
    // InitChat, which builds its addresses from them.
    chat->ApplySettings(config);
    socket->ApplySettings(config);
    EXPECT_EQ(socket->BASE_SERVER_URL, "chat.deploy.invalid");
    // A failed profile request stops the sign-in chain, so exactly one address is left to compare.
    http->Reply(HttpMatch::Any(), HttpResponse::Failed("offline"));
    chat->InitChat(kToken);
    Frames();
    EXPECT_EQ(sockets.Last()->Url(), std::string("wss://chat.deploy.invalid/ws?authToken=") + kToken);
    EXPECT_EQ(SentUrls(),
              (std::vector<std::string>{"GET https://chat.deploy.invalid/api/v1/users/myself?authToken=" +
                                        std::string(kToken)}));
}

TEST_F(ChatService, TokenIsEncodedInEveryUrlAndNeverLogged) {
    const std::string odd = "t&x=1 #";
    // Character by character: & becomes %26, = becomes %3D, the space %20 and # %23. Unencoded,
    // the & would start a second parameter and the # would cut off the rest as a fragment.
    const std::string encoded = "t%26x%3D1%20%23";
    // The failure text itself carries the raw token, as a transport error quoting its address
    // might. The reply has to repeat because two requests are made.
    http->Reply(HttpMatch::Any(),
                HttpResponse::Failed("could not reach /api/v1/users/myself?authToken=" + odd),
                ScriptedHttpTransport::Times::Always);
    chat->InitChat(odd);
    // Called in the same frame as InitChat: opening a chat does not wait for the profile, so both
    // requests are sent.
    chat->StartChatThread(12);
    Frames();
    EXPECT_EQ(SentUrls(), (std::vector<std::string>{"GET " + Url("/api/v1/users/myself", encoded),
                                                    "POST " + Url("/api/v1/chat/init", encoded)}));
    EXPECT_EQ(sockets.Last()->Url(), "wss://chat.example.invalid/ws?authToken=" + encoded);
    EXPECT_TRUE(log.Contains("Error: could not reach /api/v1/users/myself?authToken=***")) << log.Joined();
    // Both spellings are checked, since masking only the raw token would still let the encoded one
    // through.
    EXPECT_FALSE(log.Contains(odd));
    EXPECT_FALSE(log.Contains(encoded));
}

// The two flags are separate because they can differ: an answer that parses but has no data sets
// no profile, yet the users request still follows.
struct ProfileCase {
    const char* name;
    HttpResponse answer;
    bool profileSet;
    bool usersRequested;
};

class ProfileAnswers : public ChatService, public testing::WithParamInterface<ProfileCase> {};

TEST_P(ProfileAnswers, DecideWhetherTheUsersFollow) {
    const ProfileCase& c = GetParam();
    http->Reply(HttpMatch::Exact("GET", Url("/api/v1/users/myself")), c.answer);
    // A null list is still an answer. It raises "users none", which shows that the second request
    // was completed and not merely sent.
    http->Reply(HttpMatch::Exact("GET", Url("/api/v1/users")), Answer(R"({"data":null})"));
    chat->InitChat(kToken);
    Frames(5);
    EXPECT_EQ(chat->selfProfile.has_value(), c.profileSet);
    EXPECT_EQ(http->Requests().size(), c.usersRequested ? 2u : 1u);
    EXPECT_EQ(journal,
              c.usersRequested ? std::vector<std::string>{"users none"} : std::vector<std::string>{});
}

// What decides is whether the body parses as JSON, not the status: 401 with {"status":"error"}
// goes on to the users, while 502 with an HTML page stops there, just as a network failure does.
INSTANTIATE_TEST_SUITE_P(
    Answers, ProfileAnswers,
    testing::Values(ProfileCase{"Profile", Answer(kProfile), true, true},
                    // An HTTP error status is read like any answer.
                    ProfileCase{"ErrorStatusWithProfile", Answer(kProfile, 500), true, true},
                    ProfileCase{"MissingData", Answer(R"({"status":"error"})", 401), false, true},
                    ProfileCase{"NotJson", Answer("<html>Bad Gateway</html>", 502), false, false},
                    ProfileCase{"NetworkFailure", HttpResponse::Failed("Couldn't connect to server"), false,
                                false}),
    [](const testing::TestParamInfo<ProfileCase>& info) { return std::string(info.param.name); });

TEST_F(ChatService, FailedUsersRequestKeepsTheCacheAndRaisesNothing) {
    SignIn();
    http->Reply(HttpMatch::Exact("GET", Url("/api/v1/users/myself")), Answer(kProfile));
    http->Reply(HttpMatch::Exact("GET", Url("/api/v1/users")), HttpResponse::Failed("Timeout was reached"));
    // A second sign-in without CloseChat in between, so the list from the first is still cached
    // when the new users request fails.
    chat->InitChat(kToken);
    Frames();
    EXPECT_TRUE(journal.empty());
    ASSERT_TRUE(chat->otherProfiles.has_value());
    EXPECT_EQ(chat->otherProfiles->size(), 3u);
    EXPECT_TRUE(log.Contains("Error: Timeout was reached"));
}

TEST_F(ChatService, GetCachedOtherUsersRaisesTheCacheOrNone) {
    // No frame runs before the check: the notification is raised inside the call, and no request
    // is needed. Before a list has arrived it carries none, not an empty list.
    chat->GetCachedOtherUsers();
    EXPECT_EQ(journal, (std::vector<std::string>{"users none"}));
    journal.clear();
    SignIn();
    chat->GetCachedOtherUsers();
    EXPECT_EQ(journal, (std::vector<std::string>{"users 3"}));
}

TEST_F(ChatService, ExhibitorNameComesFromTheFirstCachedUserWithThatId) {
    // Each StartChatThread below sends an opening request, so the failure has to repeat. The name
    // is looked up in the cache before any answer, so these failures do not affect it.
    http->Reply(HttpMatch::Any(), HttpResponse::Failed("offline"), ScriptedHttpTransport::Times::Always);
    chat->StartChatThread(12);  // before any list has arrived
    EXPECT_EQ(chat->currentExhibitorId, 12);
    EXPECT_EQ(chat->GetCurrentExhibitorName(), "");

    // Each entry starts with its record id, then the userId that the lookup matches. The last one
    // has userId -1, the value that stands for no exhibitor, to show that -1 gives an empty name
    // even when such an entry exists.
    chat->otherProfiles = std::vector<Participant>{{2, 12, "Acme Staff", "", "", ""},
                                                   {3, 13, "Beta", "", "", ""},
                                                   {4, 12, "Acme Second", "", "", ""},
                                                   {5, -1, "Nobody", "", "", ""}};
    const std::vector<std::pair<std::int32_t, std::string>> table = {
        {12, "Acme Staff"}, {13, "Beta"}, {99, ""}, {-1, ""}};
    for (const auto& [id, name] : table) {
        // A leftover name must be overwritten even when nothing matches: 99 has to end as "" and
        // not as "stale".
        chat->currentExhibitorName = "stale";
        chat->StartChatThread(id);
        EXPECT_EQ(chat->currentExhibitorName, name) << id;
        EXPECT_TRUE(log.Contains("Chat ID: " + std::to_string(id)));
    }
}

TEST_F(ChatService, StartingAChatOpensItThenLoadsItsHistory) {
    SignIn();
    // This answer has no status field; the window id under data is enough to open the chat.
    http->Reply(HttpMatch::Exact("POST", Url("/api/v1/chat/init")),
                Answer(R"({"data":{"chatWindowId":"w-7"}})"));
    http->Reply(
        HttpMatch::Exact("GET", Url("/api/v1/chat/w-7/messages")),
        Answer(R"({"data":[{"id":1,"sender":12,"message":"hello"},{"id":2,"sender":40,"message":"hi"}]})"));
    chat->StartChatThread(12);
    Frames();

    // The start is raised before the history, so a listener can prepare its window before the
    // messages arrive.
    EXPECT_EQ(journal, (std::vector<std::string>{"started w-7", "history 2"}));
    EXPECT_EQ(chat->currentChatWindowId, "w-7");
    EXPECT_EQ(chat->currentExhibitorName, "Acme Staff");
    ASSERT_EQ(http->Requests().size(), 2u);
    const HttpRequest& open = http->Requests()[0].request;
    // The body is form-encoded, not JSON, and toUser carries the userId passed to StartChatThread.
    EXPECT_EQ(open.body, "toUser=12");
    EXPECT_EQ(open.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(SentUrls()[1], "GET " + Url("/api/v1/chat/w-7/messages"));
}

TEST_F(ChatService, EmptyOrMissingHistoryRaisesNothingAfterTheStart) {
    SignIn();
    // An empty list, an answer without data and a body that is not JSON all end the same way: the
    // chat counts as started and no history notification follows. Replies are scripted anew for
    // each round.
    for (const char* history : {R"({"data":[]})", R"({"status":"ok"})", "not json"}) {
        http->Reply(HttpMatch::Exact("POST", Url("/api/v1/chat/init")),
                    Answer(R"({"data":{"chatWindowId":"w-1"}})"));
        http->Reply(HttpMatch::Exact("GET", Url("/api/v1/chat/w-1/messages")), Answer(history));
        chat->StartChatThread(12);
        Frames();
        EXPECT_EQ(journal, (std::vector<std::string>{"started w-1"})) << history;
        journal.clear();
    }
}

TEST_F(ChatService, AnOpeningAnswerWithoutAWindowRaisesNothingAndLoadsNoHistory) {
    SignIn();
    // No data, an empty window id and a body that is not JSON. An empty id is treated as no id, so
    // no history address is built from it.
    for (const char* answer : {R"({"status":"error"})", R"({"data":{"chatWindowId":""}})", "<html></html>"}) {
        http->ClearRequests();
        http->Reply(HttpMatch::Exact("POST", Url("/api/v1/chat/init")), Answer(answer, 500));
        chat->StartChatThread(12);
        Frames();
        EXPECT_TRUE(journal.empty()) << answer;
        EXPECT_EQ(http->Requests().size(), 1u) << answer;
        EXPECT_FALSE(chat->currentChatWindowId.has_value()) << answer;
    }
}

// Adds the popup template that the offline message is built from. The base constructor has already
// run, so the engine exists when the template is registered.
class OfflinePopup : public ChatService {
protected:
    OfflinePopup() {
        UI::PopupTemplates::Register("Basic Popup", [](GameObject& root, UI::UIPopup&) {
            UI::AddText(root, "Title", "Title");
            UI::AddText(root, "Message", "Message");
            UI::AddButton(root, "OkButton", "OK");
        });
    }
    // Templates are registered globally, not per fixture, so they are cleared to keep them out of
    // later tests.
    ~OfflinePopup() override { UI::PopupTemplates::Clear(); }
};

TEST_F(OfflinePopup, ChatThatCannotBeOpenedShowsTheOfflinePopupAndNoNotification) {
    SignIn();
    http->Reply(HttpMatch::Exact("POST", Url("/api/v1/chat/init")),
                HttpResponse::Failed("Couldn't connect to server"));
    chat->StartChatThread(12);
    Frames();

    UI::UIPopup* popup = PopupScript::s_popup.get();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->templateName(), "Basic Popup");
    EXPECT_EQ(popup->title(), "");
    EXPECT_EQ(popup->message(), "This Exhibitor is currently offline. Please try again later.");
    ASSERT_NE(popup->GetButton(0), nullptr);
    EXPECT_EQ(popup->GetButton(0)->labelText(), "OK") << "the button keeps its label";
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(http->Requests().size(), 1u) << "no history request";
    // The exhibitor id and name are set before the request and stay after it fails; only the
    // window id is still unset.
    EXPECT_EQ(chat->currentExhibitorId, 12);
    EXPECT_EQ(chat->currentExhibitorName, "Acme Staff");
    EXPECT_FALSE(chat->currentChatWindowId.has_value());
    EXPECT_TRUE(log.Contains("Error: Couldn't connect to server"));

    // OK only closes it: there is no action behind it.
    popup->GetButton(0)->Click();
    // Sixty frames are one second of engine time, enough for the popup to finish closing, after
    // which s_popup reads null.
    Frames(60);
    EXPECT_EQ(PopupScript::s_popup.get(), nullptr);
    EXPECT_TRUE(journal.empty());
}

TEST_F(OfflinePopup, AnErrorStatusIsNoReasonForThePopup) {
    SignIn();
    // The server did answer here, though with 503 and an unreadable body. Only a request that gets
    // no answer at all brings up the popup.
    http->Reply(HttpMatch::Exact("POST", Url("/api/v1/chat/init")),
                Answer("<html>Service Unavailable</html>", 503));
    chat->StartChatThread(12);
    Frames();
    EXPECT_EQ(PopupScript::s_popup.get(), nullptr);
    EXPECT_TRUE(journal.empty());
}

TEST_F(ChatService, WindowIdStaysOnePathSegment) {
    SignIn();
    // The id comes from the server, so it is encoded before it joins the path. Here / becomes %2F,
    // ? becomes %3F and = becomes %3D; otherwise the request would climb to another path and gain
    // a query.
    http->Reply(HttpMatch::Exact("POST", Url("/api/v1/chat/init")),
                Answer(R"({"data":{"chatWindowId":"../users?x=1"}})"));
    // Matches any address, so a wrongly built one still gets an answer and the comparison below
    // shows what was sent.
    http->Reply(HttpMatch::Any(), Answer(R"({"data":[]})"));
    chat->StartChatThread(12);
    Frames();
    ASSERT_EQ(http->Requests().size(), 2u);
    EXPECT_EQ(SentUrls()[1], "GET " + Url("/api/v1/chat/..%2Fusers%3Fx%3D1/messages"));
}

TEST_F(ChatService, SocketMessagesReachTheWindowOnlyForTheCurrentChat) {
    SignIn();
    ScriptedWebSocket& peer = OpenSocket();
    // No chat is open yet, so this must be dropped. OpenChat checks it, because it expects a
    // journal holding nothing but its own line.
    peer.PeerMessage(NewMessageFrame("w-1", 1, "before any chat"));
    Frames(1);
    OpenChat("w-1");

    // Of these five frames only the first and last pass. The others name another window, differ in
    // case (the comparison is exact) or lack a payload, and a rejected frame does not stop the
    // ones after it.
    peer.PeerMessage(NewMessageFrame("w-1", 2, "for the window"));
    peer.PeerMessage(NewMessageFrame("w-2", 3, "for another window"));
    peer.PeerMessage(NewMessageFrame("W-1", 4, "window id in another case"));
    peer.PeerMessage(R"({"event":"NEW_MESSAGE","chatWindowId":"w-1"})");  // no message record
    peer.PeerMessage(NewMessageFrame("w-1", 5, "again for the window"));
    Frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"message for the window", "message again for the window"}));
    journal.clear();

    chat->StopChatThread();
    EXPECT_EQ(journal, (std::vector<std::string>{"stopped"}));
    journal.clear();
    // After the stop the current window id is an empty string, so frames with a missing or empty
    // id would equal it in a plain comparison. They must still be dropped.
    peer.PeerMessage(NewMessageFrame("w-1", 6, "after the stop"));
    peer.PeerMessage(R"({"event":"NEW_MESSAGE","payload":{"id":7,"message":"no window"}})");
    peer.PeerMessage(
        R"({"event":"NEW_MESSAGE","chatWindowId":"","payload":{"id":8,"message":"empty window"}})");
    Frames(1);
    EXPECT_TRUE(journal.empty());
}

TEST_F(ChatService, StopChatThreadClearsTheChatOnTheClientOnly) {
    SignIn();
    OpenChat("w-1");
    http->ClearRequests();
    chat->StopChatThread();
    EXPECT_EQ(chat->currentExhibitorId, -1);
    EXPECT_EQ(chat->currentExhibitorName, "");
    // The window id becomes an empty string here, not unset as it is before the first chat.
    EXPECT_EQ(chat->currentChatWindowId, "");
    Frames();
    // The server is not told: neither a request nor a socket frame goes out.
    EXPECT_TRUE(http->Requests().empty());
    EXPECT_TRUE(sockets.Last()->Sent().empty());
}

TEST_F(ChatService, CloseChatThenInitChatWithAnotherTokenStartsAfresh) {
    SignIn();
    ScriptedWebSocket& first = OpenSocket();
    OpenChat("w-1");

    chat->CloseChat();
    EXPECT_EQ(chat->token, "");
    EXPECT_EQ(chat->currentExhibitorId, -1);
    EXPECT_EQ(chat->currentExhibitorName, "");
    EXPECT_FALSE(chat->selfProfile.has_value());
    EXPECT_EQ(chat->GetOwnUserId(), std::nullopt);
    // The list is still present but empty, which is why GetCachedOtherUsers reports "users 0"
    // below and not "users none".
    ASSERT_TRUE(chat->otherProfiles.has_value());
    EXPECT_TRUE(chat->otherProfiles->empty()) << "the cache is emptied";
    EXPECT_EQ(chat->currentChatWindowId, "w-1") << "the window id is left as it was";
    // The disconnect frame has an empty window id even though w-1 was open; it ends the
    // connection, not one chat.
    EXPECT_EQ(first.Sent(),
              (std::vector<std::string>{R"({"action":"disconnect","chatWindowId":"","message":""})"}));
    EXPECT_TRUE(first.CloseRequested().has_value());
    chat->GetCachedOtherUsers();
    // The journal holds this line alone, so CloseChat raised no stop notification of its own.
    EXPECT_EQ(journal, (std::vector<std::string>{"users 0"}));
    journal.clear();
    http->ClearRequests();

    http->Reply(HttpMatch::Exact("GET", Url("/api/v1/users/myself", "tok-2")),
                Answer(R"({"data":{"id":9,"userId":90,"username":"second"}})"));
    // An entry with nothing but a userId still counts as a user; the other fields may be absent.
    http->Reply(HttpMatch::Exact("GET", Url("/api/v1/users", "tok-2")),
                Answer(R"({"data":[{"userId":12}]})"));
    chat->InitChat("tok-2");
    Frames();
    // The second sign-in gets a new socket with its own token in the address; the first one is not
    // reused.
    EXPECT_EQ(sockets.Created(), 2u);
    EXPECT_EQ(sockets.Last()->Url(), "wss://chat.example.invalid/ws?authToken=tok-2");
    EXPECT_EQ(SentUrls(), (std::vector<std::string>{"GET " + Url("/api/v1/users/myself", "tok-2"),
                                                    "GET " + Url("/api/v1/users", "tok-2")}));
    EXPECT_EQ(chat->GetOwnUserId(), 90);
    EXPECT_EQ(journal, (std::vector<std::string>{"users 1"}));
}

TEST_F(ChatService, AnswersToRequestsOfAnEarlierSignInAreDropped) {
    http->Hold(true);
    http->Reply(HttpMatch::Exact("GET", Url("/api/v1/users/myself")), Answer(kProfile));
    chat->InitChat(kToken);
    chat->StartChatThread(12);
    Frames();
    ASSERT_EQ(http->HeldCount(), 2u);  // the profile, and the opening of the chat (which finds no reply)

    chat->CloseChat();
    // Only the profile is scripted for the second token, since the test is about which profile
    // ends up stored.
    http->Reply(HttpMatch::Exact("GET", Url("/api/v1/users/myself", "tok-2")),
                Answer(R"({"data":{"id":9,"userId":90,"username":"second"}})"));
    chat->InitChat("tok-2");
    Frames();
    ASSERT_EQ(http->Requests().size(), 3u);
    // The first user's answers arrive only now.
    http->Release(http->Requests()[0].id);
    // Requests are kept in sending order: 0 is the first profile, 1 the chat opening and 2 the
    // second profile, which stays held for now.
    http->Release(http->Requests()[1].id);
    Frames();
    // Storing the late profile would show the first user's identity under the second token, and
    // following it up would send an extra users request.
    EXPECT_FALSE(chat->selfProfile.has_value());
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(http->Requests().size(), 3u) << "no users request for the earlier sign-in";

    // The second sign-in's own answer is still accepted, so the late answers were dropped without
    // disturbing it.
    http->ReleaseAll();
    Frames();
    EXPECT_EQ(chat->GetOwnUserId(), 90);
}

TEST_F(ChatService, SocketNotificationsAreFollowedOnlyWhileActive) {
    SignIn();
    ScriptedWebSocket& peer = OpenSocket();
    OpenChat("w-1");
    chat->gameObject().SetActive(false);
    // Messages that arrive while the object is inactive are lost, not queued: after reactivation
    // only the later one appears.
    peer.PeerMessage(NewMessageFrame("w-1", 1, "while inactive"));
    Frames(1);
    EXPECT_TRUE(journal.empty());
    chat->gameObject().SetActive(true);
    peer.PeerMessage(NewMessageFrame("w-1", 2, "active again"));
    Frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"message active again"}));
}

TEST_F(ChatService, OneInstanceWhichResetsWhenItsComponentDies) {
    EXPECT_EQ(ChatManager::Instance(), chat);
    GameObject& other = GameObject::Create("Second service");
    // A second component does not replace the first. Its whole object is gone by the next frame,
    // and Instance still points to the original.
    other.AddComponent<ChatManager>();
    Ref<GameObject> otherRef(other);
    Frames(1);
    EXPECT_FALSE(otherRef);
    EXPECT_EQ(ChatManager::Instance(), chat);
    // Both managers sit on the same object, so destroying it clears both instances. Destruction
    // takes effect with the frame, which is why one is run before checking.
    Destroy(chat->gameObject());
    Frames(1);
    EXPECT_EQ(ChatManager::Instance(), nullptr);
    EXPECT_EQ(WebSocketConnectionManager::Instance(), nullptr);
}

}  // namespace
