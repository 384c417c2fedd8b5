// Audio sources whose clip names a sound file are heard on the sound output at their
// effective volume (own volume x master volume; silent when muted), looping or not.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "media/pump.h"
#include "platform/headless/voice_devices.h"
#include "platform/sound.h"
#include "platform/world3d/audio.h"

namespace {

using namespace Expo::Platform;
using MediaTest::PumpUntil;

class AudioSourceSound : public ::testing::Test {
protected:
    AudioSourceSound() {
        file = std::filesystem::temp_directory_path() /
               ("expo-tone-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                ".wav");
        std::vector<std::int16_t> samples(static_cast<std::size_t>(0.3 * 48000));
        for (std::size_t i = 0; i < samples.size(); ++i) {
            samples[i] =
                static_cast<std::int16_t>(std::lround(16384 * std::sin(2 * M_PI * 330 * i / 48000.0)));
        }
        const Bytes wav = Wav::Encode(samples, 48000);
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
        Sound::SetOutput(output);
    }
    ~AudioSourceSound() override {
        Sound::SetOutput(nullptr);
        AudioListener::SetVolume(1);
        std::filesystem::remove(file);
    }
    AudioSource& NewSource(bool loop) {
        AudioSource& s = GameObject::Create("music").AddComponent<AudioSource>();
        auto clip = AudioClip::Create("tone", 0);
        clip->file = file.string();
        s.clip = clip;
        s.loop = loop;
        return s;
    }
    VoiceLevel Heard(const AudioSource& s) const { return output->Level(s.soundStream()); }
    // Runs engine time with a little real time per frame, for the decoding.
    void Run(double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 60) {
            engine.RunFrame(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    Engine engine;
    std::filesystem::path file;
    std::shared_ptr<HeadlessVoiceOutput> output =
        std::make_shared<HeadlessVoiceOutput>(HeadlessVoiceOutput::Options{});
};

TEST_F(AudioSourceSound, TheClipIsHeardAtTheSourcesEffectiveVolume) {
    AudioListener::SetVolume(0.5f);
    AudioSource& source = NewSource(true);
    source.SetVolume(0.4f);  // the stored music volume
    source.Play();
    // Heard across several loops of the 0.3 s clip.
    ASSERT_TRUE(PumpUntil(engine, [&] { return Heard(source).frames >= 40; }));
    // A sine at half scale has an RMS of 0.354; heard at 0.4 x 0.5.
    EXPECT_NEAR(Heard(source).peakRms, 0.354 * 0.2, 0.01);
    source.mute = true;
    Run(0.2);
    EXPECT_EQ(Heard(source).lastRms, 0.0);

    source.Stop();
    const std::uint64_t heard = Heard(source).frames;
    Run(0.5);
    EXPECT_EQ(Heard(source).frames, heard);
}

TEST_F(AudioSourceSound, WithoutLoopTheClipIsHeardOnce) {
    AudioSource& source = NewSource(false);
    source.Play();
    Run(1.5);
    EXPECT_NEAR(static_cast<double>(Heard(source).frames), 15, 1);  // 0.3 s of 20 ms frames
}

TEST(LevelsOnlyOutput, KeepsTheMetersAndNoMix) {
    HeadlessVoiceOutput output(HeadlessVoiceOutput::Options{{}, 0});
    VoiceFrame frame;
    frame.fill(8000);
    for (int i = 0; i < 100; ++i) {
        output.Play(-1000, frame, 0.5f, i * 0.02);
    }
    EXPECT_EQ(output.Level(-1000).frames, 100u);
    EXPECT_NEAR(output.Level(-1000).lastRms, 4000 / 32768.0, 1e-4);
    EXPECT_TRUE(output.Mixed().empty());
}

}  // namespace
