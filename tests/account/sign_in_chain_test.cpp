// The sign-in chain against backend behaviours: stored tokens, refreshes, OTP
// requests and validation, and the two bounds that end a chain at the failure popup.
#include <gtest/gtest.h>

#include "account/ReferenceManagerAuthScene.h"
#include "account/SignInManager.h"
#include "account_fixture.h"

using namespace AccountTest;
using Zelvo::Project::Scripts::Auth_Scene::ReferenceManagerAuthScene;

namespace {

using Mode = FakeBackend::Mode;

// Builds the stored JSON by joining strings without escaping, so the token must not contain quotes
// or backslashes. Session("user-old") gives a session with automatic sign-in on, which starts the
// chain without a tap.
std::string Session(const std::string& token, bool autoLogin = true) {
    return R"({"userName":"01711000000","password":"","autoLogin":)" +
           std::string(autoLogin ? "true" : "false") + R"(,"authToken":")" + token + R"("})";
}

// One row of the table: how the backend behaves, what is stored beforehand, what the player does,
// and the state in which the chain must end.
struct ChainCase {
    const char* name;
    // May be left empty, which keeps the fake backend's default answers.
    std::function<void(FakeBackend&)> configure;
    std::string storedSession;  // written before the scene starts; "" for none
    std::function<void(Fixture&)> act;
    std::string scene;
    // Empty popup texts mean that no popup is expected.
    std::string popupTitle;
    std::string popupMessage;
    std::string visiblePanel;  // in "Auth Scene": the panel left visible
    std::vector<std::string> paths;
    // The failure count left behind. Like visiblePanel, it is compared only when the row ends in
    // the Auth Scene, so the value in other rows has no effect.
    int triedCount;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in messages instead
// of its raw bytes.
void PrintTo(const ChainCase& c, std::ostream* os) {
    *os << c.name;
}

void PressSignIn(Fixture& f) {
    f.Type("PhoneInput", "01711000000");
    ASSERT_TRUE(f.Tap("SignInButton"));
    f.Settle();
}

// The full fallback when no token works: the profile is refused, the refresh is refused, a service
// token is fetched, and a code is requested with it.
const std::vector<std::string> kToOtp = {"/api/auth/me", "/api/auth/refresh", "/api/token",
                                         "/api/auth/login/otp"};

// Joins the given number of copies of part, then the tail. Repeat(kToOtp, 5, {"/api/auth/me"})
// gives 5 x 4 + 1 = 21 paths; with zero copies just the tail remains.
std::vector<std::string> Repeat(const std::vector<std::string>& part, int times,
                                std::vector<std::string> tail) {
    std::vector<std::string> out;
    for (int i = 0; i < times; ++i) {
        out.insert(out.end(), part.begin(), part.end());
    }
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

// The expected paths show where each chain stops. A refused service token ends it before the code
// request, for example, while a refused code request comes one step later and brings a different
// message.
const ChainCase kCases[] = {
    {"NoStoredToken", {}, "", PressSignIn, "Auth Scene", "", "", "OtpPanel", kToOtp, 1},
    {"ValidStoredToken",
     {},
     Session("user-valid"),
     [](Fixture& f) { f.Settle(); },
     "Character Customization Scene",
     "",
     "",
     "",
     {"/api/auth/me"},
     0},
    {"ExpiredTokenThatRefreshes",
     [](FakeBackend& b) { b.refresh = Mode::Accept; },
     Session("user-old"),
     [](Fixture& f) { f.Settle(); },
     "Character Customization Scene",
     "",
     "",
     "",
     {"/api/auth/me", "/api/auth/refresh", "/api/auth/me"},
     0},
    {"RefreshRefusedAtRestore", [](FakeBackend& b) { b.loginOtp = Mode::Refuse; }, Session("user-old"),
     [](Fixture& f) { f.Settle(); }, "Auth Scene", "Sing Up Failed!", "Login Failed.", "SignInPanel", kToOtp,
     1},
    {"OtpRefused", [](FakeBackend& b) { b.loginOtp = Mode::Refuse; }, "", PressSignIn, "Auth Scene",
     "Sing Up Failed!", "Login Failed.", "SignInPanel", kToOtp, 1},
    {"OtpRequestFailsInTransport", [](FakeBackend& b) { b.loginOtp = Mode::HttpError; }, "", PressSignIn,
     "Auth Scene", "Sing Up Failed!", "Login Failed.", "SignInPanel", kToOtp, 1},
    {"ServiceTokenRefused",
     [](FakeBackend& b) { b.token = Mode::Refuse; },
     "",
     PressSignIn,
     "Auth Scene",
     "Sing Up Failed!",
     "Could not complete the process. Please try again.",
     "SignInPanel",
     {"/api/auth/me", "/api/auth/refresh", "/api/token"},
     1},
    {"ValidationRefused", [](FakeBackend& b) { b.validate = Mode::Refuse; }, "",
     [](Fixture& f) {
         // The code can be submitted only after the chain has reached the code panel. A refusal
         // leaves that panel open and the failure count at 1, so the player can try another code.
         PressSignIn(f);
         f.Type("OtpInput", "123456");
         ASSERT_TRUE(f.Tap("SubmitOtpButton"));
         f.Settle();
     },
     "Auth Scene", "Failed!", "OTP Invalid or Expired. Please try again.", "OtpPanel",
     Repeat(kToOtp, 1, {"/api/auth/login/validate"}), 1},
    {"OtpValidated",
     {},
     "",
     [](Fixture& f) {
         PressSignIn(f);
         f.Type("OtpInput", "123456");
         ASSERT_TRUE(f.Tap("SubmitOtpButton"));
         f.Settle();
     },
     "Character Customization Scene",
     "",
     "",
     "",
     Repeat(kToOtp, 1, {"/api/auth/login/validate", "/api/auth/me"}),
     0},
    {"SixthFailureInARow",
     {},
     "",
     [](Fixture& f) {
         // Calls the manager directly, because the first round replaces the sign-in panel with the
         // code panel. Rounds one to five each run through to a code request and add one failure.
         // The sixth stops right after its profile call, shows the popup and sets the count back
         // to 0.
         for (int i = 0; i < 6; ++i) {
             ReferenceManagerAuthScene::Instance()->signInManager->OnClickSignIn();
             f.Settle();
         }
     },
     "Auth Scene",
     "Sing Up Failed!",
     "Could not complete the process. Please try again.",
     "OtpPanel",
     Repeat(kToOtp, 5, {"/api/auth/me"}),
     0},
    {"RefreshAcceptedButProfileRefused",
     [](FakeBackend& b) {
         // Every refresh succeeds but the new token is refused again, which would loop without
         // end. The chain allows kMaxRefreshesPerChain pairs of profile and refresh, then one last
         // profile call. These refusals do not add to the failure count.
         b.refresh = Mode::Accept;
         b.profileAcceptsRefreshed = false;
     },
     Session("user-old"), [](Fixture& f) { f.Settle(3.0); }, "Auth Scene", "Sing Up Failed!",
     "Token refreshed",  // the server's last message wins over the generic text
     "SignInPanel",
     Repeat({"/api/auth/me", "/api/auth/refresh"},
            Zelvo::Project::Scripts::Auth_Scene::SignIn::SignInManager::kMaxRefreshesPerChain,
            {"/api/auth/me"}),
     0},
};

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class SignInChainTest : public Fixture, public ::testing::WithParamInterface<ChainCase> {};

}  // namespace

TEST_P(SignInChainTest, EndsAsTheBackendDecides) {
    const ChainCase& c = GetParam();
    // Calling an empty std::function would throw, and several rows leave it empty.
    if (c.configure) {
        c.configure(backend);
    }
    // The file has to exist before the scene loads, since the stored session is read at scene
    // start.
    if (!c.storedSession.empty()) {
        WriteSessionFile(c.storedSession);
    }
    ASSERT_TRUE(LoadScene("Auth Scene"));
    Settle(0.5);  // the country list's requests, before the automatic sign-in's second
    // Cleared after the country requests and before automatic sign-in begins, so the recorded
    // paths start with the chain's own first call.
    http->ClearRequests();
    c.act(*this);

    EXPECT_EQ(ActiveScene(), c.scene);
    EXPECT_EQ(PopupTitle(), c.popupTitle);
    EXPECT_EQ(PopupMessage(), c.popupMessage);
    EXPECT_EQ(Paths(), c.paths);
    // The panels and the sign-in manager belong to the Auth Scene, so they are not examined after
    // the chain has moved on.
    if (c.scene == "Auth Scene") {
        // Looks at all three panels, so a second one left open by mistake fails the row too.
        for (const char* panel : {"SignInPanel", "OtpPanel", "RegistrationPanel"}) {
            EXPECT_EQ(PanelVisible(panel), c.visiblePanel == panel) << panel;
        }
        EXPECT_FALSE(PanelVisible("LoadingCircle"));
        EXPECT_EQ(ReferenceManagerAuthScene::Instance()->signInManager->alreadyTriedMeCount(), c.triedCount);
    }
}

// The row names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Backends, SignInChainTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ChainCase>& info) { return info.param.name; });

// The refused code stays in the input while the popup is open and is removed by pressing OK, not
// by the refusal itself. The code panel remains, ready for another try.
TEST_F(Fixture, OkOnTheInvalidCodePopupEmptiesTheCode) {
    backend.validate = FakeBackend::Mode::Refuse;
    ASSERT_TRUE(LoadScene("Auth Scene"));
    Settle(0.5);
    PressSignIn(*this);
    Type("OtpInput", "123456");
    ASSERT_TRUE(Tap("SubmitOtpButton"));
    Settle();
    ASSERT_EQ(PopupTitle(), "Failed!");
    EXPECT_EQ(Find<Expo::Platform::UI::InputField>("OtpInput")->text(), "123456");
    PressPopupOk();
    EXPECT_EQ(Find<Expo::Platform::UI::InputField>("OtpInput")->text(), "");
    EXPECT_TRUE(PanelVisible("OtpPanel"));
}

// The chat gets the user's own token, not the service token, and passes it in the query of the
// socket address. An accepted profile is enough to trigger this, with no code entered.
TEST_F(Fixture, SuccessfulProfileSignsInToTheExhibitorChatWithTheUsersToken) {
    WriteSessionFile(Session("user-valid"));
    ASSERT_TRUE(LoadScene("Auth Scene"));
    Settle(2.0);
    ASSERT_EQ(ActiveScene(), "Character Customization Scene");
    auto* chat = Zelvo::Project::WebSocket::Scripts::Connection::ChatManager::Instance();
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->token, "user-valid");
    ASSERT_NE(sockets.Last(), nullptr);
    EXPECT_EQ(sockets.Last()->Url(), "ws://chat.test/ws?authToken=user-valid");
}
