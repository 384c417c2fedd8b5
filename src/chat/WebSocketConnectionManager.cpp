/*
 * Keeps one current chat connection and turns its incoming text into typed events for the rest of
 * the app. InitSocket builds the connection and attaches the listeners; the engine's I/O source
 * then calls DispatchMessageQueue, which lets queued notifications reach them. OnMessage picks the
 * payload type from the frame's event name. ApplySettings has to run before InitSocket, because
 * the URL is built from the stored prefix.
 */
#include "chat/WebSocketConnectionManager.h"

#include <algorithm>

#include "chat/ChatWire.h"
#include "chat/Constants.h"
#include "platform/config.h"
#include "platform/json.h"
#include "platform/log.h"

namespace Zelvo::Project::WebSocket::Scripts::Connection {

namespace Json = Expo::Platform::Json;
namespace Log = Expo::Platform::Log;
using Expo::Platform::WebSocketState;

void WebSocketConnectionManager::ApplySettings(const Expo::Platform::Config& config) {
    BASE_SERVER_URL = config.chatHost;
    BASE_SOCKET_URL = config.chatSocketUrl;
}

void WebSocketConnectionManager::Awake() {
    // An instance whose claim is refused registers no I/O source.
    if (!Claim(*this, Expo::Platform::HolderLifetime::Process, Expo::Platform::OnDuplicate::DestroyObject)) {
        return;
    }
    if (Expo::Platform::Engine* engine = Expo::Platform::Engine::Current()) {
        m_ioSource = engine->AddIoSource([this] { DispatchMessageQueue(); }, [this] { return Busy(); });
    }
}

void WebSocketConnectionManager::OnDestroy() {
    m_ioSource.Reset();
    // Destroying a connection ends it (the transport closes it in an orderly way).
    websocket.reset();
    m_retired.clear();
}

void WebSocketConnectionManager::OnApplicationQuit() {
    CloseSocket();
}

void WebSocketConnectionManager::InitSocket(const std::string& token) {
    if (websocket) {
        // Dropping the listeners before Close keeps the old connection's closing from raising
        // onChatDisconnected while a new one is being set up.
        m_listeners.clear();
        websocket->Close();
        // Moved, not destroyed, so that it can finish closing; DispatchMessageQueue frees it once
        // its state is Closed.
        m_retired.push_back(std::move(websocket));
    }
    m_listeners.clear();
    m_token = token;

    websocket = Expo::Platform::WebSockets::Make();  // the client host installs the transport
    m_listeners.push_back(websocket->AddOpenListener([this] { OnOpen(); }));
    m_listeners.push_back(websocket->AddErrorListener([this](const std::string& text) { OnError(text); }));
    m_listeners.push_back(
        websocket->AddCloseListener([this](int code, const std::string&) { OnClose(code); }));
    m_listeners.push_back(
        websocket->AddMessageListener([this](const std::string& text) { OnMessage(text); }));
    // The token is encoded because it becomes a query value, where characters such as & or + would
    // change its meaning.
    const std::string url = BASE_SOCKET_URL + Expo::Chat::EncodeQueryValue(token);
    if (!websocket->Connect(url)) {
        Log::Error("Chat socket: cannot connect to \"" + Expo::Chat::Redact(BASE_SOCKET_URL, token) +
                   "\": not a ws:// or wss:// address");
    }
}

void WebSocketConnectionManager::SendSocketMessage(const OutgoingPayload& payload) {
    if (!websocket || websocket->State() != WebSocketState::Open) {
        return;
    }
    websocket->Send(Json::ToJson(payload));
}

void WebSocketConnectionManager::CloseSocket() {
    if (!websocket) {
        return;
    }
    // The farewell has to precede Close, since SendSocketMessage drops whatever is not sent in the
    // Open state. The pointer stays set, so the connection is still dispatched and its close can
    // reach OnClose.
    SendSocketMessage(OutgoingPayload{std::string(Constants::ACTION_DISCONNECT), "", ""});
    websocket->Close();
}

void WebSocketConnectionManager::DispatchMessageQueue() {
    // Retired connections are never dispatched; drop the ones that have finished closing.
    std::erase_if(m_retired, [](const auto& socket) { return socket->State() == WebSocketState::Closed; });
    if (websocket) {
        websocket->DispatchMessageQueue();
    }
}

bool WebSocketConnectionManager::Busy() const {
    if (!websocket) {
        return false;
    }
    const WebSocketState state = websocket->State();
    // An open connection with an empty queue counts as idle, as does a closed one whose queue is
    // drained. Retired connections are not considered.
    return state == WebSocketState::Connecting || state == WebSocketState::Closing ||
           websocket->QueuedCount() > 0;
}

void WebSocketConnectionManager::OnOpen() {
    Log::Info("Connection open!");
    onChatConnected.Raise();
}

void WebSocketConnectionManager::OnError(const std::string& text) {
    // An error text may quote the URL, which contains the token.
    Log::Error("Error! " + Expo::Chat::Redact(text, m_token));
}

void WebSocketConnectionManager::OnClose(int code) {
    Log::Info("Connection closed!: " + std::string(Expo::Platform::WebSocketCloseCodeName(code)));
    onChatDisconnected.Raise();
}

void WebSocketConnectionManager::OnMessage(const std::string& text) {
    if (text == "p") {
        return;  // the backend's keep-alive
    }
    Log::Info("event: " + text);
    const Json::Document frame = Json::Document::Parse(text);
    // Frames without an event name are ignored, and so are names other than the three handled
    // below.
    if (!frame.Has("event")) {
        return;
    }
    const std::string event = Expo::Chat::TextValue(frame.Get("event"));
    if (event == Constants::EVENT_WELCOME) {
        onChatWelcome.Raise(WelcomePayload::FromParsedFrame(frame.Root()));
    } else if (event == Constants::EVENT_NEW_MESSAGE) {
        onChatNewMessageReceived.Raise(NewMessagePayload::FromParsedFrame(frame.Root()));
    } else if (event == Constants::EVENT_INIT_CHAT) {
        onChatInitialized.Raise(InitChatPayload::FromParsedFrame(frame.Root()));
    }
}

}  // namespace Zelvo::Project::WebSocket::Scripts::Connection
