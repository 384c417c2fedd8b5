// One sound played from an address (an http(s)/rtmp(s) stream or a local file) to the
// process's sound output (sound.h) in engine time: the sound of the radio player and of
// audio sources. A worker decodes up to two seconds ahead; Poll, in the I/O phase, hands
// the 20 ms frames due by then to the output at the gain given.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Expo::Platform {

class SoundFeed;

class SoundStream {
public:
    enum class Step { Nothing, Started, Ended, Failed };

    explicit SoundStream(int stream) : m_stream(stream) {}
    ~SoundStream();  // Stops.
    SoundStream(const SoundStream&) = delete;
    SoundStream& operator=(const SoundStream&) = delete;

    void Start(const std::string& address,
               double from = 0);  // Opens the address at `from` seconds (stops what played).
    void Stop();                  // Silences at once; the worker is cancelled, never waited for.
    bool Active() const { return m_feed != nullptr; }                 // Started and not stopped or over.
    bool Opening() const { return m_feed != nullptr && !m_started; }  // No sound decoded yet.
    // Main loop: the frames due at `now` go out at `gain` (none while paused). Started once
    // the first sound is decoded; Ended or Failed (why in `error`) leave the stream stopped.
    Step Poll(double now, float gain, bool paused, std::string& error);
    bool Busy() const;  // Work in flight: the open, or a frame due and not decoded yet.

    int stream() const { return m_stream; }                        // Its stream on the sound output.
    std::uint64_t framesPlayed() const { return m_framesPlayed; }  // 20 ms frames handed to the output.
    double lastLevel() const { return m_lastLevel; }  // RMS of the latest frame as heard, 0..1 of full scale.

private:
    int m_stream;
    std::shared_ptr<SoundFeed> m_feed;
    bool m_started = false;
    double m_lastTime = 0;
    double m_due = 0;  // Seconds of sound owed to the output.
    std::uint64_t m_framesPlayed = 0;
    double m_lastLevel = 0;
};

}  // namespace Expo::Platform
