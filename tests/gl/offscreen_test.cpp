// Off-screen pictures of the UI model, checked by what they must show. They need EGL
// with Mesa's surfaceless platform, not a display.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "e2e/visit_support.h"
#include "gl/gl_support.h"
#include "platform/engine.h"
#include "platform/gl/renderer.h"
#include "platform/ui.h"
#include "platform/world3d/texture.h"

using namespace Expo::Platform;
using namespace GlTest;

namespace {

// Builds small UI trees, renders them to an image in memory and compares chosen pixels or counts
// of near colours with what the model asks for. The Offscreen fixture draws directly through its
// own renderer, while the AuthScreenshot tests run a scripted visit and decode the file its
// screenshot step saved. Both turn UI rectangles, whose y grows upward, into image rows counted
// from the top. Tolerances absorb rounding and the soft edges of text.
constexpr Rgb kBackground{232, 237, 242};  // The renderer's clear colour (0.91, 0.93, 0.95).

struct Offscreen : ::testing::Test {
    Engine engine{nullptr, EngineOptions{.frameStep = 0.125}};
    std::unique_ptr<Gl::OffscreenRenderer> renderer;

    void SetUp() override {
        // A small screen keeps the pictures cheap and the coordinates easy to follow. The size is
        // static state, so TearDown must put it back for later tests; gtest calls TearDown even
        // when SetUp skips.
        Screen::SetSize(400, 600);
        auto made = Gl::OffscreenRenderer::Create();
        if (!made) {
            // The macro returns from SetUp, and gtest then leaves out the test body, so no test
            // meets a null renderer.
            EXPO_SKIP_WITHOUT("off-screen OpenGL", made.Error());
        }
        renderer = std::move(*made);
    }
    void TearDown() override { Screen::SetSize(1080, 1920); }

    Image Shot() {
        Result<Image> picture = renderer->Render(Screen::width(), Screen::height());
        EXPECT_TRUE(picture.Ok()) << picture.Error();
        // A failed render is recorded above without stopping the test, so an empty image is
        // returned in place of a value that does not exist.
        return picture.Ok() ? *picture : Image{};
    }

    static UI::Image& Box(GameObject& parent, const char* name, Color colour, UI::Vector2 centre,
                          UI::Vector2 size) {
        UI::Image& image = UI::AddImage(parent, name);
        image.color = colour;
        image.rectTransform().sizeDelta = size;
        image.rectTransform().anchoredPosition = centre;
        return image;
    }
};

TEST_F(Offscreen, RectanglesGroupsViewsAndTexturesShowAsTheModelSays) {
    UI::Canvas& canvas = UI::CreateCanvas("Canvas");
    GameObject& root = canvas.gameObject();
    UI::Image& red = Box(root, "Red", Color::Red(), {-100, 150}, {100, 100});
    GameObject& faded = UI::CreateUIObject("Faded", &root);
    // The group's alpha reaches the child square, whose own colour is opaque: half of blue over
    // 232, 237, 242 gives about 116, 118, 248.
    faded.AddComponent<UI::CanvasGroup>().alpha = 0.5f;
    UI::Image& half = Box(faded, "Half", Color::Blue(), {100, 150}, {100, 100});
    UI::UIView& hidden = UI::AddView(root, "Hidden", /*startHidden=*/true);
    Box(hidden.gameObject(), "Covered", Color::Green(), {-100, -150}, {100, 100});
    // Two texels stretched over 200 units give each colour 100 units of width.
    auto picture = std::make_shared<Texture2D>(2, 1);
    picture->SetPixel(0, 0, Color::Black());
    picture->SetPixel(1, 0, Color{1, 1, 0, 1});
    UI::RawImage& raw = UI::CreateUIObject("Raw", &root).AddComponent<UI::RawImage>();
    raw.texture = picture;
    raw.rectTransform().sizeDelta = {200, 100};
    raw.rectTransform().anchoredPosition = {100, -150};
    UI::Image& filled = Box(root, "Filled", Color::Green(), {0, 0}, {200, 40});
    filled.type = UI::ImageType::Filled;
    // A quarter of 200 units is 50, so the probe 10 pixels from the left edge hits green and the
    // one 10 pixels from the right edge hits the background.
    filled.SetFillAmount(0.25f);

    const Image shot = Shot();
    ASSERT_EQ(shot.width, 400);
    auto centreOf = [&](const Component& c) {
        const UI::ScreenRect r = UI::ScreenRectOf(c.gameObject());
        const UI::Vector2 m = (r.min + r.max) * 0.5f;
        // Flips y, since row 0 is the top of the picture: in 600 rows, y 450 is read from row 600
        // - 1 - 450 = 149.
        return PixelAt(shot, static_cast<int>(m.x), shot.height - 1 - static_cast<int>(m.y));
    };
    EXPECT_TRUE(Near(centreOf(red), {255, 0, 0}, 2));
    // Half of blue over the background.
    EXPECT_TRUE(Near(centreOf(half), {kBackground.r / 2, kBackground.g / 2, (kBackground.b + 255) / 2}, 3));
    // The hidden view's square is not drawn.
    EXPECT_EQ(CountNear(shot, {100, 400, 200, 500}, {0, 255, 0}, 10), 0);
    // The texture's left half is black, its right half yellow.
    const UI::ScreenRect rawRect = UI::ScreenRectOf(raw.gameObject());
    const int rawY = shot.height - 1 - static_cast<int>((rawRect.min.y + rawRect.max.y) * 0.5f);
    // The probes sit near the outer edges, well away from the middle where the two texels meet and
    // may blend.
    EXPECT_TRUE(Near(PixelAt(shot, static_cast<int>(rawRect.min.x) + 10, rawY), {0, 0, 0}, 2));
    EXPECT_TRUE(Near(PixelAt(shot, static_cast<int>(rawRect.max.x) - 10, rawY), {255, 255, 0}, 2));
    // A quarter-filled bar covers only its left quarter.
    const UI::ScreenRect bar = UI::ScreenRectOf(filled.gameObject());
    // The bar is centred at {0, 0}, so the middle row of the picture runs through it.
    const int barY = shot.height / 2;
    EXPECT_TRUE(Near(PixelAt(shot, static_cast<int>(bar.min.x) + 10, barY), {0, 255, 0}, 2));
    EXPECT_TRUE(Near(PixelAt(shot, static_cast<int>(bar.max.x) - 10, barY), kBackground, 2));
}

TEST_F(Offscreen, TextIsDrawnInItsMarkupColoursInsideItsRectangle) {
    UI::Canvas& canvas = UI::CreateCanvas("Canvas");
    UI::Text& label = UI::AddText(canvas.gameObject(), "Label", "Plain <color=#00C000><b>Green</b></color>");
    label.color = Color::Black();
    label.fontSize = 40;
    label.rectTransform().sizeDelta = {380, 80};
    const Image shot = Shot();
    const PixelBox inside = BoxOf(UI::ScreenRectOf(label.gameObject()), shot);
    // Glyph edges are blended with the background, so the test asks for a minimum count of nearly
    // black pixels, not an exact one.
    EXPECT_GT(CountNear(shot, inside, {0, 0, 0}, 40), 50);    // The plain word.
    EXPECT_GT(CountNear(shot, inside, {0, 192, 0}, 40), 50);  // The coloured word.
    const PixelBox above{0, 0, shot.width, inside.y0};
    // The tolerance is wider than above, so that even half-blended glyph edges outside the
    // rectangle would be counted.
    EXPECT_EQ(CountNear(shot, above, {0, 0, 0}, 100), 0);  // Nothing outside the rectangle.

    label.SetEnabled(false);
    // Disabling the label does not move it, so the box worked out earlier still names the right
    // pixels in the new picture.
    EXPECT_EQ(CountNear(Shot(), inside, {0, 0, 0}, 40), 0);  // A disabled label is not drawn.
}

// The client's Auth scene, reached by a visit against the stand-in peers, as a screenshot step saves it.
struct AuthScreenshot : E2e::VisitFixture {};

TEST_F(AuthScreenshot, TheSignInButtonHasItsColourAndItsLabelTextColouredPixels) {
    // The probe is dropped at once; it only decides whether to skip before the peers and the
    // client are started.
    if (auto probe = Gl::OffscreenRenderer::Create(); !probe) {
        EXPO_SKIP_WITHOUT("off-screen OpenGL", probe.Error());
    }
    StartPeers();
    Expo::Runner::ClientOptions options;
    options.config = ClientConfig();
    // The visit's screenshot step calls this hook with the path from the script; the last test
    // leaves it unset to get the failure.
    options.screenshot = [](const std::string& file) { return Gl::SaveScreenshot(file); };
    const std::string file = (folder.path / "auth.png").string();
    const auto result = Visit(
        "wait scene \"Auth Scene\" within 40s\n"
        "wait visible SignInButton\n"
        "screenshot \"" +
            file + "\"\n",
        std::move(options));
    ASSERT_TRUE(result.ok) << result.reason << "\n" << transcript.str();

    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    ImageResult shot = DecodeImage(bytes);
    ASSERT_TRUE(shot.Ok()) << shot.Error();
    ASSERT_EQ(shot->width, Screen::width());
    ASSERT_EQ(shot->height, Screen::height());

    // The scene's objects are still there after the visit, so the expected places and colours come
    // from the live UI and not from constants.
    auto* button = UI::FindUIElement<UI::Button>("SignInButton");
    ASSERT_NE(button, nullptr);
    const PixelBox box = BoxOf(UI::ScreenRectOf(button->gameObject()), *shot);
    const int area = (box.x1 - box.x0) * (box.y1 - box.y0);
    // Guards the shares below: in a box of a few pixels, the counts would say nothing about the
    // button.
    ASSERT_GT(area, 1000) << "the button has no room on the screen";
    const Rgb buttonColour = RgbOf(button->GetComponent<UI::Image>()->color);
    // Sixty percent leaves room for the label's glyphs and the button's edges. Multiplying before
    // dividing keeps the integer arithmetic from rounding the share to zero.
    EXPECT_GT(CountNear(*shot, box, buttonColour, 3), area * 6 / 10);  // Mostly the button's colour...
    const Rgb labelColour = RgbOf(button->label()->color);
    // Were the two colours within 40 of each other in every channel, the next count would take the
    // button's own pixels for text.
    ASSERT_FALSE(Near(labelColour, buttonColour, 40)) << "the label must stand out from its button";
    EXPECT_GT(CountNear(*shot, box, labelColour, 40), 100);  // ...with its label's text on it.
    EXPECT_EQ(CountNear(*shot, {0, 0, shot->width, 20}, buttonColour, 3), 0);  // Not everywhere.

    auto* input = UI::FindUIElement<UI::InputField>("PhoneInput");
    ASSERT_NE(input, nullptr);
    const PixelBox field = BoxOf(UI::ScreenRectOf(input->gameObject()), *shot);
    EXPECT_GT(CountNear(*shot, field, RgbOf(input->placeholder->color), 30), 100);  // "Phone number".
}

TEST_F(AuthScreenshot, AScreenshotStepWithoutARendererFailsTheVisitSayingSo) {
    StartPeers();
    Expo::Runner::ClientOptions options;
    options.config = ClientConfig();
    const auto result = Visit("screenshot shot.png\n", std::move(options));
    EXPECT_FALSE(result.ok);
    // Script lines count from one, so the failure points at the only step.
    EXPECT_EQ(result.line, 1);
    EXPECT_NE(result.reason.find("no renderer"), std::string::npos) << result.reason;
}

}  // namespace
