#include "platform/world3d/audio.h"

#include <algorithm>
#include <cmath>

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
}

void AudioSource::Stop() {
    m_playing = false;
    m_paused = false;
    m_time = 0;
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
    m_time += Time::deltaTime() * std::max(pitch, 0.f);
    // A stream address has no length of its own; a clip ends or loops.
    if (!url.empty() || !clip || clip->length <= 0) {
        return;
    }
    if (m_time >= clip->length) {
        if (loop) {
            m_time = std::fmod(m_time, clip->length);
        } else {
            Stop();
        }
    }
}

}  // namespace Expo::Platform
