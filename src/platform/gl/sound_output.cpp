/*
 * Mixes several streams of samples into one and feeds an SDL audio device with the result. Play
 * puts a frame on its stream's queue from the caller's thread, and SDL's audio thread calls back
 * to take one sample per output slot from each queue. The mixer's mutex guards the queues between
 * the two. The device holds a raw pointer to the output object, so it must be closed before that
 * object goes away.
 */
#include "platform/gl/sound_output.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace Expo::Platform::Gl {

// A gain of at most 1 keeps each product within 16 bits. Past the limit, 24000 samples at 48 kHz,
// the oldest ones go.
void SoundMixer::Queue(int stream, const VoiceFrame& pcm, float gain) {
    gain = std::clamp(gain, 0.f, 1.f);
    constexpr auto kMost = static_cast<std::size_t>(kMostQueuedSeconds * VoiceFormat::kSampleRate);
    std::lock_guard lock(m_mutex);
    std::deque<std::int16_t>& queue = m_queues[stream];
    for (std::int16_t s : pcm) {
        queue.push_back(static_cast<std::int16_t>(std::lround(static_cast<float>(s) * gain)));
    }
    if (queue.size() > kMost) {
        queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(queue.size() - kMost));
    }
}

void SoundMixer::Mix(std::span<std::int16_t> out) {
    std::lock_guard lock(m_mutex);
    for (std::size_t i = 0; i < out.size(); ++i) {
        // The sum is wider than a sample, so 30000 + 10000 is clipped to 32767 and does not wrap;
        // with no queue filled the slot is silent.
        long sum = 0;
        for (auto& [stream, queue] : m_queues) {
            if (!queue.empty()) {
                sum += queue.front();
                queue.pop_front();
            }
        }
        out[i] = static_cast<std::int16_t>(std::clamp<long>(sum, -32768, 32767));
    }
    std::erase_if(m_queues, [](const auto& entry) { return entry.second.empty(); });
}

std::size_t SoundMixer::Queued(int stream) const {
    std::lock_guard lock(m_mutex);
    auto it = m_queues.find(stream);
    return it == m_queues.end() ? 0 : it->second.size();
}

Result<std::shared_ptr<SdlSoundOutput>> SdlSoundOutput::Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return Failure{std::string("no audio driver: ") + SDL_GetError()};
    }
    std::shared_ptr<SdlSoundOutput> output(new SdlSoundOutput());
    SDL_AudioSpec want{};
    want.freq = VoiceFormat::kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = &SdlSoundOutput::Callback;
    want.userdata = output.get();
    SDL_AudioSpec got{};
    output->m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
    if (output->m_device == 0) {
        // Copied first, since shutting the subsystem down may change SDL's error text.
        const std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return Failure{"no audio device: " + why};
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    output->m_driver = driver != nullptr ? driver : "";
    // A device opens paused, so the callback starts only once the fields are set.
    SDL_PauseAudioDevice(output->m_device, 0);
    return output;
}

SdlSoundOutput::~SdlSoundOutput() {
    if (m_device != 0) {
        SDL_CloseAudioDevice(m_device);  // Waits for the callback to return.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlSoundOutput::Play(int stream, const VoiceFrame& pcm, float gain, double) {
    m_mixer.Queue(stream, pcm, gain);
}

void SdlSoundOutput::Callback(void* self, std::uint8_t* stream, int bytes) {
    auto* output = static_cast<SdlSoundOutput*>(self);
    output->m_mixer.Mix({reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(bytes) / 2});
}

}  // namespace Expo::Platform::Gl
