// Headless voice devices: microphones that play a tone or a WAV file, and an output
// that mixes every received voice into one WAV file and keeps a level meter per speaker.
//
// The output places each speaker's frames one after the other on a timeline of its own
// samples (48 kHz, from the first frame it played). A stream that starts, or starts
// again after a pause, begins kPlayoutDelaySeconds after the moment its frame arrives,
// so frames arriving up to that much late still join without a gap. The mix is kept in
// memory up to a bound and written as a whole WAV file (atomically) by Flush, by the
// destructor, and every flush interval while voices play.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/config.h"
#include "platform/result.h"
#include "platform/voice.h"

namespace Expo::Platform {

// 16-bit PCM WAV files.
namespace Wav {
// Reads a 16-bit PCM file of any rate (8000..192000 Hz) and channel count, mixed down to
// mono and resampled to 48 kHz. Anything else is a failure that says why.
Result<std::vector<std::int16_t>> ReadVoice(const std::filesystem::path& path);
Bytes Encode(std::span<const std::int16_t> samples, int sampleRate);  // A whole mono file.
}  // namespace Wav

// A sine wave, continuous across frames.
class ToneMicrophone final : public Microphone {
public:
    ToneMicrophone(double frequency, double amplitude);  // Hz; 0..1 of full scale.
    void ReadFrame(VoiceFrame& out) override;
    std::string Describe() const override;

private:
    double m_frequency;
    double m_amplitude;
    double m_phase = 0;  // Radians, kept in [0, 2 pi).
};

// Samples played once from the start, then silence.
class SamplesMicrophone final : public Microphone {
public:
    SamplesMicrophone(std::vector<std::int16_t> samples, std::string description);  // 48 kHz mono.
    void ReadFrame(VoiceFrame& out) override;
    std::string Describe() const override { return m_description; }
    bool ended() const { return m_position >= m_samples.size(); }  // Everything was read.

private:
    std::vector<std::int16_t> m_samples;
    std::size_t m_position = 0;
    std::string m_description;
};

// The microphone of a setting ("none": null); a file that cannot be used is a failure.
Result<std::shared_ptr<Microphone>> CreateMicrophone(const MicrophoneChoice& choice);

// The loudness of one speaker as heard (after its gain).
struct VoiceLevel {
    std::uint64_t frames = 0;  // Frames played.
    double lastRms = 0;        // RMS of the latest frame, 0..1 of full scale.
    double peakRms = 0;        // Loudest frame so far.
    double lastTime = 0;       // Engine time of the latest frame.
};

class HeadlessVoiceOutput final : public VoiceOutput {
public:
    static constexpr double kPlayoutDelaySeconds = 0.06;

    struct Options {
        std::filesystem::path file;       // The mixed WAV file; empty: levels only.
        double maxSeconds = 600;          // Longest mix kept; later frames only move the meters (0: none).
        double flushIntervalSeconds = 0;  // > 0: rewrite the file this often while voices play.
    };

    explicit HeadlessVoiceOutput(Options options);
    ~HeadlessVoiceOutput() override;  // Flushes (a failure is logged).

    void Play(int speaker, const VoiceFrame& pcm, float gain, double time) override;

    const std::map<int, VoiceLevel>& Levels() const { return m_levels; }  // Per speaker, by actor.
    VoiceLevel Level(int speaker) const;                                  // Zeros for a speaker never heard.
    const std::vector<std::int16_t>& Mixed() const { return m_mix; }  // The mix so far (sums clip).
    Result<void> Flush();  // Writes the file now (also when nothing was heard); nothing without one.

private:
    Options m_options;
    bool m_started = false;
    double m_origin = 0;  // Engine time of sample 0.
    std::vector<std::int16_t> m_mix;
    std::map<int, std::int64_t> m_cursor;  // Per speaker: where its next frame goes.
    std::map<int, VoiceLevel> m_levels;
    bool m_fullLogged = false;
    bool m_dirty = false;
    bool m_written = false;
    double m_lastFlush = 0;
};

// The voice client a deployment's settings describe (voiceMicrophone, voiceOutputFile) over
// the given transport (null: nothing is sent or received); a microphone file that cannot
// be used is a failure naming the setting. With speakers (the window's sound output) the
// voices are heard there too, beside the level meters.
struct HeadlessVoice {
    std::shared_ptr<VoiceClient> client;
    std::shared_ptr<HeadlessVoiceOutput> output;  // Its level meters, for transcripts.
};
Result<HeadlessVoice> CreateHeadlessVoice(const Config& config, std::shared_ptr<VoiceTransport> transport,
                                          std::shared_ptr<VoiceOutput> speakers = nullptr);

}  // namespace Expo::Platform
