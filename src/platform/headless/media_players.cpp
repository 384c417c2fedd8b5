/*
 * Plays video files and streams for two components. Opening runs on a worker thread and its result
 * comes back through the main thread queue; from then on Update() moves the position by the frame
 * time, and the registered I/O callback shows the decoded picture for that position. VideoPlayer
 * also runs a sound stream, which it restarts whenever the position jumps. A shared cancel flag
 * ties each open to its player, so stopping or changing the source discards a result still on its
 * way.
 */
#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/headless/media_workers.h"
#include "platform/headless/sound_stream.h"
#include "platform/headless/video_frames.h"
#include "platform/log.h"
#include "platform/media.h"
#include "platform/sound.h"
#include "platform/world3d/audio.h"

namespace Expo::Platform {

namespace {

using detail::MediaOpen;

// Runs `open` on a worker and hands its result to `deliver` on the main loop, unless the
// operation was cancelled by then.
template <class R>
std::shared_ptr<MediaOpen> StartOpen(std::function<R(const Media::CancelCheck&)> open,
                                     std::function<void(const std::shared_ptr<MediaOpen>&, R)> deliver) {
    // Shared by the player, which sets the cancel flag, and the worker, which polls it; the
    // worker's hold keeps it alive after the player lets go.
    auto op = std::make_shared<MediaOpen>();
    Engine* engine = Engine::Current();
    if (engine == nullptr) {
        Log::Error("media: no engine to deliver an open to");
        return nullptr;
    }
    // The worker keeps the queue itself, so it need not look up the engine from its own thread.
    std::shared_ptr<MainThreadQueue> queue = engine->mainThreadQueue();
    detail::MediaWorkers::Instance().Start(
        op, [op, queue, open = std::move(open), deliver = std::move(deliver)] {
            const Media::CancelCheck cancelled = [op] { return op->cancelled.load(); };
            R result = open(cancelled);
            if (op->cancelled) {
                return;
            }
            queue->Post([op, deliver, result = std::move(result)]() mutable {
                // Checked again because the player may cancel after the worker has posted but
                // before the main loop gets here.
                if (!op->cancelled) {
                    deliver(op, std::move(result));
                }
            });
        });
    return op;
}

// The decoded picture for `time` into the texture, when a new one is ready.
void ShowFrameAt(VideoFrames* frames, double time, const std::shared_ptr<RenderTexture>& texture) {
    if (frames == nullptr) {
        return;
    }
    frames->Want(time);
    Av::VideoFrame frame;
    // With no new picture the texture keeps the last one. A picture of another size is dropped,
    // since the pixel buffer must match the texture's width and height.
    if (frames->Take(frame) && texture && frame.width == texture->width() &&
        frame.height == texture->height()) {
        texture->rgba() = std::move(frame.rgba);
    }
}

std::string ClipOrUrl(VideoSource source, const VideoClip& clip, const std::string& url) {
    return source == VideoSource::Url ? url : clip.path;
}

}  // namespace

// ---- VideoPlayer

VideoPlayer::VideoPlayer() : m_tracks(1) {}

// Without this a worker would go on opening for a player that is gone.
VideoPlayer::~VideoPlayer() {
    CancelOpen();
}

void VideoPlayer::SetSource(VideoSource source) {
    if (source != m_source) {
        m_source = source;
        // Also stops playback and returns to position 0, as Unprepare() resets both.
        Unprepare();
    }
}

void VideoPlayer::SetUrl(std::string url) {
    if (url != m_url) {
        m_url = std::move(url);
        // A new address matters only while it is the source in use; a playing clip is left alone.
        if (m_source == VideoSource::Url) {
            Unprepare();
        }
    }
}

void VideoPlayer::SetClip(VideoClip clip) {
    if (clip.path != m_clip.path || clip.name != m_clip.name) {
        m_clip = std::move(clip);
        if (m_source == VideoSource::VideoClip) {
            Unprepare();
        }
    }
}

void VideoPlayer::Prepare() {
    // One open at a time: repeated calls while opening or prepared do nothing.
    if (m_prepared || m_open) {
        return;
    }
    Engine* engine = Engine::Current();
    // Registered once and kept across sources until OnDestroy(). It reports busy while an open is
    // running, the decoder is behind or the sound has work.
    if (engine != nullptr && !m_ioBusy.Active()) {
        m_ioBusy = engine->AddIoSource([this] { ShowFrame(); },
                                       [this] {
                                           return m_open != nullptr || (m_frames && m_frames->Behind()) ||
                                                  (m_sound && m_sound->Busy());
                                       });
    }
    // Copied for the worker, which must not read the player's fields from its own thread.
    const std::string target = ClipOrUrl(m_source, m_clip, m_url);
    m_open = StartOpen<Result<MediaInfo>>(
        [target](const Media::CancelCheck& cancelled) { return Media::Probe(target, cancelled); },
        WhileAlive(*this, [this](const std::shared_ptr<MediaOpen>& op, Result<MediaInfo> result) {
            // Accepts only the current open. The handle is cleared before OnOpened(), so a
            // listener there can start another one.
            if (m_open == op) {
                m_open.reset();
                OnOpened(result);
            }
        }));
}

void VideoPlayer::OnOpened(const Result<MediaInfo>& result) {
    if (!result) {
        // Back to not playing, so a later Play() tries the open again.
        m_playing = false;
        m_startedPending = false;
        errorReceived.Raise(*this, result.Error());
        return;
    }
    m_info = *result;
    m_prepared = true;
    // A texture of the right size is reused, so whoever displays it keeps a valid picture.
    if (m_info.hasVideo &&
        (!m_texture || m_texture->width() != m_info.width || m_texture->height() != m_info.height)) {
        m_texture = std::make_shared<RenderTexture>(m_info.width, m_info.height);
        m_texture->SetName(m_source == VideoSource::Url ? m_url : m_clip.name);
    }
    // SetTime() had no upper limit before the length was known: a seek to 90 on a 60 second clip
    // becomes 60 here.
    m_time = std::clamp(m_time, 0.0, length());
    if (m_info.hasVideo) {
        m_frames =
            std::make_unique<VideoFrames>(ClipOrUrl(m_source, m_clip, m_url), m_info.width, m_info.height);
        m_frames->Want(m_time);
    }
    prepareCompleted.Raise(*this);
}

void VideoPlayer::Play() {
    // Calling Play() while playing neither restarts the sound nor raises started again. After a
    // pause it does both, from the kept position.
    if (!m_playing) {
        m_startedPending = true;
    }
    m_playing = true;
    m_paused = false;
    if (!m_prepared) {
        // Update() waits for m_prepared, so playback begins by itself once the open succeeds.
        Prepare();
    }
}

// Keeps the position and the decoder. A pause during an open does not cancel it; the player then
// becomes prepared without playing.
void VideoPlayer::Pause() {
    if (m_playing || m_prepared) {
        m_paused = true;
    }
    if (m_sound) {
        m_sound->Stop();
    }
    m_playing = false;
    m_startedPending = false;
}

void VideoPlayer::Stop() {
    m_playing = false;
    m_paused = false;
    m_startedPending = false;
    m_time = 0;
    Unprepare();
}

// Runs in the I/O phase even while paused, so a seek then still updates the picture. A sound
// failure is only logged and the picture goes on.
void VideoPlayer::ShowFrame() {
    ShowFrameAt(m_frames.get(), m_time, m_texture);
    if (m_sound) {
        std::string error;
        if (m_sound->Poll(Time::time(), SoundGain(), !m_playing || AudioListener::pause(), error) ==
            SoundStream::Step::Failed) {
            Log::Warning("video: its sound cannot be played: " + error);
        }
    }
}

// Read on every poll, so volume changes are heard without restarting the sound. Only track 0
// counts. In direct mode a track volume of 0.5 and a listener volume of 0.8 give 0.4.
float VideoPlayer::SoundGain() const {
    if (!IsAudioTrackEnabled(0)) {
        return 0;
    }
    if (m_outputMode == VideoAudioOutputMode::Direct) {
        return GetDirectAudioVolume(0) * AudioListener::volume();
    }
    const AudioSource* target = GetTargetAudioSource(0);
    return m_outputMode == VideoAudioOutputMode::AudioSource && target != nullptr ? target->effectiveVolume()
                                                                                  : 0;
}

// Starts or restarts the sound at the current position; called on start, after a seek and on each
// loop. Sound is played only at speed 1 and only for the two output modes tested here.
void VideoPlayer::StartSound() {
    const bool heard =
        m_info.audioTrackCount > 0 && m_speed == 1 &&
        (m_outputMode == VideoAudioOutputMode::Direct || m_outputMode == VideoAudioOutputMode::AudioSource);
    if (!heard) {
        if (m_sound) {
            m_sound->Stop();
        }
        return;
    }
    if (!m_sound) {
        m_sound = std::make_unique<SoundStream>(Sound::NewStream());
    }
    m_sound->Start(ClipOrUrl(m_source, m_clip, m_url), m_time);
}

// Returns to the state before Prepare(). The open is cancelled first so that its result cannot
// arrive afterwards. The texture stays, with its last picture.
void VideoPlayer::Unprepare() {
    CancelOpen();
    m_frames.reset();
    m_sound.reset();
    m_prepared = false;
    m_info = MediaInfo{};
    m_playing = false;
    m_paused = false;
    m_startedPending = false;
    m_time = 0;
}

void VideoPlayer::CancelOpen() {
    if (m_open) {
        m_open->cancelled = true;
        m_open.reset();
    }
}

void VideoPlayer::SetTime(double seconds) {
    // NaN would pass through the clamp and stick in the position, as every later addition keeps it
    // NaN.
    if (std::isnan(seconds)) {
        return;
    }
    m_time = m_prepared ? std::clamp(seconds, 0.0, length()) : std::max(0.0, seconds);
    // A silent or stopped stream is not started by a seek.
    if (m_sound && m_sound->Active()) {
        StartSound();  // The sound follows the seek.
    }
}

double VideoPlayer::length() const {
    // Frame count and rate take precedence over the reported length: 250 frames at 25 per second
    // give 10 seconds.
    if (m_info.frameRate > 0 && m_info.frameCount > 0) {
        return static_cast<double>(m_info.frameCount) / m_info.frameRate;
    }
    return m_info.length;
}

std::int64_t VideoPlayer::frame() const {
    if (!m_prepared) {
        return -1;
    }
    // Rounds down: 1.5 seconds at 25 frames per second is 37.5, so frame 37. Before preparation
    // the answer is -1.
    return static_cast<std::int64_t>(std::floor(m_time * m_info.frameRate));
}

void VideoPlayer::SetPlaybackSpeed(float speed) {
    // Negative speeds become 0, which holds the position still; NaN means normal speed.
    m_speed = std::isnan(speed) ? 1.0f : std::max(0.0f, speed);
}

void VideoPlayer::SetControlledAudioTrackCount(std::uint16_t count) {
    m_controlledTracks = count;
    // Shrinking discards the settings of the removed tracks. With a count of 0, track 0 is no
    // longer enabled and the gain is 0.
    m_tracks.resize(count);
}

void VideoPlayer::EnableAudioTrack(std::uint16_t track, bool enabled) {
    if (track < m_tracks.size()) {
        m_tracks[track].enabled = enabled;
    }
}

bool VideoPlayer::IsAudioTrackEnabled(std::uint16_t track) const {
    return track < m_tracks.size() && m_tracks[track].enabled;
}

float VideoPlayer::GetDirectAudioVolume(std::uint16_t track) const {
    return track < m_tracks.size() ? m_tracks[track].volume : 0.0f;
}

void VideoPlayer::SetDirectAudioVolume(std::uint16_t track, float volume) {
    // Values outside 0 to 1 are clamped; NaN and unknown tracks leave the settings as they are.
    if (track < m_tracks.size() && !std::isnan(volume)) {
        m_tracks[track].volume = std::clamp(volume, 0.0f, 1.0f);
    }
}

AudioSource* VideoPlayer::GetTargetAudioSource(std::uint16_t track) const {
    return track < m_tracks.size() ? m_tracks[track].target.get() : nullptr;
}

void VideoPlayer::SetTargetAudioSource(std::uint16_t track, AudioSource* source) {
    if (track < m_tracks.size()) {
        m_tracks[track].target = Ref<AudioSource>(source);
    }
}

void VideoPlayer::Start() {
    if (m_playOnAwake && !ClipOrUrl(m_source, m_clip, m_url).empty()) {
        Play();
    }
}

void VideoPlayer::Update() {
    if (!m_playing || !m_prepared) {
        return;
    }
    if (m_startedPending) {
        // The first frame shows now; the position moves from the next frame on.
        m_startedPending = false;
        // The sound starts here and not in Play(), because the source may still have been opening
        // then.
        StartSound();
        started.Raise(*this);
        return;
    }
    const double end = length();
    m_time += Time::deltaTime() * m_speed;
    // Without a known length there is no end to reach, so the position just keeps growing.
    if (end <= 0 || m_time < end) {
        return;
    }
    if (m_looping) {
        // The overshoot is kept: at 10.5 in a 10 second clip playback goes on from 0.5, and the
        // sound restarts there.
        m_time = std::fmod(m_time, end);
        StartSound();
    } else {
        m_time = end;
        m_playing = false;
        if (m_sound) {
            m_sound->Stop();
        }
    }
    // Raised last, with position and playing flag already settled, both for a loop and for a final
    // end.
    loopPointReached.Raise(*this);
}

void VideoPlayer::OnDestroy() {
    CancelOpen();
    // The callbacks hold a plain pointer to this player, so they are unregistered here.
    m_ioBusy.Reset();
    m_frames.reset();
    m_sound.reset();
}

// ---- StreamingMediaPlayer

namespace {

struct StreamOpened {
    bool ok = false;
    MediaInfo info;
    std::string error;
};

// Tries the source as a media file first and, for stream addresses only, falls back to checking
// that it answers. That success carries default media information; if both fail, the second error
// is reported.
StreamOpened OpenStream(const std::string& path, const Media::CancelCheck& cancelled) {
    Result<MediaInfo> probed = Media::Probe(path, cancelled);
    if (probed) {
        return {true, *probed, {}};
    }
    if (Media::IsStreamUrl(path) && !(cancelled && cancelled())) {
        // Pages and live channels answer without being a file the probe can read.
        Result<void> reached = Media::Reach(path, cancelled);
        if (reached) {
            return {true, MediaInfo{}, {}};
        }
        return {false, {}, reached.Error()};
    }
    return {false, {}, probed.Error()};
}

}  // namespace

StreamingMediaPlayer::StreamingMediaPlayer() = default;

StreamingMediaPlayer::~StreamingMediaPlayer() {
    CancelOpen();
}

void StreamingMediaPlayer::SetPath(std::string path) {
    if (path != m_path) {
        // Stops under the old path first, so an open still running for it is cancelled.
        Stop();
        m_path = std::move(path);
    }
}

void StreamingMediaPlayer::Play() {
    // Unlike VideoPlayer, playing becomes true only after a successful open, so the pending open
    // is checked as well.
    if (m_playing || m_open) {
        return;
    }
    Engine* engine = Engine::Current();
    if (engine != nullptr && !m_ioBusy.Active()) {
        m_ioBusy =
            engine->AddIoSource([this] { ShowFrame(); },
                                [this] { return m_open != nullptr || (m_frames && m_frames->Behind()); });
    }
    const std::string path = m_path;
    m_open = StartOpen<StreamOpened>(
        [path](const Media::CancelCheck& cancelled) { return OpenStream(path, cancelled); },
        WhileAlive(*this, [this](const std::shared_ptr<MediaOpen>& op, StreamOpened opened) {
            if (m_open != op) {
                return;
            }
            // Cleared before errorReceived is raised, so a listener may call Play() again at once.
            m_open.reset();
            if (!opened.ok) {
                errorReceived.Raise(*this, opened.error);
                return;
            }
            m_info = opened.info;
            m_time = 0;
            m_playing = true;
            m_firstFramePending = true;
            // Without a picture of usable size no texture or decoder is made, but the position
            // still runs.
            if (m_info.hasVideo && m_info.width > 0 && m_info.height > 0) {
                m_texture = std::make_shared<RenderTexture>(m_info.width, m_info.height);
                m_texture->SetName(m_path);
                m_frames = std::make_unique<VideoFrames>(m_path, m_info.width, m_info.height);
            }
        }));
}

void StreamingMediaPlayer::ShowFrame() {
    ShowFrameAt(m_frames.get(), m_time, m_texture);
}

void StreamingMediaPlayer::Stop() {
    CancelOpen();
    m_frames.reset();
    m_playing = false;
    m_firstFramePending = false;
    m_time = 0;
}

void StreamingMediaPlayer::CancelOpen() {
    if (m_open) {
        m_open->cancelled = true;
        m_open.reset();
    }
}

void StreamingMediaPlayer::Update() {
    if (!m_playing) {
        return;
    }
    if (m_firstFramePending) {
        // The position stays at 0 for this update, so the first picture is not skipped.
        m_firstFramePending = false;
        firstFrameShown.Raise(*this);
        return;
    }
    m_time += Time::deltaTime();
    const double end = m_info.frameRate > 0 && m_info.frameCount > 0
                           ? static_cast<double>(m_info.frameCount) / m_info.frameRate
                           : m_info.length;
    // Stops exactly at the end and raises finished once, as the cleared flag ends further updates.
    // A length of 0 never finishes.
    if (end > 0 && m_time >= end) {
        m_time = end;
        m_playing = false;
        finished.Raise(*this);
    }
}

void StreamingMediaPlayer::OnDestroy() {
    CancelOpen();
    m_ioBusy.Reset();
    m_frames.reset();
}

}  // namespace Expo::Platform
