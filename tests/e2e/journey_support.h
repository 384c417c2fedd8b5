// End-to-end journeys: the stand-in peers and the whole client started as in a visit
// (see visit_support.h), but driven from the test itself frame by frame, so that it
// can look at the app's own objects between the visitor's actions.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "e2e/visit_support.h"
#include "platform/engine.h"
#include "platform/http.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "runner/client_host.h"

namespace E2e {

struct JourneyFixture : VisitFixture {
    JourneyFixture() { Expo::Platform::Log::SetConsoleLevel("warning"); }

    // The client's settings, made once so that a second launch finds what the first one stored.
    Expo::Platform::Config config;

    // Starts the app at its first scene, as a launch does; a running app ends first.
    // registerScenes: the scenes the journey needs (null: every scene of the client).
    void Launch(std::function<void(const Expo::Platform::Config&)> registerScenes = {}) {
        Expo::Runner::ClientOptions options;
        options.config = config;
        options.registerScenes = std::move(registerScenes);
        const Expo::Platform::Result<void> started = StartClient(std::move(options));
        ASSERT_TRUE(started.Ok()) << started.Error();
    }

    // Runs the app until done holds; fails loudly after a bound of frames and of real time.
    bool RunUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        const bool held =
            client->engine().RunUntil([&] { return done() || std::chrono::steady_clock::now() > deadline; },
                                      400000) &&
            done();
        if (!held) {
            ADD_FAILURE() << "never held; visible UI:\n"
                          << Expo::Platform::UI::DumpVisibleUI() << "\ntranscript:\n"
                          << transcript.str();
        }
        return held;
    }

    static std::string Active() { return Expo::Platform::SceneManager::GetActiveScene().name(); }
    static bool Visible(const std::string& name) {
        auto* view = Expo::Platform::UI::FindUIElement<Expo::Platform::UI::UIView>(name);
        return view != nullptr && view->isVisible();
    }
    // A tap as a finger gives it: on the first match of the name, through what it shows on top.
    static bool Tap(const std::string& name) {
        Expo::Platform::GameObject* o = Expo::Platform::UI::FindUIObject(name);
        return o != nullptr && Expo::Platform::UI::SendPointerClick(*o);
    }
    // The first button of that name, pressed.
    static bool Click(const std::string& name) {
        auto* button = Expo::Platform::UI::FindUIElement<Expo::Platform::UI::Button>(name);
        return button != nullptr && button->Click();
    }
    static bool TapToggle(const std::string& name) {
        auto* toggle = Expo::Platform::UI::FindUIElement<Expo::Platform::UI::Toggle>(name);
        return toggle != nullptr && toggle->Tap();
    }
    static bool Type(const std::string& name, const std::string& text) {
        auto* input = Expo::Platform::UI::FindUIElement<Expo::Platform::UI::InputField>(name);
        return input != nullptr && input->Type(text);
    }
    // The customization scene names the dressed avatars' parts once it has started.
    static bool AvatarPartsNamed() {
        auto* label = Expo::Platform::UI::FindUIElement<Expo::Platform::UI::Text>("HairLabel");
        return label != nullptr && !label->text().empty();
    }

    // One request over the app's own transport, waited for with the app running.
    Expo::Platform::HttpResponse Fetch(Expo::Platform::HttpRequest request) {
        std::optional<Expo::Platform::HttpResponse> answer;
        Expo::Platform::Http::Send(std::move(request),
                                   [&](Expo::Platform::HttpResponse r) { answer = std::move(r); });
        EXPECT_TRUE(RunUntil([&] { return answer.has_value(); }));
        return answer.value_or(Expo::Platform::HttpResponse());
    }
    // The code last sent to the e-mail address, read from the backend's dev outbox.
    std::string LastCode(const std::string& email) {
        Expo::Platform::HttpResponse r =
            Fetch(Expo::Platform::HttpRequest::Get(BackendUrl() + "/dev/outbox?email=" + email));
        Expo::Platform::Json::Document doc = Expo::Platform::Json::Document::Parse(r.body);
        const Expo::Platform::Json::Value& list = doc.Get("data");
        return list.Size() > 0 ? list.At(list.Size() - 1).GetString("code") : std::string();
    }
    // From the launch to the lobby: signs in with a code sent to the address and plays on.
    bool SignInToLobby(const std::string& email) {
        return RunUntil([] { return Active() == "Auth Scene" && Visible("SignInPanel"); }) &&
               TapToggle("EmailToggle") && Type("EmailInput", email) && Tap("SignInButton") &&
               RunUntil([] { return Visible("OtpPanel"); }) && Type("OtpInput", LastCode(email)) &&
               Tap("SubmitOtpButton") && RunUntil([] { return Active() == "Character Customization Scene"; }) &&
               RunUntil(AvatarPartsNamed) && Tap("PlayButton") &&
               RunUntil([] { return Active() == "Menu Scene"; });
    }
};

}  // namespace E2e
