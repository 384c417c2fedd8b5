/*
 * Carries voice from the local microphone to the room and from the room to the output. Recorder
 * turns elapsed engine time into 20 ms frames, encodes them and hands them to the transport. In
 * the other direction VoiceClient passes a received frame to the listeners of its sender, and a
 * Speaker checks its number, conceals gaps, decodes and plays it. VoiceView decides which of the
 * two an avatar gets, once its network identity is known. The last part parses the microphone
 * setting.
 */
#include "platform/voice.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/device.h"
#include "platform/log.h"
#include "platform/realtime.h"
#include "platform/services.h"
#include "platform/world3d/audio.h"

namespace Expo::Platform {

// ---- VoiceClient.

VoiceClient::VoiceClient(std::shared_ptr<VoiceTransport> transport, std::shared_ptr<Microphone> microphone,
                         std::shared_ptr<VoiceOutput> output)
    : m_transport(std::move(transport)), m_microphone(std::move(microphone)), m_output(std::move(output)) {
    if (m_transport) {
        m_frames = m_transport->frameReceived().Subscribe(
            [this](int actor, const std::vector<std::uint8_t>& frame) { Dispatch(actor, frame); });
    }
}

// Listeners of one player share an Event. When they have all gone, the entry stays until that
// player's next frame reaches Dispatch.
Subscription VoiceClient::ListenTo(int actorNumber, FrameListener fn) {
    auto& event = m_listeners[actorNumber];
    if (!event) {
        event = std::make_unique<Event<const std::vector<std::uint8_t>&>>();
    }
    return event->Subscribe(std::move(fn));
}

void VoiceClient::Dispatch(int actorNumber, const std::vector<std::uint8_t>& frame) {
    const auto it = m_listeners.find(actorNumber);
    if (it == m_listeners.end() || it->second->ListenerCount() == 0) {
        if (it != m_listeners.end()) {
            m_listeners.erase(it);  // nobody listens to that player any more
        }
        ++m_unheard;
        return;
    }
    it->second->Raise(frame);
}

namespace Voice {
namespace {
std::shared_ptr<VoiceClient>& Current() {
    static std::shared_ptr<VoiceClient> current;
    return current;
}
}  // namespace

void SetClient(std::shared_ptr<VoiceClient> client) {
    Current() = std::move(client);
}

// A null current client is replaced on the first request and kept, so later callers share the same
// empty client.
std::shared_ptr<VoiceClient> Client() {
    if (!Current()) {
        Current() = std::make_shared<VoiceClient>(nullptr, nullptr, nullptr);
    }
    return Current();
}

// Saves the pointer as it is, possibly null. Nested scopes must end in reverse order, or a
// destructor puts back the wrong client.
ScopedClient::ScopedClient(std::shared_ptr<VoiceClient> client) : m_previous(Current()) {
    Current() = std::move(client);
}

ScopedClient::~ScopedClient() {
    Current() = std::move(m_previous);
}
}  // namespace Voice

// ---- Recorder.

void Recorder::Awake() {
    if (!client) {
        client = Voice::Client();
    }
    // Without an encoder m_encoder stays empty, and Update returns before it reads the microphone.
    Result<VoiceEncoder> encoder = VoiceEncoder::Create();
    if (!encoder) {
        Log::Error("Voice: " + encoder.Error());
        return;
    }
    m_encoder.emplace(std::move(encoder).Value());
}

// Time spent disabled must not be read as audio, so the next Update goes through the start branch
// again. m_sequence is kept, and receivers see the numbers continue.
void Recorder::OnDisable() {
    m_recording = false;
    m_pending = 0;
}

void Recorder::Update() {
    if (!client->microphone() || !m_encoder) {
        return;
    }
    // Asked on every update, so withdrawing the permission stops the recording. The warning comes
    // once per denied stretch, because m_deniedLogged is cleared only when recording begins.
    if (!Services::TheDevice().HasPermission(Permission::Microphone)) {
        if (!m_deniedLogged) {
            Log::Warning("Voice: no microphone permission; the recorder waits for it");
            m_deniedLogged = true;
        }
        m_recording = false;
        m_pending = 0;
        return;
    }
    if (!m_recording) {
        Log::Info("Voice: recording from " + client->microphone()->Describe());
        m_recording = true;
        m_deniedLogged = false;
        m_pending = 0;  // the microphone starts now, not at the component's start
        return;
    }
    m_pending += Time::unscaledDeltaTime();
    int frames = 0;
    // The remainder is carried over: 0.05 s pending gives two frames and leaves 0.01 s. The 1e-9
    // lets a sum that rounding left just short of 0.02 count as a full frame.
    while (m_pending >= VoiceFormat::kFrameSeconds - 1e-9) {
        m_pending -= VoiceFormat::kFrameSeconds;
        // Reached only when a sixth frame is due. With 0.25 s pending, five captures and the
        // subtraction above leave 0.13 s, which fmod cuts to 0.01 s, so seven frames are skipped.
        if (frames == kMaxFramesPerUpdate) {
            // A stall longer than the microphone's buffer: what was said meanwhile is lost.
            m_pending = std::fmod(m_pending, VoiceFormat::kFrameSeconds);
            break;
        }
        Capture();
        ++frames;
    }
}

// Reads before looking at m_transmit, so the source advances with engine time also while nothing
// is sent.
void Recorder::Capture() {
    VoiceFrame pcm;
    client->microphone()->ReadFrame(pcm);
    ++m_read;
    VoiceTransport* transport = client->transport();
    if (!m_transmit || transport == nullptr) {
        return;
    }
    std::array<std::uint8_t, VoiceTransport::kMaxFrameBytes> frame;
    // The packet is written straight behind the room left for the header, which saves a copy.
    Result<std::size_t> size = m_encoder->Encode(pcm, std::span(frame).subspan(VoiceFormat::kHeaderBytes));
    if (!size) {
        Log::Error("Voice: " + size.Error());
        return;
    }
    // High byte first, as Speaker::Receive reads it: number 300 becomes 1 and 44. The counter
    // wraps from 65535 to 0.
    frame[0] = static_cast<std::uint8_t>(m_sequence >> 8);
    frame[1] = static_cast<std::uint8_t>(m_sequence & 0xFF);
    if (transport->SendVoiceFrame(std::span(frame.data(), VoiceFormat::kHeaderBytes + *size))) {
        // Numbered only when sent, so a pause in transmission is not taken for loss.
        ++m_sequence;
        ++m_sent;
    }
}

// ---- Speaker.

void Speaker::Awake() {
    if (!client) {
        client = Voice::Client();
    }
    Result<VoiceDecoder> decoder = VoiceDecoder::Create();
    if (!decoder) {
        Log::Error("Voice: " + decoder.Error());
    } else {
        m_decoder.emplace(std::move(decoder).Value());
    }
    // The AudioSource only lends its volume to PlayFrame; the samples go to the client's output.
    AudioSource* source = GetComponent<AudioSource>();
    m_source = source != nullptr ? source : &gameObject().AddComponent<AudioSource>();
}

// The new player's numbers have nothing to do with the old one's, so the expected number is
// forgotten.
void Speaker::Listen(int actorNumber) {
    m_actor = actorNumber;
    m_expected.reset();
    Subscribe();
}

void Speaker::OnEnable() {
    Subscribe();
}

void Speaker::OnDisable() {
    m_subscription.Reset();
    m_expected.reset();  // a stream heard again later starts afresh
}

// Called from Listen and OnEnable because either may come first; the call that finds all
// conditions met subscribes. Dropping the old handle first keeps a frame from arriving twice.
void Speaker::Subscribe() {
    m_subscription.Reset();
    if (m_actor != 0 && isActiveAndEnabled() && client) {
        m_subscription =
            client->ListenTo(m_actor, [this](const std::vector<std::uint8_t>& f) { Receive(f); });
    }
}

void Speaker::Receive(const std::vector<std::uint8_t>& frame) {
    if (!m_decoder || frame.size() <= VoiceFormat::kHeaderBytes) {
        ++m_dropped;
        return;
    }
    const std::span<const std::uint8_t> packet(frame.data() + VoiceFormat::kHeaderBytes,
                                               frame.size() - VoiceFormat::kHeaderBytes);
    // Checked before the number is used, so a malformed frame does not move m_expected. Its number
    // then counts as missing when the next good frame arrives.
    if (Result<void> ok = VoiceDecoder::Check(packet); !ok) {
        DropMalformed(ok.Error());
        return;
    }
    const std::uint16_t sequence = static_cast<std::uint16_t>((frame[0] << 8) | frame[1]);
    int missing = 0;
    if (m_expected) {
        // The signed 16-bit difference survives the wrap: expecting 65534 and receiving 1 gives 3,
        // so three frames are concealed. When 100 is expected, 75 gives -25 and is late, while 74
        // restarts the stream; 105 has five frames concealed before it, and 106 restarts with
        // none.
        const auto ahead = static_cast<std::int16_t>(static_cast<std::uint16_t>(sequence - *m_expected));
        if (ahead < 0 && ahead >= -kLateFrames) {
            ++m_dropped;  // late or repeated: its time has passed
            return;
        }
        // Far behind: the sender started counting again. Far ahead: a long loss. Both restart.
        missing = ahead > 0 && ahead <= kMaxConcealedFrames ? ahead : 0;
    }
    // Concealment continues from the decoder's latest state, so the gap is filled before
    // the packet after it is decoded.
    for (int i = 0; i < missing; ++i) {
        m_decoder->Conceal(m_pcm);
        ++m_concealed;
        PlayFrame();
    }
    // Advanced before decoding, so a packet that Decode refuses still uses up its number and is
    // not concealed later.
    m_expected = static_cast<std::uint16_t>(sequence + 1);
    if (Result<void> ok = m_decoder->Decode(packet, m_pcm); !ok) {
        DropMalformed(ok.Error());
        return;
    }
    ++m_played;
    PlayFrame();
}

// Logs the 1st, 251st and 501st malformed frame and so on, which at 50 a second is one line every
// five seconds.
void Speaker::DropMalformed(const std::string& reason) {
    ++m_dropped;
    // A peer sending junk 50 times a second must not flood the log.
    if (m_malformed++ % 250 == 0) {
        Log::Warning("Voice: frame of player " + std::to_string(m_actor) + " dropped: " + reason);
    }
}

void Speaker::PlayFrame() {
    VoiceOutput* output = client->output();
    if (output == nullptr) {
        return;
    }
    // A paused listener or a missing source gives gain 0, but the frame is still handed over, so
    // the output sees no gap in the stream.
    AudioSource* source = m_source.get();
    const float gain = source == nullptr || AudioListener::pause() ? 0.f : source->effectiveVolume();
    output->Play(m_actor, m_pcm, gain, Time::unscaledTime());
}

// ---- VoiceView.

void VoiceView::Start() {
    TakeRole();
}

bool VoiceView::IsRecorder() {
    TakeRole();
    return m_isRecorder;
}

bool VoiceView::IsSpeaker() {
    TakeRole();
    return static_cast<bool>(m_speaker);
}

Recorder* VoiceView::RecorderInUse() {
    TakeRole();
    return m_isRecorder ? recorder.get() : nullptr;
}

Speaker* VoiceView::SpeakerInUse() {
    TakeRole();
    return m_speaker.get();
}

// The spawning code asks for the recorder in the frame the avatar is built, before Start.
void VoiceView::TakeRole() {
    if (m_hasRole || IsDestroyed()) {
        return;
    }
    NetworkView* view = GetComponent<NetworkView>();
    if (view == nullptr || view->viewID() == 0) {
        // m_hasRole stays false, so a later question or Start tries again once the view has an ID.
        return;
    }
    // Not cleared again: a later change of owner does not switch the role.
    m_hasRole = true;
    if (view->IsMine()) {
        // A recorder set in the scene comes first, then one on the object, then a new one. Only a
        // new one is given this view's client.
        if (!recorder) {
            Recorder* own = GetComponent<Recorder>();
            if (own == nullptr) {
                own = &gameObject().AddComponent<Recorder>();
                if (client) {
                    own->client = client;
                }
            }
            recorder = own;
        }
        m_isRecorder = true;
        return;
    }
    Speaker* speaker = GetComponent<Speaker>();
    if (speaker == nullptr) {
        speaker = &gameObject().AddComponent<Speaker>();
        if (client) {
            speaker->client = client;
        }
    }
    m_speaker = speaker;
    // Must follow the client assignment, because Listen subscribes through that client if the
    // speaker is already enabled.
    speaker->Listen(view->ownerActorNumber());
}

}  // namespace Expo::Platform

// ---- MicrophoneChoice.

namespace Expo::Platform {

namespace {
// strtod needs a terminated string, hence the copy. The whole text must be used up, so 440x fails,
// and isfinite turns away inf, nan and overflowing input such as 1e999.
std::optional<double> ParseNumber(std::string_view text) {
    if (text.empty() || text.size() > 32) {
        return std::nullopt;
    }
    const std::string copy(text);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}
}  // namespace

Result<MicrophoneChoice> MicrophoneChoice::Parse(std::string_view text) {
    MicrophoneChoice choice;
    if (text == "none") {
        return choice;
    }
    if (text.starts_with("file:")) {
        choice.kind = Kind::File;
        choice.path = std::string(text.substr(5));
        if (choice.path.empty()) {
            return Failure{"must name a file after 'file:'"};
        }
        return choice;
    }
    if (text.starts_with("tone:")) {
        choice.kind = Kind::Tone;
        std::string_view rest = text.substr(5);
        const std::size_t colon = rest.find(':');
        const std::optional<double> frequency = ParseNumber(rest.substr(0, colon));
        // tone:440 has no second colon and gets 0.5, and tone:440:0.25 gets 0.25. With a colon but
        // nothing after it, ParseNumber fails and so does the setting.
        const std::optional<double> amplitude = colon == std::string_view::npos
                                                    ? std::optional<double>(0.5)
                                                    : ParseNumber(rest.substr(colon + 1));
        // Half the sample rate is the limit of what the samples can represent; a higher tone would
        // be heard as a lower one.
        if (!frequency || *frequency <= 0 || *frequency >= VoiceFormat::kSampleRate / 2.0) {
            return Failure{"tone frequency must be a number of Hz above 0 and below 24000"};
        }
        if (!amplitude || *amplitude <= 0 || *amplitude > 1) {
            return Failure{"tone amplitude must be a number above 0 and at most 1"};
        }
        choice.frequency = *frequency;
        choice.amplitude = *amplitude;
        return choice;
    }
    return Failure{"must be none, tone:HZ[:AMPLITUDE] or file:PATH"};
}

}  // namespace Expo::Platform
