/*
 * Takes one seat in a room and keeps it until its socket has closed. Seat::Request posts to the
 * matchmaker, Poll turns the stored answer into a WebSocket connection, and the room's join frame,
 * once acknowledged, opens the way for messages. A seat is used once: it moves forward through its
 * states to Done and reports through its handlers. SeatPump polls the current seat along with
 * retired ones that are still closing, then runs the owner's queued closures. Nothing advances
 * without Poll.
 */
#include "platform/colyseus/colyseus_room.h"

#include <algorithm>
#include <utility>

#include "platform/log.h"

namespace Expo::Platform::Colyseus {

namespace {

// Ids the engine generates; anything else in a reservation would change the socket address.
bool IsId(std::string_view id) {
    // The ids are pasted into the socket URL, so a slash, question mark or ampersand could alter
    // its path or query. Letters, digits, underscore and hyphen are accepted, up to 64 characters.
    return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-';
    });
}

// Accepts a host with an optional port. Path, query, fragment and user-name separators are
// refused, as are spaces and control characters, so the text cannot spill into other parts of a
// URL.
bool IsAuthority(std::string_view text) {
    return !text.empty() && std::none_of(text.begin(), text.end(), [](char c) {
        return c == '/' || c == '?' || c == '#' || c == '@' || c == ' ' ||
               static_cast<unsigned char>(c) < 0x21;
    });
}

}  // namespace

std::string Endpoint::HttpBase() const {
    return (secure ? "https://" : "http://") + authority + path;
}

std::string Endpoint::WsBase() const {
    return (secure ? "wss://" : "ws://") + authority + path;
}

// Splits a URL into scheme, authority and path, and gives nothing for other schemes. HTTP and
// WebSocket schemes are interchangeable, since only the secure flag is kept and HttpBase and
// WsBase add their own prefix. After the scheme, "host:80/game//" gives the authority "host:80"
// and the path "/game".
std::optional<Endpoint> ParseEndpoint(std::string_view url) {
    Endpoint out;
    for (const auto& [scheme, secure] : {std::pair{"http://", false}, std::pair{"https://", true},
                                         std::pair{"ws://", false}, std::pair{"wss://", true}}) {
        if (url.starts_with(scheme)) {
            url.remove_prefix(std::string_view(scheme).size());
            out.secure = secure;
            const std::size_t slash = url.find('/');
            out.authority = std::string(url.substr(0, slash));
            if (slash != std::string_view::npos) {
                std::string_view path = url.substr(slash);
                // Trailing slashes go because callers append "/matchmake/" or "/" and an id;
                // keeping them would double the slash.
                while (path.ends_with('/')) {
                    path.remove_suffix(1);
                }
                if (path.find_first_of("?#") != std::string_view::npos) {
                    return std::nullopt;
                }
                out.path = std::string(path);
            }
            if (!IsAuthority(out.authority)) {
                return std::nullopt;
            }
            return out;
        }
    }
    return std::nullopt;
}

Seat::Seat(Transport transport, Handlers handlers)
    : m_transport(std::move(transport)), m_handlers(std::move(handlers)) {}

Seat::~Seat() {
    *m_alive = false;
    if (m_request != 0 && m_transport.http) {
        m_transport.http->Cancel(m_request);
    }
}

// Works once per seat; later calls are ignored because the state has left Idle. The HTTP callback
// only stores the answer, and the next step in Poll acts on it.
void Seat::Request(const std::string& method, const std::string& roomType, const Json::Value& options) {
    if (m_state != State::Idle || !m_transport.http) {
        return;
    }
    m_state = State::Matchmaking;
    HttpRequest request =
        HttpRequest::Post(m_transport.endpoint.HttpBase() + "/matchmake/" + method + "/" + roomType,
                          RawBody("application/json", options.Dump()));
    request.SetHeader("Accept", "application/json");
    std::weak_ptr<bool> alive = m_alive;
    m_request = m_transport.http->Send(std::move(request), [this, alive](HttpResponse response) {
        if (alive.expired()) {
            return;
        }
        m_request = 0;
        m_reservation = std::move(response);
    });
}

// Checks the answer and opens the room socket. Unreachable means no usable service, Refused means
// the service answered but gave no valid seat; the owner treats the two very differently.
void Seat::OnReservation(HttpResponse response) {
    if (m_state != State::Matchmaking) {
        return;
    }
    if (response.outcome == HttpOutcome::ConnectionError || response.status >= 500) {
        return Fail(SeatFailure::Unreachable, 0, response.error);
    }
    const Json::Document answer = Json::Document::Parse(response.body);
    if (!answer.Ok() || !answer.Root().IsObject()) {
        return Fail(SeatFailure::Refused, 0, "unreadable matchmaking answer");
    }
    // An error in the body counts as a refusal whatever the HTTP status, as long as it is below
    // 500.
    if (answer.Has("error")) {
        return Fail(SeatFailure::Refused, answer.GetInt("code"), answer.GetString("error"));
    }
    const Json::Value& room = answer.Get("room");
    const std::string sessionId = answer.GetString("sessionId");
    const std::string processId = room.GetString("processId");
    const std::string roomId = room.GetString("roomId");
    if (!IsId(sessionId) || !IsId(processId) || !IsId(roomId)) {
        return Fail(SeatFailure::Refused, 0, "malformed seat reservation");
    }
    std::string base = m_transport.endpoint.WsBase();
    // The server may name another host for the room's process. It replaces both authority and path
    // of the endpoint, but the secure flag stays as configured.
    if (const std::string publicAddress = room.GetString("publicAddress"); !publicAddress.empty()) {
        if (!IsAuthority(publicAddress)) {
            return Fail(SeatFailure::Refused, 0, "malformed public address");
        }
        base = (m_transport.endpoint.secure ? "wss://" : "ws://") + publicAddress;
    }
    m_socket = m_transport.sockets ? m_transport.sockets() : nullptr;
    if (!m_socket) {
        return Fail(SeatFailure::Unreachable, 0, "no WebSocket transport");
    }
    // Listeners are attached before Connect, so no early frame, error or close is missed.
    m_socketListeners.clear();
    m_socketListeners.push_back(
        m_socket->AddMessageListener([this](const std::string& data) { OnFrame(data); }));
    m_socketListeners.push_back(
        m_socket->AddErrorListener([this](const std::string& text) { m_socketError = text; }));
    m_socketListeners.push_back(
        m_socket->AddCloseListener([this](int code, const std::string&) { OnClose(code); }));
    m_state = State::Connecting;
    if (!m_socket->Connect(base + "/" + processId + "/" + roomId + "?sessionId=" + sessionId)) {
        return Fail(SeatFailure::Unreachable, 0, "bad room address");
    }
}

// While connecting, only the join frame or an error matters, and other frames are ignored. The
// acknowledgement goes out before the state becomes Joined, so it precedes anything the owner
// sends through Send.
void Seat::OnFrame(const std::string& data) {
    std::string why;
    std::optional<Frame> frame = DecodeFrame(data, &why);
    if (!frame) {
        Log::Warning("Realtime: dropped a malformed frame (" + why + ")");
        return;
    }
    switch (m_state) {
        case State::Connecting:
            if (frame->code == Code::JoinRoom) {
                m_socket->SendBinary(EncodeJoinAck());
                m_state = State::Joined;
                if (m_handlers.joined) {
                    m_handlers.joined();
                }
            } else if (frame->code == Code::Error) {
                Fail(SeatFailure::Refused, frame->errorCode, frame->errorMessage);
            }
            return;
        case State::Joined:
            if (frame->code == Code::RoomData || frame->code == Code::RoomDataBytes) {
                if (m_handlers.message) {
                    m_handlers.message(*frame);
                }
            } else if (frame->code == Code::LeaveRoom) {
                Leave();  // the room asks this client to go
            } else if (frame->code == Code::Error) {
                Log::Warning("Realtime: room error " + std::to_string(frame->errorCode) + ": " +
                             frame->errorMessage);
            }
            return;
        default:
            return;
    }
}

// A close after joining is reported as closed, one during connecting as failed. In Done, which
// Fail and Abandon set, it is ignored, so an attempt is not reported twice.
void Seat::OnClose(int code) {
    const State was = m_state;
    m_state = State::Done;
    if (was == State::Joined || was == State::Leaving) {
        if (m_handlers.closed) {
            m_handlers.closed(code);
        }
        return;
    }
    if (was == State::Connecting) {
        m_state = was;  // Fail() reports it
        Fail(SeatFailure::Unreachable, code, m_socketError.empty() ? "room socket closed" : m_socketError);
    }
}

// Done is set before the socket closes, so a close event caused here finds nothing left to report.
void Seat::Fail(SeatFailure failure, int code, const std::string& message) {
    m_state = State::Done;
    if (m_socket) {
        m_socket->Close();
    }
    if (m_handlers.failed) {
        m_handlers.failed(failure, code, message);
    }
}

bool Seat::Send(const std::string& frame) {
    return m_state == State::Joined && m_socket && m_socket->SendBinary(frame);
}

// Once Leaving, Send refuses further frames, so the leave frame goes directly to the socket. The
// seat still waits for the close event, which triggers the closed handler.
void Seat::Leave() {
    if (m_state != State::Joined) {
        return;
    }
    m_state = State::Leaving;
    m_socket->SendBinary(EncodeLeave());
    // The room closes with "consented" on its own; closing as well bounds the wait.
    m_socket->Close(kWebSocketCloseNormal);
}

void Seat::Abandon() {
    // Dropped first so that closing cannot call back into the owner. This destroys the handler
    // functions, so it must not be called from inside one of them; the owner's handlers only queue
    // work.
    m_handlers = {};
    if (m_request != 0 && m_transport.http) {
        m_transport.http->Cancel(m_request);
        m_request = 0;
    }
    m_reservation.reset();
    if (m_socket) {
        if (m_state == State::Joined) {
            m_socket->SendBinary(EncodeLeave());
        }
        m_socket->Close();
    }
    m_state = State::Done;
}

// The HTTP poll and the reservation step can run code that destroys this seat, so both are
// followed by a check before members are touched again.
void Seat::Poll() {
    std::weak_ptr<bool> alive = m_alive;
    if (m_transport.http) {
        m_transport.http->Poll();
    }
    if (alive.expired()) {
        return;
    }
    if (m_reservation) {
        HttpResponse response = std::move(*m_reservation);
        // Cleared before it is handled, so the same answer is never processed twice.
        m_reservation.reset();
        OnReservation(std::move(response));
        if (alive.expired()) {
            return;
        }
    }
    if (m_socket) {
        m_socket->DispatchMessageQueue();
    }
}

bool Seat::Busy() const {
    if (m_state == State::Matchmaking || m_state == State::Connecting || m_state == State::Leaving ||
        m_reservation) {
        return true;
    }
    return m_socket && m_socket->QueuedCount() > 0;
}

}  // namespace Expo::Platform::Colyseus

namespace Expo::Platform::Colyseus {

// True once no request, stored answer, open socket or undelivered socket event is left, which is
// when the pump may delete the seat.
bool Seat::Finished() const {
    return m_request == 0 && !m_reservation &&
           (!m_socket || (m_socket->State() == WebSocketState::Closed && m_socket->QueuedCount() == 0));
}

// Takes ownership of a seat its owner has given up, and ignores null.
void SeatPump::Retire(std::unique_ptr<Seat> seat) {
    if (seat) {
        m_closing.push_back(std::move(seat));
    }
}

// Network traffic is polled first, so closures it queues can run in the same call. Retired seats
// need polling too, or their sockets would never be seen to close.
void SeatPump::Poll(Seat* current, const std::weak_ptr<bool>& alive) {
    if (m_http) {
        m_http->Poll();
    }
    if (current != nullptr) {
        current->Poll();
    }
    for (auto& seat : m_closing) {
        seat->Poll();
    }
    std::erase_if(m_closing, [](const auto& seat) { return seat->Finished(); });
    // Only what arrived before this point runs now; what it queues waits for the next poll.
    std::size_t due = m_inbox.size();
    // With two closures waiting, if the first queues a third, two run now and the third stays.
    // This keeps a closure that queues another from looping forever within one poll.
    while (due-- > 0 && !m_inbox.empty()) {
        // Moved out and removed before it runs, so the closure lives on the stack even if it
        // destroys the pump.
        std::function<void()> fn = std::move(m_inbox.front());
        m_inbox.pop_front();
        fn();
        if (alive.expired()) {
            return;  // a listener destroyed the adapter (and this pump with it)
        }
    }
}

// Retired seats count until they are finished, so the owner stays busy while an old socket is
// still closing.
bool SeatPump::Busy(const Seat* current) const {
    return !m_inbox.empty() || (current != nullptr && current->Busy()) ||
           std::any_of(m_closing.begin(), m_closing.end(),
                       [](const auto& seat) { return !seat->Finished(); });
}

}  // namespace Expo::Platform::Colyseus
