/*
 * Plays a station address through a SoundStream that the engine polls. Play registers the poll
 * callback and starts the stream; each Poll then hands over time, gain and pause state and turns
 * the returned step into an event. The callbacks capture this player, so OnDestroy has to drop the
 * registration.
 */
#include <algorithm>
#include <cmath>

#include "platform/headless/sound_stream.h"
#include "platform/log.h"
#include "platform/radio.h"
#include "platform/sound.h"
#include "platform/world3d/audio.h"

namespace Expo::Platform {

InternetRadioPlayer::InternetRadioPlayer() : m_sound(std::make_unique<SoundStream>(Sound::NewStream())) {}

InternetRadioPlayer::~InternetRadioPlayer() = default;

void InternetRadioPlayer::SetStationAddress(std::string address) {
    // Setting the same address again leaves a running stream alone. A new one stops it, and Play
    // must be called to start the new station.
    if (address != m_address) {
        Stop();
        m_address = std::move(address);
    }
}

void InternetRadioPlayer::SetVolume(float volume) {
    // std::clamp would let NaN through, so NaN keeps the previous volume.
    if (!std::isnan(volume)) {
        m_volume = std::clamp(volume, 0.f, 1.f);
    }
}

bool InternetRadioPlayer::IsPlaying() const {
    return m_sound->Active();
}

bool InternetRadioPlayer::IsOpening() const {
    return m_sound->Opening();
}

int InternetRadioPlayer::stream() const {
    return m_sound->stream();
}

std::uint64_t InternetRadioPlayer::framesPlayed() const {
    return m_sound->framesPlayed();
}

double InternetRadioPlayer::lastLevel() const {
    return m_sound->lastLevel();
}

void InternetRadioPlayer::Play() {
    if (m_sound->Active() || m_address.empty()) {
        return;
    }
    Engine* engine = Engine::Current();
    if (engine == nullptr) {
        Log::Error("radio: no engine to play in");
        return;
    }
    // The registration survives Stop, so a later Play reuses it rather than polling twice.
    if (!m_io.Active()) {
        m_io = engine->AddIoSource([this] { Poll(); }, [this] { return m_sound->Busy(); });
    }
    m_sound->Start(m_address);
}

void InternetRadioPlayer::Stop() {
    m_sound->Stop();
}

void InternetRadioPlayer::Poll() {
    std::string error;
    // Computed on every poll, so volume changes reach a running stream: 0.5 here and 0.5 on the
    // listener give 0.25. Muting leaves m_volume intact.
    const float gain = mute ? 0.f : m_volume * AudioListener::volume();
    switch (m_sound->Poll(Time::time(), gain, AudioListener::pause(), error)) {
        case SoundStream::Step::Started:
            started.Raise(*this);
            break;
        case SoundStream::Step::Ended:
            Log::Info("radio: the station " + m_address + " ended");
            finished.Raise(*this);
            break;
        case SoundStream::Step::Failed:
            Log::Warning("radio: " + error);
            errorReceived.Raise(*this, error);
            break;
        case SoundStream::Step::Nothing:
            break;
    }
}

void InternetRadioPlayer::OnDestroy() {
    Stop();
    m_io.Reset();
}

}  // namespace Expo::Platform
