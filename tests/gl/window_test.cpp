// The player window on a display (Xvfb with Mesa's software renderer in CI): the
// client runs through it, clicks reach the element under the pointer, typing goes to
// the focused input, and closing the window ends the client cleanly.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "e2e/visit_support.h"
#include "gl/gl_support.h"
#include "platform/engine.h"
#include "platform/gl/window.h"
#include "platform/input.h"
#include "platform/ui.h"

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
    StartPeers();
    Expo::Runner::ClientOptions options;
    options.config = ClientConfig();
    ASSERT_TRUE(StartClient(std::move(options)).Ok());
    Gl::PlayerWindow* shown = window.get();
    client->AddFrameSource([this, shown] {
        if (!client->engine().quitRequested() && !shown->Frame()) {
            client->engine().Quit();
        }
    });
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
