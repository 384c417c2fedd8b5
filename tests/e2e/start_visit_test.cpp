// Visits from the first scene against the stand-in backend: the splash, the version
// gate and the way on; a newer server version keeps the visitor at the update popup;
// and the demo visit itself, so that it stays in step with the app.
#include <fstream>
#include <sstream>

#include "e2e/visit_support.h"
#include "platform/device.h"
#include "platform/engine.h"

using namespace Expo::Platform;

namespace {

struct StartVisit : E2e::VisitFixture {
    // The client's own scenes, as expo runs them.
    static Expo::Runner::ClientOptions Options(Expo::Platform::Config config) {
        Expo::Runner::ClientOptions options;
        options.config = std::move(config);
        return options;
    }

    std::size_t Find(const std::string& fragment) const { return transcript.str().find(fragment); }
};

}  // namespace

TEST_F(StartVisit, SplashAndVersionGateLeadToTheAuthScene) {
    StartPeers("1.0");
    Expo::Runner::RunResult r = Visit(
        "wait scene \"Splash Scene\" within 5s\n"
        "wait scene \"App Version Check Scene\" within 30s\n"
        "wait scene \"Auth Scene\" within 30s\n"
        "wait visible SignInPanel\n",
        Options(ClientConfig("1.0")));
    ASSERT_TRUE(r.ok) << r.reason << "\n" << transcript.str();
    const std::size_t splash = Find("scene \"Splash Scene\"");
    const std::size_t gate = Find("scene \"App Version Check Scene\"");
    const std::size_t auth = Find("scene \"Auth Scene\"");
    ASSERT_NE(splash, std::string::npos) << transcript.str();
    ASSERT_NE(gate, std::string::npos) << transcript.str();
    ASSERT_NE(auth, std::string::npos) << transcript.str();
    EXPECT_LT(splash, gate);
    EXPECT_LT(gate, auth);
    EXPECT_EQ(Find("popup"), std::string::npos) << transcript.str();  // no failure or update popup
}

TEST_F(StartVisit, ANewerServerVersionKeepsTheVisitorAtTheUpdatePopup) {
    StartPeers("9.0");
    Expo::Runner::RunResult r = Visit(
        "wait popup \"Update App\" within 40s\n"
        "press\n"
        "wait popup \"Update App\" within 5s\n"
        "wait 20s\n"
        "wait popup \"Update App\"\n",
        Options(ClientConfig("1.0")));
    ASSERT_TRUE(r.ok) << r.reason << "\n" << transcript.str();
    EXPECT_EQ(Find("scene \"Auth Scene\""), std::string::npos) << transcript.str();
    EXPECT_NE(Find("popup closed \"Update App\""), std::string::npos) << transcript.str();
    // The popup's button opened the store link in the system browser.
    EXPECT_FALSE(client->device().OpenedUrls().empty());
}

TEST_F(StartVisit, TheDemoVisitCompletes) {
    StartPeers("1.0");
    std::ifstream file(std::string(EXPO_TEST_FIXTURES) + "/../../scripts/demo.visit");
    ASSERT_TRUE(file) << "scripts/demo.visit is missing";
    std::stringstream text;
    text << file.rdbuf();
    Expo::Runner::RunResult r = Visit(text.str(), Options(ClientConfig("1.0")));
    EXPECT_TRUE(r.ok) << "line " << r.line << ": " << r.reason << "\n" << transcript.str();
}

TEST_F(StartVisit, AReturningVisitorSignsInByPhoneWithTheCodeFromTheOutbox) {
    StartPeers("1.0");
    Expo::Runner::RunResult r = Visit(
        "wait scene \"Auth Scene\" within 40s\n"
        "wait visible SignInPanel\n"
        "set PhoneToggle on\n"
        "type PhoneInput 01711000000\n"
        "tap SignInButton\n"
        "wait visible OtpPanel within 15s\n"
        "code OtpInput \"+8801711000000\" within 15s\n"
        "tap SubmitOtpButton\n"
        "wait scene \"Character Customization Scene\" within 30s\n"
        "wait visible PlayButton\n",
        Options(ClientConfig("1.0")));
    ASSERT_TRUE(r.ok) << r.reason << "\n" << transcript.str();
    EXPECT_EQ(Find("popup"), std::string::npos) << transcript.str();  // no "Login Failed." on the way
}
