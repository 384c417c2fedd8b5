// VoiceEncoder and VoiceDecoder over libopus.
#include <opus.h>

#include <utility>

#include "platform/voice.h"

namespace Expo::Platform {

namespace {
std::string OpusError(int code) {
    return opus_strerror(code);
}
}  // namespace

// One deleter type serves both codec states; the overload picks the matching libopus destroy call.
void detail::OpusStateDeleter::operator()(OpusEncoder* state) const noexcept {
    opus_encoder_destroy(state);
}

void detail::OpusStateDeleter::operator()(OpusDecoder* state) const noexcept {
    opus_decoder_destroy(state);
}

// Checks the bit rate before any state is allocated, then hands the new mono encoder state to the
// returned object.
Result<VoiceEncoder> VoiceEncoder::Create(int bitrate) {
    if (bitrate < 6000 || bitrate > 510000) {
        return Failure{"voice bit rate must be 6000..510000 bits per second"};
    }
    int error = OPUS_OK;
    OpusEncoder* state = opus_encoder_create(VoiceFormat::kSampleRate, 1, OPUS_APPLICATION_VOIP, &error);
    if (error != OPUS_OK || state == nullptr) {
        return Failure{"cannot create the voice encoder: " + OpusError(error)};
    }
    opus_encoder_ctl(state, OPUS_SET_BITRATE(bitrate));
    // Tells the codec to favour its speech coding when it chooses a mode.
    opus_encoder_ctl(state, OPUS_SET_SIGNAL(OPUS_SIGNAL_VOICE));
    return VoiceEncoder(state);
}

// Encodes exactly one frame, as the fixed-size span demands, and returns how many bytes of out the
// packet uses.
Result<std::size_t> VoiceEncoder::Encode(std::span<const std::int16_t, VoiceFormat::kFrameSamples> pcm,
                                         std::span<std::uint8_t> out) {
    if (m_state == nullptr) {
        return Failure{"the voice encoder was moved from"};
    }
    // libopus treats this size as an upper limit, so the packet fits the caller's buffer and stays
    // within the size that VoiceDecoder::Check accepts.
    const std::size_t room = std::min(out.size(), VoiceFormat::kMaxPacketBytes);
    const opus_int32 n = opus_encode(m_state.get(), pcm.data(), VoiceFormat::kFrameSamples, out.data(),
                                     static_cast<opus_int32>(room));
    if (n < 0) {
        return Failure{"voice encoding failed: " + OpusError(n)};
    }
    return static_cast<std::size_t>(n);
}

Result<VoiceDecoder> VoiceDecoder::Create() {
    int error = OPUS_OK;
    OpusDecoder* state = opus_decoder_create(VoiceFormat::kSampleRate, 1, &error);
    if (error != OPUS_OK || state == nullptr) {
        return Failure{"cannot create the voice decoder: " + OpusError(error)};
    }
    return VoiceDecoder(state);
}

// Judges a packet from its size and header alone, without using the decoder state.
Result<void> VoiceDecoder::Check(std::span<const std::uint8_t> packet) {
    // An empty packet must stop here, because libopus takes zero length as a lost packet and would
    // invent sound instead of failing.
    if (packet.empty() || packet.size() > VoiceFormat::kMaxPacketBytes) {
        return Failure{"voice packet of " + std::to_string(packet.size()) + " bytes"};
    }
    // A packet of another length would shift the stream's timing.
    const int samples = opus_packet_get_nb_samples(packet.data(), static_cast<opus_int32>(packet.size()),
                                                   VoiceFormat::kSampleRate);
    if (samples < 0) {
        return Failure{"invalid voice packet: " + OpusError(samples)};
    }
    if (samples != VoiceFormat::kFrameSamples) {
        return Failure{"voice packet of " + std::to_string(samples) + " samples, not one 20 ms frame"};
    }
    return {};
}

// Checks the packet first, so one that Check refuses leaves the decoder's running state untouched
// for the next packet.
Result<void> VoiceDecoder::Decode(std::span<const std::uint8_t> packet, VoiceFrame& out) {
    if (m_state == nullptr) {
        return Failure{"the voice decoder was moved from"};
    }
    if (Result<void> ok = Check(packet); !ok) {
        return ok;
    }
    const int n = opus_decode(m_state.get(), packet.data(), static_cast<opus_int32>(packet.size()),
                              out.data(), VoiceFormat::kFrameSamples, 0);
    // A negative result is a libopus error code. A wrong but non-negative sample count has no code
    // of its own, so it is reported as an invalid packet.
    if (n != VoiceFormat::kFrameSamples) {
        return Failure{"invalid voice packet: " + OpusError(n < 0 ? n : OPUS_INVALID_PACKET)};
    }
    return {};
}

// Null data makes libopus extrapolate one missing frame from what it decoded before. That advances
// the decoder state, so call it once per lost frame, in stream order. A moved-from decoder or a
// failed call yields silence, so out is filled either way.
void VoiceDecoder::Conceal(VoiceFrame& out) {
    if (m_state == nullptr || opus_decode(m_state.get(), nullptr, 0, out.data(), VoiceFormat::kFrameSamples,
                                          0) != VoiceFormat::kFrameSamples) {
        out.fill(0);
    }
}

}  // namespace Expo::Platform
