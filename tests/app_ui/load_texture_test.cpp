/*
 * Loads pictures over a scripted HTTP transport into a material and checks when its main texture
 * changes. LoadTextureInMat returns at once, and the texture is replaced some frames later, when
 * the answer has been decoded. Loads run side by side, so the order of the answers decides and not
 * that of the calls. Failures and stopped loads leave the old texture in place. The tests
 * recognise a picture by its size or by comparing it with the texture the material began with.
 */
#include "app/LoadTexture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/headless/scripted_http.h"
#include "platform/http.h"
#include "platform/image.h"
#include "platform/log.h"
#include "platform/world3d.h"
#include "support/scripted_engine_fixture.h"

namespace {

using namespace Expo::Platform;
using Zelvo::Project::Scripts::Core::LoadTexture;

// Makes a picture that can be told apart by its size and its red value. Four bytes form a pixel
// and start at 255; the loop then steps from red to red. Png(3, 2, 10) has 24 bytes, which are six
// pixels of (10, 255, 255, 255).
std::string Png(int width, int height, std::uint8_t red) {
    Image image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height * 4), 255)};
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        image.rgba[i] = red;
    }
    Result<Bytes> png = EncodePng(image);
    // The result is a string because it serves as an HTTP body. Building it from the two iterators
    // keeps zero bytes, at which a C string would end.
    return std::string(png->begin(), png->end());
}

class LoadTextureTest : public TestSupport::ScriptedEngineFixture {
protected:
    LoadTextureTest() : ScriptedEngineFixture("load_texture_test.json", Config{}) {
        // A texture of its own for each test, so that "unchanged" can be checked by pointer.
        original = std::make_shared<Texture2D>(1, 1);
        material->SetMainTexture(original);
        loader = &GameObject::Create("Branding").AddComponent<LoadTexture>();
    }
    void Frames(int n = 5) { ScriptedEngineFixture::Frames(n); }

    std::shared_ptr<Material> material = std::make_shared<Material>("Banner");
    std::shared_ptr<Texture2D> original;
    LoadTexture* loader = nullptr;
};

TEST_F(LoadTextureTest, ADownloadedPictureBecomesTheMainTexture) {
    http->Reply(HttpMatch::Exact("GET", "https://cdn/banner.png"),
                HttpResponse::FromStatus(200, Png(3, 2, 10)));
    loader->LoadTextureInMat(material, "https://cdn/banner.png");
    // Checked before a frame runs: the call itself must not clear or replace the texture.
    EXPECT_EQ(material->mainTexture(), original) << "nothing changes before the answer";
    Frames();
    // The material returns a more general texture type, and GetPixel needs the concrete one. The
    // cast gives null if something else was set.
    auto texture = std::dynamic_pointer_cast<Texture2D>(material->mainTexture());
    ASSERT_NE(texture, nullptr);
    EXPECT_NE(texture, original);
    EXPECT_EQ(texture->width(), 3);
    EXPECT_EQ(texture->height(), 2);
    EXPECT_EQ(texture->GetPixel(0, 0), Color::FromBytes(10, 255, 255, 255));
    ASSERT_EQ(http->Requests().size(), 1u);
    EXPECT_TRUE(http->Requests()[0].request.headers.empty()) << "sent without headers";
}

TEST_F(LoadTextureTest, FailuresAreLoggedAndLeaveTheMaterialAlone) {
    http->ReplyStatus("GET", "https://cdn/missing.png", 404, "not here");
    // This answer succeeds as HTTP but its body is no picture, so it fails later than the 404, at
    // the decoding.
    http->Reply(HttpMatch::Exact("GET", "https://cdn/page"), HttpResponse::FromStatus(200, "<html></html>"));
    for (const char* url : {"https://cdn/missing.png", "https://cdn/page", ""}) {
        // A new capture for each address, so an error logged for one cannot satisfy the check for
        // the next.
        LogCapture log;
        loader->LoadTextureInMat(material, url);
        Frames();
        EXPECT_EQ(material->mainTexture(), original) << url;
        ASSERT_FALSE(log.Lines().empty()) << url;
        EXPECT_EQ(log.Lines().back().level, LogLevel::Error) << url;
    }
    EXPECT_EQ(http->Requests().size(), 3u) << "an empty address is still sent, and fails";
}

TEST_F(LoadTextureTest, TheLoadThatCompletesLastWinsAndNothingIsCached) {
    // Answered as often as it is asked for, because this address is loaded again at the end of the
    // test.
    http->Reply(HttpMatch::Exact("GET", "https://cdn/a.png"), HttpResponse::FromStatus(200, Png(1, 1, 1)),
                ScriptedHttpTransport::Times::Always);
    http->Reply(HttpMatch::Exact("GET", "https://cdn/b.png"), HttpResponse::FromStatus(200, Png(2, 2, 2)));
    // Holds the answers back so that the test can choose their order.
    http->Hold(true);
    loader->LoadTextureInMat(material, "https://cdn/a.png");
    loader->LoadTextureInMat(material, "https://cdn/b.png");
    Frames(2);
    ASSERT_EQ(http->Requests().size(), 2u);
    // The second request is answered first and gives width 2. The older one then still replaces it
    // with width 1: a load is not dropped because a newer one was started or has finished.
    http->Release(http->Requests()[1].id);  // b first, then a.
    Frames(2);
    EXPECT_EQ(material->mainTexture()->width(), 2);
    http->Release(http->Requests()[0].id);
    Frames(2);
    EXPECT_EQ(material->mainTexture()->width(), 1);

    http->Hold(false);
    loader->LoadTextureInMat(material, "https://cdn/a.png");
    Frames();
    // Two requests from the first part and one more for the repeated address. A cache would have
    // left the count at two.
    EXPECT_EQ(http->Requests().size(), 3u) << "the same address is downloaded again";
}

TEST_F(LoadTextureTest, GoingInactiveStopsTheLoadsAndDropsTheirRequests) {
    http->Reply(HttpMatch::Exact("GET", "https://cdn/a.png"), HttpResponse::FromStatus(200, Png(1, 1, 1)));
    http->Hold(true);
    loader->LoadTextureInMat(material, "https://cdn/a.png");
    Frames(2);
    // Done while the answer is held back, so the load is certain to be in progress when its object
    // goes inactive.
    loader->gameObject().SetActive(false);
    // Lets the answer go after the stop, to show that even an available picture no longer reaches
    // the material.
    http->ReleaseAll();
    Frames();
    EXPECT_EQ(material->mainTexture(), original);
    ASSERT_EQ(http->Requests().size(), 1u);
    EXPECT_TRUE(http->Requests()[0].cancelled);
}

}  // namespace
