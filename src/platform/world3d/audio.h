// Audio sources and the master volume. Sources keep their state and play position over
// engine time; a source whose clip names a sound file, or that has a stream url, is heard
// on the process's sound output (sound.h) at its effective volume while it plays.
#pragma once

#include <memory>
#include <string>

#include "platform/engine.h"

namespace Expo::Platform {

// A sound by name with a length in seconds.
struct AudioClip {
    std::string name;   // Clip name.
    double length = 0;  // Seconds; 0 or less plays until stopped.
    std::string file;   // The sound file heard (a local path); empty: silent.
    static std::shared_ptr<AudioClip> Create(std::string name, double length);  // A named clip.
};

// The master volume of every source.
class AudioListener {
public:
    static float volume();              // 0..1; 1 until changed.
    static void SetVolume(float v);     // Clamped to 0..1.
    static bool pause();                // Every source is paused.
    static void SetPause(bool paused);  // Pauses or resumes every source.
};

class SoundStream;

class AudioSource : public Component {
public:
    AudioSource();
    ~AudioSource() override;

    std::shared_ptr<AudioClip> clip;  // What Play plays, unless url is set.
    std::string url;                  // A stream address; plays until stopped.
    bool loop = false;                // Starts again at the end of the clip.
    bool mute = false;                // Silent while playing.
    bool playOnAwake = false;         // Plays whenever it becomes enabled and active.
    float pitch = 1.f;                // Speed of the play position.

    float volume() const { return m_volume; }  // Own volume 0..1.
    void SetVolume(float v);                   // Clamped to 0..1.
    float effectiveVolume() const;             // Own volume x master volume; 0 when muted.

    void Play();     // From the start (restarts a playing sound); nothing without a clip or url.
    void Stop();     // Stops and rewinds.
    void Pause();    // Keeps the position.
    void UnPause();  // Resumes a paused sound.
    void PlayOneShot(std::shared_ptr<AudioClip> shot, float volumeScale = 1.f);  // Counted; state unchanged.

    bool isPlaying() const { return m_playing && !m_paused; }         // Playing and not paused.
    bool isPaused() const { return m_playing && m_paused; }           // Paused mid-play.
    double time() const { return m_time; }                            // Play position in seconds.
    int oneShotCount() const { return m_oneShots; }                   // PlayOneShot calls so far.
    const std::string& lastOneShot() const { return m_lastOneShot; }  // Name of the last one-shot clip.
    int soundStream() const;  // Its stream on the sound output (0 before it was first heard).

protected:
    void OnEnable() override;   // Plays when playOnAwake.
    void OnDisable() override;  // Stops.
    void Update() override;     // Advances the play position.

private:
    void StartSound();
    void PollSound();

    std::unique_ptr<SoundStream> m_sound;
    Subscription m_io;
    float m_volume = 1.f;
    bool m_playing = false;
    bool m_paused = false;
    double m_time = 0;
    int m_oneShots = 0;
    std::string m_lastOneShot;
};

}  // namespace Expo::Platform
