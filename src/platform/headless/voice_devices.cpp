/*
 * Supplies voice input and output that need no sound hardware. CreateHeadlessVoice turns the
 * settings into a microphone (none, a tone or a WAV file), an output and the VoiceClient that
 * joins them to a transport. On the way in, ReadVoice reduces a WAV file to mono at the voice
 * sample rate and a microphone cuts it into frames. On the way out, Play measures each frame, adds
 * it to one shared mix at its speaker's cursor, and Flush encodes that mix into a file.
 */
#include "platform/headless/voice_devices.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>

#include "platform/files.h"
#include "platform/log.h"

namespace Expo::Platform {

// ---- WAV files.

namespace Wav {
namespace {

// Checked before the file is read, because the whole of it is loaded into memory at once.
constexpr std::uintmax_t kMaxFileBytes = 256ull * 1024 * 1024;

std::uint32_t Le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint16_t Le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
// Writers into a buffer sized up front (GCC 12 at -O3 misjudges growing inserts of tags).
void Put32(std::uint8_t* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}
void Put16(std::uint8_t* at, std::uint16_t v) {
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}

// Each output sample i lies at i * step in the input. At 24000 Hz the step is 0.5, so 100 samples
// become 200, and output 3 is halfway between inputs 1 and 2. At 96000 Hz the step is 2 and every
// second sample is taken without filtering.
std::vector<std::int16_t> Resample(const std::vector<std::int16_t>& in, std::uint32_t rate) {
    if (rate == static_cast<std::uint32_t>(VoiceFormat::kSampleRate) || in.empty()) {
        return in;
    }
    // Linear interpolation: enough for speech and test tones.
    const double step = double(rate) / VoiceFormat::kSampleRate;
    const auto count = static_cast<std::size_t>(double(in.size()) / step);
    std::vector<std::int16_t> out(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double at = double(i) * step;
        const auto k = static_cast<std::size_t>(at);
        const double f = at - double(k);
        const double a = in[k];
        // The last positions can lie past the final input sample, which is then held: in the 24000
        // Hz case output 199 is at 99.5 and input 100 doesn't exist.
        const double b = k + 1 < in.size() ? in[k + 1] : a;
        out[i] = static_cast<std::int16_t>(std::lround(a + (b - a) * f));
    }
    return out;
}

}  // namespace

Result<std::vector<std::int16_t>> ReadVoice(const std::filesystem::path& path) {
    const std::string name = "voice file '" + path.string() + "'";
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        return Failure{"cannot read " + name + ": " + ec.message()};
    }
    if (size > kMaxFileBytes) {
        return Failure{name + " is larger than 256 MB"};
    }
    std::ifstream in(path, std::ios::binary);
    Bytes data(static_cast<std::size_t>(size));
    if (!in || !in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()))) {
        return Failure{"cannot read " + name};
    }
    if (data.size() < 12 || std::memcmp(data.data(), "RIFF", 4) != 0 ||
        std::memcmp(data.data() + 8, "WAVE", 4) != 0) {
        return Failure{name + " is not a WAV file"};
    }
    std::uint16_t format = 0, channels = 0, bits = 0;
    std::uint32_t rate = 0;
    const std::uint8_t* samples = nullptr;
    std::size_t sampleBytes = 0;
    bool haveFormat = false;
    // The loop condition guarantees that the 8-byte chunk header can be read and that body is at
    // most data.size(), so the subtraction below can't wrap. Unknown chunks are skipped, and of
    // repeated ones the last counts.
    for (std::size_t at = 12; at + 8 <= data.size();) {
        const std::uint8_t* chunk = data.data() + at;
        const std::size_t length = Le32(chunk + 4);
        const std::size_t body = at + 8;
        if (length > data.size() - body) {
            return Failure{name + " is cut short"};
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The fields read below end at byte 16 of the chunk body, and the sub-format ends at
            // byte 26, hence the two length tests.
            if (length < 16) {
                return Failure{name + " has a malformed format chunk"};
            }
            format = Le16(chunk + 8);
            channels = Le16(chunk + 10);
            rate = Le32(chunk + 12);
            bits = Le16(chunk + 22);
            if (format == 0xFFFE && length >= 26) {
                format = Le16(chunk + 32);  // the sub-format's first two bytes: 1 for PCM
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // Points into data, which has to stay alive and unresized until the samples are mixed
            // down. The format is applied only after the loop, so the two chunks may come in
            // either order.
            samples = chunk + 8;
            sampleBytes = length;
        }
        at = body + length + (length & 1);  // chunks are padded to an even length
    }
    if (!haveFormat || samples == nullptr) {
        return Failure{name + " has no " + (haveFormat ? "data" : "format") + " chunk"};
    }
    if (format != 1 || bits != 16) {
        return Failure{name + " must hold 16-bit PCM samples"};
    }
    if (channels == 0 || channels > 8) {
        return Failure{name + " has " + std::to_string(channels) + " channels (1 to 8 can be used)"};
    }
    if (rate < 8000 || rate > 192000) {
        return Failure{name + " has a sample rate of " + std::to_string(rate) +
                       " Hz (8000 to 192000 can be used)"};
    }
    // Rounds down, so an incomplete last frame is dropped: 10 bytes of stereo give 2 frames, and 2
    // bytes are ignored.
    const std::size_t frames = sampleBytes / (2u * channels);
    std::vector<std::int16_t> mono(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        int sum = 0;
        for (std::size_t c = 0; c < channels; ++c) {
            sum += static_cast<std::int16_t>(Le16(samples + 2 * (i * channels + c)));
        }
        // Eight channels of 16 bits fit easily in an int, and their average is back within 16
        // bits, so the cast loses nothing. The division rounds toward zero.
        mono[i] = static_cast<std::int16_t>(sum / channels);
    }
    return Resample(mono, rate);
}

// Builds the 44-byte header and the samples in one buffer of the final size. For 480 samples there
// are 960 data bytes, the file has 1004 bytes and the RIFF size field says 996, as it leaves out
// the first 8 bytes.
Bytes Encode(std::span<const std::int16_t> samples, int sampleRate) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    Bytes out(44 + std::size_t{dataBytes});
    std::uint8_t* p = out.data();
    std::memcpy(p, "RIFF", 4);
    Put32(p + 4, 36 + dataBytes);
    std::memcpy(p + 8, "WAVEfmt ", 8);
    Put32(p + 16, 16);
    Put16(p + 20, 1);  // PCM
    Put16(p + 22, 1);  // mono
    Put32(p + 24, static_cast<std::uint32_t>(sampleRate));
    // Bytes per second; the next field is the bytes per sample frame. Both follow from 2 bytes of
    // mono and must change with the channel count or sample width.
    Put32(p + 28, static_cast<std::uint32_t>(sampleRate) * 2);
    Put16(p + 32, 2);
    Put16(p + 34, 16);
    std::memcpy(p + 36, "data", 4);
    Put32(p + 40, dataBytes);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        Put16(p + 44 + 2 * i, static_cast<std::uint16_t>(samples[i]));
    }
    return out;
}

}  // namespace Wav

// ---- Microphones.

ToneMicrophone::ToneMicrophone(double frequency, double amplitude)
    : m_frequency(frequency), m_amplitude(std::clamp(amplitude, 0.0, 1.0)) {}

// The phase carries over from one frame to the next, so there is no click at frame borders. At 440
// Hz it grows by about 0.0576 radians per sample.
void ToneMicrophone::ReadFrame(VoiceFrame& out) {
    constexpr double kTwoPi = 2 * std::numbers::pi;
    const double step = kTwoPi * m_frequency / VoiceFormat::kSampleRate;
    for (auto& sample : out) {
        sample = static_cast<std::int16_t>(std::lround(m_amplitude * 32767.0 * std::sin(m_phase)));
        m_phase += step;
        // Keeps the phase small so that a long-running tone doesn't lose precision. One
        // subtraction is enough while the step is below a full turn, that is, for frequencies
        // below the sample rate.
        if (m_phase >= kTwoPi) {
            m_phase -= kTwoPi;
        }
    }
}

std::string ToneMicrophone::Describe() const {
    return "a tone of " + std::to_string(m_frequency) + " Hz";
}

SamplesMicrophone::SamplesMicrophone(std::vector<std::int16_t> samples, std::string description)
    : m_samples(std::move(samples)), m_description(std::move(description)) {}

void SamplesMicrophone::ReadFrame(VoiceFrame& out) {
    // m_position never passes the end, so the subtraction can't wrap. With 100 samples left, those
    // are copied and the rest of the frame is zero; after that n is 0 and whole frames are silent.
    const std::size_t n = std::min(out.size(), m_samples.size() - m_position);
    std::copy_n(m_samples.begin() + static_cast<std::ptrdiff_t>(m_position), n, out.begin());
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(n), out.end(), std::int16_t{0});
    m_position += n;
}

Result<std::shared_ptr<Microphone>> CreateMicrophone(const MicrophoneChoice& choice) {
    switch (choice.kind) {
        case MicrophoneChoice::Kind::None:
            // A null pointer held in a successful result: having no microphone is a valid choice,
            // not an error.
            return std::shared_ptr<Microphone>();
        case MicrophoneChoice::Kind::Tone:
            return std::shared_ptr<Microphone>(
                std::make_shared<ToneMicrophone>(choice.frequency, choice.amplitude));
        case MicrophoneChoice::Kind::File: {
            Result<std::vector<std::int16_t>> samples = Wav::ReadVoice(choice.path);
            if (!samples) {
                return Failure{samples.Error()};
            }
            return std::shared_ptr<Microphone>(std::make_shared<SamplesMicrophone>(
                std::move(samples).Value(), "the file '" + choice.path + "'"));
        }
    }
    return Failure{"unknown microphone"};
}

// ---- Output.

HeadlessVoiceOutput::HeadlessVoiceOutput(Options options) : m_options(std::move(options)) {}

// A destructor has no way to return the error, so a failed last write can only be logged.
HeadlessVoiceOutput::~HeadlessVoiceOutput() {
    if (Result<void> ok = Flush(); !ok) {
        Log::Error("Voice: " + ok.Error());
    }
}

// Updates the speaker's meter first, so levels work even when no mix is kept or the mix is full.
// The frame then goes to the speaker's cursor, which depends on arrival time only when a stream
// starts or resumes.
void HeadlessVoiceOutput::Play(int speaker, const VoiceFrame& pcm, float gain, double time) {
    gain = std::clamp(gain, 0.f, 1.f);
    double energy = 0;
    for (std::int16_t s : pcm) {
        const double v = s * double(gain) / 32768.0;
        energy += v * v;
    }
    VoiceLevel& level = m_levels[speaker];
    ++level.frames;
    level.lastRms = std::sqrt(energy / pcm.size());
    level.peakRms = std::max(level.peakRms, level.lastRms);
    level.lastTime = time;
    if (m_options.maxSeconds <= 0) {
        return;  // Levels only.
    }

    // The first frame of any speaker sets the origin that all speakers share, which keeps their
    // voices aligned with each other in the mix.
    if (!m_started) {
        m_started = true;
        m_origin = time;
        m_lastFlush = time;
    }
    const auto now = static_cast<std::int64_t>(std::llround((time - m_origin) * VoiceFormat::kSampleRate));
    auto [it, fresh] = m_cursor.try_emplace(speaker, 0);
    std::int64_t& cursor = it->second;
    // With the origin at 10.0, a speaker's first frame at 10.0 starts at sample 2880 (0.06 s) and
    // the following ones are appended. If it falls silent and returns at 15.0, now is 240000, the
    // cursor is behind it, and the voice resumes at 242880.
    if (fresh || cursor < now) {
        cursor = now + static_cast<std::int64_t>(kPlayoutDelaySeconds * VoiceFormat::kSampleRate);
    }
    const std::int64_t start = cursor;
    cursor += VoiceFormat::kFrameSamples;
    const auto limit = static_cast<std::int64_t>(m_options.maxSeconds * VoiceFormat::kSampleRate);
    // By default the limit is 600 s, or 28,800,000 samples. A frame that would cross it is left
    // out whole, and the warning is given once.
    if (cursor > limit) {
        if (!m_fullLogged) {
            Log::Warning("Voice: the output mix is full; later voices only move the level meters");
            m_fullLogged = true;
        }
        return;
    }
    if (m_mix.size() < static_cast<std::size_t>(cursor)) {
        // New samples are zero, so the playout delay and pauses come out as silence, and speakers
        // who start later add to what is there.
        m_mix.resize(static_cast<std::size_t>(cursor), 0);
    }
    for (std::size_t i = 0; i < pcm.size(); ++i) {
        std::int16_t& mixed = m_mix[static_cast<std::size_t>(start) + i];
        // Sums are clipped at each addition, since wrapping around would turn loud overlaps into
        // noise.
        mixed =
            static_cast<std::int16_t>(std::clamp<long>(mixed + std::lround(pcm[i] * gain), -32768, 32767));
    }
    m_dirty = true;
    if (m_options.flushIntervalSeconds > 0 && time - m_lastFlush >= m_options.flushIntervalSeconds) {
        // Moved on before the write is tried, so a failing disk is tried again after the next
        // interval and not with each frame.
        m_lastFlush = time;
        if (Result<void> ok = Flush(); !ok) {
            Log::Error("Voice: " + ok.Error());
        }
    }
}

VoiceLevel HeadlessVoiceOutput::Level(int speaker) const {
    const auto it = m_levels.find(speaker);
    return it == m_levels.end() ? VoiceLevel{} : it->second;
}

Result<void> HeadlessVoiceOutput::Flush() {
    // Until a first write has succeeded this goes on even without new samples, so a silent session
    // still leaves a valid, empty WAV file. Afterwards only a changed mix is written.
    if (m_options.file.empty() || (m_written && !m_dirty)) {
        return {};
    }
    if (Result<void> ok = Files::ReplaceFile(m_options.file, Wav::Encode(m_mix, VoiceFormat::kSampleRate));
        !ok) {
        return Failure{"cannot write the voice output: " + ok.Error()};
    }
    // Reached only after a successful write; after a failure the mix stays marked and the next
    // Flush tries again.
    m_dirty = false;
    m_written = true;
    return {};
}

namespace {

// The voices to their meters and, when the client has speakers, to those too.
class VoiceToSpeakers final : public VoiceOutput {
public:
    VoiceToSpeakers(std::shared_ptr<VoiceOutput> meters, std::shared_ptr<VoiceOutput> speakers)
        : m_meters(std::move(meters)), m_speakers(std::move(speakers)) {}
    // Neither pointer is tested, so both must be set; CreateHeadlessVoice uses this class only
    // when it was given speakers.
    void Play(int speaker, const VoiceFrame& pcm, float gain, double time) override {
        m_meters->Play(speaker, pcm, gain, time);
        m_speakers->Play(speaker, pcm, gain, time);
    }

private:
    std::shared_ptr<VoiceOutput> m_meters;
    std::shared_ptr<VoiceOutput> m_speakers;
};

}  // namespace

Result<HeadlessVoice> CreateHeadlessVoice(const Config& config, std::shared_ptr<VoiceTransport> transport,
                                          std::shared_ptr<VoiceOutput> speakers) {
    Result<MicrophoneChoice> choice =
        MicrophoneChoice::Parse(config.voiceMicrophone.empty() ? "none" : config.voiceMicrophone);
    if (!choice) {
        return Failure{"setting 'voiceMicrophone' " + choice.Error()};
    }
    Result<std::shared_ptr<Microphone>> microphone = CreateMicrophone(*choice);
    if (!microphone) {
        return Failure{"setting 'voiceMicrophone': " + microphone.Error()};
    }
    // The output is made only once the microphone is known to be good. Its destructor writes the
    // file, so creating it earlier would leave an empty recording behind a rejected setting.
    HeadlessVoice voice;
    voice.output =
        std::make_shared<HeadlessVoiceOutput>(HeadlessVoiceOutput::Options{config.voiceOutputFile});
    std::shared_ptr<VoiceOutput> heard = voice.output;
    if (speakers) {
        heard = std::make_shared<VoiceToSpeakers>(voice.output, std::move(speakers));
    }
    // The microphone may be null here, for the choice "none". voice.output still refers to the
    // metering output itself, whether or not it was wrapped.
    voice.client = std::make_shared<VoiceClient>(std::move(transport), *microphone, std::move(heard));
    return voice;
}

}  // namespace Expo::Platform
