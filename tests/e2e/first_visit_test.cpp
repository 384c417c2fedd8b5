// A visit written as a newcomer writes one, from the README and the dump alone: phone
// sign-in, a directory search, another day's webinars, a stream and back with the
// back key, then the back key's exit confirmation, refused once and then accepted.
#include "e2e/visit_support.h"
#include "platform/engine.h"

using namespace Expo::Platform;

namespace {

constexpr const char* kVisit = R"(# Sign in by phone with the code from the dev outbox.
wait scene "Auth Scene" within 40s
wait visible SignInPanel
set PhoneToggle on
type PhoneInput 01711000000
tap SignInButton
wait visible OtpPanel within 15s
code OtpInput "+8801711000000" within 15s
tap SubmitOtpButton
wait scene "Character Customization Scene" within 30s
tap PlayButton
wait scene "Menu Scene" within 30s

# The directory, narrowed by a prefix (paths as the dump shows them).
tap DirectoryButton
wait visible DirectoryPanel
wait text "Padma Electronics" within 15s
type SearchField Pad
wait visible "ExhibitorList/Padma Electronics Ltd."
tap DirectoryPanelCloseButton

# Another day's webinars: day 2, Meghna Hall.
tap WebinarsButton
wait visible SeminarPanel
tap "Day 2/Halls/Meghna Hall"
wait visible "SeminarList/Digital Payments for Merchants"

# The live webinar, and the back key back to the lobby.
tap JoinWebinarButton
wait scene LiveStreamingScene within 30s
wait visible BackButton
back
wait scene "Menu Scene" within 30s

# The back key asks before the app quits: No stays, Yes quits.
back
wait visible ExitPopup
wait text "Do you want to quit the app?"
tap ExitNoButton
wait 1s
wait visible MainMenu/DirectoryButton
back
wait visible ExitPopup
tap ExitYesButton
)";

struct FirstVisit : E2e::VisitFixture {};

}  // namespace

TEST_F(FirstVisit, ANewVisitFromTheReadmeAndTheDumpPasses) {
    StartPeers("1.0");
    Expo::Runner::ClientOptions options;
    options.config = ClientConfig("1.0");
    options.echoSteps = true;
    Expo::Runner::RunResult result = Visit(kVisit, std::move(options));
    const std::string t = transcript.str();
    ASSERT_TRUE(result.ok) << "line " << result.line << ": " << result.reason << "\n" << t;
    EXPECT_NE(t.find("scene \"LiveStreamingScene\""), std::string::npos) << t;
    EXPECT_NE(t.find("line 5: type PhoneInput (11 characters)"), std::string::npos) << t;
    EXPECT_EQ(t.find("PhoneInput 01711000000"), std::string::npos) << "typed text is not echoed\n" << t;
    EXPECT_NE(t.find("end: script completed"), std::string::npos) << t;
    // Yes quits half a second later.
    ASSERT_FALSE(client->engine().quitRequested());
    const double until = Time::time() + 2.0;
    client->engine().RunUntil([&] { return client->engine().quitRequested() || Time::time() >= until; },
                              100000);
    EXPECT_TRUE(client->engine().quitRequested());
}
