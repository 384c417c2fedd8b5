// The window's speakers: the process's sound output (platform/sound.h) on an SDL audio
// device. Each stream's frames queue up as they are played and the device's thread mixes
// the queues (summed, clipped). A stream is kept at most kMostQueuedSeconds ahead, so a
// stream that was handed sound faster than real time (a fast-forwarded clock) drops its
// oldest sound instead of lagging further and further.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "platform/result.h"
#include "platform/voice.h"

namespace Expo::Platform::Gl {

// The mix itself, apart from any device.
class SoundMixer {
public:
    static constexpr double kMostQueuedSeconds = 0.5;

    void Queue(int stream, const VoiceFrame& pcm, float gain);  // Any thread.
    void Mix(std::span<std::int16_t> out);                      // Fills out from every stream's queue.
    std::size_t Queued(int stream) const;                       // Samples waiting on a stream.

private:
    mutable std::mutex m_mutex;
    std::map<int, std::deque<std::int16_t>> m_queues;
};

class SdlSoundOutput final : public VoiceOutput {
public:
    // Opens the default audio device (48 kHz mono, SDL converts); fails with what is missing.
    static Result<std::shared_ptr<SdlSoundOutput>> Open();
    ~SdlSoundOutput() override;  // Closes the device.

    void Play(int stream, const VoiceFrame& pcm, float gain, double time) override;
    const std::string& driver() const { return m_driver; }  // SDL's audio driver in use.

private:
    SdlSoundOutput() = default;
    static void Callback(void* self, std::uint8_t* stream, int bytes);

    SoundMixer m_mixer;
    std::uint32_t m_device = 0;
    std::string m_driver;
};

}  // namespace Expo::Platform::Gl
