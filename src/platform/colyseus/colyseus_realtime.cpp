/*
 * Runs the client's side of a multiplayer session as a state machine: probe the server over HTTP,
 * take a seat in a room, mirror the room's players and networked objects, then go back to the
 * matchmaker or disconnect. The seat's handlers only queue closures, and Poll runs them later, so
 * room messages, failures and closes are handled one at a time and in order. Queued steps test
 * m_state again, because a listener or a Disconnect may have moved it since they were queued.
 * Listeners may also destroy the service, so code that continues after raising an event first
 * checks a weak pointer to m_alive. Networked objects live in m_views by view id, and local and
 * remote creation both go through BuildCopy.
 */
#include "platform/colyseus/colyseus_realtime.h"

#include <algorithm>
#include <utility>

#include "platform/colyseus/colyseus_room.h"
#include "platform/engine/object.h"
#include "platform/engine/scene.h"
#include "platform/log.h"
#include "platform/voice_transport.h"

namespace Expo::Platform {

namespace {

constexpr const char* kRoomType = "zone";
constexpr int kViewsPerActor = 1000;  // view ids are actor * 1000 + k, 1 <= k <= 999

Json::Value Vector(glm::vec3 v) {
    return Json::Value::MakeArray().Push(v.x).Push(v.y).Push(v.z);
}

// The wire order is x, y, z, w, so the identity rotation travels as [0, 0, 0, 1]. ReadQuaternion
// must stay its exact inverse.
Json::Value Quaternion(glm::quat q) {
    return Json::Value::MakeArray().Push(q.x).Push(q.y).Push(q.z).Push(q.w);
}

glm::vec3 ReadVector(const Json::Value& v) {
    return {static_cast<float>(v[0].AsDouble()), static_cast<float>(v[1].AsDouble()),
            static_cast<float>(v[2].AsDouble())};
}

// An array that does not hold four numbers yields the identity rotation, so an object sent without
// a rotation still gets a valid one.
glm::quat ReadQuaternion(const Json::Value& v) {
    if (v.Size() != 4) {
        return glm::quat(1, 0, 0, 0);
    }
    // glm's constructor takes w first.
    return {static_cast<float>(v[3].AsDouble()), static_cast<float>(v[0].AsDouble()),
            static_cast<float>(v[1].AsDouble()), static_cast<float>(v[2].AsDouble())};
}

}  // namespace

// Carries voice over the room's own socket, so it works only while the service is in a room. It is
// nested to reach the service's m_seat and holds a plain reference to its owner, which is sound
// because the owner holds it in m_voice.
class ColyseusRealtimeService::RoomVoice final : public VoiceTransport {
public:
    explicit RoomVoice(ColyseusRealtimeService& owner) : m_owner(owner) {}

    // Returns false for an empty frame, one above kMaxFrameBytes or any frame outside a room. A
    // true result means the socket took the frame, not that anyone heard it.
    bool SendVoiceFrame(std::span<const std::uint8_t> frame) override {
        if (!m_owner.InRoom() || frame.empty() || frame.size() > kMaxFrameBytes) {
            return false;
        }
        return m_owner.m_seat && m_owner.m_seat->Send(Colyseus::EncodeRoomDataBin("voice", frame));
    }

    void Deliver(int sender, const std::string& bytes) {
        // Decoded binary arrives as a string of char, which may be signed. Copying into unsigned
        // bytes turns a char of -1 back into 255.
        const std::vector<std::uint8_t> frame(bytes.begin(), bytes.end());
        RaiseFrame(sender, frame);
    }

private:
    ColyseusRealtimeService& m_owner;
};

ColyseusRealtimeService::ColyseusRealtimeService(ColyseusRealtimeOptions options)
    : m_options(std::move(options)), m_pump(m_options.http), m_voice(std::make_unique<RoomVoice>(*this)) {}

// Raises no events. Pending work is cut off in steps: the probe is cancelled, the views lose their
// pointer to this service, and the seat is abandoned, which drops its handlers before closing the
// socket.
ColyseusRealtimeService::~ColyseusRealtimeService() {
    *m_alive = false;
    if (m_probe != 0 && m_options.http) {
        m_options.http->Cancel(m_probe);
    }
    // The game objects are not destroyed here, unlike in ExitRoom, so a surviving view must not
    // keep a pointer to the dead service. Its id, owner and ownership flag are passed back
    // unchanged.
    for (auto& [id, view] : m_views) {
        if (NetworkView* v = view.get()) {
            v->AssignIdentity(v->viewID(), v->ownerActorNumber(), v->IsMine(), nullptr);
        }
    }
    if (m_seat) {
        m_seat->Abandon();
    }
}

void ColyseusRealtimeService::Queue(std::function<void()> fn) {
    m_pump.Queue(std::move(fn));
}

// The pump gets m_alive as well, so it can stop its loop if one of the queued closures destroys
// this service.
void ColyseusRealtimeService::Poll() {
    m_pump.Poll(m_seat.get(), m_alive);
}

bool ColyseusRealtimeService::Busy() const {
    // A seat joined but not yet welcomed waits on the service: the fast clock must not jump
    // past the world's connect timer meanwhile.
    return m_probe != 0 || m_state == State::Joining || m_state == State::Leaving ||
           m_pump.Busy(m_seat.get());
}

// Joining and Leaving count as connected here but not as ready in IsConnectedAndReady, since no
// new request can start during either.
bool ColyseusRealtimeService::IsConnected() const {
    return m_state != State::Disconnected && m_state != State::Connecting;
}

bool ColyseusRealtimeService::IsConnectedAndReady() const {
    return m_state == State::OnMaster || m_state == State::InLobby || m_state == State::InRoom;
}

// A true result means the attempt has started, not that it succeeded. Even an unusable address
// returns true and is reported through the disconnected event on a later Poll, so callers have one
// place to handle failure.
bool ColyseusRealtimeService::ConnectUsingSettings(const RealtimeSettings& settings) {
    if (m_state != State::Disconnected) {
        return false;
    }
    m_settings = settings;
    m_state = State::Connecting;
    const std::optional<Colyseus::Endpoint> endpoint = Colyseus::ParseEndpoint(m_options.url);
    if (!endpoint || !m_options.http || !m_options.sockets) {
        Log::Error("Realtime: the service address is not an http(s) or ws(s) URL");
        Queue([this] { EndConnection(DisconnectCause::ExceptionOnConnect); });
        return true;
    }
    m_httpBase = endpoint->HttpBase();
    // The matchmaker answers any request on its route; an answer of any status means it is there.
    std::weak_ptr<bool> alive = m_alive;
    m_probe =
        m_options.http->Send(HttpRequest::Get(m_httpBase + "/matchmake/"), [this, alive](HttpResponse r) {
            if (alive.expired()) {
                return;
            }
            m_probe = 0;
            const bool reached = r.outcome != HttpOutcome::ConnectionError;
            // The outcome is applied from the queue rather than inside the HTTP callback. If
            // Disconnect ends the attempt in between, the state is no longer Connecting and the
            // closure does nothing.
            Queue([this, reached] {
                if (m_state != State::Connecting) {
                    return;
                }
                if (!reached) {
                    EndConnection(DisconnectCause::ExceptionOnConnect);
                    return;
                }
                m_state = State::OnMaster;
                events().connectedToMaster.Raise();
            });
        });
    return true;
}

// Outside a room, the end is queued and the disconnected event follows on a later Poll. Inside a
// room the socket has to close first, so only the wish is noted in m_ending and OnRoomClosed
// finishes the job. If the socket has already closed, Leave does nothing, but the queued
// OnRoomClosed still reads m_ending.
void ColyseusRealtimeService::Disconnect() {
    switch (m_state) {
        case State::Disconnected:
            return;
        case State::InRoom:
            m_ending = Ending::Disconnect;
            m_state = State::Leaving;
            m_seat->Leave();
            return;
        case State::Leaving:
            // A leave is already under way, so this only changes where it ends: the coming close
            // now ends the connection instead of returning to OnMaster.
            m_ending = Ending::Disconnect;
            return;
        case State::Connecting:
            if (m_probe != 0) {
                m_options.http->Cancel(m_probe);
                m_probe = 0;
            }
            break;
        case State::Joining:
            // The seat is null on a second call made before the queued end runs. Both calls then
            // queue EndConnection, and the later one finds the state Disconnected and returns.
            if (m_seat) {
                m_seat->Abandon();
                m_pump.Retire(std::move(m_seat));
            }
            break;
        case State::OnMaster:
        case State::InLobby:
            break;
    }
    Queue([this] { EndConnection(DisconnectCause::DisconnectByClientLogic); });
}

// Common end for failures, lost rooms and requested disconnects; repeated calls are harmless
// because the first sets Disconnected. Room data is cleared and the state set before any event, so
// listeners see the final state and one that reacts to disconnected can connect again at once.
void ColyseusRealtimeService::EndConnection(DisconnectCause cause) {
    if (m_state == State::Disconnected) {
        return;
    }
    // Must be read before the state changes below. It decides whether leftRoom precedes
    // disconnected; a seat lost while still Joining never raised joinedRoom, so it gets no
    // leftRoom.
    const bool wasInRoom = m_state == State::InRoom || m_state == State::Leaving;
    ExitRoom();
    if (m_seat) {
        m_seat->Abandon();
        m_pump.Retire(std::move(m_seat));
    }
    m_state = State::Disconnected;
    m_ending = Ending::None;
    std::weak_ptr<bool> alive = m_alive;
    if (wasInRoom) {
        events().leftRoom.Raise();
        if (alive.expired()) {
            return;
        }
    }
    events().disconnected.Raise(cause);
}

// Returns true without a second event when already in the lobby. Two calls before the next Poll
// queue two closures, but the second finds InLobby and does nothing.
bool ColyseusRealtimeService::JoinLobby() {
    if (m_state != State::OnMaster) {
        return m_state == State::InLobby;
    }
    Queue([this] {
        if (m_state != State::OnMaster) {
            return;
        }
        m_state = State::InLobby;
        events().joinedLobby.Raise();
    });
    return true;
}

// Asks for a seat in an existing room and never creates one. When none fits, joinRandomFailed is
// raised and the caller can go on to CreateRoom.
bool ColyseusRealtimeService::JoinRandomRoom(const RoomProperties& expectedProperties, std::uint8_t) {
    if (!CanMatchmake()) {
        return false;
    }
    const auto scene = expectedProperties.find("Scene");
    Json::Value options = Json::Value::MakeObject()
                              .Set("gameVersion", m_gameVersion)
                              .Set("Scene", scene != expectedProperties.end() ? scene->second : "")
                              .Set("nickName", m_nickName);
    StartSeat("join", false, std::move(options));
    return true;
}

bool ColyseusRealtimeService::CreateRoom(const std::string& roomName, const RoomOptions& roomOptions) {
    if (!CanMatchmake()) {
        return false;
    }
    const auto& props = roomOptions.customRoomProperties;
    const auto scene = props.find("Scene");
    Json::Value properties = Json::Value::MakeObject();
    for (const auto& [key, value] : props) {
        properties.Set(key, value);
    }
    // Scene is sent twice: at the top level, where JoinRandomRoom also puts it, and among the
    // properties, which clients read back from the welcome message.
    Json::Value options = Json::Value::MakeObject()
                              .Set("gameVersion", m_gameVersion)
                              .Set("Scene", scene != props.end() ? scene->second : "")
                              .Set("nickName", m_nickName)
                              .Set("roomName", roomName)
                              .Set("properties", std::move(properties));
    // A limit of 0 is left out of the request, leaving the capacity to the server.
    if (roomOptions.maxPlayers > 0) {
        options.Set("maxPlayers", static_cast<int>(roomOptions.maxPlayers));
    }
    StartSeat("create", true, std::move(options));
    return true;
}

// Callers must have checked CanMatchmake. That also makes the unchecked dereference of
// ParseEndpoint valid, because OnMaster is reached only after ConnectUsingSettings parsed the same
// URL.
void ColyseusRealtimeService::StartSeat(const std::string& method, bool create, Json::Value options) {
    // A refused request puts the client back where it was, either OnMaster or InLobby.
    const State before = m_state;
    m_state = State::Joining;
    Colyseus::Transport transport{*Colyseus::ParseEndpoint(m_options.url), m_options.http, m_options.sockets};
    Colyseus::Seat::Handlers handlers;
    handlers.failed = [this, before, create](Colyseus::SeatFailure failure, int code,
                                             const std::string& text) {
        Queue([this, before, create, failure, code, text] {
            if (m_state != State::Joining) {
                return;
            }
            // The seat is handed to the pump rather than destroyed, so that its socket can still
            // be polled until it has closed.
            if (m_seat) {
                m_pump.Retire(std::move(m_seat));
            }
            // An unreachable server ends the whole connection, while a refusal costs only this
            // request.
            if (failure == Colyseus::SeatFailure::Unreachable) {
                Log::Warning("Realtime: the service did not answer: " + text);
                EndConnection(DisconnectCause::ServerTimeout);
                return;
            }
            // Restored before the event is raised, so that a joinRandomFailed listener can call
            // CreateRoom straight away; CanMatchmake would refuse it while Joining.
            m_state = before;
            if (create) {
                const short reported = code == RealtimeErrorCode::GameIdAlreadyExists
                                           ? RealtimeErrorCode::GameIdAlreadyExists
                                           : static_cast<short>(code);
                events().createRoomFailed.Raise(reported, text);
            } else {
                events().joinRandomFailed.Raise(RealtimeErrorCode::NoRandomMatchFound, text);
            }
        });
    };
    handlers.message = [this](const Colyseus::Frame& frame) {
        // The frame is captured by value because the reference points to a local variable in
        // Seat::OnFrame that is gone by the time the closure runs.
        Queue([this, frame] { OnRoomMessage(frame); });
    };
    handlers.closed = [this](int) { Queue([this] { OnRoomClosed(); }); };
    m_seat = std::make_unique<Colyseus::Seat>(std::move(transport), std::move(handlers));
    m_seat->Request(method, kRoomType, options);
}

// Handles one room message from the queue. Anything that arrives once the client is leaving or
// disconnected is dropped here, so late messages cannot rebuild objects that ExitRoom removed.
void ColyseusRealtimeService::OnRoomMessage(const Colyseus::Frame& frame) {
    const Json::Value& body = frame.body;
    if (m_state == State::Joining) {
        if (frame.type == "welcome") {
            OnWelcome(body);
        }
        return;  // nothing else comes before the welcome
    }
    if (m_state != State::InRoom) {
        return;
    }
    if (frame.type == "playerJoined") {
        RealtimePlayer player{body.GetInt("actor"), body.GetString("nickName"), body.GetBool("inactive"),
                              false};
        // This client is never listed in m_others, so a notice about its own actor number is
        // skipped, as is a missing or invalid number.
        if (player.actorNumber <= 0 || player.actorNumber == m_actor) {
            return;
        }
        m_others.push_back(player);
        events().playerEnteredRoom.Raise(player);
    } else if (frame.type == "playerLeft") {
        const int actor = body.GetInt("actor");
        const auto it = std::find_if(m_others.begin(), m_others.end(),
                                     [actor](const RealtimePlayer& p) { return p.actorNumber == actor; });
        if (it == m_others.end()) {
            return;
        }
        // Copied before the erase, which invalidates the iterator, because the event still needs
        // the player's data. The player and their objects are already gone when listeners run.
        const RealtimePlayer player = *it;
        m_others.erase(it);
        DestroyViewsOf(actor);
        events().playerLeftRoom.Raise(player);
    } else if (frame.type == "object") {
        BuildCopy(body);
    } else if (frame.type == "objectRemoved") {
        DestroyView(body.GetInt("viewId"));
    } else if (frame.type == "rpc") {
        DeliverCall(body);
    } else if (frame.type == "voice") {
        const int sender = body.GetInt("sender");
        if (sender > 0 && sender != m_actor && body.Get("frame").IsString()) {
            m_voice->Deliver(sender, body.Get("frame").StringRef());
        }
    }
}

// Completes the join. Actor number, properties, players and the view serial are set before InRoom
// and joinedRoom, so a listener can create objects right inside the event.
void ColyseusRealtimeService::OnWelcome(const Json::Value& body) {
    m_actor = body.GetInt("actor");
    m_roomName = body.GetString("roomName");
    m_roomProperties.clear();
    const Json::Value& properties = body.Get("properties");
    // Keys and Items run in parallel, so index i gives one property's name and value. Values are
    // stored as text.
    for (std::size_t i = 0; i < properties.Size(); ++i) {
        m_roomProperties[properties.Keys()[i]] = properties.Items()[i].AsString();
    }
    m_others.clear();
    for (const Json::Value& p : body.Get("players").Items()) {
        m_others.push_back({p.GetInt("actor"), p.GetString("nickName"), p.GetBool("inactive"), false});
    }
    m_nextViewSerial = 1;
    m_state = State::InRoom;
    std::weak_ptr<bool> alive = m_alive;
    events().joinedRoom.Raise();
    // A joinedRoom listener may have left the room or destroyed the service. The same check
    // follows each replayed item, since building objects and delivering calls can also run game
    // code.
    if (alive.expired() || m_state != State::InRoom) {
        return;
    }
    // Late joiners get the room's objects and buffered calls in their original order.
    for (const Json::Value& item : body.Get("replay").Items()) {
        if (item.GetString("kind") == "object") {
            BuildCopy(item);
        } else if (item.GetString("kind") == "rpc") {
            DeliverCall(item);
        }
        if (alive.expired() || m_state != State::InRoom) {
            return;
        }
    }
}

// The socket is gone, and m_ending tells why. After LeaveRoom the client returns to OnMaster, even
// if it joined from the lobby. After Disconnect the connection ends as the client's own choice.
// With no wish noted, including when the room itself told the client to go, it ends as
// ServerTimeout.
void ColyseusRealtimeService::OnRoomClosed() {
    if (m_seat) {
        m_pump.Retire(std::move(m_seat));
    }
    const Ending ending = m_ending;
    m_ending = Ending::None;
    if (m_state == State::Leaving && ending == Ending::Leave) {
        ExitRoom();
        m_state = State::OnMaster;
        std::weak_ptr<bool> alive = m_alive;
        events().leftRoom.Raise();
        if (alive.expired()) {
            return;
        }
        // Reported one Poll after leftRoom, and only if a leftRoom listener has not already
        // started a new join or disconnected.
        Queue([this] {
            if (m_state == State::OnMaster) {
                events().connectedToMaster.Raise();
            }
        });
        return;
    }
    EndConnection(ending == Ending::Disconnect ? DisconnectCause::DisconnectByClientLogic
                                               : DisconnectCause::ServerTimeout);
}

bool ColyseusRealtimeService::LeaveRoom() {
    if (m_state != State::InRoom) {
        return false;
    }
    m_state = State::Leaving;
    m_ending = Ending::Leave;
    m_seat->Leave();
    return true;
}

// Forgets the room: each view still alive loses its service pointer before its object is
// destroyed, then the lists are cleared. It leaves m_state and the events to its callers.
void ColyseusRealtimeService::ExitRoom() {
    for (auto& [id, view] : m_views) {
        if (NetworkView* v = view.get()) {
            v->AssignIdentity(v->viewID(), v->ownerActorNumber(), v->IsMine(), nullptr);
            Destroy(&v->gameObject());
        }
    }
    m_views.clear();
    m_others.clear();
    m_roomName.clear();
    m_roomProperties.clear();
    m_actor = 0;
}

// Blank as soon as a leave starts, although m_roomName stays filled until ExitRoom. The properties
// and the player list follow the same rule.
std::string ColyseusRealtimeService::CurrentRoomName() const {
    return m_state == State::InRoom ? m_roomName : std::string();
}

RoomProperties ColyseusRealtimeService::CurrentRoomProperties() const {
    return m_state == State::InRoom ? m_roomProperties : RoomProperties();
}

std::vector<RealtimePlayer> ColyseusRealtimeService::PlayerListOthers() const {
    return m_state == State::InRoom ? m_others : std::vector<RealtimePlayer>();
}

// The actor number is 0 outside a room, because ExitRoom resets it and OnWelcome sets it.
RealtimePlayer ColyseusRealtimeService::LocalPlayer() const {
    return RealtimePlayer{m_actor, m_nickName, false, true};
}

RealtimePlayer ColyseusRealtimeService::PlayerFor(int actor) const {
    if (actor == m_actor) {
        return LocalPlayer();
    }
    for (const RealtimePlayer& p : m_others) {
        if (p.actorNumber == actor) {
            return p;
        }
    }
    return RealtimePlayer{actor, "", false, false};  // already gone from the room
}

void ColyseusRealtimeService::LoadLevel(const std::string& sceneName) {
    SceneManager::LoadSceneAsync(sceneName, LoadSceneMode::Single);
}

// False when there is no seat or the seat has not joined or is already leaving.
bool ColyseusRealtimeService::SendMessage(const std::string& type, const Json::Value& body) {
    return m_seat && m_seat->Send(Colyseus::EncodeRoomData(type, body));
}

GameObject* ColyseusRealtimeService::Instantiate(const std::string& templateName, glm::vec3 position,
                                                 glm::quat rotation) {
    // The serial must stay below 1000, or ids would run into the next actor's range. Actor 3 gets
    // 3001 to 3999, and actor 4 starts at 4001. Serials are not reused after an object is
    // destroyed; they restart at the next welcome.
    if (m_state != State::InRoom || !Templates::Exists(templateName) || m_nextViewSerial >= kViewsPerActor) {
        Log::Error("Realtime: cannot create networked object " + templateName);
        return nullptr;
    }
    const int viewId = m_actor * kViewsPerActor + m_nextViewSerial++;
    const Json::Value object = Json::Value::MakeObject()
                                   .Set("viewId", viewId)
                                   .Set("owner", m_actor)
                                   .Set("template", templateName)
                                   .Set("position", Vector(position))
                                   .Set("rotation", Quaternion(rotation));
    // The local copy is built at once from the same kind of JSON that remote copies use, without
    // waiting for the server. The owner equals m_actor, so the view is marked as this client's
    // own.
    BuildCopy(object);
    SendMessage("instantiate", Json::Value::MakeObject()
                                   .Set("viewId", viewId)
                                   .Set("template", templateName)
                                   .Set("position", Vector(position))
                                   .Set("rotation", Quaternion(rotation)));
    // BuildCopy returns nothing, so success is read from m_views; null means the copy could not be
    // built.
    const auto it = m_views.find(viewId);
    return it != m_views.end() && it->second ? &it->second->gameObject() : nullptr;
}

// Turns an object description into a scene object, whether it comes from Instantiate, a live
// message or the replay. An id that is already present is refused, so a repeated description
// cannot create a second object.
void ColyseusRealtimeService::BuildCopy(const Json::Value& object) {
    const int viewId = object.GetInt("viewId");
    const int owner = object.GetInt("owner");
    const std::string templateName = object.GetString("template");
    if (viewId <= 0 || m_views.contains(viewId) || !Templates::Exists(templateName)) {
        Log::Warning("Realtime: networked object " + templateName + " (view " + std::to_string(viewId) +
                     ") not built");
        return;
    }
    GameObject* built = Platform::Instantiate(templateName);
    if (built == nullptr) {
        return;
    }
    built->transform().SetPosition(ReadVector(object.Get("position")));
    built->transform().SetRotation(ReadQuaternion(object.Get("rotation")));
    NetworkView* view = built->GetComponent<NetworkView>();
    // A template may bring its own NetworkView; otherwise one is added, so each built copy can
    // receive calls.
    if (view == nullptr) {
        view = &built->AddComponent<NetworkView>();
    }
    view->AssignIdentity(viewId, owner, owner == m_actor, this);
    m_views[viewId] = Ref<NetworkView>(view);
}

void ColyseusRealtimeService::DeliverCall(const Json::Value& call) {
    const auto it = m_views.find(call.GetInt("viewId"));
    if (it == m_views.end() || !it->second) {
        return;  // this client has no copy (any more)
    }
    RemoteCall remote{call.GetString("method"), call.Get("args").Items(), PlayerFor(call.GetInt("sender"))};
    it->second->Receive(remote);
}

void ColyseusRealtimeService::DestroyView(int viewId) {
    const auto it = m_views.find(viewId);
    if (it == m_views.end()) {
        return;
    }
    if (NetworkView* v = it->second.get()) {
        Destroy(&v->gameObject());
    }
    m_views.erase(it);
}

// Removes a departed player's objects. Entries whose view has already been destroyed elsewhere are
// dropped on the same pass, whoever owned them.
void ColyseusRealtimeService::DestroyViewsOf(int ownerActor) {
    for (auto it = m_views.begin(); it != m_views.end();) {
        NetworkView* v = it->second.get();
        if (v == nullptr || v->ownerActorNumber() == ownerActor) {
            if (v != nullptr) {
                Destroy(&v->gameObject());
            }
            it = m_views.erase(it);
        } else {
            ++it;
        }
    }
}

// Only sends the call; nothing is run locally here. Arguments keep their order, since the receiver
// gets them as a plain list without names.
void ColyseusRealtimeService::SendRpc(const NetworkView& view, const std::string& method, RpcTarget target,
                                      std::vector<Json::Value> arguments) {
    if (m_state != State::InRoom) {
        Log::Warning("Realtime: remote call " + method + " outside a room is dropped");
        return;
    }
    Json::Value args = Json::Value::MakeArray();
    for (Json::Value& a : arguments) {
        args.Push(std::move(a));
    }
    // Wire codes: All is 0, Others is 1 and any other target is 2. The server reads these numbers,
    // so they must not follow a reordering of the enum.
    const int wireTarget = target == RpcTarget::All ? 0 : target == RpcTarget::Others ? 1 : 2;
    SendMessage("rpc", Json::Value::MakeObject()
                           .Set("viewId", view.viewID())
                           .Set("method", method)
                           .Set("target", wireTarget)
                           .Set("args", std::move(args)));
}

VoiceTransport& ColyseusRealtimeService::Voice() {
    return *m_voice;
}

}  // namespace Expo::Platform
