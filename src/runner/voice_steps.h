// The visitor-script steps of voice, and what the transcript says of the voices heard:
//
//   voice transmit on|off              switch the world's transmit toggle (talk)
//   voice mute on|off                  switch the world's mute toggle
//   wait voice NAME [within 20s]       until the voice of the player named NAME is heard
//
// The two switches set the voice controls' toggles as "set" does (so they wait until the
// controls are shown, in a room). The transcript gains a line when another player's voice starts
// to be heard (`voice of "NAME" heard`) and when it has gone quiet for a second
// (`voice of "NAME" stopped, 2.4s heard`); a voice is heard when its frames reach the
// output above a low level, so a muted app hears nobody.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/engine.h"
#include "runner/transcript.h"

namespace Expo::Platform {
class HeadlessVoiceOutput;
}

namespace Expo::Runner {

inline constexpr const char* kTransmitToggle = "TransmitToggle";  // The world's voice controls.
inline constexpr const char* kMuteToggle = "MuteToggle";

class VoiceObserver {
public:
    static constexpr double kAudibleRms = 0.01;    // 0..1 of full scale: quieter frames are not heard.
    static constexpr double kQuietSeconds = 1.0;   // Without an audible frame this long, a voice stopped.
    static constexpr double kFrameSeconds = 0.02;  // One voice frame.

    // Watches the output's level meters once per frame of engine (installed as its I/O).
    VoiceObserver(Platform::Engine& engine, Transcript& transcript,
                  std::shared_ptr<Platform::HeadlessVoiceOutput> output);
    ~VoiceObserver();
    VoiceObserver(const VoiceObserver&) = delete;
    VoiceObserver& operator=(const VoiceObserver&) = delete;

    static VoiceObserver* Current();  // The live one, or null.
    // Engine time of the latest audible frame of the player of that name, or a negative number.
    double LastHeard(const std::string& name) const;
    // The local avatar's recorder transmits: its microphone runs in real time, so a
    // fast-forwarded visit must not jump meanwhile.
    static bool Transmitting();

private:
    struct Stream {
        std::uint64_t framesSeen = 0;  // Of the meter, heard or not.
        bool speaking = false;
        std::uint64_t audibleFrames = 0;  // In the current stream.
        double lastAudible = -1;
        std::string name;
    };
    void Poll();

    Transcript& m_transcript;
    std::shared_ptr<Platform::HeadlessVoiceOutput> m_output;
    std::map<int, Stream> m_streams;             // By the speaker's actor number.
    std::map<std::string, double> m_lastByName;  // Engine time of the latest audible frame.
    Platform::Subscription m_poll;
};

}  // namespace Expo::Runner
