// An in-process voice carrier for tests: the transports of one LoopbackVoiceRoom
// are the players of one room. A frame sent by one reaches every other member on
// that member's next Poll (register each with Engine::AddIoSource), stamped with
// the sender's actor number by the room, never by the sender.
//
// Test controls: DropNextFrames(n) loses the sender's next n frames on the way;
// Inject delivers any bytes as if the room had relayed them from an actor.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "platform/engine/runtime.h"
#include "platform/voice_transport.h"

namespace Expo::Platform {

class LoopbackVoiceTransport;

class LoopbackVoiceRoom : public std::enable_shared_from_this<LoopbackVoiceRoom> {
public:
    // A new member with the next actor number (1, 2, ...).
    std::shared_ptr<LoopbackVoiceTransport> Join();

private:
    friend class LoopbackVoiceTransport;
    void Relay(const LoopbackVoiceTransport& sender, std::span<const std::uint8_t> frame);
    void Remove(const LoopbackVoiceTransport* member);

    std::vector<LoopbackVoiceTransport*> m_members;
    int m_nextActor = 1;
};

class LoopbackVoiceTransport final : public VoiceTransport, public IoSource {
public:
    ~LoopbackVoiceTransport() override;  // Leaves the room.

    bool SendVoiceFrame(std::span<const std::uint8_t> frame) override;
    void Poll() override;                                    // Raises the frames queued for this member.
    bool Busy() const override { return !m_inbox.empty(); }  // Frames wait for the next Poll.

    int actorNumber() const { return m_actor; }  // 0 after Leave.
    void Leave();                                // Out of the room: sends nothing, receives nothing.

    void DropNextFrames(int count) { m_drop += count; }             // The next frames sent are lost.
    void Inject(int senderActor, std::vector<std::uint8_t> frame);  // Delivered on the next Poll.

private:
    friend class LoopbackVoiceRoom;
    LoopbackVoiceTransport(std::weak_ptr<LoopbackVoiceRoom> room, int actor)
        : m_room(std::move(room)), m_actor(actor) {}

    std::weak_ptr<LoopbackVoiceRoom> m_room;
    int m_actor;
    int m_drop = 0;
    std::deque<std::pair<int, std::vector<std::uint8_t>>> m_inbox;
};

}  // namespace Expo::Platform
