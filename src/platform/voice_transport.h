// The carrier of voice frames between the players of one realtime room.
//
// A frame is one encoded 20 ms packet (48 kHz mono Opus) behind the sender's
// 2-byte frame number (see voice.h), opaque to the carrier. The carrier neither
// decodes nor mixes: it hands the local recorder's frames to the room and the
// room's frames, tagged with the player the service says sent them, to the
// local voice views. Frames arrive on the main loop (from the realtime
// service's Poll()), never from inside SendVoiceFrame.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/engine/event.h"

namespace Expo::Platform {

class VoiceTransport {
public:
    virtual ~VoiceTransport() = default;

    // Sends one encoded frame to the other players of the current room; false
    // (nothing sent) outside a room or when the frame is over the size limit.
    virtual bool SendVoiceFrame(std::span<const std::uint8_t> frame) = 0;

    // A frame from another player of the room: the sender's actor number (stamped
    // by the service, not by the sender) and the encoded bytes.
    Event<int, const std::vector<std::uint8_t>&>& frameReceived() { return m_frameReceived; }

    static constexpr std::size_t kMaxFrameBytes = 1275;  // The largest Opus packet.

protected:
    // Raised by the implementation only.
    void RaiseFrame(int senderActor, const std::vector<std::uint8_t>& frame) {
        m_frameReceived.Raise(senderActor, frame);
    }

private:
    Event<int, const std::vector<std::uint8_t>&> m_frameReceived;
};

}  // namespace Expo::Platform
