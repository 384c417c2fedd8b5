// The window's speakers: the mix of the client's sound streams on an SDL audio device.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/gl/sound_output.h"

namespace {

using namespace Expo::Platform;
using Gl::SdlSoundOutput;
using Gl::SoundMixer;

// Fills a whole frame with one value, so a single output sample tells which frames were mixed and
// at what gain. The mixer tests queue such frames by stream number and read the mix directly,
// without a device. The SDL tests open a real output under a driver chosen through the
// environment, which their fixture saves and restores.
VoiceFrame Constant(std::int16_t value) {
    VoiceFrame f;
    f.fill(value);
    return f;
}

TEST(SoundMixer, StreamsAreSummedAtTheirGainClippedAndPlayedInOrder) {
    SoundMixer mixer;
    mixer.Queue(-1000, Constant(1000), 1.f);
    mixer.Queue(-1000, Constant(2000), 1.f);
    // 4000 at half gain adds 2000 to the 1000 of the other stream's first frame. That stream's
    // second frame waits its turn, as frames of one stream are not summed.
    mixer.Queue(7, Constant(4000), 0.5f);
    std::vector<std::int16_t> out(VoiceFormat::kFrameSamples * 3);
    mixer.Mix(out);
    EXPECT_EQ(out[0], 1000 + 2000);                     // both streams' first frames
    EXPECT_EQ(out[VoiceFormat::kFrameSamples], 2000);   // the second frame of the first stream alone
    EXPECT_EQ(out[2 * VoiceFormat::kFrameSamples], 0);  // silence once the queues are empty

    mixer.Queue(1, Constant(30000), 1.f);
    mixer.Queue(2, Constant(30000), 1.f);
    // At gain 0 this stream must add nothing; at full gain it would pull the sum of 60000 down to
    // 30000 and hide the clipping.
    mixer.Queue(3, Constant(-30000), 0.f);
    std::vector<std::int16_t> loud(4);
    mixer.Mix(loud);
    EXPECT_EQ(loud[0], 32767);
}

TEST(SoundMixer, AStreamHandedSoundFasterThanRealTimeKeepsOnlyTheNewest) {
    SoundMixer mixer;
    // Fifty frames make a second, 960 samples each at 48000 a second, so this queues ten frames
    // more than the limit holds.
    const int frames = static_cast<int>(SoundMixer::kMostQueuedSeconds * 50) + 10;
    for (int i = 0; i < frames; ++i) {
        mixer.Queue(-1000, Constant(static_cast<std::int16_t>(i)), 1.f);
    }
    EXPECT_EQ(mixer.Queued(-1000), static_cast<std::size_t>(SoundMixer::kMostQueuedSeconds * 48000));
    std::vector<std::int16_t> out(1);
    mixer.Mix(out);
    // Frame i holds the value i, so reading 10 first means that frames 0 to 9 went.
    EXPECT_EQ(out[0], 10);  // the ten oldest frames were dropped
}

class SdlSound : public ::testing::Test {
protected:
    void SetUp() override {
        const char* was = std::getenv("SDL_AUDIODRIVER");
        // Copied into a string because a later setenv may invalidate the pointer from getenv. An
        // unset variable is kept apart from an empty one, so TearDown can unset it again.
        m_saved = was != nullptr ? std::optional<std::string>(was) : std::nullopt;
    }
    void TearDown() override {
        if (m_saved) {
            setenv("SDL_AUDIODRIVER", m_saved->c_str(), 1);
        } else {
            unsetenv("SDL_AUDIODRIVER");
        }
    }
    std::optional<std::string> m_saved;
};

TEST_F(SdlSound, OpensOnTheDummyDriverAndTakesSound) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Result<std::shared_ptr<SdlSoundOutput>> output = SdlSoundOutput::Open();
    ASSERT_TRUE(output) << output.Error();
    EXPECT_EQ((*output)->driver(), "dummy");
    (*output)->Play(-1000, Constant(1000), 1.f, 0);
    output->reset();  // closes while the device's thread may be mixing
}

TEST_F(SdlSound, AMachineWithoutAnAudioDeviceGetsAClearFailure) {
    // SDL takes the driver's name from this variable, and an unknown name makes opening fail even
    // on a machine that has speakers.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Result<std::shared_ptr<SdlSoundOutput>> output = SdlSoundOutput::Open();
    ASSERT_FALSE(output);
    EXPECT_NE(output.Error().find("audio"), std::string::npos) << output.Error();
}

}  // namespace
