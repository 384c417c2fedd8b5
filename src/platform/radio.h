// The internet-radio player: plays a station address (an http(s) stream, or a local
// file) to the process's sound output (sound.h) in engine time.
//
// - Play() opens the station on a worker thread, which decodes up to two seconds ahead.
//   Once the first sound is decoded, started is raised and playback begins; in the I/O
//   phase of each frame the 20 ms frames due by then go to the output, at the player's
//   volume times the master volume (silence when muted or while the listener is paused).
// - A station that cannot be opened or decoded raises errorReceived (with why) and plays
//   nothing; a station that ends raises finished. Both leave the player stopped.
// - Stop() silences at once and drops the decoding in flight.
// - Work in flight (the open, a frame due and not decoded yet) keeps the engine's
//   fast-forward clock waiting for real time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine.h"

namespace Expo::Platform {

class SoundStream;

class InternetRadioPlayer : public Component {
public:
    InternetRadioPlayer();
    ~InternetRadioPlayer() override;

    const std::string& stationAddress() const { return m_address; }  // The station played.
    void SetStationAddress(std::string address);                     // Stops what plays when it changes.
    float volume() const { return m_volume; }                        // Own volume 0..1; 1 until set.
    void SetVolume(float volume);                                    // Clamped to 0..1.
    bool mute = false;                                               // Silent while playing.

    void Play();  // Opens and plays the station (nothing when playing or opening, or without an address).
    void Stop();  // Silences and drops the open or decoding in flight.
    bool IsPlaying() const;  // Play was called and playback goes on or is starting.
    bool IsOpening() const;  // The first sound is not decoded yet.

    int stream() const;                  // Its stream on the sound output.
    std::uint64_t framesPlayed() const;  // 20 ms frames handed to the output.
    double lastLevel() const;            // RMS of the latest frame as heard, 0..1 of full scale.

    Event<InternetRadioPlayer&> started;                            // The first sound plays.
    Event<InternetRadioPlayer&> finished;                           // The station ended.
    Event<InternetRadioPlayer&, const std::string&> errorReceived;  // It cannot be played (why).

protected:
    void OnDestroy() override;

private:
    void Poll();

    std::string m_address;
    float m_volume = 1;
    std::unique_ptr<SoundStream> m_sound;
    Subscription m_io;
};

}  // namespace Expo::Platform
