// The sound of a playing video: its first audio track on the sound output, at the
// volume its output mode names, following pause and seek.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "media/pump.h"
#include "platform/headless/voice_devices.h"
#include "platform/media.h"
#include "platform/sound.h"
#include "platform/world3d/audio.h"

namespace {

using namespace Expo::Platform;
using MediaTest::PumpUntil;

// A stall showcase: 3 s of test picture over a sine tone.
const std::string kShowcase = std::string(EXPO_DATA_DIR) + "/exhibition/media/video/showcase-1.mp4";

class VideoSound : public ::testing::Test {
protected:
    // The constructor body runs after all members are initialised, so output is already set
    // although it is declared further down. The output is global to Sound, so the destructor
    // clears it to keep later tests from playing into this one.
    VideoSound() { Sound::SetOutput(output); }
    ~VideoSound() override { Sound::SetOutput(nullptr); }

    VideoPlayer& NewPlayer(VideoAudioOutputMode mode, float volume) {
        VideoPlayer& p = GameObject::Create("video").AddComponent<VideoPlayer>();
        p.SetPlayOnAwake(false);
        p.SetClip({"showcase", kShowcase});
        p.SetAudioOutputMode(mode);
        p.SetDirectAudioVolume(0, volume);
        return p;
    }
    // The loudest stream heard so far (each player has one of its own).
    VoiceLevel Loudest() const {
        VoiceLevel best;
        for (const auto& [stream, level] : output->Levels()) {
            // The choice goes by the number of frames heard, not by level. With no streams the
            // result is a default VoiceLevel, which the tests read as zero frames.
            if (level.frames > best.frames) {
                best = level;
            }
        }
        return best;
    }
    // Advances engine time in sixtieths with a short real pause after each step, so work on other
    // threads can keep up.
    void Run(double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 60) {
            engine.RunFrame(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    Engine engine;
    std::shared_ptr<HeadlessVoiceOutput> output =
        std::make_shared<HeadlessVoiceOutput>(HeadlessVoiceOutput::Options{});
};

TEST_F(VideoSound, TheTrackIsHeardAtTheDirectVolumeWhilePlaying) {
    VideoPlayer& loud = NewPlayer(VideoAudioOutputMode::Direct, 1.0f);
    loud.Play();
    ASSERT_TRUE(PumpUntil(engine, [&] { return Loudest().frames >= 20; }));
    // The level at full volume is the yardstick for the second half of the test.
    const double full = Loudest().peakRms;
    EXPECT_GT(full, 0.02) << "the tone, not silence";
    Destroy(loud.gameObject());
    engine.RunFrame(0);

    // A new output starts without streams, so Loudest() cannot pick up the first player's.
    output = std::make_shared<HeadlessVoiceOutput>(HeadlessVoiceOutput::Options{});
    Sound::SetOutput(output);
    VideoPlayer& quiet = NewPlayer(VideoAudioOutputMode::Direct, 0.5f);
    quiet.Play();
    ASSERT_TRUE(PumpUntil(engine, [&] { return Loudest().frames >= 20; }));
    // Half the volume should give half the level; anything from 40 to 60 percent of the full level
    // passes.
    EXPECT_NEAR(Loudest().peakRms, full * 0.5, full * 0.1);

    quiet.Pause();
    // Lets sound already under way drain before the count is taken; otherwise it would look like
    // sound made during the pause.
    Run(0.1);
    const std::uint64_t heard = Loudest().frames;
    Run(0.5);
    EXPECT_EQ(Loudest().frames, heard) << "paused: silent";
    quiet.Play();
    Run(0.5);
    EXPECT_GT(Loudest().frames, heard) << "resumed";
}

TEST_F(VideoSound, NoOutputModeOrAMutedTargetIsSilent) {
    VideoPlayer& none = NewPlayer(VideoAudioOutputMode::None, 1.0f);
    none.Play();
    // Waiting for the position to pass 0.5 shows that the video really plays, so zero frames means
    // no sound was sent.
    ASSERT_TRUE(PumpUntil(engine, [&] { return none.isPrepared() && none.time() > 0.5; }));
    EXPECT_EQ(Loudest().frames, 0u);

    VideoPlayer& routed = NewPlayer(VideoAudioOutputMode::AudioSource, 1.0f);
    AudioSource& target = routed.gameObject().AddComponent<AudioSource>();
    target.mute = true;
    routed.SetTargetAudioSource(0, &target);
    routed.Play();
    // Unlike the None mode, a muted target still receives frames, but their level is zero. The
    // first player is still running and adds none of its own.
    ASSERT_TRUE(PumpUntil(engine, [&] { return Loudest().frames >= 10; }));
    EXPECT_EQ(Loudest().peakRms, 0.0);
}

}  // namespace
