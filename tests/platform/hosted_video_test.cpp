// The hosted-video player: a watch page fetched through our HTTP names its stream,
// which plays through the video player; every way it cannot play ends in failed.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "media/loopback_http.h"
#include "media/pump.h"
#include "platform/headless/scripted_http.h"
#include "platform/hosted_video.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/media.h"
#include "platform/ui.h"

namespace {

using namespace Expo::Platform;
using MediaTest::Fixture;
using MediaTest::PumpUntil;

// The page address has a path and a query so that the forms of relative address differ.
// "clips/a.mp4" replaces "7?list=a" and stays under /watch/, "/media/a.mp4" keeps just the scheme
// and host, and "//cdn.example/b.mp4" keeps just the scheme.
TEST(HostedVideoStream, TheFirstStreamOfThePageResolvedAgainstIt) {
    const std::string page = "https://video.example/watch/7?list=a";
    // The markup varies in letter case and in quotes, and "&amp;" must become "&". The name
    // data-src must not be taken for src. An address that is not for the web is passed over and
    // the next source is tried; if none is left, or the attribute never closes, there is no
    // stream.
    const struct {
        std::string html;
        std::optional<std::string> stream;
    } cases[] = {
        {R"(<video><source src="https://cdn.example/a.mp4" type="video/mp4"></video>)",
         "https://cdn.example/a.mp4"},
        {R"(<VIDEO SRC='/media/a.mp4'></VIDEO>)", "https://video.example/media/a.mp4"},
        {R"(<video controls src=clips/a.mp4></video>)", "https://video.example/watch/clips/a.mp4"},
        {R"(<source src="//cdn.example/b.mp4">)", "https://cdn.example/b.mp4"},
        {R"(<source src="/s?id=1&amp;q=hd">)", "https://video.example/s?id=1&q=hd"},
        {R"(<img src="/x.png"><video data-src="/no.mp4"><source src="/yes.mp4"></video>)",
         "https://video.example/yes.mp4"},
        {R"(<source src="javascript:void"><source src="/second.mp4">)", "https://video.example/second.mp4"},
        {R"(<source src="file:///etc/passwd">)", std::nullopt},
        {R"(<video></video><p>No video here</p>)", std::nullopt},
        {"", std::nullopt},
        {R"(<source src=")", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HostedVideoStreamOf(page, c.html), c.stream) << c.html;
    }
}

class HostedVideoTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsoleLevel("off");
        // The same clip is served at two paths. The last field tells the server to hold the
        // answer, which makes /slow.mp4 a stream that never gets going.
        std::ifstream in(Fixture("clip_58f_2997_audio.mp4"), std::ios::binary);
        const std::string clip((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        server.Add("/v.mp4", {200, "video/mp4", clip, false});
        server.Add("/slow.mp4", {200, "video/mp4", clip, true});
        server.Start();
        // Ties the scripted transport to the engine: one callback delivers replies, the other
        // tells whether some are outstanding. Each captures its own shared pointer, so the
        // transport lives as long as the callbacks do.
        polling = engine.AddIoSource([h = http] { h->Poll(); }, [h = http] { return h->Busy(); });
        GameObject& o = GameObject::Create("VideoScreen");
        player = &o.AddComponent<HostedVideoPlayer>();
        player->apiBaseUrl = kService;
        player->accessToken = "video-token";
        player->screen = &o.AddComponent<UI::RawImage>();
        // Counters and not flags, so that a test can tell one event from a repeated one.
        subs.push_back(player->started.Subscribe([this](HostedVideoPlayer&) { ++startedCount; }));
        subs.push_back(player->failed.Subscribe([this](HostedVideoPlayer&, const std::string& why) {
            ++failedCount;
            reason = why;
        }));
    }
    // Scripts the reply for a page address. It has to be called before the player loads that page.
    void Page(const std::string& url, const std::string& html, long status = 200) {
        http->Reply(HttpMatch::Exact("GET", url), HttpResponse::FromStatus(status, html));
    }
    // The page comes from the scripted transport, but the stream address in it points to the
    // loopback server, so the video is fetched over a real connection.
    std::string VideoPage(const std::string& path) {
        return "<html><body><video><source src=\"" + server.Url(path) + "\"></video></body></html>";
    }

    static constexpr const char* kService = "https://video.example";
    // Members are destroyed in reverse order, so the subscriptions, the transport and the server
    // go before the engine.
    Engine engine;
    MediaTest::LoopbackHttp server;
    std::shared_ptr<ScriptedHttpTransport> http = std::make_shared<ScriptedHttpTransport>();
    // Declared after http because it is initialised from it; the scripted transport is installed
    // for the lifetime of the fixture.
    Http::ScopedTransport scoped{http};
    Subscription polling;
    HostedVideoPlayer* player = nullptr;
    std::vector<Subscription> subs;
    int startedCount = 0;
    int failedCount = 0;
    std::string reason;
};

TEST_F(HostedVideoTest, APageOfTheServicePlaysItsStreamOnTheScreen) {
    Page("https://video.example/watch/1", VideoPage("/v.mp4"));
    player->LoadVideo("https://video.example/watch/1");
    player->Play();
    // True at once, before the page has answered: it reports that playing was asked for, while
    // started reports that it began.
    EXPECT_TRUE(player->IsPlaying());
    // Waits for either event, so a failure ends the wait early and its reason is printed below.
    ASSERT_TRUE(PumpUntil(engine, [&] { return startedCount > 0 || failedCount > 0; }));
    EXPECT_EQ(startedCount, 1);
    EXPECT_EQ(failedCount, 0) << reason;
    EXPECT_EQ(player->streamUrl(), server.Url("/v.mp4"));
    ASSERT_NE(player->screen->texture, nullptr);
    // The service's token goes with its own page.
    ASSERT_NE(http->Last(), nullptr);
    EXPECT_EQ(http->Last()->request.Header("Authorization"), "Bearer video-token");

    player->Stop();
    EXPECT_FALSE(player->IsPlaying());
    player->ClearScreen();
    EXPECT_EQ(player->screen->texture, nullptr);
}

TEST_F(HostedVideoTest, TheTokenStaysWithTheService) {
    // The first address begins with the full text of the service address, so a plain prefix
    // comparison would take it for the service and send the token. The second shares nothing with
    // it but the scheme.
    for (const std::string url :
         {"https://video.example.evil/watch/1", "https://elsewhere.example/watch/1"}) {
        Page(url, VideoPage("/v.mp4"));
        // Loading alone fetches the page, so Play is not needed to see which headers were sent.
        player->LoadVideo(url);
        ASSERT_TRUE(PumpUntil(engine, [&] { return !player->streamUrl().empty() || failedCount > 0; }));
        ASSERT_NE(http->Last(), nullptr);
        EXPECT_FALSE(http->Last()->request.Header("Authorization").has_value()) << url;
    }
}

TEST_F(HostedVideoTest, APageThatCannotBeResolvedFails) {
    // Two different failures: the page is not there, or it arrives but names no stream.
    const struct {
        std::string page;
        long status;
        std::string html;
    } cases[] = {
        {"https://video.example/watch/gone", 404, "<html>Not found</html>"},
        {"https://video.example/watch/empty", 200, "<html><p>This video is private.</p></html>"},
    };
    for (const auto& c : cases) {
        // The same player is used for each case, so the count starts again. startedCount is not
        // reset, because nothing in this test may start.
        failedCount = 0;
        Page(c.page, c.html, c.status);
        player->LoadVideo(c.page);
        player->Play();
        ASSERT_TRUE(PumpUntil(engine, [&] { return failedCount > 0; })) << c.page;
        EXPECT_EQ(failedCount, 1);
        EXPECT_EQ(startedCount, 0);
        EXPECT_FALSE(player->IsPlaying());
    }
    // Not a web address at all: no request is made.
    http->ClearRequests();
    failedCount = 0;
    player->LoadVideo("file:///etc/passwd");
    ASSERT_TRUE(PumpUntil(engine, [&] { return failedCount > 0; }));
    EXPECT_TRUE(http->Requests().empty());
    // Play after the failure plays nothing and fails no second time.
    player->Play();
    EXPECT_FALSE(player->IsPlaying());
    // With a timeout of 20 s this is 60 * 22 = 1320 frames, or 22 s of engine time. A start
    // timeout armed by the Play above would have run out by then and raised a second failure.
    for (int i = 0; i < 60 * (HostedVideoPlayer::kStartTimeout + 2); ++i) {
        engine.RunFrame(1.0 / 60);
    }
    EXPECT_EQ(failedCount, 1);
}

TEST_F(HostedVideoTest, AStreamThatCannotBeOpenedFails) {
    // The page itself resolves well. The server has nothing at the stream's path, so the failure
    // comes from opening the video.
    Page("https://video.example/watch/2", VideoPage("/missing.mp4"));
    player->LoadVideo("https://video.example/watch/2");
    player->Play();
    ASSERT_TRUE(PumpUntil(engine, [&] { return failedCount > 0; }));
    EXPECT_EQ(startedCount, 0);
    EXPECT_FALSE(player->IsPlaying());
}

TEST_F(HostedVideoTest, NothingStartedWithinTheTimeoutFails) {
    Page("https://video.example/watch/3", VideoPage("/slow.mp4"));
    player->LoadVideo("https://video.example/watch/3");
    player->Play();
    // The stream is held: nothing plays; engine time runs on past the bound.
    for (int i = 0; i < 60 * (HostedVideoPlayer::kStartTimeout - 1); ++i) {
        engine.RunFrame(1.0 / 60);
    }
    EXPECT_EQ(failedCount, 0);
    ASSERT_TRUE(PumpUntil(
        engine, [&] { return failedCount > 0; }, 200));
    // The reason must name the bound, so this text has to change together with kStartTimeout.
    EXPECT_NE(reason.find("20 s"), std::string::npos) << reason;
    EXPECT_FALSE(player->IsPlaying());
}

TEST_F(HostedVideoTest, StopBeforeThePageAnswersRaisesNothing) {
    // Held before the load, so the reply cannot arrive ahead of Stop. The single frame after Play
    // gives the player a chance to act on the request first.
    http->Hold(true);
    Page("https://video.example/watch/4", VideoPage("/v.mp4"));
    player->LoadVideo("https://video.example/watch/4");
    player->Play();
    engine.RunFrame(1.0 / 60);
    player->Stop();
    http->ReleaseAll();
    // 22 s of engine time leave room for both things that could still raise an event: the page
    // that is released late and the start timeout.
    for (int i = 0; i < 60 * (HostedVideoPlayer::kStartTimeout + 2); ++i) {
        engine.RunFrame(1.0 / 60);
    }
    EXPECT_EQ(startedCount, 0);
    EXPECT_EQ(failedCount, 0);
    // The late page must be dropped as a whole, so its stream address is not taken over either.
    EXPECT_TRUE(player->streamUrl().empty());
}

}  // namespace
