// The voice controls of the world: a transmit toggle bound to the local avatar's
// recorder (off when the world starts) and a mute toggle that silences every sound the
// app plays. It sits on the world's voice canvas, which is shown once the visitor is in
// a room and hidden while a zone changes; it listens only while that canvas is shown.
//
// Each spawned avatar brings its own recorder: the one of the previous zone goes with
// its avatar, so the recorder is taken again at every spawn and given the toggle's state.
// Unmuting when not muted leaves the volume as it is.
#pragma once

#include <memory>

#include "platform/engine.h"
#include "platform/ui.h"
#include "platform/voice.h"

namespace Zelvo::Project::Scripts::Multiplayer {
class MultiplayerSceneHandler;
}

namespace Voice {

class VoiceGUIManager : public Expo::Platform::Component {
public:
    Expo::Platform::Ref<Zelvo::Project::Scripts::Multiplayer::MultiplayerSceneHandler>
        multiplayerSceneHandler;
    std::shared_ptr<Expo::Platform::VoiceClient> voiceNetwork;  // Taken when created.
    Expo::Platform::Ref<Expo::Platform::Recorder> recorder;     // The local avatar's, once spawned.
    float volumeBeforeMute = 0;                                 // The master volume saved by the latest mute.
    Expo::Platform::Ref<Expo::Platform::UI::Toggle> _toggleTransmit;
    Expo::Platform::Ref<Expo::Platform::UI::Toggle> _toggleMute;

    bool muted() const { return m_muted; }  // The mute toggle's effect is in force.

    // What the toggles' changes run (public for the cases a toggle cannot produce).
    void TransmitVoiceButton(bool isTransmit);  // The recorder (if any) and the toggle follow.
    void MuteVoiceButton(bool isMute);          // Master volume to 0, or back to the saved one.

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    void CharacterInstantiation_CharacterInstantiated();

    bool m_muted = false;
    Expo::Platform::Subscription m_spawned;
    Expo::Platform::Subscription m_transmitChanged;
    Expo::Platform::Subscription m_muteChanged;
};

}  // namespace Voice
