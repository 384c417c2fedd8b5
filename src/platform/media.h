// Media components: the engine's video player and a streaming media player for
// live links, both headless.
//
// Playback reads the real metadata of the source (frame count, frame rate,
// picture size, audio tracks; see media_probe.h) on a background thread and then
// plays in engine time: the playback position advances with the scaled frame
// time times the playback speed, and the end is reached at the clip's length.
// The video player decodes its pictures on a worker and shows, in the I/O phase
// of each frame, the picture at the position in texture(); while it plays at
// normal speed its first audio track is heard on the sound output (sound.h) at
// the direct volume of track 0, or at its target audio source's volume, as the
// output mode says. Every notification is raised on the main loop, in a later frame than
// the call that caused it.
//
// VideoPlayer rules:
// - Prepare() opens the source in the background; prepareCompleted follows in
//   the I/O phase of a later frame, or errorReceived when it cannot be opened.
//   Changing the source or the URL/clip drops a preparation in flight and
//   unprepares the player.
// - Play() on a prepared player starts playback; on an unprepared one it
//   prepares first and starts when that completes. started is raised in the
//   first Update after playback (re)starts; loopPointReached when the position
//   reaches the length (looping wraps and goes on, otherwise playback ends).
// - Pause() keeps the position; Stop() rewinds and unprepares.
// - With playOnAwake set (the default) a player whose source is set starts
//   playing when it starts; components that drive a player turn it off first.
// - Work in flight keeps the engine's fast-forward clock waiting for real time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/media_probe.h"
#include "platform/world3d/camera.h"

namespace Expo::Platform {

class AudioSource;

// A video packaged with the app: a file of the app's media folder.
struct VideoClip {
    std::string name;  // Name shown in logs.
    std::string path;  // Local file path.
};

enum class VideoSource { VideoClip, Url };

enum class VideoAudioOutputMode { None, AudioSource, Direct, APIOnly };

namespace detail {
struct MediaOpen;
}
class VideoFrames;
class SoundStream;

class VideoPlayer : public Component {
public:
    VideoPlayer();
    ~VideoPlayer() override;

    VideoSource source() const { return m_source; }   // Which of clip or URL is played.
    void SetSource(VideoSource source);               // Switches source; unprepares when it changes.
    const std::string& url() const { return m_url; }  // URL played with VideoSource::Url.
    void SetUrl(std::string url);                     // Sets the URL; unprepares when it changes.
    const VideoClip& clip() const { return m_clip; }  // Clip played with VideoSource::VideoClip.
    void SetClip(VideoClip clip);                     // Sets the clip; unprepares when it changes.

    bool playOnAwake() const { return m_playOnAwake; }        // Starts playing by itself when started.
    void SetPlayOnAwake(bool play) { m_playOnAwake = play; }  // See playOnAwake.
    bool isLooping() const { return m_looping; }              // Wraps at the end instead of ending.
    void SetLooping(bool looping) { m_looping = looping; }    // See isLooping.

    void Prepare();  // Opens the source in the background (nothing when prepared or preparing).
    bool isPrepared() const { return m_prepared; }          // Metadata is known; Play starts at once.
    bool isPreparing() const { return m_open != nullptr; }  // A preparation is in flight.
    void Play();                                            // Starts or resumes; prepares first when needed.
    void Pause();                                           // Holds the position.
    void Stop();                                            // Ends playback, rewinds and unprepares.
    bool isPlaying() const { return m_playing; }  // Playback is running (or starting after preparation).
    bool isPaused() const { return m_paused; }    // Paused with a position kept.

    double time() const { return m_time; }  // Playback position in seconds.
    void SetTime(double seconds);           // Seeks; clamped to [0, length] once prepared.
    double length() const;                  // frameCount / frameRate, or the container length.
    std::uint64_t frameCount() const { return m_info.frameCount; }            // 0 before preparation.
    float frameRate() const { return static_cast<float>(m_info.frameRate); }  // 0 before preparation.
    std::int64_t frame() const;                   // Frame index at the position; -1 unprepared.
    int width() const { return m_info.width; }    // Picture width; 0 before preparation.
    int height() const { return m_info.height; }  // Picture height; 0 before preparation.
    // Where frames are shown: a render target of the picture's size, made at preparation,
    // holding the picture at the position (the first one once prepared).
    const std::shared_ptr<RenderTexture>& texture() const { return m_texture; }
    float playbackSpeed() const { return m_speed; }  // 1 is normal speed.
    void SetPlaybackSpeed(float speed);              // Negative values count as 0.

    std::uint16_t audioTrackCount() const {
        return static_cast<std::uint16_t>(m_info.audioTrackCount);
    }                                                                               // 0 unprepared.
    VideoAudioOutputMode audioOutputMode() const { return m_outputMode; }           // Where sound goes.
    void SetAudioOutputMode(VideoAudioOutputMode mode) { m_outputMode = mode; }     // See audioOutputMode.
    std::uint16_t controlledAudioTrackCount() const { return m_controlledTracks; }  // Tracks routed.
    void SetControlledAudioTrackCount(std::uint16_t count);    // Resizes the per-track settings.
    void EnableAudioTrack(std::uint16_t track, bool enabled);  // Per controlled track; others ignored.
    bool IsAudioTrackEnabled(std::uint16_t track) const;       // False outside the controlled tracks.
    float GetDirectAudioVolume(std::uint16_t track) const;     // 1 until set; 0 outside controlled tracks.
    void SetDirectAudioVolume(std::uint16_t track, float volume);         // Clamped to [0, 1].
    AudioSource* GetTargetAudioSource(std::uint16_t track) const;         // Null when none or destroyed.
    void SetTargetAudioSource(std::uint16_t track, AudioSource* source);  // Null clears it.
    bool canSetDirectAudioVolume() const { return s_canSetDirectAudioVolume; }  // Platform capability.
    static void SetCanSetDirectAudioVolume(bool can) { s_canSetDirectAudioVolume = can; }  // For tests.

    Event<VideoPlayer&, const std::string&> errorReceived;  // The source could not be opened (message).
    Event<VideoPlayer&> prepareCompleted;                   // Preparation finished.
    Event<VideoPlayer&> started;                            // Playback began showing frames.
    Event<VideoPlayer&> loopPointReached;                   // The position reached the end.

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct TrackSettings {
        bool enabled = true;
        float volume = 1;
        Ref<AudioSource> target;
    };
    void Unprepare();
    void CancelOpen();
    void OnOpened(const Result<MediaInfo>& result);
    void ShowFrame();
    void StartSound();  // From the position, when the sound is heard at all.
    float SoundGain() const;

    VideoSource m_source = VideoSource::VideoClip;
    std::string m_url;
    VideoClip m_clip;
    bool m_playOnAwake = true;
    bool m_looping = false;
    bool m_prepared = false;
    bool m_playing = false;
    bool m_paused = false;
    bool m_startedPending = false;
    double m_time = 0;
    float m_speed = 1;
    MediaInfo m_info;
    std::shared_ptr<RenderTexture> m_texture;
    VideoAudioOutputMode m_outputMode = VideoAudioOutputMode::AudioSource;
    std::uint16_t m_controlledTracks = 1;
    std::vector<TrackSettings> m_tracks;
    std::shared_ptr<detail::MediaOpen> m_open;
    std::unique_ptr<VideoFrames> m_frames;
    std::unique_ptr<SoundStream> m_sound;
    Subscription m_ioBusy;

    static inline bool s_canSetDirectAudioVolume = true;
};

// A player for live and recorded stream links, driven by its path. Headless it
// opens the link's metadata; a link that is not a media file but answers (a
// page, a live channel) counts as playing too. Files with a length end there;
// live streams play until stopped.
class StreamingMediaPlayer : public Component {
public:
    StreamingMediaPlayer();
    ~StreamingMediaPlayer() override;

    const std::string& path() const { return m_path; }  // The link (URL or local file) to play.
    void SetPath(std::string path);                     // Sets the link; stops what plays.

    void Play();  // Opens the path in the background; firstFrameShown follows once it plays.
    void Stop();  // Stops playback or the open in flight.
    bool IsPlaying() const { return m_playing; }          // The link is open and playing.
    bool IsOpening() const { return m_open != nullptr; }  // Play was called and the link is not open yet.
    double time() const { return m_time; }                // Seconds played.
    const MediaInfo& info() const { return m_info; }      // Metadata of the open file (empty for pages).
    // The picture at the position while a video plays (its size; null for sound or pages).
    const std::shared_ptr<RenderTexture>& texture() const { return m_texture; }

    Event<StreamingMediaPlayer&> firstFrameShown;                    // Playback began.
    Event<StreamingMediaPlayer&> finished;                           // A file reached its end.
    Event<StreamingMediaPlayer&, const std::string&> errorReceived;  // The link could not be opened.

protected:
    void Update() override;
    void OnDestroy() override;

private:
    void CancelOpen();
    void ShowFrame();

    std::string m_path;
    bool m_playing = false;
    bool m_firstFramePending = false;
    double m_time = 0;
    MediaInfo m_info;
    std::shared_ptr<RenderTexture> m_texture;
    std::shared_ptr<detail::MediaOpen> m_open;
    std::unique_ptr<VideoFrames> m_frames;
    Subscription m_ioBusy;
};

}  // namespace Expo::Platform
