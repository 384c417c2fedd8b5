// A returning visitor's sign-in driven by a visitor script, as the demo and the
// scripts run the client: the whole client against the stand-in peers.
#include "e2e/visit_support.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/ui.h"
#include "scenes/register_all.h"

using namespace Expo::Platform;

namespace {

struct AccountVisit : E2e::VisitFixture {
    static Expo::Runner::ClientOptions Options(Config config) {
        Expo::Runner::ClientOptions options;
        options.config = std::move(config);
        options.registerScenes = [](const Config& c) {
            Expo::Scenes::RegisterAllScenes(c);
            if (!SceneManager::IsRegistered("Menu Scene")) {
                SceneManager::Register("Menu Scene", [](Scene) {
                    UI::AddText(UI::CreateCanvas().gameObject(), "Title", "the lobby comes here");
                });
            }
        };
        return options;
    }
    std::size_t Find(const std::string& fragment) const { return transcript.str().find(fragment); }
};

}  // namespace

TEST_F(AccountVisit, ReturningVisitorSignsInByCodeAndIsSignedInAutomaticallyNextTime) {
    StartPeers("1.0");
    const Config config = ClientConfig("1.0");
    Expo::Runner::RunResult first = Visit(
        "wait scene \"Auth Scene\" within 40s\n"
        "wait visible SignInPanel\n"
        "type PhoneInput \"01711000000\"\n"
        "tap SignInButton\n"
        "wait visible OtpPanel within 10s\n"
        "code OtpInput \"+8801711000000\"\n"
        "tap SubmitOtpButton\n"
        "wait scene \"Character Customization Scene\" within 20s\n"
        "wait visible OptionsPanel/HatSection\n"
        "tap HatNext\n"
        "tap FemaleToggle\n"
        "wait visible OrnamentsSection\n"
        "tap OrnamentsNext\n"
        "tap PlayButton\n"
        "wait scene \"Menu Scene\" within 10s\n",
        Options(config));
    ASSERT_TRUE(first.ok) << "line " << first.line << ": " << first.reason << "\n" << transcript.str();
    EXPECT_EQ(Find("popup"), std::string::npos) << transcript.str();

    // A second start with the same data folder: no input at all.
    client.reset();  // the first client ends before the second starts
    transcript.str("");
    Expo::Runner::RunResult second = Visit(
        "wait scene \"Auth Scene\" within 40s\n"
        "wait scene \"Character Customization Scene\" within 20s\n",
        Options(config));
    ASSERT_TRUE(second.ok) << "line " << second.line << ": " << second.reason << "\n" << transcript.str();
}
