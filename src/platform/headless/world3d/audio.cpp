/*
 * Drives audio sources from two sides: a playback clock advanced by Update, and a real stream
 * polled by the engine. Play resets the clock and calls StartSound, which creates the stream on
 * first need and registers PollSound with the engine as an I/O source. Polling passes the current
 * volume and pause state to the stream and restarts it when a looping sound ends. The master
 * volume and pause are process-wide values shared by the sources.
 */
#include "platform/world3d/audio.h"

#include <algorithm>
#include <cmath>

#include "platform/headless/sound_stream.h"
#include "platform/log.h"
#include "platform/sound.h"

namespace Expo::Platform {

namespace {
float g_masterVolume = 1.f;
bool g_masterPause = false;
}  // namespace

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, double length) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->length = length;
    return clip;
}

float AudioListener::volume() {
    return g_masterVolume;
}

void AudioListener::SetVolume(float v) {
    g_masterVolume = std::clamp(v, 0.f, 1.f);
}

bool AudioListener::pause() {
    return g_masterPause;
}

void AudioListener::SetPause(bool paused) {
    g_masterPause = paused;
}

AudioSource::AudioSource() = default;

AudioSource::~AudioSource() = default;

void AudioSource::StartSound() {
    // The url takes precedence over the clip's file. With neither, a stream left from an earlier
    // start is stopped rather than left running.
    const std::string address = !url.empty() ? url : (clip ? clip->file : std::string());
    if (address.empty()) {
        if (m_sound) {
            m_sound->Stop();
        }
        return;
    }
    Engine* engine = Engine::Current();
    // Without an engine nothing can poll the stream, so no sound starts, but Play has already set
    // m_playing and the clock still runs.
    if (engine == nullptr) {
        return;
    }
    if (!m_sound) {
        m_sound = std::make_unique<SoundStream>(Sound::NewStream());
    }
    // Registered once and reused while active, so a looping restart from PollSound adds no second
    // poller. Both callbacks capture this, so the registration must not outlive the source.
    if (!m_io.Active()) {
        m_io = engine->AddIoSource([this] { PollSound(); }, [this] { return m_sound->Busy(); });
    }
    m_sound->Start(address);
}

int AudioSource::soundStream() const {
    return m_sound ? m_sound->stream() : 0;
}

void AudioSource::PollSound() {
    std::string error;
    switch (m_sound->Poll(Time::time(), effectiveVolume(), m_paused || AudioListener::pause(), error)) {
        case SoundStream::Step::Failed:
            Log::Warning("audio: " + error);
            break;
        case SoundStream::Step::Ended:
            // m_playing is tested as well, so a sound that ends after Stop is not started again.
            if (loop && m_playing) {
                StartSound();
            }
            break;
        default:
            break;
    }
}

void AudioSource::SetVolume(float v) {
    m_volume = std::clamp(v, 0.f, 1.f);
}

float AudioSource::effectiveVolume() const {
    return mute ? 0.f : m_volume * AudioListener::volume();
}

void AudioSource::Play() {
    if (!clip && url.empty()) {
        return;
    }
    m_playing = true;
    m_paused = false;
    m_time = 0;
    StartSound();
}

void AudioSource::Stop() {
    m_playing = false;
    m_paused = false;
    m_time = 0;
    if (m_sound) {
        m_sound->Stop();
    }
}

void AudioSource::Pause() {
    if (m_playing) {
        m_paused = true;
    }
}

void AudioSource::UnPause() {
    m_paused = false;
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> shot, float) {
    if (!shot) {
        return;
    }
    ++m_oneShots;
    m_lastOneShot = shot->name;
}

void AudioSource::OnEnable() {
    if (playOnAwake) {
        Play();
    }
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::Update() {
    if (!isPlaying() || AudioListener::pause()) {
        return;
    }
    // Negative pitch counts as zero, so the clock never runs backwards.
    m_time += Time::deltaTime() * std::max(pitch, 0.f);
    // A stream address has no length of its own; a clip ends or loops.
    if (!url.empty() || !clip || clip->length <= 0) {
        return;
    }
    if (m_time >= clip->length) {
        if (loop) {
            // Keeps the overshoot instead of starting from zero: with a length of 2 and a time of
            // 5.5, the clock continues at 1.5.
            m_time = std::fmod(m_time, clip->length);
        } else {
            Stop();
        }
    }
}

}  // namespace Expo::Platform
