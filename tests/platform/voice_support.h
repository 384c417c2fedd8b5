// Signal checks shared by the voice tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>

namespace VoiceTest {

// Amplitude (0..1 of full scale) of the frequency in the samples, by the Goertzel filter.
inline double ToneLevel(std::span<const std::int16_t> samples, double frequency, int rate = 48000) {
    if (samples.empty()) {
        return 0;
    }
    const double w = 2 * std::numbers::pi * frequency / rate;
    const double c = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (std::int16_t x : samples) {
        const double s0 = x / 32768.0 + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
    return 2 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(samples.size());
}

// RMS level, 0..1 of full scale.
inline double Rms(std::span<const std::int16_t> samples) {
    double sum = 0;
    for (std::int16_t x : samples) {
        sum += (x / 32768.0) * (x / 32768.0);
    }
    return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

}  // namespace VoiceTest
