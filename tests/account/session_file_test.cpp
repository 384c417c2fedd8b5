// The stored session: what the file holds after each flow, restore at scene start,
// unreadable files, the two logouts and nothing secret in the log.
#include <gtest/gtest.h>

#include "account/ReferenceManagerAuthScene.h"
#include "account/StoreLoginInfo.h"
#include "account_fixture.h"
#include "lobby/MenuSceneButtonManager.h"
#include "scenes/SceneKit.h"

using namespace AccountTest;
using namespace Expo::Platform;
using Zelvo::Project::Scripts::Auth_Scene::LoginInfo;
using Zelvo::Project::Scripts::Menu_Scene::MenuSceneButtonManager;

namespace {

// The JSON of a LoginInfo with nothing in it. Tests compare it as text, so key order and the
// absence of spaces count too.
const std::string kCleared = R"({"userName":"","password":"","autoLogin":false,"authToken":""})";

// Adds a Menu Scene to the account fixture, so that logging out from the lobby can be run through
// its real handler. The helpers drive a full sign-in or write the session on demand.
struct SessionFixture : Fixture {
    SessionFixture() {
        // A lobby with the logout button's handler.
        SceneManager::Register("Menu Scene", [](Scene) {
            Expo::Scenes::SceneKit::AddSceneFlow();
            GameObject::Create("MenuButtons").AddComponent<MenuSceneButtonManager>();
        });
    }
    // Runs sign-in through the buttons up to the customization scene. The last assertion confirms
    // that the profile was accepted, which the callers rely on when they look at the file, the
    // chat or the logout.
    void SignInWithOtp() {
        ASSERT_TRUE(LoadScene("Auth Scene"));
        Settle(0.5);
        Type("PhoneInput", "01711000000");
        ASSERT_TRUE(Tap("SignInButton"));
        Settle();
        Type("OtpInput", "123456");
        ASSERT_TRUE(Tap("SubmitOtpButton"));
        Settle();
        ASSERT_EQ(ActiveScene(), "Character Customization Scene");
    }
    // Writes whatever User().loginInfo holds at that moment. The Auth Scene has to be loaded
    // first, because the storing component is looked up among the live objects.
    void StoreNow() {
        auto* store = FindObjectOfType<Zelvo::Project::Scripts::Auth_Scene::SignIn::StoreLoginInfo>();
        ASSERT_NE(store, nullptr);
        store->StoreLoginInfoInLocal();
    }
};

}  // namespace

// The file holds the bare number, without the +880 that was sent as a separate field, and
// automatic sign-in is switched on.
TEST_F(SessionFixture, OtpSignInStoresTheNumberWithoutDialCodeAndTheNewToken) {
    SignInWithOtp();
    EXPECT_EQ(SessionFileText(),
              R"({"userName":"01711000000","password":"","autoLogin":true,"authToken":"user-otp"})");
    // The profile is asked for twice in this flow: first with the empty token, then after
    // validation. The last request must carry the token that validation returned.
    EXPECT_EQ(LastTo("/api/auth/me")->Header("Authorization").value_or(""), "Bearer user-otp");
}

TEST_F(SessionFixture, NothingSecretReachesTheLog) {
    LogCapture log;
    // Set before signing in so that it goes out with the validation request and would show up if
    // that request were logged.
    App().fcmToken = "push-registration-7";
    SignInWithOtp();
    const std::string all = log.Joined();
    // Without this check an empty log would pass every search below.
    EXPECT_TRUE(log.Contains("Login in success"));  // the flow was logged at all
    for (const char* secret :
         {"user-otp", "svc-1", "123456", "otp-token-1", "push-registration-7", "app-secret"}) {
        EXPECT_EQ(all.find(secret), std::string::npos) << secret;
    }
    EXPECT_EQ(all.find(kKey), std::string::npos);
    EXPECT_EQ(all.find(kIv), std::string::npos);
}

// Letters outside ASCII take more than one byte in UTF-8, so a length counted in characters would
// cut the text or spoil its padding.
TEST_F(SessionFixture, NonAsciiUserNameRoundTrips) {
    ASSERT_TRUE(LoadScene("Auth Scene"));
    Settle(0.5);
    User().loginInfo = LoginInfo{"zoë.müller@exämple.org", "", false, "user-valid"};
    StoreNow();
    // Memory is emptied so that the values checked below can only have come from the file.
    // Automatic sign-in is off in the stored session, which keeps the scene from moving on.
    User().loginInfo = LoginInfo();
    ASSERT_TRUE(LoadScene("Auth Scene"));
    Settle(0.5);
    EXPECT_EQ(User().loginInfo.userName, "zoë.müller@exämple.org");
    EXPECT_EQ(User().loginInfo.authToken, "user-valid");
    EXPECT_FALSE(User().loginInfo.autoLogin);
}

// A file that exists but cannot be used wipes the session in memory, unlike a missing file, which
// leaves memory untouched. Nothing may be sent and the player stays at the sign-in panel.
TEST_F(SessionFixture, UnreadableFilesMeanNoStoredSession) {
    struct Case {
        const char* what;
        std::function<void(SessionFixture&)> write;
    };
    const std::string valid = R"({"userName":"a","password":"","autoLogin":true,"authToken":"user-valid"})";
    // The rows fail at different stages: a wrong key, a cut file, no bytes at all, and text that
    // is written with the right key but does not parse as JSON.
    const std::vector<Case> cases = {
        {"another key",
         [&](SessionFixture& f) { f.WriteSessionFile(valid, "vutsrqponmlkjihgfedcba9876543210"); }},
        {"truncated",
         [&](SessionFixture& f) {
             // Writes a good file and keeps its first 40 bytes, fewer than the 72 characters of
             // the plain text.
             f.WriteSessionFile(valid);
             auto bytes = Files::ReadAllBytes("LoginInfo.dat");
             ASSERT_TRUE(Files::WriteAllBytes("LoginInfo.dat", std::span(bytes->data(), 40)).Ok());
         }},
        {"empty file", [](SessionFixture&) { ASSERT_TRUE(Files::WriteAllText("LoginInfo.dat", "").Ok()); }},
        {"not JSON", [](SessionFixture& f) { f.WriteSessionFile("userName=a;authToken=user-valid"); }},
    };
    for (const Case& c : cases) {
        c.write(*this);
        // The leftovers have automatic sign-in on, so if they survived the load, a profile request
        // would follow and the count below would not be zero.
        User().loginInfo = LoginInfo{"left-over", "", true, "left-over-token"};
        http->ClearRequests();
        ASSERT_TRUE(LoadScene("Auth Scene"));
        // Longer than the one-second delay before automatic sign-in, so a request that was going
        // to be sent would have been sent by now.
        Settle(2.0);
        EXPECT_EQ(Json::ToJson(User().loginInfo), kCleared) << c.what;
        EXPECT_EQ(CountPath("/api/auth/me"), 0) << c.what;
        EXPECT_TRUE(PanelVisible("SignInPanel")) << c.what;
        EXPECT_EQ(ActiveScene(), "Auth Scene") << c.what;
    }
}

// With no file there is nothing to restore, so the session already in memory stays, and loading
// the scene does not create a file either.
TEST_F(SessionFixture, NoFileKeepsWhatMemoryHolds) {
    User().loginInfo = LoginInfo{"kept", "", false, "kept-token"};
    ASSERT_TRUE(LoadScene("Auth Scene"));
    Settle(0.5);
    EXPECT_EQ(User().loginInfo.authToken, "kept-token");
    EXPECT_FALSE(Files::Exists("LoginInfo.dat"));
}

TEST_F(SessionFixture, LobbyLogoutForgetsTheSession) {
    SignInWithOtp();
    ASSERT_TRUE(LoadScene("Menu Scene"));
    auto* lobby = FindObjectOfType<MenuSceneButtonManager>();
    ASSERT_NE(lobby, nullptr);
    auto* chat = Zelvo::Project::WebSocket::Scripts::Connection::ChatManager::Instance();
    // Makes the later check for an empty chat token meaningful, by showing that the chat was
    // signed in before logout.
    ASSERT_EQ(chat->token, "user-otp");
    lobby->OnLogoutButtonClicked();
    EXPECT_EQ(chat->token, "");                           // the exhibitor chat is closed
    EXPECT_EQ(Json::ToJson(User().loginInfo), kCleared);  // memory at once
    EXPECT_NE(SessionFileText(), kCleared);               // the file a second later
    Settle(1.5);
    // The cleared JSON is 62 bytes long and the file 64, so the stored size is the text rounded up
    // to a whole block.
    EXPECT_EQ(SessionFileSize(), 64u);
    EXPECT_EQ(SessionFileText(), kCleared);
    EXPECT_EQ(ActiveScene(), "Auth Scene");
    // Counting starts afresh once the Auth Scene is back, and the wait that follows outlasts the
    // automatic sign-in delay.
    http->ClearRequests();
    Settle(2.0);
    EXPECT_EQ(CountPath("/api/auth/me"), 0);  // no automatic sign-in
    EXPECT_TRUE(PanelVisible("SignInPanel"));
}

// Unlike the lobby logout, this one keeps the token and the chat session and turns off just the
// automatic sign-in. The file is checked with no wait after the tap, so it has to be written at
// once.
TEST_F(SessionFixture, CustomizationLogoutKeepsTheTokenButStopsAutomaticSignIn) {
    SignInWithOtp();
    http->ClearRequests();
    ASSERT_TRUE(Tap("LogoutButton"));
    EXPECT_FALSE(User().loginInfo.autoLogin);
    EXPECT_EQ(User().loginInfo.authToken, "user-otp");
    EXPECT_EQ(Zelvo::Project::WebSocket::Scripts::Connection::ChatManager::Instance()->token, "user-otp");
    EXPECT_EQ(SessionFileText(),
              R"({"userName":"01711000000","password":"","autoLogin":false,"authToken":"user-otp"})");
    RunUntil(
        "the Auth Scene to become active", [this] { return ActiveScene() == "Auth Scene"; }, 30);
    Settle(2.0);
    EXPECT_EQ(CountPath("/api/auth/me"), 0);  // no automatic sign-in
    http->ClearRequests();
    // Sign In goes straight on while the token is accepted.
    ASSERT_TRUE(Tap("SignInButton"));
    Settle();
    // The kept token is accepted on the first profile call, so no refresh, service token or code
    // is needed.
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/api/auth/me"}));
    EXPECT_EQ(ActiveScene(), "Character Customization Scene");
}

// The refreshed token lives in memory while the file keeps user-old. Code that reads the file
// after a refresh must not expect the two to match.
TEST_F(SessionFixture, RefreshDuringAutomaticSignInLeavesTheFileAlone) {
    backend.refresh = FakeBackend::Mode::Accept;
    const std::string stored =
        R"({"userName":"01711000000","password":"","autoLogin":true,"authToken":"user-old"})";
    WriteSessionFile(stored);
    ASSERT_TRUE(LoadScene("Auth Scene"));
    Settle(2.5);
    ASSERT_EQ(ActiveScene(), "Character Customization Scene");
    EXPECT_EQ(User().loginInfo.authToken, "user-refreshed-1");
    EXPECT_EQ(SessionFileText(), stored);
}

TEST_F(SessionFixture, EncryptionFailureLeavesTheFileAsItWas) {
    const std::string stored = R"({"userName":"x","password":"","autoLogin":false,"authToken":"t"})";
    WriteSessionFile(stored);
    ASSERT_TRUE(LoadScene("Auth Scene"));
    Settle(0.5);
    // Broken after the scene has loaded, so the restore still works and the store is the step that
    // fails.
    Zelvo::Project::Scripts::Auth_Scene::DataSecurity::SetInitialisationVector("not digits");
    LogCapture log;
    User().loginInfo.authToken = "newer";
    StoreNow();
    // The vector is static state, so it is put back before the file is read and before another
    // test runs. A failed assertion inside StoreNow would leave just that helper, so this line is
    // still reached.
    Zelvo::Project::Scripts::Auth_Scene::DataSecurity::SetInitialisationVector(kIv);
    EXPECT_EQ(SessionFileText(), stored);
    EXPECT_TRUE(log.Contains("Error: "));
    // The error may be logged, but the text that could not be encrypted must not appear in it.
    EXPECT_FALSE(log.Contains("newer"));
}
