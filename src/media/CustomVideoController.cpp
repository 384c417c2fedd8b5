/*
 * Drives a video player for callers that supply a URL or clip and listen to three events. A
 * prepare call sets the source and starts loading; once the player reports completion,
 * OnPlayerPrepared announces it, hands the picture to the screen, routes the sound and, if
 * startAfterPreparation is set, plays. The player's events are relayed only between OnEnable and
 * OnDisable. Durations and times are reported in whole seconds, while seeking works with
 * fractions.
 */
#include "media/CustomVideoController.h"

#include <algorithm>
#include <cmath>

#include "app/CustomExtensions.h"

namespace Zelvo::Project::Scripts::Splash {

using namespace Expo::Platform;

void CustomVideoController::Awake() {
    // An assigned player is kept; otherwise one is taken from this object or added to it, because
    // OnEnable subscribes to nothing without one.
    if (!videoPlayer) {
        videoPlayer = &CustomExtensions::GetOrAddComponent<VideoPlayer>(gameObject());
    }
    // Nothing may play before one of the prepare operations asks for it.
    videoPlayer->SetPlayOnAwake(false);
}

void CustomVideoController::OnEnable() {
    VideoPlayer* player = videoPlayer.get();
    if (player == nullptr) {
        return;
    }
    // The handlers capture this, so each subscription is held in a member that OnDisable can
    // reset.
    m_errorSubscription = player->errorReceived.Subscribe(
        [this](VideoPlayer&, const std::string& message) { OnPlayerError(message); });
    m_preparedSubscription = player->prepareCompleted.Subscribe([this](VideoPlayer&) { OnPlayerPrepared(); });
    m_startedSubscription = player->started.Subscribe([this](VideoPlayer&) { onStartedPlaying.Raise(); });
    m_loopPointSubscription =
        player->loopPointReached.Subscribe([this](VideoPlayer&) { onFinishedPlaying.Raise(); });
}

void CustomVideoController::OnDisable() {
    // A preparation that finishes after this neither fills the screen nor starts playback.
    m_errorSubscription.Reset();
    m_preparedSubscription.Reset();
    m_startedSubscription.Reset();
    m_loopPointSubscription.Reset();
}

float CustomVideoController::NormalizedTime() const {
    const std::uint64_t duration = Duration();
    if (videoPlayer == nullptr || duration == 0) {
        // A clip without a whole second of timing has no meaningful fraction.
        return 0.0f;
    }
    // A Duration of 8 with the player at 2.0 seconds gives 0.25. The result is not clamped.
    return static_cast<float>(videoPlayer->time() / static_cast<double>(duration));
}

std::uint64_t CustomVideoController::Duration() const {
    if (videoPlayer == nullptr) {
        return 0;
    }
    // Timed at the whole frame rate on purpose: 29.97 fps counts as 29.
    const float rate = videoPlayer->frameRate();
    // Rates below 1, including 0, become 0 and return early, which keeps the division below from
    // dividing by zero.
    const auto wholeRate = rate >= 1.0f ? static_cast<std::uint64_t>(rate) : std::uint64_t{0};
    if (wholeRate == 0) {
        return 0;
    }
    // Integer division drops the rest: 300 frames at 29.97 fps are 300 / 29 = 10 seconds.
    return videoPlayer->frameCount() / wholeRate;
}

std::uint64_t CustomVideoController::Time() const {
    if (videoPlayer == nullptr) {
        return 0;
    }
    // Negative times are raised to 0 because converting them to an unsigned type is undefined; 3.9
    // becomes 3.
    return static_cast<std::uint64_t>(std::max(0.0, videoPlayer->time()));
}

bool CustomVideoController::IsPrepared() const {
    return videoPlayer != nullptr && videoPlayer->isPrepared();
}

bool CustomVideoController::IsPlaying() const {
    return videoPlayer != nullptr && videoPlayer->isPlaying();
}

float CustomVideoController::Volume() const {
    // An assigned audio source owns the volume; SetVolume makes the same choice, so both work on
    // the same place.
    if (AudioSource* source = audioSource.get()) {
        return source->volume();
    }
    return videoPlayer != nullptr ? videoPlayer->GetDirectAudioVolume(0) : 0.0f;
}

void CustomVideoController::SetVolume(float value) {
    if (AudioSource* source = audioSource.get()) {
        source->SetVolume(value);
        return;
    }
    if (videoPlayer != nullptr) {
        // Track 0 is the one SetupAudio enables.
        videoPlayer->SetDirectAudioVolume(0, value);
    }
}

void CustomVideoController::PrepareForUrl(const std::string& url) {
    if (VideoPlayer* player = videoPlayer.get()) {
        // The source kind and address are set before Prepare so that it loads the new video, not
        // the previous one.
        player->SetSource(VideoSource::Url);
        player->SetUrl(url);
        player->Prepare();
    }
}

void CustomVideoController::PrepareForClip(const VideoClip& clip) {
    if (VideoPlayer* player = videoPlayer.get()) {
        player->SetSource(VideoSource::VideoClip);
        player->SetClip(clip);
        player->Prepare();
    }
}

// With startAfterPreparation off, a first call on an unprepared player only loads; playing takes
// another call after onPrepared.
void CustomVideoController::Play() {
    VideoPlayer* player = videoPlayer.get();
    if (player == nullptr) {
        return;
    }
    if (player->isPrepared()) {
        player->Play();
    } else {
        // Playback then starts from the prepared handler, and only when asked to.
        player->Prepare();
    }
}

void CustomVideoController::Pause() {
    if (VideoPlayer* player = videoPlayer.get()) {
        player->Pause();
    }
}

void CustomVideoController::TogglePlayPause() {
    if (IsPlaying()) {
        Pause();
    } else {
        Play();
    }
}

void CustomVideoController::Stop() {
    if (VideoPlayer* player = videoPlayer.get()) {
        player->Stop();
    }
}

void CustomVideoController::SetPlaybackSpeed(float speed) {
    if (VideoPlayer* player = videoPlayer.get()) {
        player->SetPlaybackSpeed(speed);
    }
}

void CustomVideoController::Seek(float time) {
    VideoPlayer* player = videoPlayer.get();
    // NaN would pass through clamp unchanged, so it is turned away here.
    if (player == nullptr || std::isnan(time)) {
        return;
    }
    const float fraction = std::clamp(time, 0.0f, 1.0f);
    // The argument is a fraction of the length: 0.5 in a 20 second video seeks to 10 seconds, and
    // 1.7 is treated as 1.
    player->SetTime(static_cast<double>(fraction * static_cast<float>(Duration())));
}

void CustomVideoController::OnPlayerError(const std::string& message) {
    // Reported by the player and deliberately ignored: the screen keeps what it showed.
    (void)message;
}

void CustomVideoController::OnPlayerPrepared() {
    // Listeners run before the screen, sound and playback are handled, so they can still change
    // screen or startAfterPreparation. The player is looked up afterwards for the same reason.
    onPrepared.Raise();
    VideoPlayer* player = videoPlayer.get();
    if (player == nullptr) {
        return;
    }
    if (UI::RawImage* image = screen.get()) {
        image->texture = player->texture();
    }
    SetupAudio(*player);
    // Comes last so that picture and sound are in place before playback begins.
    if (startAfterPreparation) {
        Play();
    }
}

void CustomVideoController::SetupAudio(VideoPlayer& player) {
    if (player.audioTrackCount() == 0) {
        return;
    }
    // Direct output is used only when no audio source is assigned and the player supports it.
    if (!audioSource && player.canSetDirectAudioVolume()) {
        player.SetAudioOutputMode(VideoAudioOutputMode::Direct);
    } else {
        player.SetAudioOutputMode(VideoAudioOutputMode::AudioSource);
        player.SetTargetAudioSource(0, audioSource.get());
    }
    // A single track is controlled, matching index 0 used for the target and the volume.
    player.SetControlledAudioTrackCount(1);
    player.EnableAudioTrack(0, true);
}

}  // namespace Zelvo::Project::Scripts::Splash
