// The UI image loader: pictures into images, failures leave them, stopping with the loader.
#include <gtest/gtest.h>

#include <memory>

#include "app/LoadImage.h"
#include "platform/engine.h"
#include "platform/headless/scripted_http.h"
#include "platform/image.h"
#include "platform/ui.h"

using namespace Expo::Platform;
using Zelvo::Project::Scripts::Core::LoadImage;

namespace {

// Four bytes per pixel, all set to 200: a 32 by 24 picture starts as 3072 bytes before encoding.
std::string PngBytes(int w, int h) {
    Image picture{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w * h * 4), 200)};
    auto png = EncodePng(picture);
    return std::string(png->begin(), png->end());
}

// Declaration order matters here: the engine and the transport must exist before the scoped
// transport and the I/O source that use them, and they are destroyed after both. The two lambdas
// hold their own shared pointers to the transport.
struct LoadImageFixture : ::testing::Test {
    Engine engine;
    std::shared_ptr<ScriptedHttpTransport> http = std::make_shared<ScriptedHttpTransport>();
    Http::ScopedTransport scoped{http};
    Subscription io = engine.AddIoSource([t = http] { t->Poll(); }, [t = http] { return t->Busy(); });
    UI::Canvas& canvas = UI::CreateCanvas();
    UI::Image& image = UI::AddImage(canvas.gameObject(), "Flag");
    GameObject& loaderObject = GameObject::Create("Loader");
    LoadImage& loader = loaderObject.AddComponent<LoadImage>();

    // Three frames are 0.05 seconds of engine time. Requests move on when frames run, so a test
    // has to call this before it looks at a result.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine.RunFrame(1.0 / 60);
        }
    }
};

}  // namespace

TEST_F(LoadImageFixture, DownloadedPictureBecomesTheImagesSprite) {
    http->Reply(HttpMatch::Exact("GET", "http://flags.test/bd/flat/32.png"),
                HttpResponse::FromStatus(200, PngBytes(32, 24)));
    loader.LoadImageInUi(&image, "http://flags.test/bd/flat/32.png");
    Frames(3);
    // Stops the test on null, since the next lines read the sprite's size.
    ASSERT_NE(image.sprite, nullptr);
    EXPECT_EQ(image.sprite->width(), 32.f);
    EXPECT_EQ(image.sprite->height(), 24.f);
    ASSERT_EQ(http->Requests().size(), 1u);
    EXPECT_TRUE(http->Requests()[0].request.headers.empty());  // a plain GET
}

TEST_F(LoadImageFixture, FailuresLeaveTheImageAsItWas) {
    struct Case {
        const char* what;
        HttpResponse reply;
    };
    // The three replies fail at different stages: the status, the decoding of the body and the
    // connection. The image is shared by the cases and starts without a sprite, so a sprite set by
    // any of them would show up in the check.
    for (const Case& c : {Case{"404", HttpResponse::FromStatus(404, "missing")},
                          Case{"not a picture", HttpResponse::FromStatus(200, "<html></html>")},
                          Case{"no connection", HttpResponse::Failed("connection refused")}}) {
        http->ReplyNext(c.reply);
        loader.LoadImageInUi(&image, "http://flags.test/xx/flat/32.png");
        Frames(3);
        EXPECT_EQ(image.sprite, nullptr) << c.what;
    }
}

TEST_F(LoadImageFixture, EmptyUrlSendsNothing) {
    loader.LoadImageInUi(&image, "");
    Frames(2);
    EXPECT_TRUE(http->Requests().empty());
}

TEST_F(LoadImageFixture, ImageGoneBeforeTheAnswerIsSkipped) {
    // The answer is held back so that the image can be destroyed while its download is still open.
    http->Hold(true);
    http->ReplyNext(HttpResponse::FromStatus(200, PngBytes(4, 4)));
    loader.LoadImageInUi(&image, "http://flags.test/bd/flat/32.png");
    Destroy(image.gameObject());
    // A frame passes between Destroy and the release, so the answer arrives after the engine has
    // had a turn to remove the image.
    Frames(1);
    http->ReleaseAll();
    Frames(3);  // must not touch the destroyed image
    // An idle transport shows that the request did not stay open after its image was gone.
    EXPECT_FALSE(http->Busy());
}

TEST_F(LoadImageFixture, DeactivatedLoaderStopsItsDownloads) {
    http->Hold(true);
    http->ReplyNext(HttpResponse::FromStatus(200, PngBytes(4, 4)));
    loader.LoadImageInUi(&image, "http://flags.test/bd/flat/32.png");
    // Deactivated while the answer is still held, so the download is open at that moment.
    loaderObject.SetActive(false);
    http->ReleaseAll();
    Frames(3);
    EXPECT_EQ(image.sprite, nullptr);
    ASSERT_EQ(http->Requests().size(), 1u);
    // A missing sprite could also mean that the answer was merely ignored. The flag shows that the
    // request itself was cancelled.
    EXPECT_TRUE(http->Requests()[0].cancelled);
}
