// Watches the running client for what a visitor would notice and writes it to the
// transcript: every scene load, every additive unload, every popup that appears
// (title and message) and its dismissal, a stream that starts playing or fails. Popups are looked at once per
// frame, at the end of the frame, so a popup shown and hidden within one frame goes unseen.
#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"
#include "runner/transcript.h"

namespace Expo::Platform {
class StreamingMediaPlayer;
}
namespace Expo::Platform::UI {
class UIPopup;
}

namespace Expo::Runner {

// Some view of the loaded scenes or a popup is in its show or hide animation.
bool AnyViewAnimating();

class Observer {
public:
    Observer(Platform::Engine& engine, Transcript& transcript);  // Starts watching at once.
    ~Observer();
    Observer(const Observer&) = delete;
    Observer& operator=(const Observer&) = delete;

    void CheckPopups();   // Reports popups that appeared or went away since the last check.
    void CheckStreams();  // Starts listening to stream players that appeared since the last check.

private:
    struct Shown {
        Platform::Ref<Platform::UI::UIPopup> popup;
        std::string title;
        std::string message;
    };

    Transcript& m_transcript;
    std::vector<Shown> m_shown;
    struct Watched {
        Platform::Ref<Platform::StreamingMediaPlayer> player;
        Platform::Subscription playing;
        Platform::Subscription failed;
    };
    std::vector<Watched> m_streams;
    std::vector<std::string> m_additive;  // Names of scenes loaded additively, for their unload.
    Platform::Subscription m_loaded;
    Platform::Subscription m_unloaded;
    Platform::Subscription m_loadFailed;
    Platform::Subscription m_endOfFrame;
};

}  // namespace Expo::Runner
