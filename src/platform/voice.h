// Voice chat between the players of a realtime room: the codec, the microphone
// and the speaker output, and the components that join them to a VoiceTransport.
//
// Audio is 48 kHz mono 16-bit PCM in frames of 20 ms (960 samples), encoded with
// Opus. A voice frame on the transport is a 2-byte sequence number (big endian,
// counting the frames one recorder sent) followed by one Opus packet; receivers
// conceal a few missing numbers by packet-loss concealment and drop late,
// repeated or malformed frames (counted, never fatal).
//
// Pieces:
// - VoiceEncoder / VoiceDecoder: one Opus stream each way (opus/).
// - Microphone: a source of 20 ms frames (headless/voice_devices.h: a tone, a WAV file).
// - VoiceOutput: where decoded voices go, per speaking player (headless: a mixed WAV
//   file and a level meter per speaker).
// - VoiceClient: one client's transport, microphone and output, and the dispatch of
//   received frames by sender; Voice::Client() is the process-wide one.
// - Recorder: reads the microphone in engine time and, while TransmitEnabled, encodes
//   and sends. The microphone is read only once the microphone permission is held.
// - Speaker: decodes one player's frames with its own decoder and plays them at the
//   gain of its object's AudioSource (own volume x master volume; 0 when muted).
// - VoiceView: on every networked avatar; the local player's copy is the recorder's,
//   every other copy gets a Speaker for its owner.
//
// Everything runs on the main loop; received frames arrive from the transport's
// Poll (the engine's I/O phase).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "platform/result.h"
#include "platform/voice_transport.h"

struct OpusEncoder;
struct OpusDecoder;

namespace Expo::Platform {

class AudioSource;
class NetworkView;

namespace VoiceFormat {
constexpr int kSampleRate = 48000;       // Samples per second.
constexpr int kFrameSamples = 960;       // One 20 ms frame.
constexpr double kFrameSeconds = 0.02;   // Length of one frame.
constexpr std::size_t kHeaderBytes = 2;  // The sequence number before the Opus packet.
constexpr std::size_t kMaxPacketBytes = VoiceTransport::kMaxFrameBytes - kHeaderBytes;
}  // namespace VoiceFormat

using VoiceFrame = std::array<std::int16_t, VoiceFormat::kFrameSamples>;

// ---- Codec.

namespace detail {
struct OpusStateDeleter {
    void operator()(OpusEncoder* state) const noexcept;
    void operator()(OpusDecoder* state) const noexcept;
};
}  // namespace detail

// Encodes 20 ms frames into Opus packets (VoIP mode).
class VoiceEncoder {
public:
    static Result<VoiceEncoder> Create(int bitrate = 24000);  // Bits per second, 6000..510000.

    // Writes one packet of at most kMaxPacketBytes into out; its length, or a failure.
    Result<std::size_t> Encode(std::span<const std::int16_t, VoiceFormat::kFrameSamples> pcm,
                               std::span<std::uint8_t> out);

private:
    explicit VoiceEncoder(OpusEncoder* state) : m_state(state) {}
    std::unique_ptr<OpusEncoder, detail::OpusStateDeleter> m_state;
};

// Decodes Opus packets of exactly one 20 ms frame; conceals lost ones.
class VoiceDecoder {
public:
    static Result<VoiceDecoder> Create();

    // Decodes one packet; a failure (the decoder state unchanged) for an empty or invalid
    // packet, or one that does not hold exactly 20 ms.
    Result<void> Decode(std::span<const std::uint8_t> packet, VoiceFrame& out);
    void Conceal(VoiceFrame& out);  // The frame after the last one, guessed (packet-loss concealment).
    static Result<void> Check(std::span<const std::uint8_t> packet);  // Decode's checks only.

private:
    explicit VoiceDecoder(OpusDecoder* state) : m_state(state) {}
    std::unique_ptr<OpusDecoder, detail::OpusStateDeleter> m_state;
};

// ---- Devices.

// The microphone a deployment names in its settings: "none", "tone:HZ[:AMPLITUDE]" (a sine
// wave; amplitude 0..1 of full scale, 0.5 when left out) or "file:PATH" (a WAV file).
struct MicrophoneChoice {
    enum class Kind { None, Tone, File };
    Kind kind = Kind::None;
    double frequency = 0;  // Hz, above 0 and below 24000 (tone).
    double amplitude = 0;  // Above 0, at most 1 (tone).
    std::string path;      // As given (file).

    static Result<MicrophoneChoice> Parse(std::string_view text);  // A failure says what is wrong.
};

// A source of 20 ms frames, pulled at the pace the caller decides (the Recorder: engine time).
class Microphone {
public:
    virtual ~Microphone() = default;
    virtual void ReadFrame(VoiceFrame& out) = 0;  // The next 20 ms; silence when there is nothing.
    virtual std::string Describe() const = 0;     // What it records, for the log.
};

// Where received voices are heard. Each call is one decoded 20 ms frame of one speaking
// player, to be played after that player's previous frame (or now, when that is over).
class VoiceOutput {
public:
    virtual ~VoiceOutput() = default;
    // gain: 0..1, already including the master volume; time: engine seconds now.
    virtual void Play(int speaker, const VoiceFrame& pcm, float gain, double time) = 0;
};

// ---- The voice service's client.

class VoiceClient {
public:
    using FrameListener = std::function<void(const std::vector<std::uint8_t>& frame)>;

    // Any of the three may be null: nothing is sent, recorded or heard then.
    VoiceClient(std::shared_ptr<VoiceTransport> transport, std::shared_ptr<Microphone> microphone,
                std::shared_ptr<VoiceOutput> output);
    VoiceClient(const VoiceClient&) = delete;
    VoiceClient& operator=(const VoiceClient&) = delete;

    VoiceTransport* transport() const { return m_transport.get(); }  // Carrier of frames, or null.
    Microphone* microphone() const { return m_microphone.get(); }    // The local microphone, or null.
    VoiceOutput* output() const { return m_output.get(); }           // Where voices are heard, or null.

    // Frames sent by one player reach fn until the handle is reset.
    Subscription ListenTo(int actorNumber, FrameListener fn);
    std::uint64_t unheardFrames() const { return m_unheard; }  // Frames no listener took.

private:
    void Dispatch(int actorNumber, const std::vector<std::uint8_t>& frame);

    std::shared_ptr<VoiceTransport> m_transport;
    std::shared_ptr<Microphone> m_microphone;
    std::shared_ptr<VoiceOutput> m_output;
    std::map<int, std::unique_ptr<Event<const std::vector<std::uint8_t>&>>> m_listeners;
    Subscription m_frames;
    std::uint64_t m_unheard = 0;
};

// Install the client before the first scene loads: components take the current one when
// they awake.
namespace Voice {
void SetClient(std::shared_ptr<VoiceClient> client);  // Null: a client with nothing attached.
std::shared_ptr<VoiceClient> Client();                // The current one (never null).

// Installs a client for its lifetime and puts the previous one back (tests).
class ScopedClient {
public:
    explicit ScopedClient(std::shared_ptr<VoiceClient> client);
    ~ScopedClient();
    ScopedClient(const ScopedClient&) = delete;
    ScopedClient& operator=(const ScopedClient&) = delete;

private:
    std::shared_ptr<VoiceClient> m_previous;
};
}  // namespace Voice

// ---- Components.

// The local microphone's recorder. From its start it reads one frame per 20 ms of
// unscaled engine time (at most kMaxFramesPerUpdate per frame; a longer stall skips
// the rest), once the microphone permission is held; while TransmitEnabled it encodes
// each frame and hands it to the transport, otherwise the frame is dropped.
class Recorder final : public Component {
public:
    static constexpr int kMaxFramesPerUpdate = 5;

    std::shared_ptr<VoiceClient> client;  // Set before the component awakes; else Voice::Client().

    bool TransmitEnabled() const { return m_transmit; }    // Frames are sent.
    void SetTransmitEnabled(bool on) { m_transmit = on; }  // Off by default.
    bool IsRecording() const { return m_recording; }       // The microphone is being read.

    std::uint64_t framesRead() const { return m_read; }  // Frames taken from the microphone.
    std::uint64_t framesSent() const { return m_sent; }  // Frames the transport accepted.

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    void Capture();

    std::optional<VoiceEncoder> m_encoder;
    bool m_transmit = false;
    bool m_recording = false;
    bool m_deniedLogged = false;
    double m_pending = 0;  // Seconds of microphone time not read yet.
    std::uint16_t m_sequence = 0;
    std::uint64_t m_read = 0;
    std::uint64_t m_sent = 0;
};

// Plays one player's voice: decodes its frames with a decoder of its own and plays them
// into the client's output at the gain of the AudioSource on its object (added when
// missing). Receives only while enabled and active.
class Speaker final : public Component {
public:
    static constexpr int kMaxConcealedFrames = 5;  // Longer gaps restart the stream.
    static constexpr int kLateFrames = 25;         // Frames this far behind are late; further: a restart.

    std::shared_ptr<VoiceClient> client;  // Set before the component awakes; else Voice::Client().

    void Listen(int actorNumber);                // The player heard; 0 stops.
    int actorNumber() const { return m_actor; }  // The player heard, or 0.

    std::uint64_t framesPlayed() const { return m_played; }        // Frames decoded and played.
    std::uint64_t framesConcealed() const { return m_concealed; }  // Missing frames guessed.
    std::uint64_t framesDropped() const { return m_dropped; }      // Malformed, late or repeated frames.

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Subscribe();
    void Receive(const std::vector<std::uint8_t>& frame);
    void PlayFrame();
    void DropMalformed(const std::string& reason);

    std::optional<VoiceDecoder> m_decoder;
    Ref<AudioSource> m_source;
    Subscription m_subscription;
    int m_actor = 0;
    std::optional<std::uint16_t> m_expected;  // The next sequence number.
    VoiceFrame m_pcm{};
    std::uint64_t m_played = 0;
    std::uint64_t m_concealed = 0;
    std::uint64_t m_dropped = 0;
    std::uint64_t m_malformed = 0;  // Of the dropped: logged now and then.
};

// The voice side of a networked avatar. Once its object's NetworkView has an identity
// (at the first question asked of it, or when it starts) it takes its role: on the local
// player's copy it is the recorder's view (the recorder set in `recorder`, else the
// Recorder of its object, added when missing); on another player's copy it plays that
// player's voice through a Speaker of its object (added when missing). Without a
// networked identity it is neither.
class VoiceView final : public Component {
public:
    Ref<Recorder> recorder;               // The recorder to use on the local copy (scene configuration).
    std::shared_ptr<VoiceClient> client;  // Passed to a Recorder or Speaker it adds; else Voice::Client().

    bool IsRecorder();          // The local player's copy.
    bool IsSpeaker();           // Another player's copy.
    Recorder* RecorderInUse();  // The recorder on the local copy, else null.
    Speaker* SpeakerInUse();    // The speaker on another player's copy, else null.

protected:
    void Start() override;

private:
    void TakeRole();

    bool m_hasRole = false;
    bool m_isRecorder = false;
    Ref<Speaker> m_speaker;
};

}  // namespace Expo::Platform
