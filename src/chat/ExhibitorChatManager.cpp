/*
 * Runs the visitor's chat with exhibitors over two channels: REST requests written as coroutines,
 * and socket events taken in by subscriptions. A sign-in fetches the own profile and, once that is
 * read, the user list; opening a thread posts an init request and then loads the history of the
 * window the answer names. Each coroutine carries its own copy of the token and of the sign-in
 * count, and checks the count after its await before it touches shared state. The current window
 * id joins the two sides: the REST answer sets it and the socket handler filters by it.
 */
#include "chat/ExhibitorChatManager.h"

#include <algorithm>

#include "app/PopupScript.h"
#include "chat/AllMessagesDao.h"
#include "chat/AllParticipantsDao.h"
#include "chat/ChatInitDao.h"
#include "chat/ChatWire.h"
#include "chat/ParticipantDao.h"
#include "chat/WebSocketConnectionManager.h"
#include "platform/config.h"
#include "platform/http.h"
#include "platform/log.h"

namespace Zelvo::Project::WebSocket::Scripts::Connection {

namespace Log = Expo::Platform::Log;
using Expo::Platform::AwaitCallback;
using Expo::Platform::HttpRequest;
using Expo::Platform::HttpResponse;
using Expo::Platform::Task;

namespace {

// Turns the callback-style Http::Send into something a coroutine can co_await: the awaiting code
// resumes with the response passed to done. The lambda owns the request, so it does not depend on
// the caller's variable.
AwaitCallback<HttpResponse> Send(HttpRequest request) {
    return AwaitCallback<HttpResponse>(
        [request = std::move(request)](AwaitCallback<HttpResponse>::Done done) {
            Expo::Platform::Http::Send(request, std::move(done));
        });
}

constexpr const char* kOfflineMessage = "This Exhibitor is currently offline. Please try again later.";

}  // namespace

void ChatManager::ApplySettings(const Expo::Platform::Config& config) {
    restBaseUrl = config.chatRestBaseUrl;
}

// Makes this component the one Instance() of the process; a duplicate is destroyed with its
// object, which is why OnEnable compares itself with Instance() first.
void ChatManager::Awake() {
    Claim(*this, Expo::Platform::HolderLifetime::Process, Expo::Platform::OnDuplicate::DestroyObject);
}

void ChatManager::OnEnable() {
    if (Instance() != this) {
        return;  // a duplicate on its way out
    }
    using Manager = WebSocketConnectionManager;
    // The handler captures this, so the subscription is kept in the member list and dropped in
    // OnDisable.
    m_socketSubscriptions.push_back(Manager::onChatNewMessageReceived.Subscribe(
        [this](const NewMessagePayload& payload) { OnChatNewMessageReceived(payload); }));
    // Received and ignored.
    m_socketSubscriptions.push_back(Manager::onChatWelcome.Subscribe([](const WelcomePayload&) {}));
    m_socketSubscriptions.push_back(Manager::onChatInitialized.Subscribe([](const InitChatPayload&) {}));
    m_socketSubscriptions.push_back(Manager::onChatConnected.Subscribe([] {}));
    m_socketSubscriptions.push_back(Manager::onChatDisconnected.Subscribe([] {}));
}

void ChatManager::OnDisable() {
    m_socketSubscriptions.clear();
}

void ChatManager::InitChat(const std::string& newToken) {
    // Raised before the request starts, so the coroutine carries the new number. The first sign-in
    // runs as 1; if CloseChat makes the count 2 while an answer is pending, that answer is
    // dropped.
    ++m_signIn;
    token = newToken;
    if (WebSocketConnectionManager* socket = WebSocketConnectionManager::Instance()) {
        socket->InitSocket(token);
    } else {
        Log::Warning("Chat: no socket manager; the chat socket stays closed");
    }
    // Runs with or without a socket: profile and user list come over REST.
    StartCoroutine(GetSelfProfileCo(token, m_signIn));
}

void ChatManager::StartChatThread(std::int32_t exhibitorId) {
    Log::Info("Chat ID: " + std::to_string(exhibitorId));
    currentExhibitorId = exhibitorId;
    // The name stays empty when the user list has not arrived yet or holds no user with this id.
    currentExhibitorName.clear();
    if (otherProfiles && currentExhibitorId != -1) {
        const auto found = std::find_if(otherProfiles->begin(), otherProfiles->end(),
                                        [&](const Participant& p) { return p.userId == exhibitorId; });
        if (found != otherProfiles->end()) {
            currentExhibitorName = found->username;
        }
    }
    // The window id is set only later, by the coroutine, when the backend has named the window.
    StartCoroutine(InitChatThreadCo(exhibitorId, token, m_signIn));
}

// Leaves token and sign-in count alone, so another thread can be started without signing in again.
// The empty window id makes OnChatNewMessageReceived drop what still comes in.
void ChatManager::StopChatThread() {
    currentExhibitorId = -1;
    currentExhibitorName.clear();
    currentChatWindowId = std::string();
    onStopCurrentChat.Raise();
}

void ChatManager::CloseChat() {
    // Makes every pending REST answer stale, so none can refill the fields cleared below.
    ++m_signIn;
    currentExhibitorId = -1;
    selfProfile.reset();
    token.clear();
    currentExhibitorName.clear();
    // A list that had arrived becomes an empty list, not "none"; GetCachedOtherUsers then raises
    // an empty list.
    if (otherProfiles) {
        otherProfiles->clear();
    }
    if (WebSocketConnectionManager* socket = WebSocketConnectionManager::Instance()) {
        socket->CloseSocket();
    }
}

void ChatManager::GetCachedOtherUsers() {
    onChatUsersReceived.Raise(otherProfiles);
}

void ChatManager::GetAllChatMessages(const std::string& chatWindowId) {
    StartCoroutine(GetAllChatMessagesCo(chatWindowId, token, m_signIn));
}

std::optional<std::int32_t> ChatManager::GetOwnUserId() const {
    if (!selfProfile) {
        return std::nullopt;
    }
    return selfProfile->userId;
}

// The base has no trailing slash and each path starts with one, so plain joining fits. The token
// is encoded so that characters such as '&' in it cannot end the query value.
std::string ChatManager::Url(const std::string& path, const std::string& withToken) const {
    return restBaseUrl + path + "?authToken=" + Expo::Chat::EncodeQueryValue(withToken);
}

bool ChatManager::Stale(std::uint64_t signIn) const {
    if (signIn == m_signIn) {
        return false;
    }
    Log::Info("Chat: dropped an answer to a request of an earlier sign-in");
    return true;
}

// Only a connection error counts; an answer with an HTTP error status goes on to the JSON reader.
// The token is part of the URL and could turn up in the error text, hence the redaction before
// logging.
bool ChatManager::NetworkFailed(const HttpResponse& response, const std::string& withToken) {
    if (response.outcome != Expo::Platform::HttpOutcome::ConnectionError) {
        return false;
    }
    Log::Error("Error: " + Expo::Chat::Redact(response.error, withToken));
    return true;
}

// The string parameters are taken by value because the coroutine outlives the call that started
// it, and the members may change during the await.
Task ChatManager::GetSelfProfileCo(std::string withToken, std::uint64_t signIn) {
    const HttpResponse response = co_await Send(HttpRequest::Get(Url("/api/v1/users/myself", withToken)));
    // Stale comes first, so a late failure of an earlier sign-in is not reported as an error of
    // this one.
    if (Stale(signIn) || NetworkFailed(response, withToken)) {
        co_return;
    }
    auto dao = ParticipantDao::createPayloadFromJson(response.body);
    if (!dao) {
        Log::Warning("Chat: own profile: " + dao.Error());
        co_return;
    }
    // Stays none when the answer has no profile object; the user list is requested all the same.
    selfProfile = std::move(dao->data);
    StartCoroutine(GetAllUsersCo(std::move(withToken), signIn));
}

Task ChatManager::GetAllUsersCo(std::string withToken, std::uint64_t signIn) {
    const HttpResponse response = co_await Send(HttpRequest::Get(Url("/api/v1/users", withToken)));
    if (Stale(signIn) || NetworkFailed(response, withToken)) {
        co_return;
    }
    auto dao = AllParticipantsDao::createPayloadFromJson(response.body);
    if (!dao) {
        Log::Warning("Chat: users: " + dao.Error());
        co_return;
    }
    // Replaces the whole list, and listeners are told even if the answer held none.
    otherProfiles = std::move(dao->data);
    onChatUsersReceived.Raise(otherProfiles);
}

Task ChatManager::InitChatThreadCo(std::int32_t exhibitorId, std::string withToken, std::uint64_t signIn) {
    HttpRequest request =
        HttpRequest::Post(Url("/api/v1/chat/init", withToken),
                          Expo::Platform::FormBody().Add("toUser", std::to_string(exhibitorId)).Build());
    const HttpResponse response = co_await Send(std::move(request));
    // Checked apart from the network failure so that the popup below appears only for the current
    // sign-in.
    if (Stale(signIn)) {
        co_return;
    }
    // Only a request without any answer tells the visitor that the exhibitor is offline;
    // unreadable answers are just logged.
    if (NetworkFailed(response, withToken)) {
        Zelvo::Project::Scripts::Core::PopupScript::ShowPopup("Basic Popup", "", kOfflineMessage, nullptr,
                                                              "");
        co_return;
    }
    auto dao = ChatInitDao::createPayloadFromJson(response.body);
    if (!dao) {
        Log::Warning("Chat: opening a chat: " + dao.Error());
        co_return;
    }
    // An empty id names no window: messages without one would otherwise count as this chat's.
    if (!dao->data || dao->data->chatWindowId.empty()) {
        Log::Warning("Chat: opening a chat: the answer names no chat window");
        co_return;
    }
    // A local copy, so the event and the history request use the same id even if a listener
    // changes currentChatWindowId, for instance through StopChatThread.
    const std::string chatWindowId = dao->data->chatWindowId;
    // Set before the event, so listeners that look at the manager already see the new window and
    // socket messages for it pass the filter.
    currentChatWindowId = chatWindowId;
    onStartNewChat.Raise(chatWindowId);
    GetAllChatMessages(chatWindowId);
}

Task ChatManager::GetAllChatMessagesCo(std::string chatWindowId, std::string withToken,
                                       std::uint64_t signIn) {
    // The window id comes from the backend; encoded, it stays one path segment.
    const std::string path = "/api/v1/chat/" + Expo::Chat::EncodeQueryValue(chatWindowId) + "/messages";
    const HttpResponse response = co_await Send(HttpRequest::Get(Url(path, withToken)));
    if (Stale(signIn) || NetworkFailed(response, withToken)) {
        co_return;
    }
    auto dao = AllMessagesDao::createPayloadFromJson(response.body);
    if (!dao) {
        Log::Warning("Chat: history: " + dao.Error());
        co_return;
    }
    // An empty history raises nothing; listeners can rely on at least one message.
    if (dao->data && !dao->data->empty()) {
        onChatMessagesReceived.Raise(*dao->data);
    }
}

// Lets through only messages of the current window: with "w1" open, a frame for "w2" is dropped,
// and so is every frame before a first window is known.
void ChatManager::OnChatNewMessageReceived(const NewMessagePayload& newMessagePayload) {
    // "" (after StopChatThread) is no window: a frame without a window id must not reach it.
    if (!currentChatWindowId || currentChatWindowId->empty() ||
        *currentChatWindowId != newMessagePayload.chatWindowId) {
        return;
    }
    if (!newMessagePayload.payload) {
        Log::Warning("Chat: a new message without its message record was dropped");
        return;
    }
    onChatMessageReceived.Raise(*newMessagePayload.payload);
}

}  // namespace Zelvo::Project::WebSocket::Scripts::Connection
