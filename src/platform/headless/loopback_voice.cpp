/*
 * Passes voice frames between the members of an in-process room by copying each frame into the
 * inboxes of the others, where it waits for their Poll(). The room assigns the actor numbers and
 * keeps plain pointers; members refer to the room weakly and take themselves out when they leave
 * or are destroyed.
 */
#include "platform/headless/loopback_voice.h"

#include <algorithm>

namespace Expo::Platform {

std::shared_ptr<LoopbackVoiceTransport> LoopbackVoiceRoom::Join() {
    // The room must be held by a shared_ptr, otherwise the weak reference is empty and the member
    // cannot send.
    std::shared_ptr<LoopbackVoiceTransport> member(
        new LoopbackVoiceTransport(weak_from_this(), m_nextActor++));
    m_members.push_back(member.get());
    return member;
}

void LoopbackVoiceRoom::Relay(const LoopbackVoiceTransport& sender, std::span<const std::uint8_t> frame) {
    for (LoopbackVoiceTransport* member : m_members) {
        if (member != &sender) {
            member->m_inbox.emplace_back(sender.m_actor,
                                         std::vector<std::uint8_t>(frame.begin(), frame.end()));
        }
    }
}

void LoopbackVoiceRoom::Remove(const LoopbackVoiceTransport* member) {
    std::erase(m_members, member);
}

LoopbackVoiceTransport::~LoopbackVoiceTransport() {
    Leave();
}

void LoopbackVoiceTransport::Leave() {
    if (auto room = m_room.lock()) {
        room->Remove(this);
    }
    m_room.reset();
    // Zero marks a member that has left, which Poll() checks between frames.
    m_actor = 0;
    m_inbox.clear();
}

bool LoopbackVoiceTransport::SendVoiceFrame(std::span<const std::uint8_t> frame) {
    auto room = m_room.lock();
    if (!room || frame.empty() || frame.size() > kMaxFrameBytes) {
        return false;
    }
    // Only valid frames use up the count: after DropNextFrames(2), two valid sends are lost and
    // the third is relayed.
    if (m_drop > 0) {
        --m_drop;  // lost on the way; the sender cannot tell
        return true;
    }
    room->Relay(*this, frame);
    return true;
}

void LoopbackVoiceTransport::Inject(int senderActor, std::vector<std::uint8_t> frame) {
    m_inbox.emplace_back(senderActor, std::move(frame));
}

void LoopbackVoiceTransport::Poll() {
    // Only what was queued before this poll: frames relayed by listeners wait for the next one.
    std::deque<std::pair<int, std::vector<std::uint8_t>>> due;
    // Swapping lets a listener inject or leave during the loop without touching the list being
    // walked.
    due.swap(m_inbox);
    for (const auto& [actor, frame] : due) {
        if (m_actor == 0) {
            return;  // left the room while delivering
        }
        RaiseFrame(actor, frame);
    }
}

}  // namespace Expo::Platform
