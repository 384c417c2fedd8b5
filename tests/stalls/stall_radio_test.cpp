// The stall's audio: its station starts 1 s after walking in and stops on walking out,
// a late stop of the last stall never cuts the next one short, and a station that does
// not answer leaves the visit going on.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "media/loopback_http.h"
#include "platform/headless/voice_devices.h"
#include "platform/sound.h"
#include "stall_fixture.h"
#include "stalls/AudioStreamHandler.h"

namespace {

using namespace Expo::Platform;
using namespace StallTest;
using Zelvo::Project::Scripts::Exhibitor_Gallery::Handlers::AudioStreamHandler;

// Runs the hall's stall audio against a loopback station and a headless output, and checks when it
// starts, when it stops and which address it plays. SetUp serves two 8 s sine tones and points one
// large stall at each; the tests walk in and out through the stalls' triggers, and Radio() reads
// the one player both stalls share. Waits such as 0.9 s and then 0.2 s bracket a due time, so a
// shifted delay fails.
std::string Tone(double seconds) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * 48000));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<std::int16_t>(std::lround(16000 * std::sin(2 * M_PI * 523 * i / 48000.0)));
    }
    Bytes wav = Wav::Encode(samples, 48000);
    return {wav.begin(), wav.end()};
}

class StallRadio : public Fixture {
protected:
    void SetUp() override {
        station.Add("/a.wav", {200, "audio/wav", Tone(8), false});
        station.Add("/b.wav", {200, "audio/wav", Tone(8), false});
        station.Start();
        // Set before the hall is entered, so the audio has this output from the start; TearDown
        // removes it so that the next test does not inherit it.
        Sound::SetOutput(output);
        exhibitors = {Exhibitor(1, "large"), Exhibitor(2, "large")};
        EnterHall("Exhibitor_Hall_01");
        StallAt("LargeStall_1").audioLink = station.Url("/a.wav");
        StallAt("LargeStall_2").audioLink = station.Url("/b.wav");
        http->ClearRequests();
    }
    void TearDown() override { Sound::SetOutput(nullptr); }

    static InternetRadioPlayer& Radio() {
        AudioStreamHandler* handler = Corridor::instance()->audioStreamHandler.get();
        // Throwing here makes a hall without audio fail the test with a message instead of
        // crashing on a null pointer.
        if (handler == nullptr || !handler->radioPlayer) {
            throw WaitTimedOut("the hall has no stall audio");
        }
        return *handler->radioPlayer;
    }
    // Frames with a little real time each, for the station's decoding.
    void RunWhileDecoding(const std::function<bool()>& done) {
        RunUntil(
            [&] {
                // Decoding needs real time, which frames run back to back may not give, so each
                // check hands over at least 1 ms.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return done();
            },
            3000);
    }

    MediaTest::LoopbackHttp station;
    std::shared_ptr<HeadlessVoiceOutput> output =
        std::make_shared<HeadlessVoiceOutput>(HeadlessVoiceOutput::Options{});
};

TEST_F(StallRadio, TheStationPlays1SecondAfterWalkingInAndStopsOnWalkingOut) {
    Stall& stall = StallAt("LargeStall_1");
    stall.TriggerEnter();
    Wait(0.9);
    EXPECT_FALSE(Radio().IsPlaying());
    Wait(0.2);
    EXPECT_TRUE(Radio().IsPlaying());
    EXPECT_EQ(Radio().stationAddress(), station.Url("/a.wav"));
    RunWhileDecoding([&] { return output->Level(Radio().stream()).frames > 5; });
    // A sine of amplitude 16000 out of 32768 has an RMS of about 0.35 of full scale, while silence
    // has 0.
    EXPECT_GT(output->Level(Radio().stream()).lastRms, 0.1) << "the stall's sound reaches the output";

    stall.TriggerExit();
    EXPECT_FALSE(Radio().IsPlaying());
    const std::uint64_t heard = output->Level(Radio().stream()).frames;
    Wait(1);
    EXPECT_EQ(output->Level(Radio().stream()).frames, heard);
}

TEST_F(StallRadio, WalkingThroughInUnder1SecondStartsNoAudio) {
    Stall& stall = StallAt("LargeStall_1");
    stall.TriggerEnter();
    Wait(0.5);
    stall.TriggerExit();
    Wait(3);
    EXPECT_FALSE(Radio().IsPlaying());
    // An empty address and no request show that the start was cancelled, not merely silenced.
    EXPECT_EQ(Radio().stationAddress(), "");
    EXPECT_EQ(station.Requests(), 0);
}

TEST_F(StallRadio, TheLastStallsLateStopDoesNotCutTheNextStallShort) {
    Stall& first = StallAt("LargeStall_1");
    Stall& second = StallAt("LargeStall_2");
    first.TriggerEnter();
    Wait(1.5);
    first.TriggerExit();
    second.TriggerEnter();
    // The second station is due 1 s after the change of stalls, so a stop that ignored whose audio
    // is playing would cut it off 1.5 s into its sound.
    Wait(3);  // past the first stall's stop 2.5 s after leaving it
    EXPECT_TRUE(Radio().IsPlaying());
    EXPECT_EQ(Radio().stationAddress(), station.Url("/b.wav"));
    // Leaving the second stops it now and stays stopped.
    second.TriggerExit();
    // Runs past the second stall's own late stop as well.
    Wait(3);
    EXPECT_FALSE(Radio().IsPlaying());
}

TEST_F(StallRadio, AScreenClickStopsTheStallAudio) {
    Stall& stall = StallAt("LargeStall_1");
    stall.TriggerEnter();
    Wait(1.1);
    // Without this the last check would also pass for audio that had never started.
    ASSERT_TRUE(Radio().IsPlaying());
    stall.TvButton[0]->OnClick();
    EXPECT_FALSE(Radio().IsPlaying());
}

TEST_F(StallRadio, AStationThatDoesNotAnswerLeavesTheVisitGoingOn) {
    Stall& stall = StallAt("LargeStall_1");
    stall.audioLink = "http://127.0.0.1:1/radio.mp3";
    stall.TriggerEnter();
    Wait(1.1);
    RunWhileDecoding([&] { return !Radio().IsPlaying(); });
    EXPECT_EQ(output->Level(Radio().stream()).frames, 0u);
    // With the 1.1 s above this makes at least 2.6 s since walking in, past the 2.5 s at which the
    // stall view is sent.
    Wait(1.5);
    EXPECT_EQ(
        AnalyticsBodies(),
        std::vector<std::string>{R"({"event_name":"stall_view","data":{"exhibitor_slug":"exhibitor-1"}})"});
    EXPECT_TRUE(stall.executive->animator()->GetBool("talking"));
    EXPECT_FALSE(Corridor::instance()->showInteractionButton->isHidden());
}

}  // namespace
