// The internet-radio player: a station over HTTP decoded to the sound output in engine time.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "media/loopback_http.h"
#include "media/pump.h"
#include "platform/headless/voice_devices.h"
#include "platform/radio.h"
#include "platform/sound.h"
#include "platform/world3d/audio.h"

namespace {

using namespace Expo::Platform;
using MediaTest::PumpUntil;

// A station: `seconds` of a sine tone at half of full scale, as a WAV file.
std::string Tone(double seconds, double amplitude = 0.5) {
    // 48,000 samples a second: the one-second station has 48,000 and the six-second one 288,000.
    // The peak at the default amplitude is about 16,384, well inside the 16-bit range.
    std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * 48000));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<std::int16_t>(
            std::lround(amplitude * 32767 * std::sin(2 * M_PI * 440 * i / 48000.0)));
    }
    Bytes wav = Wav::Encode(samples, 48000);
    return {wav.begin(), wav.end()};
}

// Serves the stations from a local server and records what reaches the sound output. Starting and
// decoding happen on a background thread in real time, while playback follows engine time, so
// tests first pump until something arrives and then advance the engine by an exact amount.
class RadioPlayerTest : public ::testing::Test {
protected:
    RadioPlayerTest() {
        server.Add("/station.wav", {200, "audio/wav", Tone(1.0), false});
        server.Add("/long.wav", {200, "audio/wav", Tone(6.0), false});
        server.Add("/page", {200, "text/html", "<html><body>no sound here</body></html>", false});
        server.Start();
        Sound::SetOutput(output);
    }
    ~RadioPlayerTest() override {
        Sound::SetOutput(nullptr);
        // The listener's volume and pause are shared by the whole process, so they are put back
        // for the tests that follow.
        AudioListener::SetVolume(1);
        AudioListener::SetPause(false);
    }
    InternetRadioPlayer& NewPlayer(const std::string& path) {
        InternetRadioPlayer& p = GameObject::Create("radio").AddComponent<InternetRadioPlayer>();
        // Only an address beginning with a slash is completed with the server's own. Full
        // addresses and other schemes reach the player unchanged, which the failure cases rely on.
        p.SetStationAddress(path.starts_with("/") ? server.Url(path) : path);  // a path of the test server
        return p;
    }
    VoiceLevel Heard(const InternetRadioPlayer& p) const { return output->Level(p.stream()); }

    Engine engine;
    MediaTest::LoopbackHttp server;
    std::shared_ptr<HeadlessVoiceOutput> output =
        std::make_shared<HeadlessVoiceOutput>(HeadlessVoiceOutput::Options{});
};

TEST_F(RadioPlayerTest, TheStationIsHeardInEngineTimeAtTheVolumeItIsPlayedAt) {
    struct Case {
        const char* name;
        float volume;
        float master;
        bool mute;
        double rms;  // of a sine at half scale: 0.5 / sqrt(2), times the gain
    };
    // The gains multiply: half volume gives 0.3536 * 0.5 = 0.1768, and a master volume of a
    // quarter gives 0.0884. Mute gives silence, yet the frames must still be counted at the normal
    // rate.
    const Case cases[] = {
        {"full", 1, 1, false, 0.3536},
        {"own volume", 0.5f, 1, false, 0.1768},
        {"master volume", 1, 0.25f, false, 0.0884},
        {"muted", 1, 1, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioListener::SetVolume(c.master);
        InternetRadioPlayer& player = NewPlayer("/long.wav");
        player.SetVolume(c.volume);
        player.mute = c.mute;
        bool started = false;
        Subscription s = player.started.Subscribe([&](InternetRadioPlayer&) { started = true; });
        player.Play();
        EXPECT_TRUE(player.IsOpening());
        ASSERT_TRUE(PumpUntil(engine, [&] { return started; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the worker decodes ahead
        // Frames played while waiting for the start are left out by counting from here, so the
        // difference covers just the second advanced below.
        const std::uint64_t before = Heard(player).frames;
        engine.Advance(1.0);
        // 50 frames of 20 ms a second, give or take the frame the second ends in.
        EXPECT_NEAR(static_cast<double>(Heard(player).frames - before), 50, 2);
        EXPECT_NEAR(Heard(player).lastRms, c.rms, 0.01);
        EXPECT_NEAR(player.lastLevel(), c.rms, 0.01);
        EXPECT_TRUE(player.IsPlaying());
        Destroy(player.gameObject());
        // A frame of zero length lets the destruction finish without moving engine time on before
        // the next case.
        engine.RunFrame(0);
    }
}

TEST_F(RadioPlayerTest, StopSilencesAtOnceAndPlayStartsAgain) {
    InternetRadioPlayer& player = NewPlayer("/long.wav");
    player.Play();
    ASSERT_TRUE(PumpUntil(engine, [&] { return Heard(player).frames > 0; }));
    player.Stop();
    EXPECT_FALSE(player.IsPlaying());
    // Read after Stop, with no frame in between. A whole second of engine time must then add
    // nothing to it.
    const std::uint64_t heard = Heard(player).frames;
    engine.Advance(1.0);
    EXPECT_EQ(Heard(player).frames, heard);

    player.Play();
    // The wait is for more than the count at the stop, since a count above zero was already
    // reached by the first playback.
    ASSERT_TRUE(PumpUntil(engine, [&] { return Heard(player).frames > heard; }));
    EXPECT_GT(Heard(player).lastRms, 0.3);
}

TEST_F(RadioPlayerTest, TheListenersPauseHoldsTheStation) {
    InternetRadioPlayer& player = NewPlayer("/long.wav");
    player.Play();
    ASSERT_TRUE(PumpUntil(engine, [&] { return Heard(player).frames > 0; }));
    AudioListener::SetPause(true);
    const std::uint64_t heard = Heard(player).frames;
    engine.Advance(0.5);
    EXPECT_EQ(Heard(player).frames, heard);
    AudioListener::SetPause(false);
    // Clearing the pause is enough for the station to go on, with no second call to Play.
    engine.Advance(0.5);
    EXPECT_GT(Heard(player).frames, heard);
}

TEST_F(RadioPlayerTest, AStationThatEndsIsFinished) {
    InternetRadioPlayer& player = NewPlayer("/station.wav");
    int finished = 0;
    Subscription s = player.finished.Subscribe([&](InternetRadioPlayer&) { ++finished; });
    player.Play();
    ASSERT_TRUE(PumpUntil(engine, [&] { return Heard(player).frames > 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Longer than the one-second station, so its end falls within this step. The sleep before it
    // gives the worker time to decode the sound that is left.
    engine.Advance(1.2);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(player.IsPlaying());
    // One second at 20 ms a frame makes 50 frames, counted from the very start, so none may be
    // lost while waiting.
    EXPECT_NEAR(static_cast<double>(Heard(player).frames), 50, 1);  // one second of sound, all of it
}

TEST_F(RadioPlayerTest, AStationThatCannotBePlayedFailsWithWhy) {
    struct Case {
        const char* name;
        std::string address;
        const char* why;
    };
    // Each text only has to occur somewhere in the reported error. The page can be fetched but
    // holds no sound, so its text is kept short enough to fit a failure at opening or at decoding.
    const Case cases[] = {
        {"nobody answers", "http://127.0.0.1:1/radio.mp3", "cannot open media http://127.0.0.1:1/radio.mp3"},
        {"not found", server.Url("/missing.mp3"), "cannot open media"},
        {"not sound", server.Url("/page"), "cannot"},
        {"other scheme", "file:///etc/passwd", "unsupported scheme"},
        {"local trick", "concat:/etc/passwd|/etc/hosts", "cannot open media concat:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InternetRadioPlayer& player = NewPlayer(c.address);
        std::string error;
        Subscription s = player.errorReceived.Subscribe(
            [&](InternetRadioPlayer&, const std::string& why) { error = why; });
        player.Play();
        // The error arrives while frames run, not from Play itself, so the test pumps until the
        // text is filled.
        ASSERT_TRUE(PumpUntil(engine, [&] { return !error.empty(); }));
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        EXPECT_FALSE(player.IsPlaying());
        EXPECT_EQ(Heard(player).frames, 0u);
    }
}

TEST_F(RadioPlayerTest, ChangingTheStationStopsTheOldOne) {
    InternetRadioPlayer& player = NewPlayer("/long.wav");
    player.Play();
    ASSERT_TRUE(PumpUntil(engine, [&] { return Heard(player).frames > 0; }));
    // A new address alone ends the playback, with no call to Stop, and it doesn't start the new
    // station until Play is called.
    player.SetStationAddress(server.Url("/station.wav"));
    EXPECT_FALSE(player.IsPlaying());
    player.Play();  // an empty address plays nothing
    // This also ends the playback just requested, so the Play after it starts from a stopped
    // player with nothing to open.
    player.SetStationAddress("");
    player.Play();
    EXPECT_FALSE(player.IsPlaying());
}

}  // namespace
