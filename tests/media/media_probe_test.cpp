/*
 * Checks what Media::Probe reads from a source, what it refuses, and how it differs from
 * Media::Reach, which asks only whether a URL answers. Local fixture clips give known metadata,
 * and a loopback server provides a clip, a page, a missing path and an answer that is held back.
 * The held route is used to end a waiting call in two ways, by cancelling and by the network
 * timeout.
 */
#include "platform/media_probe.h"

#include "media/loopback_http.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include "support/case_name.h"

namespace {

using namespace Expo::Platform;

std::string Fixture(const std::string& name) {
    return std::string(EXPO_TEST_FIXTURES) + "/media/" + name;
}

// Gives an empty string when the file cannot be opened, which SetUp() checks for before serving
// it.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A clip and the metadata stored in it. The rate is the exact fraction: 30000/1001 is about
// 29.97003, and the tolerance of 1e-6 tells it from a rounded 29.97.
struct ClipCase {
    const char* file;
    std::uint64_t frames;
    double rate;
    int width;
    int height;
    int audioTracks;
};

class ProbeClip : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ProbeClip, ReadsStoredMetadata) {
    const ClipCase& c = GetParam();
    Result<MediaInfo> info = Media::Probe(Fixture(c.file));
    ASSERT_TRUE(info.Ok()) << info.Error();
    EXPECT_TRUE(info->hasVideo);
    EXPECT_EQ(info->frameCount, c.frames);
    EXPECT_NEAR(info->frameRate, c.rate, 1e-6);
    EXPECT_EQ(info->width, c.width);
    EXPECT_EQ(info->height, c.height);
    EXPECT_EQ(info->audioTrackCount, c.audioTracks);
    EXPECT_GT(info->length, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ProbeClip,
                         ::testing::Values(ClipCase{"clip_58f_2997_audio.mp4", 58, 30000.0 / 1001, 32, 24, 1},
                                           ClipCase{"clip_58f_2997_noaudio.mp4", 58, 30000.0 / 1001, 32, 24,
                                                    0},
                                           ClipCase{"clip_2f_halffps.mp4", 2, 0.5, 16, 16, 0}),
                         [](const auto& info) { return TestSupport::CaseName(info.param.file, info.index); });

TEST(MediaProbe, RefusesWhatIsNotAPlayableLocalFile) {
    // The concat and file entries name a clip that probes well by its plain path, so it is the
    // prefix that has to cause the refusal.
    const std::string sources[] = {
        "",
        Fixture("missing.mp4"),
        Fixture("not_a_video.mp4"),
        // Demuxer pseudo-protocols must not be reachable through a clip path or a URL.
        "concat:" + Fixture("clip_58f_2997_audio.mp4") + "|" + Fixture("clip_58f_2997_audio.mp4"),
        "file://" + Fixture("clip_58f_2997_audio.mp4"),
        "ftp://127.0.0.1/clip.mp4",
    };
    for (const std::string& source : sources) {
        Result<MediaInfo> info = Media::Probe(source);
        EXPECT_FALSE(info.Ok()) << source;
        EXPECT_FALSE(info.Error().empty()) << source;
    }
}

// Upper case must match too, and "httpx" shows that the whole scheme is compared and not just its
// beginning.
TEST(MediaProbe, StreamUrlSchemes) {
    EXPECT_TRUE(Media::IsStreamUrl("http://a/b.mp4"));
    EXPECT_TRUE(Media::IsStreamUrl("HTTPS://a/b.m3u8"));
    EXPECT_TRUE(Media::IsStreamUrl("rtmp://a/live"));
    EXPECT_FALSE(Media::IsStreamUrl("file:///etc/passwd"));
    EXPECT_FALSE(Media::IsStreamUrl("/data/clip.mp4"));
    EXPECT_FALSE(Media::IsStreamUrl("httpx://a"));
}

// A loopback server with a clip, a plain page, a missing path and a route that
// holds the answer until released.
class MediaServer : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string clip = ReadFile(Fixture("clip_58f_2997_audio.mp4"));
        ASSERT_FALSE(clip.empty());
        // The port stays 0 when the server could not bind; stopping here is clearer than failed
        // connections later.
        ASSERT_GT(m_server.Port(), 0);
        m_server.Add("/clip.mp4", {200, "video/mp4", clip, false});
        m_server.Add("/page", {200, "text/html", "<html><body>live soon</body></html>", false});
        m_server.Add("/held", {200, "text/plain", "late", true});
        m_server.Start();
    }
    // Stopping also releases a held route, so the server thread can end. The timeout outlives the
    // test that shortens it and is set back for the others.
    void TearDown() override {
        m_server.Stop();
        Media::SetNetworkTimeout(15);
    }
    std::string Url(const std::string& path) const { return m_server.Url(path); }

    MediaTest::LoopbackHttp m_server;
};

TEST_F(MediaServer, ProbesAClipOverHttp) {
    Result<MediaInfo> info = Media::Probe(Url("/clip.mp4"));
    ASSERT_TRUE(info.Ok()) << info.Error();
    EXPECT_EQ(info->frameCount, 58u);
    EXPECT_EQ(info->audioTrackCount, 1);
}

// A page is enough for Reach but holds no media for Probe. The missing path answers with 404,
// which counts as a failure for both.
TEST_F(MediaServer, PageAnswersButIsNoMediaAndMissingPathDoesNotAnswer) {
    EXPECT_FALSE(Media::Probe(Url("/page")).Ok());
    EXPECT_TRUE(Media::Reach(Url("/page")).Ok());
    EXPECT_TRUE(Media::Reach(Url("/clip.mp4")).Ok());
    EXPECT_FALSE(Media::Reach(Url("/missing")).Ok());
    EXPECT_FALSE(Media::Probe(Url("/missing")).Ok());
}

// The held route is not released during the call, so the cancel callback has to end it. The 100 ms
// delay lets the probe get as far as waiting for the answer.
TEST_F(MediaServer, CancelAbortsAWaitingOpen) {
    std::atomic<bool> cancel{false};
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cancel = true;
    });
    Result<MediaInfo> info = Media::Probe(Url("/held"), [&] { return cancel.load(); });
    // Joined before the assertion, because a failed ASSERT returns at once and destroying a thread
    // that is still joinable ends the program.
    canceller.join();
    ASSERT_FALSE(info.Ok());
    EXPECT_NE(info.Error().find("cancelled"), std::string::npos) << info.Error();
}

TEST_F(MediaServer, NetworkTimeoutEndsASilentServer) {
    // Short enough to keep the test quick, as the held route gives no answer and the call has to
    // run into the timeout.
    Media::SetNetworkTimeout(0.2);
    EXPECT_FALSE(Media::Reach(Url("/held")).Ok());
}

TEST(MediaProbe, RefusedConnectionFails) {
    // Port 1 on loopback has no listener.
    EXPECT_FALSE(Media::Reach("http://127.0.0.1:1/x").Ok());
    EXPECT_FALSE(Media::Probe("http://127.0.0.1:1/x.mp4").Ok());
}

}  // namespace
