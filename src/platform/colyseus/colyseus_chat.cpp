/*
 * Runs a chat session as a small state machine over one Colyseus room seat. Connect creates the
 * seat and asks for the room; after that the seat's handlers change nothing themselves but queue
 * closures on m_pump, which Poll drives with the current seat. Those closures move m_state, pass
 * chat frames to OnMessage and finish a session through End, where the disconnected event is
 * raised. Outgoing calls share Send, which refuses unless the state is Connected, so a caller has
 * to wait for the connected event before subscribing or publishing.
 */
#include "platform/colyseus/colyseus_chat.h"

#include <algorithm>
#include <utility>

#include "platform/colyseus/colyseus_room.h"
#include "platform/log.h"

namespace Expo::Platform {

namespace {

Json::Value Names(const std::vector<std::string>& names) {
    Json::Value out = Json::Value::MakeArray();
    for (const std::string& n : names) {
        out.Push(n);
    }
    return out;
}

}  // namespace

// m_pump takes its http from m_options because the parameter has already been moved from. This
// needs m_options to stay declared before m_pump in the class, as members are initialised in
// declaration order.
ColyseusChatService::ColyseusChatService(ColyseusChatOptions options)
    : m_options(std::move(options)), m_pump(m_options.http) {}

// Abandons the seat directly instead of calling End, which would raise disconnected on a
// half-destroyed object.
ColyseusChatService::~ColyseusChatService() {
    *m_alive = false;
    if (m_seat) {
        m_seat->Abandon();
    }
}

void ColyseusChatService::Poll() {
    m_pump.Poll(m_seat.get(), m_alive);
}

bool ColyseusChatService::Busy() const {
    // Until the service has answered a connect or a leave, the fast clock waits for it.
    return m_state == State::Connecting || m_state == State::Leaving || m_pump.Busy(m_seat.get());
}

// False means a session is still under way, even one that is leaving. True promises an outcome by
// event, not success: unusable options also return true, and their failure goes through the queue
// like that of a real attempt.
bool ColyseusChatService::Connect(const std::string& userName) {
    if (m_state != State::Disconnected) {
        return false;
    }
    m_userName = userName;
    m_state = State::Connecting;
    ClearStore();
    const std::optional<Colyseus::Endpoint> endpoint = Colyseus::ParseEndpoint(m_options.url);
    if (!endpoint || !m_options.http || !m_options.sockets) {
        Log::Error("Chat: the service address is not an http(s) or ws(s) URL");
        m_pump.Queue([this] { End(DisconnectCause::ExceptionOnConnect); });
        return true;
    }
    Colyseus::Seat::Handlers handlers;
    handlers.joined = [this] {
        m_pump.Queue([this] {
            // A Disconnect made while this closure was waiting has moved the state to Leaving; the
            // check keeps a late join from reviving the session.
            if (m_state == State::Connecting) {
                m_state = State::Connected;
                events().connected.Raise();
            }
        });
    };
    handlers.failed = [this](Colyseus::SeatFailure failure, int code, const std::string& text) {
        m_pump.Queue([this, failure, code, text] {
            Log::Warning("Chat: could not connect (" + std::to_string(code) + "): " + text);
            End(failure == Colyseus::SeatFailure::Unreachable ? DisconnectCause::ExceptionOnConnect
                                                              : DisconnectCause::DisconnectByServerLogic);
        });
    };
    handlers.message = [this](const Colyseus::Frame& frame) {
        // Captured by value: the closure may run after the handler's reference has gone.
        m_pump.Queue([this, frame] { OnMessage(frame); });
    };
    handlers.closed = [this](int) {
        // The state at the time this closure runs picks the cause, so a socket that drops after
        // Disconnect still counts as the client's own leave.
        m_pump.Queue([this] {
            End(m_state == State::Leaving ? DisconnectCause::DisconnectByClientLogic
                                          : DisconnectCause::ServerTimeout);
        });
    };
    m_seat = std::make_unique<Colyseus::Seat>(
        Colyseus::Transport{*endpoint, m_options.http, m_options.sockets}, std::move(handlers));
    m_seat->Request("joinOrCreate", "chat",
                    Json::Value::MakeObject().Set("gameVersion", m_gameVersion).Set("userName", userName));
    return true;
}

void ColyseusChatService::Disconnect() {
    if (m_state == State::Connected) {
        m_state = State::Leaving;
        m_seat->Leave();
    } else if (m_state == State::Connecting) {
        // This branch does not wait for the seat's closed handler but queues the end itself.
        // m_seat is null here if Connect rejected the options.
        if (m_seat) {
            m_seat->Abandon();
        }
        m_state = State::Leaving;
        m_pump.Queue([this] { End(DisconnectCause::DisconnectByClientLogic); });
    }
}

void ColyseusChatService::End(DisconnectCause cause) {
    // More than one closure can try to end a session, such as a queued failure and then the one
    // from Disconnect. The first decides the cause and later ones stop here.
    if (m_state == State::Disconnected) {
        return;
    }
    if (m_seat) {
        m_seat->Abandon();
        m_pump.Retire(std::move(m_seat));
    }
    // Set before the event so that a listener can call Connect from inside it; with the old state
    // Connect would return false.
    m_state = State::Disconnected;
    events().disconnected.Raise(cause);
}

void ColyseusChatService::OnMessage(const Colyseus::Frame& frame) {
    // Frames queued before a Disconnect can still arrive after it; they are dropped here.
    if (m_state != State::Connected) {
        return;
    }
    const Json::Value& body = frame.body;
    auto message = [&body] { return ChatMessage{body.GetString("sender"), body.Get("message").AsString()}; };
    if (frame.type == "subscribed") {
        std::vector<ChatMessage> history;
        for (const Json::Value& m : body.Get("messages").Items()) {
            history.push_back({m.GetString("sender"), m.Get("message").AsString()});
        }
        DeliverSubscribed(body.GetString("channel"), history);
    } else if (frame.type == "unsubscribed") {
        DeliverUnsubscribed(body.GetString("channel"));
    } else if (frame.type == "message") {
        DeliverMessage(body.GetString("channel"), message());
    } else if (frame.type == "private") {
        DeliverPrivate(body.GetString("channel"), message());
    } else if (frame.type == "privateFailed") {
        events().privateFailed.Raise(body.GetString("to"), body.Get("message").AsString());
    } else if (frame.type == "status") {
        events().statusUpdate.Raise(body.GetString("user"), body.GetInt("status"),
                                    body.Get("message").AsString());
    }
}

// True means the seat took the frame, not that the server acted on it: a subscribe, for example,
// is confirmed later by a "subscribed" frame in OnMessage.
bool ColyseusChatService::Send(const std::string& type, const Json::Value& body) {
    return m_state == State::Connected && m_seat && m_seat->Send(Colyseus::EncodeRoomData(type, body));
}

bool ColyseusChatService::Subscribe(const std::vector<std::string>& channels, int history) {
    return Send("subscribe",
                Json::Value::MakeObject().Set("channels", Names(channels)).Set("history", history));
}

bool ColyseusChatService::Unsubscribe(const std::vector<std::string>& channels) {
    return Send("unsubscribe", Json::Value::MakeObject().Set("channels", Names(channels)));
}

bool ColyseusChatService::PublishMessage(const std::string& channel, const std::string& message) {
    return Send("publish", Json::Value::MakeObject().Set("channel", channel).Set("message", message));
}

bool ColyseusChatService::SendPrivateMessage(const std::string& to, const std::string& message) {
    return Send("private", Json::Value::MakeObject().Set("to", to).Set("message", message));
}

bool ColyseusChatService::SetOnlineStatus(int status, const std::string& message) {
    return Send("status", Json::Value::MakeObject().Set("status", status).Set("message", message));
}

}  // namespace Expo::Platform
