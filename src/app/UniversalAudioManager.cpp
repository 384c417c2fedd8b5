/*
 * One process-wide instance drives the music source: Start restores the stored volume through
 * SetMusicSettings, which also writes it back, while SetMusicVolume changes only the source and
 * reads the stored value as the mute state.
 */
#include "app/UniversalAudioManager.h"

#include "platform/log.h"
#include "platform/services.h"

namespace Zelvo::Project::Scripts::Core {

using namespace Expo::Platform;

void UniversalAudioManager::Awake() {
    Claim(*this, HolderLifetime::Process, OnDuplicate::DestroyObject);
}

void UniversalAudioManager::Start() {
    SettingsStore& settings = Services::Settings();
    // Without a stored value this applies full volume and stores 1.
    SetMusicSettings(settings.HasKey(kVolumeKey) ? settings.GetFloat(kVolumeKey, 1.0f) : 1.0f);
}

void UniversalAudioManager::SetMusicSettings(float vol) {
    if (AudioSource* source = audioSource.get()) {
        source->SetVolume(vol);
    }
    SettingsStore& settings = Services::Settings();
    settings.SetFloat(kVolumeKey, vol);
    if (Result<void> saved = settings.Save(); !saved) {
        Log::Warning("music volume not saved: " + saved.Error());
    }
}

void UniversalAudioManager::SetMusicVolume(float value) {
    // Zero or less always passes; a positive value needs a stored volume above 0, so with 0 stored
    // a request for 0.5 is ignored.
    if (value <= 0 || Services::Settings().GetFloat(kVolumeKey, 0.0f) > 0) {
        if (AudioSource* source = audioSource.get()) {
            source->SetVolume(value);
        }
    }
}

}  // namespace Zelvo::Project::Scripts::Core
