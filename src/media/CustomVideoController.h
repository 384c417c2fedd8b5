// The app's controller over the engine's video player: prepares a packaged
// clip or a URL, shows the picture on a raw image, routes the sound and
// reports prepared / started / finished.
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine.h"
#include "platform/media.h"
#include "platform/ui.h"
#include "platform/world3d.h"

namespace Zelvo::Project::Scripts::Splash {

// The references may be left unset: without a player the control calls do nothing and the queries
// return 0 or false. Starting a video takes one prepare call, and the rest follows from the
// player's events.
class CustomVideoController : public Expo::Platform::Component {
public:
    // Gets the player's texture at each completed preparation; when unset, that step is skipped.
    Expo::Platform::Ref<Expo::Platform::UI::RawImage> screen;
    // Read when preparation completes, so it can be changed until then.
    bool startAfterPreparation = true;
    // Found or added by Awake when not assigned.
    Expo::Platform::Ref<Expo::Platform::VideoPlayer> videoPlayer;
    // When set, it carries both the sound and the volume instead of the player's direct output.
    Expo::Platform::Ref<Expo::Platform::AudioSource> audioSource;
    // Raised before the screen has its texture and before playback starts.
    Expo::Platform::OwnedEvent<CustomVideoController> onPrepared;
    Expo::Platform::OwnedEvent<CustomVideoController> onStartedPlaying;
    // Raised when the player reports its loop point.
    Expo::Platform::OwnedEvent<CustomVideoController> onFinishedPlaying;

    bool StartAfterPreparation() const { return startAfterPreparation; }
    void SetStartAfterPreparation(bool value) { startAfterPreparation = value; }
    float NormalizedTime() const;
    // Whole seconds; 0 when there is no player or the frame rate is below 1.
    std::uint64_t Duration() const;
    std::uint64_t Time() const;
    bool IsPrepared() const;
    bool IsPlaying() const;
    // Reads the audio source first, then the player's track 0, and gives 0 with neither.
    float Volume() const;
    void SetVolume(float value);
    Expo::Platform::UI::RawImage* Screen() const { return screen.get(); }
    void SetScreen(Expo::Platform::UI::RawImage* value) { screen = value; }
    Expo::Platform::OwnedEvent<CustomVideoController>& OnPrepared() { return onPrepared; }
    Expo::Platform::OwnedEvent<CustomVideoController>& OnStartedPlaying() { return onStartedPlaying; }
    Expo::Platform::OwnedEvent<CustomVideoController>& OnFinishedPlaying() { return onFinishedPlaying; }

    void PrepareForUrl(const std::string& url);
    void PrepareForClip(const Expo::Platform::VideoClip& clip);
    void Play();
    void Pause();
    void TogglePlayPause();
    void Stop();
    void SetPlaybackSpeed(float speed);
    // Takes a fraction from 0 to 1, not seconds; NaN is ignored.
    void Seek(float time);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnPlayerError(const std::string& message);
    void OnPlayerPrepared();
    void SetupAudio(Expo::Platform::VideoPlayer& player);

    // All four are filled by OnEnable and emptied by OnDisable.
    Expo::Platform::Subscription m_errorSubscription;
    Expo::Platform::Subscription m_preparedSubscription;
    Expo::Platform::Subscription m_startedSubscription;
    Expo::Platform::Subscription m_loopPointSubscription;
};

}  // namespace Zelvo::Project::Scripts::Splash
