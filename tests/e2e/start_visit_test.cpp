// Visits from the first scene against the stand-in backend: the splash, the version
// gate and the way on; a newer server version keeps the visitor at the update popup;
// and the demo visit itself, so that it stays in step with the app.
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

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

// A visit of the app (version 1.0) from its first scene, and what its transcript shows.
struct StartCase {
    const char* name;
    const char* announcedVersion;  // What the backend announces.
    const char* script;
    std::vector<std::string> inOrder;  // The transcript holds each, in this order.
    std::vector<std::string> absent;   // The transcript holds none of these.
    bool opensBrowser = false;         // The visit opened a link in the system browser.
};

std::ostream& operator<<(std::ostream& out, const StartCase& c) {
    return out << c.name;
}

struct StartVisits : StartVisit, testing::WithParamInterface<StartCase> {};

const StartCase kStartCases[] = {
    {.name = "SplashAndVersionGateLeadToTheAuthScene",
     .announcedVersion = "1.0",
     .script = "wait scene \"Splash Scene\" within 5s\n"
               "wait scene \"App Version Check Scene\" within 30s\n"
               "wait scene \"Auth Scene\" within 30s\n"
               "wait visible SignInPanel\n",
     .inOrder = {"scene \"Splash Scene\"", "scene \"App Version Check Scene\"", "scene \"Auth Scene\""},
     .absent = {"popup"}},  // no failure or update popup
    {.name = "ANewerServerVersionKeepsTheVisitorAtTheUpdatePopup",
     .announcedVersion = "9.0",
     .script = "wait popup \"Update App\" within 40s\n"
               "press\n"
               "wait popup \"Update App\" within 5s\n"
               "wait 20s\n"
               "wait popup \"Update App\"\n",
     .inOrder = {"popup closed \"Update App\""},
     .absent = {"scene \"Auth Scene\""},
     .opensBrowser = true},  // the popup's button opens the store link
    {.name = "AReturningVisitorSignsInByPhoneWithTheCodeFromTheOutbox",
     .announcedVersion = "1.0",
     .script = "wait scene \"Auth Scene\" within 40s\n"
               "wait visible SignInPanel\n"
               "set PhoneToggle on\n"
               "type PhoneInput 01711000000\n"
               "tap SignInButton\n"
               "wait visible OtpPanel within 15s\n"
               "code OtpInput \"+8801711000000\" within 15s\n"
               "tap SubmitOtpButton\n"
               "wait scene \"Character Customization Scene\" within 30s\n"
               "wait visible PlayButton\n",
     .absent = {"popup"}},  // no "Login Failed." on the way
};

}  // namespace

TEST_P(StartVisits, ShowWhatTheCaseSays) {
    const StartCase& c = GetParam();
    StartPeers(c.announcedVersion);
    Expo::Runner::RunResult r = Visit(c.script, Options(ClientConfig("1.0")));
    ASSERT_TRUE(r.ok) << "line " << r.line << ": " << r.reason << "\n" << transcript.str();
    std::size_t previous = 0;
    for (std::size_t i = 0; i < c.inOrder.size(); ++i) {
        const std::size_t at = Find(c.inOrder[i]);
        ASSERT_NE(at, std::string::npos) << c.inOrder[i] << " is missing:\n" << transcript.str();
        if (i > 0) {
            EXPECT_LT(previous, at) << c.inOrder[i] << " comes too early:\n" << transcript.str();
        }
        previous = at;
    }
    for (const std::string& fragment : c.absent) {
        EXPECT_EQ(Find(fragment), std::string::npos) << fragment << " is there:\n" << transcript.str();
    }
    if (c.opensBrowser) {
        EXPECT_FALSE(client->device().OpenedUrls().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(FromTheFirstScene, StartVisits, testing::ValuesIn(kStartCases),
                         [](const testing::TestParamInfo<StartCase>& info) { return info.param.name; });

TEST_F(StartVisit, TheDemoVisitCompletes) {
    StartPeers("1.0");
    const std::string visit = E2e::DemoVisitAlone();
    ASSERT_FALSE(visit.empty()) << "scripts/demo.visit is missing";
    Expo::Runner::RunResult r = Visit(visit, Options(ClientConfig("1.0")));
    EXPECT_TRUE(r.ok) << "line " << r.line << ": " << r.reason << "\n" << transcript.str();
}
