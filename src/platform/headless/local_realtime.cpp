/*
 * Simulates a realtime room service inside one process: clients sharing a hub create and join
 * rooms, copy networked objects to each other and pass remote calls and voice frames. A connection
 * or room request checks the state, then queues a closure that checks it again and does the work
 * when Poll() runs it. Work for another client goes into that client's own queue, so one sender's
 * objects and calls keep their order. Rooms hold plain pointers to their members, so ExitRoom()
 * has to take a client out before it is destroyed.
 */
#include "platform/headless/local_realtime.h"

#include <algorithm>
#include <utility>

#include "platform/engine/object.h"
#include "platform/engine/scene.h"
#include "platform/log.h"
#include "platform/voice_transport.h"

namespace Expo::Platform {

// Closed, hidden and full rooms of every game version are included, with all their custom
// properties; filtering is left to JoinRandomRoom().
std::vector<LocalRealtimeHub::RoomInfo> LocalRealtimeHub::Rooms() const {
    std::vector<RoomInfo> out;
    for (const auto& room : m_rooms) {
        out.push_back(RoomInfo{room->name, room->options.customRoomProperties, room->members.size(),
                               room->options.maxPlayers, room->options.isOpen, room->options.isVisible});
    }
    return out;
}

// Uses the owner's room and the members' queues, so frames keep their order among remote calls and
// room events. The owner holds it, so the reference back stays valid.
class LocalRealtimeService::LocalVoice final : public VoiceTransport {
public:
    explicit LocalVoice(LocalRealtimeService& owner) : m_owner(owner) {}

    bool SendVoiceFrame(std::span<const std::uint8_t> frame) override {
        if (!m_owner.InRoom() || frame.empty() || frame.size() > kMaxFrameBytes) {
            return false;
        }
        const int sender = m_owner.m_actor;
        // The receivers read the bytes on a later Poll(), when the caller's span may be gone, so
        // the frame is copied. The actor number is also taken now, since the sender may have left
        // by then.
        const std::vector<std::uint8_t> bytes(frame.begin(), frame.end());
        for (LocalRealtimeService* other : m_owner.m_room->members) {
            if (other != &m_owner) {
                other->Queue([other, sender, bytes] {
                    if (other->m_room) {
                        other->m_voice->RaiseFrame(sender, bytes);
                    }
                });
            }
        }
        // True means accepted, not heard: a sender alone in the room gets it too.
        return true;
    }

private:
    friend class LocalRealtimeService;
    LocalRealtimeService& m_owner;
};

LocalRealtimeService::LocalRealtimeService(std::shared_ptr<LocalRealtimeHub> hub)
    : m_hub(std::move(hub)), m_voice(std::make_unique<LocalVoice>(*this)) {}

VoiceTransport& LocalRealtimeService::Voice() {
    return *m_voice;
}

// Clearing the queue drops every closure that points at this object, including those queued by
// other clients. ExitRoom(false) then removes the pointer from the room and detaches the views,
// but leaves their game objects in the scene.
LocalRealtimeService::~LocalRealtimeService() {
    *m_alive = false;
    m_pending.clear();
    if (m_room) {
        ExitRoom(false);
    }
}

void LocalRealtimeService::Queue(std::function<void()> fn) {
    m_pending.push_back(std::move(fn));
}

void LocalRealtimeService::Poll() {
    // Only what was queued before this poll runs now; outcomes that queue more
    // (a leave followed by the return to the matchmaking server) follow on later polls.
    std::size_t due = m_pending.size();
    // The weak pointer lives on the stack, so it can still be asked after a closure has destroyed
    // the service and m_alive with it.
    std::weak_ptr<bool> alive = m_alive;
    while (due-- > 0 && !m_hold && !m_pending.empty()) {
        // Moved out before it runs: the closure may queue more work or destroy the service, which
        // clears m_pending, and must itself survive both.
        std::function<void()> fn = std::move(m_pending.front());
        m_pending.pop_front();
        fn();
        if (alive.expired()) {
            return;  // a listener destroyed this service
        }
    }
}

// Held outcomes do not count as busy, because Poll() will not deliver them; PendingCount() still
// shows them.
bool LocalRealtimeService::Busy() const {
    return !m_hold && !m_pending.empty();
}

bool LocalRealtimeService::IsConnected() const {
    return m_state != State::Disconnected && m_state != State::Connecting;
}

// A client in Leaving is connected but not ready: it keeps its connection while matchmaking and
// room requests are refused.
bool LocalRealtimeService::IsConnectedAndReady() const {
    return m_state == State::OnMaster || m_state == State::InLobby || m_state == State::InRoom;
}

bool LocalRealtimeService::ConnectUsingSettings(const RealtimeSettings& settings) {
    // Recorded before the state check, so Operations() also lists refused requests.
    m_operations.push_back("ConnectUsingSettings");
    if (m_state != State::Disconnected) {
        return false;
    }
    m_settings = settings;
    m_state = State::Connecting;
    Queue([this] {
        // The state can change while this waits. With two disconnects queued, a listener of the
        // first may reconnect; the second then ends that attempt, and this closure must not revive
        // it.
        if (m_state != State::Connecting) {
            return;
        }
        // Reachability is read on delivery, so SetReachable() still counts between the request and
        // the next Poll().
        if (!m_reachable) {
            m_state = State::Disconnected;
            events().disconnected.Raise(DisconnectCause::ExceptionOnConnect);
            return;
        }
        m_state = State::OnMaster;
        events().connectedToMaster.Raise();
    });
    return true;
}

void LocalRealtimeService::Disconnect() {
    m_operations.push_back("Disconnect");
    if (m_state == State::Disconnected) {
        return;
    }
    Queue([this] { EndConnection(DisconnectCause::DisconnectByClientLogic); });
}

void LocalRealtimeService::DropConnection(DisconnectCause cause) {
    m_operations.push_back("DropConnection");
    if (m_state == State::Disconnected) {
        return;
    }
    Queue([this, cause] { EndConnection(cause); });
}

// Shared end of a requested and a lost connection. Of several queued endings only the first raises
// events, unless the client has connected again in between.
void LocalRealtimeService::EndConnection(DisconnectCause cause) {
    if (m_state == State::Disconnected) {
        return;
    }
    const bool wasInRoom = m_room != nullptr;
    if (wasInRoom) {
        // Must come before m_actor is zeroed, because ExitRoom() tells the others which actor left
        // and finds its objects by that number.
        ExitRoom(true);
    }
    m_state = State::Disconnected;
    m_actor = 0;
    if (wasInRoom) {
        events().leftRoom.Raise();
    }
    events().disconnected.Raise(cause);
}

bool LocalRealtimeService::JoinLobby() {
    m_operations.push_back("JoinLobby");
    if (m_state != State::OnMaster) {
        // Already being in the lobby counts as success, but no joinedLobby event follows.
        return m_state == State::InLobby;
    }
    Queue([this] {
        // Two requests made before one Poll() both get here; the first enters the lobby and the
        // second does nothing, so joinedLobby is raised once.
        if (m_state != State::OnMaster) {
            return;
        }
        m_state = State::InLobby;
        events().joinedLobby.Raise();
    });
    return true;
}

// The expected player count is ignored. Rooms are tried in creation order and the first that fits
// is taken; with no expected properties, any open, visible room of the same version with space
// fits.
bool LocalRealtimeService::JoinRandomRoom(const RoomProperties& expected, std::uint8_t) {
    m_operations.push_back("JoinRandomRoom");
    if (!CanMatchmake()) {
        return false;
    }
    // The game version is the one set at the time of the request, while the rooms are those that
    // exist on delivery.
    Queue([this, expected, version = m_gameVersion] {
        if (!CanMatchmake()) {
            return;
        }
        for (const auto& room : m_hub->m_rooms) {
            const RoomOptions& o = room->options;
            if (!o.isOpen || !o.isVisible || room->members.empty()) {
                continue;
            }
            // A maxPlayers of 0 means no limit; with 4, a room holding four members is passed
            // over.
            if (o.maxPlayers != 0 && room->members.size() >= o.maxPlayers) {
                continue;
            }
            if (room->gameVersion != version) {
                continue;
            }
            // A property counts only if the room also lists its key for the lobby. A room with the
            // right value under an unlisted key does not match.
            const bool matches = std::all_of(expected.begin(), expected.end(), [&](const auto& kv) {
                const bool listed =
                    std::find(o.customRoomPropertiesForLobby.begin(), o.customRoomPropertiesForLobby.end(),
                              kv.first) != o.customRoomPropertiesForLobby.end();
                const auto it = o.customRoomProperties.find(kv.first);
                return listed && it != o.customRoomProperties.end() && it->second == kv.second;
            });
            if (matches) {
                EnterRoom(room);
                return;
            }
        }
        events().joinRandomFailed.Raise(RealtimeErrorCode::NoRandomMatchFound, "No match found");
    });
    return true;
}

bool LocalRealtimeService::CreateRoom(const std::string& roomName, const RoomOptions& options) {
    m_operations.push_back("CreateRoom " + roomName);
    if (!CanMatchmake()) {
        return false;
    }
    Queue([this, roomName, options, version = m_gameVersion] {
        if (!CanMatchmake()) {
            return;
        }
        // Names are unique across the hub, whatever the version, and hidden or closed rooms also
        // block a name.
        for (const auto& room : m_hub->m_rooms) {
            if (room->name == roomName) {
                events().createRoomFailed.Raise(RealtimeErrorCode::GameIdAlreadyExists,
                                                "A game with the specified id already exist.");
                return;
            }
        }
        auto room = std::make_shared<Room>();
        room->name = roomName;
        room->gameVersion = version;
        room->options = options;
        // Added before entering, so Rooms() already shows the room when joinedRoom is raised.
        m_hub->m_rooms.push_back(room);
        EnterRoom(room);
    });
    return true;
}

void LocalRealtimeService::EnterRoom(const std::shared_ptr<Room>& room) {
    m_room = room;
    // Numbers only go up within a room: if actor 2 leaves, the next player becomes 3, so old
    // objects and calls are never taken for the newcomer's.
    m_actor = room->nextActor++;
    m_state = State::InRoom;
    room->members.push_back(this);
    const RealtimePlayer me = PlayerOf(*this);
    for (LocalRealtimeService* other : room->members) {
        if (other != this) {
            // The raw pointer is stored only in the queue of the client it points at, and that
            // queue is cleared when the client is destroyed.
            other->Queue([other, me] {
                if (other->m_room) {
                    other->events().playerEnteredRoom.Raise(me);
                }
            });
        }
    }
    // The room's objects and buffered calls arrive right after the join, as on a real service.
    const auto objects = room->objects;
    // The copies hold what happened before the join. Later objects and calls reach this client
    // through its queue, as it is already a member, so nothing is lost or doubled.
    const auto buffered = room->buffered;
    Queue([this, objects, buffered] {
        // In the order they happened: each object comes before the calls made on it.
        auto o = objects.begin();
        auto b = buffered.begin();
        while (o != objects.end() || b != buffered.end()) {
            // Both lists ascend and share one counter. Objects 1 and 4 with calls 2 and 5 are
            // replayed as 1, 2, 4, 5.
            if (b == buffered.end() || (o != objects.end() && o->sequence < b->sequence)) {
                BuildCopy(*o++);
            } else {
                DeliverCall(b->viewId, b->call);
                ++b;
            }
        }
    });
    events().joinedRoom.Raise();
}

// Takes this client out of its room, tells the remaining members and lets go of its views. Callers
// set the new state and raise leftRoom themselves.
void LocalRealtimeService::ExitRoom(bool notifySelf) {
    std::shared_ptr<Room> room = std::move(m_room);
    m_room.reset();
    if (!room) {
        return;
    }
    const RealtimePlayer me = PlayerOf(*this);
    room->members.erase(std::remove(room->members.begin(), room->members.end(), this), room->members.end());
    // Calls are removed before objects, because the test looks up each object's owner; the other
    // way round, calls made by others on the leaver's objects would stay buffered.
    if (room->options.cleanupCacheOnLeave) {
        // The calls made on the leaver's objects go with them, whoever made them.
        std::erase_if(room->buffered, [&](const auto& b) {
            return b.senderActor == me.actorNumber ||
                   std::any_of(room->objects.begin(), room->objects.end(), [&](const auto& o) {
                       return o.viewId == b.viewId && o.ownerActor == me.actorNumber;
                   });
        });
        std::erase_if(room->objects, [&](const auto& o) { return o.ownerActor == me.actorNumber; });
    }
    for (LocalRealtimeService* other : room->members) {
        const bool cleanup = room->options.cleanupCacheOnLeave;
        other->Queue([other, me, cleanup] {
            // The copies go before playerLeftRoom is raised, so its listeners no longer find the
            // leaver's views in this client's table.
            if (cleanup) {
                other->DestroyViewsOf(me.actorNumber);
            }
            if (other->m_room) {
                other->events().playerLeftRoom.Raise(me);
            }
        });
    }
    // The last member takes the room with it, which frees the name for CreateRoom().
    if (room->members.empty()) {
        std::erase(m_hub->m_rooms, room);
    }
    for (auto& [id, view] : m_views) {
        if (NetworkView* v = view.get()) {
            // The view keeps its numbers but loses its service, which may be about to be destroyed
            // while the view lives on.
            v->AssignIdentity(v->viewID(), v->ownerActorNumber(), v->IsMine(), nullptr);
            if (notifySelf) {
                Destroy(&v->gameObject());
            }
        }
    }
    m_views.clear();
}

bool LocalRealtimeService::LeaveRoom() {
    m_operations.push_back("LeaveRoom");
    if (m_state != State::InRoom) {
        return false;
    }
    // Set at once, so InRoom() turns false and new calls are refused, though the client stays a
    // member and still receives until the closure runs.
    m_state = State::Leaving;
    Queue([this] {
        // If the connection ended first, EndConnection() has already left the room and raised
        // leftRoom.
        if (m_state != State::Leaving) {
            return;
        }
        ExitRoom(true);
        m_state = State::OnMaster;
        m_actor = 0;
        events().leftRoom.Raise();
        Queue([this] {
            // Skipped when the client has moved on, for example when a leftRoom listener's
            // JoinLobby() was delivered first.
            if (m_state == State::OnMaster) {
                events().connectedToMaster.Raise();
            }
        });
    });
    return true;
}

std::string LocalRealtimeService::CurrentRoomName() const {
    return m_room && m_state == State::InRoom ? m_room->name : std::string();
}

RoomProperties LocalRealtimeService::CurrentRoomProperties() const {
    return m_room && m_state == State::InRoom ? m_room->options.customRoomProperties : RoomProperties();
}

RealtimePlayer LocalRealtimeService::PlayerOf(const LocalRealtimeService& member) const {
    RealtimePlayer p;
    p.actorNumber = member.m_actor;
    p.nickName = member.m_nickName;
    // Relative to the client that asks: a member is local in its own LocalPlayer() but not in
    // another's PlayerListOthers().
    p.isLocal = &member == this;
    return p;
}

std::vector<RealtimePlayer> LocalRealtimeService::PlayerListOthers() const {
    std::vector<RealtimePlayer> out;
    if (!m_room || m_state != State::InRoom) {
        return out;
    }
    for (const LocalRealtimeService* member : m_room->members) {
        if (member != this) {
            out.push_back(PlayerOf(*member));
        }
    }
    return out;
}

RealtimePlayer LocalRealtimeService::LocalPlayer() const {
    return PlayerOf(*this);
}

void LocalRealtimeService::LoadLevel(const std::string& sceneName) {
    m_operations.push_back("LoadLevel " + sceneName);
    SceneManager::LoadSceneAsync(sceneName, LoadSceneMode::Single);
}

GameObject* LocalRealtimeService::Instantiate(const std::string& templateName, glm::vec3 position,
                                              glm::quat rotation) {
    m_operations.push_back("Instantiate " + templateName);
    // The template is checked before anything is recorded, so an unknown name never enters the
    // room's list.
    if (m_state != State::InRoom || !Templates::Exists(templateName)) {
        Log::Error("Realtime: cannot create networked object " + templateName);
        return nullptr;
    }
    // The actor number fills the thousands: actor 2 with serial 1 gets view 2001. The serial is
    // not reset between rooms.
    const LocalRealtimeHub::NetObject object{m_room->nextSequence++,
                                             m_actor * 1000 + m_nextViewSerial++,
                                             m_actor,
                                             templateName,
                                             position,
                                             rotation};
    // Kept for players who join later; current members get it through their queues.
    m_room->objects.push_back(object);
    for (LocalRealtimeService* other : m_room->members) {
        if (other != this) {
            other->Queue([other, object] {
                if (other->m_room) {
                    other->BuildCopy(object);
                }
            });
        }
    }
    // Built at once, unlike on the other clients, because the caller needs the object back. The
    // lookup below yields null if the build failed.
    BuildCopy(object);
    const auto it = m_views.find(object.viewId);
    return it != m_views.end() && it->second ? &it->second->gameObject() : nullptr;
}

void LocalRealtimeService::BuildCopy(const LocalRealtimeHub::NetObject& object) {
    // The qualifier is needed: the member function of the same name would hide the engine's.
    GameObject* built = Platform::Instantiate(object.templateName);
    if (built == nullptr) {
        return;
    }
    built->transform().SetPosition(object.position);
    built->transform().SetRotation(object.rotation);
    NetworkView* view = built->GetComponent<NetworkView>();
    if (view == nullptr) {
        view = &built->AddComponent<NetworkView>();
    }
    view->AssignIdentity(object.viewId, object.ownerActor, object.ownerActor == m_actor, this);
    m_views[object.viewId] = Ref<NetworkView>(view);
}

void LocalRealtimeService::DestroyViewsOf(int ownerActor) {
    for (auto it = m_views.begin(); it != m_views.end();) {
        NetworkView* v = it->second.get();
        // Entries whose object is already gone are swept out along the way.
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

void LocalRealtimeService::DeliverCall(int viewId, const RemoteCall& call) {
    const auto it = m_views.find(viewId);
    if (it == m_views.end() || !it->second) {
        return;  // this client has no copy (any more)
    }
    it->second->Receive(call);
}

void LocalRealtimeService::SendRpc(const NetworkView& view, const std::string& method, RpcTarget target,
                                   std::vector<Json::Value> arguments) {
    if (m_state != State::InRoom) {
        Log::Warning("Realtime: remote call " + method + " outside a room is dropped");
        return;
    }
    const RemoteCall call{method, std::move(arguments), PlayerOf(*this)};
    // The number travels instead of the view, since every client has its own copy to look up.
    const int viewId = view.viewID();
    if (target == RpcTarget::AllBuffered) {
        // Takes its sequence from the counter the objects use, so a late joiner can replay both in
        // order.
        m_room->buffered.push_back({viewId, m_actor, call, m_room->nextSequence++});
    }
    for (LocalRealtimeService* member : m_room->members) {
        if (member == this && target == RpcTarget::Others) {
            continue;
        }
        RemoteCall delivered = call;
        // Only the copy going back to the sender is marked local.
        delivered.sender.isLocal = member == this;
        member->Queue([member, viewId, delivered] {
            if (member->m_room) {
                member->DeliverCall(viewId, delivered);
            }
        });
    }
}

}  // namespace Expo::Platform
