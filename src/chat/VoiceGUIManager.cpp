/*
 * Lets two toggles drive the current avatar's recorder and the app's master volume. Toggle changes
 * arrive through subscriptions made on enabling and dropped on disabling, and lead to the same two
 * methods that code can call directly. A spawn notification replaces the recorder and then runs
 * the transmit path again, so the toggle, not the recorder, carries the choice from one avatar to
 * the next.
 */
#include "chat/VoiceGUIManager.h"

#include "platform/log.h"
#include "platform/world3d/audio.h"
#include "world/MultiplayerReferenceManager.h"
#include "world/MultiplayerSceneHandler.h"

namespace Voice {

using namespace Expo::Platform;
using Zelvo::Project::Scripts::Multiplayer::MultiplayerReferenceManager;

void VoiceGUIManager::Awake() {
    voiceNetwork = Expo::Platform::Voice::Client();
    volumeBeforeMute = AudioListener::volume();
}

void VoiceGUIManager::OnEnable() {
    if (auto* handler = multiplayerSceneHandler.get()) {
        m_spawned = handler->CharacterInstantiated.Subscribe(
            [this] { CharacterInstantiation_CharacterInstantiated(); });
    }
    if (UI::Toggle* transmit = _toggleTransmit.get()) {
        m_transmitChanged = transmit->onValueChanged.Subscribe([this](bool on) { TransmitVoiceButton(on); });
    }
    if (UI::Toggle* mute = _toggleMute.get()) {
        m_muteChanged = mute->onValueChanged.Subscribe([this](bool on) { MuteVoiceButton(on); });
    }
}

void VoiceGUIManager::Start() {
    TransmitVoiceButton(false);
}

// The recorder and the mute state outlive a disable; only the notifications stop.
void VoiceGUIManager::OnDisable() {
    m_spawned.Reset();
    m_transmitChanged.Reset();
    m_muteChanged.Reset();
}

void VoiceGUIManager::TransmitVoiceButton(bool isTransmit) {
    if (Recorder* r = recorder.get()) {
        r->SetTransmitEnabled(isTransmit);
    }
    if (UI::Toggle* transmit = _toggleTransmit.get()) {
        // Setting the toggle silently keeps its listener from calling this method again.
        transmit->SetIsOnWithoutNotify(isTransmit);
    }
}

void VoiceGUIManager::MuteVoiceButton(bool isMute) {
    if (isMute == m_muted) {
        return;  // A second unmute would restore the cleared 0 and silence the app.
    }
    m_muted = isMute;
    if (isMute) {
        // With the volume at 0.8, muting saves 0.8 and sets 0; unmuting sets 0.8 again and clears
        // the saved value.
        volumeBeforeMute = AudioListener::volume();
        AudioListener::SetVolume(0);
    } else {
        AudioListener::SetVolume(volumeBeforeMute);
        volumeBeforeMute = 0;
    }
}

void VoiceGUIManager::CharacterInstantiation_CharacterInstantiated() {
    MultiplayerReferenceManager* hub = MultiplayerReferenceManager::Instance();
    GameObject* player = hub != nullptr ? hub->player.get() : nullptr;
    VoiceView* view = player != nullptr ? player->GetComponent<VoiceView>() : nullptr;
    // A missing hub, player or view arrives here as a null view and is handled like a view that
    // does not record.
    if (view == nullptr || !view->IsRecorder()) {
        recorder.Reset();  // An avatar alone in its zone records nothing.
        return;
    }
    recorder = view->RecorderInUse();
    // The toggle still shows what the visitor chose before the zone changed.
    TransmitVoiceButton(_toggleTransmit && _toggleTransmit->isOn());
    Log::Info("voice: the recorder of the spawned avatar is in use");
}

}  // namespace Voice
