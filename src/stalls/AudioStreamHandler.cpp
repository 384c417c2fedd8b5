/*
 * Keeps one radio player ready for the stall: Awake settles which player is used, OnEnable listens
 * to its errors, and PlayRadio and StopRadio steer it.
 */
#include "stalls/AudioStreamHandler.h"

#include "platform/log.h"

namespace Zelvo::Project::Scripts::Exhibitor_Gallery::Handlers {

using namespace Expo::Platform;

void AudioStreamHandler::Awake() {
    if (!radioPlayer) {
        radioPlayer = GetComponent<InternetRadioPlayer>();
        if (!radioPlayer) {
            radioPlayer = &gameObject().AddComponent<InternetRadioPlayer>();
        }
    }
}

void AudioStreamHandler::OnEnable() {
    if (radioPlayer) {
        // The handle is held in m_error so that OnDisable can drop it; the lambda captures nothing
        // and only logs.
        m_error = radioPlayer->errorReceived.Subscribe([](InternetRadioPlayer&, const std::string& why) {
            Log::Warning("AudioStreamHandler: the stall audio cannot be played: " + why);
        });
    }
}

void AudioStreamHandler::OnDisable() {
    m_error.Reset();
}

void AudioStreamHandler::PlayRadio(const std::string& audioUrl) {
    // Returns before the player is touched, so an empty address leaves a running station playing.
    if (audioUrl.empty() || !radioPlayer) {
        return;
    }
    radioPlayer->SetStationAddress(audioUrl);
    radioPlayer->Play();
}

void AudioStreamHandler::StopRadio() {
    if (radioPlayer && radioPlayer->IsPlaying()) {
        radioPlayer->Stop();
    }
}

}  // namespace Zelvo::Project::Scripts::Exhibitor_Gallery::Handlers
