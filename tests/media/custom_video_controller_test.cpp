/*
 * Drives a CustomVideoController in a running engine with short fixture clips and checks both its
 * own state and what reaches its VideoPlayer. The fixture subscribes to the controller's three
 * events and appends a name to one list per event, so a test can compare order as well as counts.
 * Preparation needs a varying number of frames and is waited for with PumpUntil; playback is then
 * moved by engine.Advance, which gives exact times to compare. A parameterised suite on the same
 * fixture covers how the first audio track is routed.
 */
#include "media/CustomVideoController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "media/pump.h"
#include "platform/ui.h"
#include "platform/world3d.h"
#include "support/scripted_engine_fixture.h"

namespace {

using namespace Expo::Platform;
using MediaTest::Fixture;
using MediaTest::PumpUntil;
using Zelvo::Project::Scripts::Splash::CustomVideoController;

const VideoClip kWithAudio{"with audio", Fixture("clip_58f_2997_audio.mp4")};
const VideoClip kSilent{"silent", Fixture("clip_58f_2997_noaudio.mp4")};
// At 0.5 fps the rate truncates to 0 as a whole number, which makes this the clip for the division
// by zero case.
const VideoClip kHalfFps{"half fps", Fixture("clip_2f_halffps.mp4")};

class CustomVideoControllerTest : public TestSupport::ScriptedEngineFixture {
protected:
    CustomVideoControllerTest() : ScriptedEngineFixture("custom_video_controller_test.json", Config{}) {}
    // The flag is static on VideoPlayer and outlives a test. AudioRouting turns it off in one of
    // its cases, so it is put back here for the tests that follow.
    ~CustomVideoControllerTest() override { VideoPlayer::SetCanSetDirectAudioVolume(true); }

    // Subscribes before returning, so events from a preparation the test starts later are recorded
    // from the first one on.
    CustomVideoController& NewController(bool startAfterPreparation = true) {
        GameObject& go = GameObject::Create("Video");
        CustomVideoController& c = go.AddComponent<CustomVideoController>();
        c.SetStartAfterPreparation(startAfterPreparation);
        Listen(c);
        return c;
    }
    void Listen(CustomVideoController& c) {
        subs.push_back(c.OnPrepared().Subscribe([this] { events.push_back("prepared"); }));
        subs.push_back(c.OnStartedPlaying().Subscribe([this] { events.push_back("started"); }));
        subs.push_back(c.OnFinishedPlaying().Subscribe([this] { events.push_back("finished"); }));
    }
    int Count(const std::string& e) const {
        return static_cast<int>(std::count(events.begin(), events.end(), e));
    }
    // False when the wait gives up before the controller is prepared, so callers wrap it in
    // ASSERT_TRUE. With startAfterPreparation off, the clip is then ready but not playing.
    bool Prepare(CustomVideoController& c, const VideoClip& clip) {
        c.PrepareForClip(clip);
        return PumpUntil(engine, [&] { return c.IsPrepared(); });
    }

    // Names in order of arrival. Controllers made by NewController in one test share this list, so
    // it does not tell which of them fired.
    std::vector<std::string> events;
    // Declared after events and therefore destroyed before it, so the handles go while the list
    // the callbacks append to still exists.
    std::vector<Subscription> subs;
};

// The player exists, with a clip, before the controller is added, so there is something that could
// start by itself. Half a second of engine time must then pass without playing or even preparing.
TEST_F(CustomVideoControllerTest, TakesOrAddsThePlayerAndKeepsItFromPlayingByItself) {
    GameObject& go = GameObject::Create("Video");
    VideoPlayer& existing = go.AddComponent<VideoPlayer>();
    existing.SetClip(kSilent);
    CustomVideoController& c = go.AddComponent<CustomVideoController>();
    EXPECT_EQ(c.videoPlayer.get(), &existing);
    EXPECT_FALSE(existing.playOnAwake());
    engine.Advance(0.5);
    EXPECT_FALSE(existing.isPlaying());
    EXPECT_FALSE(existing.isPreparing());

    // Here the object has no player beforehand, so the controller has to add one, and on its own
    // game object.
    CustomVideoController& fresh = NewController();
    ASSERT_NE(fresh.videoPlayer.get(), nullptr);
    EXPECT_EQ(&fresh.videoPlayer->gameObject(), &fresh.gameObject());
    EXPECT_FALSE(fresh.videoPlayer->playOnAwake());
}

TEST_F(CustomVideoControllerTest, DurationUsesTheWholeFrameRate) {
    CustomVideoController& c = NewController(false);
    EXPECT_EQ(c.Duration(), 0u) << "nothing prepared yet";
    ASSERT_TRUE(Prepare(c, kWithAudio));
    // 58 frames at 29.97 fps last 1.935 s; timed at 29 fps they make 2 whole seconds.
    EXPECT_EQ(c.Duration(), 2u);

    // Two frames at a whole rate of 0 would be a division by zero, and a normalized time over a
    // duration of 0 would be 0/0, which is NaN for floats. Both are expected to come out as a
    // plain 0.
    CustomVideoController& slow = NewController(false);
    ASSERT_TRUE(Prepare(slow, kHalfFps));
    EXPECT_EQ(slow.Duration(), 0u) << "below 1 fps the whole rate is 0";
    EXPECT_EQ(slow.NormalizedTime(), 0.0f);
    EXPECT_FALSE(std::isnan(slow.NormalizedTime()));
}

// The duration is the timed one, 58 / 29 = 2 s, so a fraction of 0.5 lands on 1.0 s. Fractions
// outside 0 to 1 are clamped first: 1.5 aims at 2.0 s and -0.2 at 0.
TEST_F(CustomVideoControllerTest, SeekTakesAClampedFractionOfTheDuration) {
    CustomVideoController& c = NewController(false);
    ASSERT_TRUE(Prepare(c, kSilent));
    const struct {
        float fraction;
        double seconds;
    } cases[] = {{1.5f, 2.0}, {-0.2f, 0.0}, {0.5f, 1.0}, {1.0f, 2.0}, {0.0f, 0.0}};
    // The cases go to the end, 0, the middle, the end and 0, so each seek has to move the player
    // and one that did nothing would fail. For a target of 2.0 s, min() picks the real length of
    // about 1.935 s.
    for (const auto& s : cases) {
        c.Seek(s.fraction);
        // The player itself stops at the clip's true end, just under the timed duration.
        EXPECT_DOUBLE_EQ(c.videoPlayer->time(), std::min(s.seconds, c.videoPlayer->length())) << s.fraction;
    }
    // The loop leaves the player at 0. Time() counts whole seconds, so half of 2 s reads as 1, and
    // 1 / 2 gives back the fraction.
    c.Seek(0.5f);
    EXPECT_EQ(c.Time(), 1u);
    EXPECT_FLOAT_EQ(c.NormalizedTime(), 0.5f);
}

// The clip is set on the player directly, so it is Play() and not PrepareForClip that has to begin
// the preparation.
TEST_F(CustomVideoControllerTest, PlayBeforePreparationOnlyPreparesWhenNotAskedToStart) {
    CustomVideoController& c = NewController(false);
    c.videoPlayer->SetClip(kSilent);
    c.Play();
    ASSERT_TRUE(PumpUntil(engine, [&] { return Count("prepared") == 1; }));
    // Leaves time for an unwanted start to show up before the checks.
    engine.Advance(0.5);
    EXPECT_FALSE(c.IsPlaying());
    EXPECT_EQ(events, std::vector<std::string>{"prepared"});

    // The player is prepared by now, so the same call starts playback and adds just one event.
    c.Play();
    engine.Advance(0.1);
    EXPECT_TRUE(c.IsPlaying());
    EXPECT_EQ(events, (std::vector<std::string>{"prepared", "started"}));
}

TEST_F(CustomVideoControllerTest, StartsAfterPreparationAndReportsTheEnd) {
    UI::Canvas& canvas = UI::CreateCanvas();
    UI::RawImage& screen = UI::CreateUIObject("Screen", &canvas.gameObject()).AddComponent<UI::RawImage>();
    CustomVideoController& c = NewController(true);
    c.SetScreen(&screen);
    c.PrepareForClip(kSilent);
    ASSERT_TRUE(PumpUntil(engine, [&] { return Count("started") == 1; }));
    EXPECT_EQ(events, (std::vector<std::string>{"prepared", "started"}));
    ASSERT_NE(screen.texture, nullptr);
    EXPECT_EQ(screen.texture, c.videoPlayer->texture());
    // The fixture clip is 32 by 24, so the width shows that the screen got the clip's own texture.
    EXPECT_EQ(screen.texture->width(), 32);

    // One second in, less than a second of the 1.935 s clip is left. The five paused seconds would
    // run far past the end if pausing did not hold the position, while the 1.5 s after resuming
    // are enough to finish.
    engine.Advance(1.0);
    c.TogglePlayPause();
    EXPECT_FALSE(c.IsPlaying());
    engine.Advance(5.0);
    EXPECT_EQ(Count("finished"), 0) << "paused";
    c.TogglePlayPause();
    EXPECT_TRUE(c.IsPlaying());
    engine.Advance(1.5);
    EXPECT_EQ(Count("finished"), 1);
    EXPECT_FALSE(c.IsPlaying());
}

TEST_F(CustomVideoControllerTest, DisableAndEnableDoNotDoubleTheEvents) {
    CustomVideoController& c = NewController(true);
    // Switches the component and then its object off and on before anything is prepared. A
    // subscription to the player left over from either round would show as a repeated name in the
    // list below.
    c.SetEnabled(false);
    c.SetEnabled(true);
    c.gameObject().SetActive(false);
    c.gameObject().SetActive(true);
    c.PrepareForClip(kSilent);
    ASSERT_TRUE(PumpUntil(engine, [&] { return Count("started") > 0; }));
    engine.Advance(3.0);
    EXPECT_EQ(events, (std::vector<std::string>{"prepared", "started", "finished"}));

    // While disabled it hears nothing from the player.
    events.clear();
    c.SetEnabled(false);
    c.Stop();
    c.Play();
    engine.Advance(0.5);
    // Gives a preparation time to complete while the controller is disabled. The result is not
    // checked, because the test is only about the event list staying empty.
    PumpUntil(engine, [&] { return c.IsPrepared(); });
    engine.Advance(0.5);
    EXPECT_TRUE(events.empty());
}

// The test's own subscription to the player counts the error. Without it, an empty event list
// could just mean that the failure had not happened yet.
TEST_F(CustomVideoControllerTest, PlayerErrorsAreIgnored) {
    CustomVideoController& c = NewController(true);
    int errors = 0;
    Subscription s =
        c.videoPlayer->errorReceived.Subscribe([&](VideoPlayer&, const std::string&) { ++errors; });
    c.PrepareForUrl("http://127.0.0.1:1/none.mp4");
    ASSERT_TRUE(PumpUntil(engine, [&] { return errors == 1; }));
    engine.Advance(0.5);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(c.IsPrepared());
}

// One routing case: whether the controller gets an AudioSource, whether direct volume is
// available, and the output mode expected from the two. The name becomes part of the test's name,
// so it must be unique and made of letters, digits or underscores.
struct AudioCase {
    const char* name;
    bool withSource;
    bool canSetDirect;
    VideoAudioOutputMode mode;
};

class AudioRouting : public CustomVideoControllerTest, public ::testing::WithParamInterface<AudioCase> {};

TEST_P(AudioRouting, RoutesTheFirstTrack) {
    const AudioCase& a = GetParam();
    VideoPlayer::SetCanSetDirectAudioVolume(a.canSetDirect);
    CustomVideoController& c = NewController(false);
    AudioSource* source = a.withSource ? &GameObject::Create("Sound").AddComponent<AudioSource>() : nullptr;
    c.audioSource = source;
    // Starts from settings that differ from the expected ones, three tracks with the first
    // disabled, so the values checked below must have been written during preparation.
    c.videoPlayer->SetControlledAudioTrackCount(3);
    c.videoPlayer->EnableAudioTrack(0, false);
    ASSERT_TRUE(Prepare(c, kWithAudio));
    EXPECT_EQ(c.videoPlayer->audioOutputMode(), a.mode);
    EXPECT_EQ(c.videoPlayer->controlledAudioTrackCount(), 1);
    EXPECT_TRUE(c.videoPlayer->IsAudioTrackEnabled(0));
    // In SourceWithEmptyTarget the mode is AudioSource but source is null, so a null target is
    // expected there as well as in direct mode.
    EXPECT_EQ(c.videoPlayer->GetTargetAudioSource(0),
              a.mode == VideoAudioOutputMode::AudioSource ? source : nullptr);
}

// A source given to the controller wins even when direct volume is possible. Without a source, the
// direct flag alone decides the mode.
INSTANTIATE_TEST_SUITE_P(
    Cases, AudioRouting,
    ::testing::Values(AudioCase{"DirectWhenPossible", false, true, VideoAudioOutputMode::Direct},
                      AudioCase{"SourceWithEmptyTarget", false, false, VideoAudioOutputMode::AudioSource},
                      AudioCase{"ThroughTheSource", true, true, VideoAudioOutputMode::AudioSource}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CustomVideoControllerTest, AClipWithoutAudioLeavesTheAudioSettingsAlone) {
    CustomVideoController& c = NewController(true);
    // None, three tracks and a disabled first track are the opposite of what routing writes, so
    // any write for a silent clip would be seen.
    c.videoPlayer->SetAudioOutputMode(VideoAudioOutputMode::None);
    c.videoPlayer->SetControlledAudioTrackCount(3);
    c.videoPlayer->EnableAudioTrack(0, false);
    c.PrepareForClip(kSilent);
    ASSERT_TRUE(PumpUntil(engine, [&] { return Count("started") == 1; })) << "still starts after preparation";
    EXPECT_EQ(c.videoPlayer->audioOutputMode(), VideoAudioOutputMode::None);
    EXPECT_EQ(c.videoPlayer->controlledAudioTrackCount(), 3);
    EXPECT_FALSE(c.videoPlayer->IsAudioTrackEnabled(0));
}

TEST_F(CustomVideoControllerTest, VolumeIsTheSourcesOrTheFirstDirectTrack) {
    CustomVideoController& c = NewController(false);
    c.SetVolume(0.3f);
    EXPECT_FLOAT_EQ(c.videoPlayer->GetDirectAudioVolume(0), 0.3f);
    EXPECT_FLOAT_EQ(c.Volume(), 0.3f);

    // Once a source is set, reading and writing both move to it. The direct volume keeps the 0.3
    // from before, which shows that only one of the two is written.
    AudioSource& source = GameObject::Create("Sound").AddComponent<AudioSource>();
    source.SetVolume(0.8f);
    c.audioSource = &source;
    EXPECT_FLOAT_EQ(c.Volume(), 0.8f);
    c.SetVolume(0.1f);
    EXPECT_FLOAT_EQ(source.volume(), 0.1f);
    EXPECT_FLOAT_EQ(c.videoPlayer->GetDirectAudioVolume(0), 0.3f);
}

TEST_F(CustomVideoControllerTest, SpeedAndStopReachThePlayer) {
    CustomVideoController& c = NewController(true);
    // Set before the clip is prepared, so the speed also has to survive the preparation. Half a
    // second at double speed then gives a position of 1.0 s.
    c.SetPlaybackSpeed(2.0f);
    c.PrepareForClip(kSilent);
    ASSERT_TRUE(PumpUntil(engine, [&] { return Count("started") == 1; }));
    engine.Advance(0.5);
    EXPECT_NEAR(c.videoPlayer->time(), 1.0, 1e-6);
    // Stop drops the preparation as well as the playback, so a later Play has to prepare again.
    c.Stop();
    EXPECT_FALSE(c.IsPlaying());
    EXPECT_FALSE(c.IsPrepared());
    EXPECT_EQ(c.Time(), 0u);
}

}  // namespace
