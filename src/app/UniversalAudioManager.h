// Background music and the user's music volume. The user's choice is stored
// under "Volume"; temporary changes (videos, pages) are not, and cannot raise
// the music while the user has muted it.
#pragma once

#include "platform/engine.h"
#include "platform/world3d.h"

namespace Zelvo::Project::Scripts::Core {

class UniversalAudioManager : public Expo::Platform::Component,
                              public Expo::Platform::Holder<UniversalAudioManager> {
public:
    static constexpr const char* kVolumeKey = "Volume";

    Expo::Platform::Ref<Expo::Platform::AudioSource> audioSource;  // The music.

    void SetMusicSettings(float vol);  // The user's choice: applied and stored.
    void SetMusicVolume(float value);  // A temporary change: applied unless it would unmute.

protected:
    void Awake() override;
    void Start() override;

private:
};

}  // namespace Zelvo::Project::Scripts::Core
