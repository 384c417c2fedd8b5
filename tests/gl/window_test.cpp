// The player window on a display (Xvfb with Mesa's software renderer in CI): the
// client runs through it, clicks reach the element under the pointer, typing goes to
// the focused input, and closing the window ends the client cleanly.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "e2e/visit_support.h"
#include "e2e/world_visit.h"
#include "gl/gl_support.h"
#include "platform/engine.h"
#include "platform/gl/window.h"
#include "platform/gl/world_renderer.h"
#include "platform/input.h"
#include "platform/ui.h"
#include "platform/world3d.h"
#include "world/CameraController.h"
#include "world/MultiplayerReferenceManager.h"

using namespace Expo::Platform;

namespace {

struct WindowVisit : E2e::VisitFixture {
    Gl::WindowOptions look;
    std::unique_ptr<Gl::PlayerWindow> window;
    int backs = 0;

    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') {
            EXPO_SKIP_WITHOUT("a display", "DISPLAY is not set (run under xvfb-run)");
        }
        look.onBack = [this] { ++backs; };
        auto opened = Gl::PlayerWindow::Open(look);
        if (!opened) {
            EXPO_SKIP_WITHOUT("a window with OpenGL 3.3", opened.Error());
        }
        window = std::move(*opened);
    }
    void TearDown() override {
        client.reset();  // The client's frames use the window.
        window.reset();
        Screen::SetSize(1080, 1920);
    }

    // The peers and a client whose frames the window draws (and whose end it is when closed).
    bool StartClientInTheWindow() {
        StartPeers();
        Expo::Runner::ClientOptions options;
        options.config = ClientConfig();
        if (!StartClient(std::move(options)).Ok()) {
            return false;
        }
        Gl::PlayerWindow* shown = window.get();
        client->AddFrameSource([this, shown] {
            if (!client->engine().quitRequested() && !shown->Frame()) {
                client->engine().Quit();
            }
        });
        return true;
    }

    Expo::Runner::RunResult Run(const std::string& script) {
        return client->RunScript(Expo::Runner::ParseScript(script));
    }

    // The window point at the centre of an element.
    SDL_Point CentreOf(const char* name) {
        GameObject* object = UI::FindUIObject(name);
        EXPECT_NE(object, nullptr) << name;
        if (object == nullptr) {
            return {0, 0};
        }
        const UI::ScreenRect r = UI::ScreenRectOf(*object);
        const UI::Vector2 m = (r.min + r.max) * 0.5f;
        return {static_cast<int>(m.x * static_cast<float>(look.width) / static_cast<float>(Screen::width())),
                static_cast<int>((static_cast<float>(Screen::height()) - m.y) *
                                 static_cast<float>(look.height) / static_cast<float>(Screen::height()))};
    }

    static void Click(SDL_Point at) {
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.x = at.x;
            e.button.y = at.y;
            SDL_PushEvent(&e);
        }
    }

    static void Key(SDL_Keycode key, SDL_Scancode scancode) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = scancode;
        SDL_PushEvent(&e);
    }

    static void TypeText(const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::strncpy(e.text.text, text, sizeof e.text.text - 1);
        SDL_PushEvent(&e);
    }
};

TEST_F(WindowVisit, ClicksAndTypingReachTheAppAndClosingTheWindowEndsTheClient) {
    ASSERT_TRUE(StartClientInTheWindow());
    auto result = Run("wait scene \"Auth Scene\" within 40s\nwait visible SignInPanel\nwait 0.2s\n");
    ASSERT_TRUE(result.ok) << result.reason << "\n" << transcript.str();
    EXPECT_GT(window->stats().frames, 0);
    EXPECT_EQ(Screen::height(), 1920);  // The UI keeps its reference height in the window.

    Click(CentreOf("RegisterTab"));
    result = Run("wait visible SignUpButton within 5s\n");
    EXPECT_TRUE(result.ok) << "the click did not reach the Register tab: " << result.reason;

    Click(CentreOf("PhoneInput"));
    TypeText("0171x");  // The number input drops the letter.
    Key(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE);
    ASSERT_TRUE(Run("wait 0.2s\n").ok);
    auto* phone = UI::FindUIElement<UI::InputField>("PhoneInput");
    ASSERT_NE(phone, nullptr);
    EXPECT_EQ(phone->text(), "017");

    Key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(Run("wait 0.2s\n").ok);
    EXPECT_EQ(backs, 1);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    result = Run("wait 10s\n");
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.reason.find("the app quit"), std::string::npos) << result.reason;
    EXPECT_TRUE(client->engine().quitRequested());
}

// Into a hall through the window: the stalls' brand colours show where the stalls stand,
// W walks the avatar and a drag on the rotate panel turns the camera.
TEST_F(WindowVisit, InAHallTheStallsShowTheirBrandColoursAndKeysAndDragsMoveTheVisitor) {
    ASSERT_TRUE(StartClientInTheWindow());
    std::string visit = E2e::kWorldHallAndBack;
    visit = visit.substr(0, visit.find("drag camera"));
    auto result = Run(visit + "wait 3s\n");  // The stalls are dressed 2 s after the category answer.
    ASSERT_TRUE(result.ok) << result.reason << "\n" << transcript.str();

    Result<Image> picture = window->Capture();
    ASSERT_TRUE(picture.Ok()) << picture.Error();
    const Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    int shownStalls = 0;
    for (MeshFilter* mesh : FindObjectsOfType<MeshFilter>()) {
        const Renderer* body = mesh->gameObject().GetComponent<Renderer>();
        if (mesh->gameObject().name() != "StallBody" || body == nullptr || !body->sharedMaterial() ||
            !body->sharedMaterial()->HasProperty("_BrandColor")) {
            continue;
        }
        const Color brand = body->sharedMaterial()->GetColor("_BrandColor");
        // The brand trim across the top of the back wall.
        const MeshPart& trim = mesh->parts.at(4);
        const glm::vec3 at = mesh->transform().TransformPoint(trim.center);
        glm::vec2 p;
        if (glm::dot(at - camera->transform().position(), camera->transform().forward()) <= 0 ||
            !Gl::ProjectToPixels(*camera, at, picture->width, picture->height, p) || p.x < 0 || p.y < 0 ||
            p.x >= picture->width || p.y >= picture->height) {
            continue;
        }
        const int x = static_cast<int>(p.x);
        const int y = static_cast<int>(p.y);
        int near = 0;
        for (int dy = -6; dy <= 6; ++dy) {
            for (int dx = -30; dx <= 30; ++dx) {
                const int px = std::clamp(x + dx, 0, picture->width - 1);
                const int py = std::clamp(y + dy, 0, picture->height - 1);
                const GlTest::Rgb c = GlTest::PixelAt(*picture, px, py);
                // A shade of the brand colour: the light darkens faces by up to 0.62.
                for (float k = 0.6f; k <= 1.001f; k += 0.02f) {
                    if (GlTest::Near(c, GlTest::RgbOf({brand.r * k, brand.g * k, brand.b * k, 1}), 4)) {
                        ++near;
                        break;
                    }
                }
            }
        }
        shownStalls += near > 20 ? 1 : 0;
    }
    EXPECT_GE(shownStalls, 1) << "no stall in view shows its brand colour where it stands";

    GameObject* avatar =
        Zelvo::Project::Scripts::Multiplayer::MultiplayerReferenceManager::Instance()->player.get();
    ASSERT_NE(avatar, nullptr);
    const glm::vec3 before = avatar->transform().position();
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.keysym.sym = SDLK_w;
    down.key.keysym.scancode = SDL_SCANCODE_W;
    SDL_PushEvent(&down);
    ASSERT_TRUE(Run("wait 1s\n").ok);
    SDL_Event up = down;
    up.type = SDL_KEYUP;
    SDL_PushEvent(&up);
    ASSERT_TRUE(Run("wait 0.2s\n").ok);
    const glm::vec3 walked = avatar->transform().position();
    EXPECT_GT(glm::length(walked - before), 1.f) << "W did not walk the avatar";
    ASSERT_TRUE(Run("wait 0.5s\n").ok);
    EXPECT_LT(glm::length(avatar->transform().position() - walked), 0.05f) << "the avatar walks on after W";

    // A free spot of the rotate panel (no button takes a tap there), dragged to the right.
    auto* orbit =
        Zelvo::Project::Scripts::Multiplayer::MultiplayerReferenceManager::Instance()->camController.get();
    ASSERT_NE(orbit, nullptr);
    const UI::ScreenRect panel = UI::ScreenRectOf(orbit->gameObject());
    UI::Vector2 spot{-1, -1};
    for (float y = panel.min.y + 20; y < panel.max.y && spot.x < 0; y += 20) {
        for (float x = panel.min.x + 20; x < panel.max.x - 200 && spot.x < 0; x += 20) {
            if (UI::SelectableAt({x, y}) == nullptr) {
                spot = {x, y};
            }
        }
    }
    ASSERT_GE(spot.x, 0) << "the rotate panel has no free spot";
    const auto toWindow = [&](UI::Vector2 at) {
        return SDL_Point{
            static_cast<int>(at.x * static_cast<float>(look.width) / static_cast<float>(Screen::width())),
            static_cast<int>((static_cast<float>(Screen::height()) - at.y) * static_cast<float>(look.height) /
                             static_cast<float>(Screen::height()))};
    };
    const SDL_Point from = toWindow(spot);
    const float yawBefore = orbit->targetYaw();
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.x = from.x;
    press.button.y = from.y;
    SDL_PushEvent(&press);
    ASSERT_TRUE(Run("wait 0.1s\n").ok);
    for (int i = 1; i <= 4; ++i) {
        SDL_Event move{};
        move.type = SDL_MOUSEMOTION;
        move.motion.x = from.x + 15 * i;
        move.motion.y = from.y;
        SDL_PushEvent(&move);
        ASSERT_TRUE(Run("wait 0.05s\n").ok);
    }
    SDL_Event release = press;
    release.type = SDL_MOUSEBUTTONUP;
    release.button.x = from.x + 60;
    SDL_PushEvent(&release);
    ASSERT_TRUE(Run("wait 0.2s\n").ok);
    // 60 window points are 60 * 1920 / 768 UI units, at xSpeed degrees each.
    const float expected =
        60.f * static_cast<float>(Screen::height()) / static_cast<float>(look.height) * orbit->xSpeed;
    EXPECT_NEAR(orbit->targetYaw() - yawBefore, expected, expected * 0.05f);
}

}  // namespace

namespace {

// The window over a hand-built UI: a list taller than its view, scrolled by wheel and drag.
struct WindowScroll : ::testing::Test {
    Engine engine{nullptr, EngineOptions{.frameStep = 0.125}};
    std::unique_ptr<Gl::PlayerWindow> window;
    Gl::WindowOptions look;
    UI::ScrollRect* scroll = nullptr;

    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') {
            EXPO_SKIP_WITHOUT("a display", "DISPLAY is not set (run under xvfb-run)");
        }
        auto opened = Gl::PlayerWindow::Open(look);
        if (!opened) {
            EXPO_SKIP_WITHOUT("a window with OpenGL 3.3", opened.Error());
        }
        window = std::move(*opened);
        UI::Canvas& canvas = UI::CreateCanvas("Canvas");
        UI::Image& area = UI::AddImage(canvas.gameObject(), "List");
        area.rectTransform().Stretch();
        scroll = &area.gameObject().AddComponent<UI::ScrollRect>();
        UI::Image& content = UI::AddImage(area.gameObject(), "Content");
        content.rectTransform().Stretch();
        content.rectTransform().sizeDelta = {0, Screen::height() * 1.f};  // Twice the view's height.
        scroll->content = content.rectTransform();
    }
    void TearDown() override {
        window.reset();
        Screen::SetSize(1080, 1920);
    }

    static void Push(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    }
};

TEST_F(WindowScroll, AWheelNotchAndADragUpMoveTheListDown) {
    scroll->SetVerticalNormalizedPosition(1.f);  // At the top.
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -1;  // Towards the user: further down the list.
    SDL_PushEvent(&wheel);
    ASSERT_TRUE(window->Frame());
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.9f, 1e-4f);

    // A quarter of the window's height upwards: a quarter of the view, which is as tall as the
    // hidden part of the list, so a quarter of the way further down.
    const int x = look.width / 2;
    Push(SDL_MOUSEBUTTONDOWN, x, look.height / 2);
    Push(SDL_MOUSEMOTION, x, look.height / 2 - look.height / 4);
    Push(SDL_MOUSEBUTTONUP, x, look.height / 2 - look.height / 4);
    ASSERT_TRUE(window->Frame());
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.65f, 0.01f);
    EXPECT_EQ(Input::touchCount(), 0);  // The drag ended with the button.
}

}  // namespace
