/*
 * Drives a VideoPlayer and a StreamingMediaPlayer through opening, playing, seeking, stopping and
 * failing, and checks both their state and the notifications they raise. Opening takes real time,
 * so the tests pump frames until it is done and then move engine time by exact amounts. The log
 * structs subscribe before the first frame runs and collect event names in order; most tests
 * compare the whole list, so an extra, repeated or misplaced event fails them. Clips come from
 * fixture files or from a loopback HTTP server that runs inside the test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "media/loopback_http.h"
#include "media/pump.h"
#include "platform/media.h"
#include "support/scripted_engine_fixture.h"

namespace {

using namespace Expo::Platform;
using MediaTest::Fixture;
using MediaTest::PumpUntil;

// Records every notification of one player.
struct PlayerLog {
    // The handlers capture this, so a log must stay where it was built: a copy or a moved log
    // would leave them writing to the old object. Create it before running any frame, or early
    // events are lost.
    explicit PlayerLog(VideoPlayer& p) {
        subs.push_back(p.errorReceived.Subscribe([this](VideoPlayer&, const std::string& m) {
            events.push_back("error");
            error = m;
        }));
        subs.push_back(p.prepareCompleted.Subscribe([this](VideoPlayer&) { events.push_back("prepared"); }));
        subs.push_back(p.started.Subscribe([this](VideoPlayer&) { events.push_back("started"); }));
        subs.push_back(p.loopPointReached.Subscribe([this](VideoPlayer&) { events.push_back("end"); }));
    }
    // Tells whether an event came at all, whatever came before or after it. Waiting for "started"
    // needs this, because "prepared" arrives first.
    bool Has(const std::string& e) const {
        for (const auto& x : events) {
            if (x == e) {
                return true;
            }
        }
        return false;
    }
    std::vector<std::string> events;
    std::string error;
    // Declared last and therefore destroyed first, while the lists the handlers write to still
    // exist.
    std::vector<Subscription> subs;
};

class VideoPlayerTest : public TestSupport::ScriptedEngineFixture {
protected:
    VideoPlayerTest() : ScriptedEngineFixture("video_player_test.json", Config{}) {}
    // Only play-on-awake is settled here; each test sets the source itself, and some never set
    // one.
    VideoPlayer& NewPlayer() {
        GameObject& go = GameObject::Create("video");
        VideoPlayer& p = go.AddComponent<VideoPlayer>();
        p.SetPlayOnAwake(false);
        return p;
    }
};

TEST_F(VideoPlayerTest, PreparingReadsTheClipOnALaterFrame) {
    VideoPlayer& player = NewPlayer();
    PlayerLog log(player);
    player.SetSource(VideoSource::VideoClip);
    player.SetClip({"clip", Fixture("clip_58f_2997_audio.mp4")});
    player.Prepare();
    // The state changes within the call, while the notification waits for a later frame.
    EXPECT_TRUE(player.isPreparing());
    EXPECT_TRUE(log.events.empty()) << "notifications come from the main loop, not from the call";

    ASSERT_TRUE(PumpUntil(engine, [&] { return player.isPrepared(); }));
    EXPECT_EQ(log.events, std::vector<std::string>{"prepared"});
    EXPECT_EQ(player.frameCount(), 58u);
    EXPECT_NEAR(player.frameRate(), 29.97, 0.001);
    EXPECT_EQ(player.audioTrackCount(), 1);
    EXPECT_EQ(player.width(), 32);
    EXPECT_EQ(player.height(), 24);
    ASSERT_NE(player.texture(), nullptr);
    EXPECT_EQ(player.texture()->width(), 32);
    EXPECT_EQ(player.texture()->height(), 24);
    // 58 frames at 30000/1001 frames a second last about 1.9353 s. The other tests on these clips
    // pick their times around this length.
    EXPECT_NEAR(player.length(), 58 / (30000.0 / 1001), 1e-6);
    EXPECT_FALSE(player.isPlaying());
}

TEST_F(VideoPlayerTest, PlayPreparesThenPlaysToTheEndInEngineTime) {
    VideoPlayer& player = NewPlayer();
    PlayerLog log(player);
    player.SetClip({"clip", Fixture("clip_58f_2997_noaudio.mp4")});
    player.Play();
    // True at once, although the clip is not open yet: it reflects the request to play. The
    // streaming player differs and reports playing only after its first frame.
    EXPECT_TRUE(player.isPlaying());
    ASSERT_TRUE(PumpUntil(engine, [&] { return log.Has("started"); }));
    EXPECT_EQ(log.events, (std::vector<std::string>{"prepared", "started"}));
    // The frame that raises "started" must not move the position as well, or the exact times
    // checked below would be off.
    EXPECT_DOUBLE_EQ(player.time(), 0.0);

    engine.Advance(1.0);
    EXPECT_NEAR(player.time(), 1.0, 1e-9);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_FALSE(log.Has("end"));

    // The total is now 2.0 s, beyond the 1.9353 s of the clip. The position stops at the length;
    // it neither runs on to 2.0 nor returns to 0.
    engine.Advance(1.0);
    EXPECT_EQ(log.events, (std::vector<std::string>{"prepared", "started", "end"}));
    EXPECT_FALSE(player.isPlaying());
    EXPECT_DOUBLE_EQ(player.time(), player.length());
}

TEST_F(VideoPlayerTest, SpeedLoopingPauseAndStop) {
    VideoPlayer& player = NewPlayer();
    PlayerLog log(player);
    player.SetClip({"clip", Fixture("clip_58f_2997_noaudio.mp4")});
    player.SetLooping(true);
    player.SetPlaybackSpeed(2.0f);
    player.Play();
    ASSERT_TRUE(PumpUntil(engine, [&] { return log.Has("started"); }));

    engine.Advance(1.25);  // 2.5 s of video at double speed: one wrap.
    EXPECT_TRUE(player.isPlaying());
    // The overshoot is carried into the next round: 2.5 - 1.9353 leaves about 0.5647. Restarting
    // at 0 on the wrap would lose it and make loops drift against engine time.
    EXPECT_NEAR(player.time(), 2.5 - player.length(), 1e-6);
    // Each wrap raises one end notification, and the player keeps playing after it.
    EXPECT_EQ(std::count(log.events.begin(), log.events.end(), "end"), 1);

    player.Pause();
    const double held = player.time();
    engine.Advance(0.5);
    EXPECT_DOUBLE_EQ(player.time(), held);
    EXPECT_TRUE(player.isPaused());
    EXPECT_TRUE(player.isPrepared());

    // Pause keeps the clip prepared and the position held; Stop gives up both, so the clip has to
    // be prepared again.
    player.Stop();
    EXPECT_FALSE(player.isPlaying());
    EXPECT_FALSE(player.isPrepared());
    EXPECT_DOUBLE_EQ(player.time(), 0.0);
}

TEST_F(VideoPlayerTest, SeekIsClampedToTheClip) {
    VideoPlayer& player = NewPlayer();
    player.SetClip({"clip", Fixture("clip_58f_2997_noaudio.mp4")});
    player.Prepare();
    ASSERT_TRUE(PumpUntil(engine, [&] { return player.isPrepared(); }));
    player.SetTime(1.5);
    EXPECT_DOUBLE_EQ(player.time(), 1.5);
    // The frame number is rounded down: 1.5 s times 29.97 is 44.955, which gives frame 44. The
    // seek shows in time() and frame() without a frame being run.
    EXPECT_EQ(player.frame(), static_cast<std::int64_t>(1.5 * 30000.0 / 1001));
    player.SetTime(99);
    EXPECT_DOUBLE_EQ(player.time(), player.length());
    player.SetTime(-3);
    EXPECT_DOUBLE_EQ(player.time(), 0.0);
}

TEST_F(VideoPlayerTest, UnopenableSourcesRaiseErrorOnly) {
    // Four ways to fail: a file that is absent, a file that is not a video, an empty address, and
    // a loopback port where no server of this test listens. Each must end in the same single
    // notification.
    const std::vector<std::pair<VideoSource, std::string>> cases = {
        {VideoSource::VideoClip, Fixture("missing.mp4")},
        {VideoSource::VideoClip, Fixture("not_a_video.mp4")},
        {VideoSource::Url, ""},
        {VideoSource::Url, "http://127.0.0.1:1/none.mp4"},
    };
    for (const auto& [source, target] : cases) {
        // A new player and log for each case, so events of an earlier case cannot show up in this
        // list.
        VideoPlayer& player = NewPlayer();
        PlayerLog log(player);
        player.SetSource(source);
        if (source == VideoSource::Url) {
            player.SetUrl(target);
        } else {
            player.SetClip({"clip", target});
        }
        player.Play();
        ASSERT_TRUE(PumpUntil(engine, [&] { return !log.events.empty(); })) << target;
        // Extra time after the error, so that a second error or a late "prepared" or "started"
        // would be caught by the comparison below.
        engine.Advance(0.1);
        EXPECT_EQ(log.events, std::vector<std::string>{"error"}) << target;
        EXPECT_FALSE(log.error.empty());
        EXPECT_FALSE(player.isPrepared());
        // Play() had already set this to true, so the failure has to clear it again.
        EXPECT_FALSE(player.isPlaying());
    }
}

TEST_F(VideoPlayerTest, ChangingTheSourceDropsTheOpenInFlight) {
    VideoPlayer& player = NewPlayer();
    PlayerLog log(player);
    player.SetClip({"bad", Fixture("missing.mp4")});
    player.Prepare();
    // Replaces the source while the missing file is still being opened. The pending open is
    // dropped within this call, which is why isPreparing() is false before any frame has run.
    player.SetClip({"good", Fixture("clip_58f_2997_audio.mp4")});
    EXPECT_FALSE(player.isPreparing());
    player.Prepare();
    ASSERT_TRUE(PumpUntil(engine, [&] { return player.isPrepared(); }));
    // Gives a late result for the missing file time to appear; it would add "error" to the list.
    engine.Advance(0.2);
    EXPECT_EQ(log.events, std::vector<std::string>{"prepared"});
    EXPECT_EQ(player.audioTrackCount(), 1);
}

TEST_F(VideoPlayerTest, PlayOnAwakeStartsAPlayerWithASource) {
    GameObject& go = GameObject::Create("video");
    VideoPlayer& player = go.AddComponent<VideoPlayer>();
    // Subscribing and setting the clip after AddComponent is early enough, because no frame has
    // run yet. Play() is never called here: the component starts by itself.
    PlayerLog log(player);
    player.SetClip({"clip", Fixture("clip_58f_2997_noaudio.mp4")});
    ASSERT_TRUE(PumpUntil(engine, [&] { return log.Has("started"); }));
    EXPECT_TRUE(player.isPlaying());
}

TEST_F(VideoPlayerTest, DestroyedWhilePreparingRaisesNothing) {
    VideoPlayer& player = NewPlayer();
    int raised = 0;
    Subscription s = player.prepareCompleted.Subscribe([&](VideoPlayer&) { ++raised; });
    player.SetClip({"clip", Fixture("clip_58f_2997_noaudio.mp4")});
    player.Prepare();
    // Destroyed before a single frame has run, with the open still pending. The player reference
    // must not be used from here on.
    Destroy(player.gameObject());
    // The sleeps give the open real time to finish in the background, and the frames give its
    // result a chance to be delivered.
    for (int i = 0; i < 50; ++i) {
        engine.RunFrame(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(raised, 0);
}

TEST_F(VideoPlayerTest, DirectAudioSettingsPerControlledTrack) {
    VideoPlayer& player = NewPlayer();
    EXPECT_FLOAT_EQ(player.GetDirectAudioVolume(0), 1.0f);
    player.SetDirectAudioVolume(0, 0.25f);
    EXPECT_FLOAT_EQ(player.GetDirectAudioVolume(0), 0.25f);
    // Volumes are clamped to at most 1, so 7.0 reads back as 1.0.
    player.SetDirectAudioVolume(0, 7.0f);
    EXPECT_FLOAT_EQ(player.GetDirectAudioVolume(0), 1.0f);
    // Track 3 is not among the controlled tracks, and its volume reads as 0 instead of the default
    // 1.
    EXPECT_FLOAT_EQ(player.GetDirectAudioVolume(3), 0.0f);
    // With a count of 2, tracks 0 and 1 are controlled. Track 0 is enabled without being asked
    // for, while track 2 lies outside the count and reads as disabled. No clip is needed for any
    // of this.
    player.SetControlledAudioTrackCount(2);
    player.EnableAudioTrack(1, false);
    EXPECT_TRUE(player.IsAudioTrackEnabled(0));
    EXPECT_FALSE(player.IsAudioTrackEnabled(1));
    EXPECT_FALSE(player.IsAudioTrackEnabled(2));
}

TEST_F(VideoPlayerTest, PreparesFromAUrl) {
    MediaTest::LoopbackHttp server;
    std::ifstream in(Fixture("clip_58f_2997_audio.mp4"), std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration. Reading in binary through stream buffer iterators keeps every byte,
    // white space included.
    std::string clip((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    server.Add("/v.mp4", {200, "video/mp4", clip, false});
    server.Start();
    VideoPlayer& player = NewPlayer();
    player.SetSource(VideoSource::Url);
    player.SetUrl(server.Url("/v.mp4"));
    player.Prepare();
    ASSERT_TRUE(PumpUntil(engine, [&] { return player.isPrepared(); }));
    // The frame count shows that the clip was really read over HTTP and not merely reached.
    EXPECT_EQ(player.frameCount(), 58u);
}

// ---- streaming player

struct StreamLog {
    // Works like PlayerLog and must also stay where it was built, but keeps only the names of the
    // events, not the error text.
    explicit StreamLog(StreamingMediaPlayer& p) {
        subs.push_back(
            p.firstFrameShown.Subscribe([this](StreamingMediaPlayer&) { events.push_back("first"); }));
        subs.push_back(p.finished.Subscribe([this](StreamingMediaPlayer&) { events.push_back("finished"); }));
        subs.push_back(p.errorReceived.Subscribe(
            [this](StreamingMediaPlayer&, const std::string&) { events.push_back("error"); }));
    }
    std::vector<std::string> events;
    std::vector<Subscription> subs;
};

class StreamingPlayerTest : public ::testing::Test {
protected:
    // Three kinds of answer: a real clip, a page that is not a video, and a page whose answer is
    // held back until Release(). "/gone" is left out on purpose, so that asking for it fails. Add
    // a route before Start(), as here.
    void SetUp() override {
        std::ifstream in(Fixture("clip_58f_2997_audio.mp4"), std::ios::binary);
        std::string clip((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        server.Add("/v.mp4", {200, "video/mp4", clip, false});
        server.Add("/live", {200, "text/html", "<html>channel</html>", false});
        server.Add("/slow", {200, "text/html", "<html>late</html>", true});
        server.Start();
    }
    StreamingMediaPlayer& NewPlayer() {
        return GameObject::Create("media").AddComponent<StreamingMediaPlayer>();
    }

    Engine engine;
    MediaTest::LoopbackHttp server;
};

TEST_F(StreamingPlayerTest, FilePlaysToItsEnd) {
    StreamingMediaPlayer& player = NewPlayer();
    StreamLog log(player);
    player.SetPath(server.Url("/v.mp4"));
    player.Play();
    // Nothing has been shown yet, so it does not count as playing; only the first frame makes this
    // true.
    EXPECT_FALSE(player.IsPlaying());
    ASSERT_TRUE(PumpUntil(engine, [&] { return !log.events.empty(); }));
    EXPECT_EQ(log.events, std::vector<std::string>{"first"});
    EXPECT_TRUE(player.IsPlaying());
    // Longer than the 1.9353 s of the clip, so the end falls within this step.
    engine.Advance(2.5);
    EXPECT_EQ(log.events, (std::vector<std::string>{"first", "finished"}));
    EXPECT_FALSE(player.IsPlaying());
}

TEST_F(StreamingPlayerTest, APageThatAnswersPlaysUntilStopped) {
    StreamingMediaPlayer& player = NewPlayer();
    StreamLog log(player);
    player.SetPath(server.Url("/live"));
    player.Play();
    ASSERT_TRUE(PumpUntil(engine, [&] { return !log.events.empty(); }));
    EXPECT_EQ(log.events, std::vector<std::string>{"first"});
    // A web page has no length to run out, so even 30 s of engine time do not finish it; Stop()
    // does.
    engine.Advance(30);
    EXPECT_TRUE(player.IsPlaying());
    player.Stop();
    EXPECT_FALSE(player.IsPlaying());
}

TEST_F(StreamingPlayerTest, MissingLinkReportsAnError) {
    StreamingMediaPlayer& player = NewPlayer();
    StreamLog log(player);
    player.SetPath(server.Url("/gone"));
    player.Play();
    // Waits for any event, not for "error" itself, so a wrong "first" fails the comparison at once
    // instead of running into the time limit.
    ASSERT_TRUE(PumpUntil(engine, [&] { return !log.events.empty(); }));
    EXPECT_EQ(log.events, std::vector<std::string>{"error"});
    EXPECT_FALSE(player.IsPlaying());
}

TEST_F(StreamingPlayerTest, StopWhileOpeningShowsNothing) {
    StreamingMediaPlayer& player = NewPlayer();
    StreamLog log(player);
    player.SetPath(server.Url("/slow"));
    player.Play();
    EXPECT_TRUE(player.IsOpening());
    // Stop comes before the server is released, so the answer is certain to arrive after the
    // player has given up on it.
    player.Stop();
    EXPECT_FALSE(player.IsOpening());
    server.Release();
    // About 100 ms of real time for the late answer to come in. It must raise neither "first" nor
    // "error".
    for (int i = 0; i < 100; ++i) {
        engine.RunFrame(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(log.events.empty());
    EXPECT_FALSE(player.IsPlaying());
}

}  // namespace
