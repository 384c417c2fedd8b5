// What the sign-in and registration requests carry: headers, fields and their order.
#include <gtest/gtest.h>

#include "account/ClearAllInputFields.h"
#include "account/ReferenceManagerAuthScene.h"
#include "account_fixture.h"

using namespace AccountTest;

namespace {

// Starts every test on the Auth Scene with the scene's own start-up traffic already dropped, so a
// path list or a last request seen in a test comes from what that test did. Tests fill inputs and
// tap buttons by object name, then inspect what reached the scripted transport.
struct RequestFixture : Fixture {
    RequestFixture() {
        EXPECT_TRUE(LoadScene("Auth Scene"));
        Settle(0.5);
        http->ClearRequests();
    }
    // Decodes the body of the last request to the path. When there was none, the failure is
    // recorded and an empty list is returned, so the caller's comparison fails as well instead of
    // reading through null.
    Fields FieldsTo(const std::string& path) {
        const Expo::Platform::HttpRequest* r = LastTo(path);
        EXPECT_NE(r, nullptr) << path;
        return r ? FormFields(r->body) : Fields{};
    }
    std::string Header(const std::string& path, const std::string& name) {
        const Expo::Platform::HttpRequest* r = LastTo(path);
        auto value = r ? r->Header(name) : std::nullopt;
        return value ? std::string(*value) : std::string("<none>");
    }
    // A failed ASSERT leaves only this helper, not the calling test, so the test's own
    // expectations still run afterwards.
    void RequestOtp() {
        ASSERT_TRUE(Tap("SignInButton"));
        Settle();
    }
    void Submit(const std::string& otp) {
        Type("OtpInput", otp);
        ASSERT_TRUE(Tap("SubmitOtpButton"));
        Settle();
    }
};

}  // namespace

// One tap runs the whole chain: profile, refresh, service token, then the code request. Fields are
// compared as a sequence, so swapping dial_code and phone_number would fail even with the right
// values.
TEST_F(RequestFixture, PhoneSignInSendsTheDialCodeThenTheNumber) {
    Type("PhoneInput", "01711000000");
    RequestOtp();
    EXPECT_EQ(FieldsTo("/api/auth/login/otp"),
              (Fields{{"dial_code", "+880"}, {"phone_number", "01711000000"}}));
    EXPECT_EQ(Header("/api/auth/login/otp", "Authorization"), "Bearer svc-1");
    EXPECT_EQ(Header("/api/auth/login/otp", "X-Requested-With"), "XMLHttpRequest");
    EXPECT_EQ(LastTo("/api/auth/login/otp")->Header("Content-Type").value_or(""),
              "application/x-www-form-urlencoded");
    // The profile and refresh went out with the user's (empty) token, not the service token.
    EXPECT_EQ(Header("/api/auth/me", "Authorization"), "Bearer ");
    // The refresh call declares JSON while the code request above is form-encoded, so the two
    // cannot share one fixed content type.
    EXPECT_EQ(Header("/api/auth/refresh", "Content-Type"), "application/json");
    EXPECT_TRUE(LastTo("/api/auth/me")->body.empty());
}

// The phone number is typed before switching to email, so it is still lying in its input when the
// request is built. The exact comparison proves that neither it nor the dial code is sent along.
TEST_F(RequestFixture, EmailSignInSendsOnlyTheAddress) {
    Type("PhoneInput", "01711000000");
    ASSERT_TRUE(TapToggle("EmailToggle"));
    Type("EmailInput", "zoe@example.org");
    RequestOtp();
    EXPECT_EQ(FieldsTo("/api/auth/login/otp"), (Fields{{"email", "zoe@example.org"}}));
}

// A blank code is still sent, so the server is what judges it. The fcm_token field stays in the
// body with an empty value rather than being left out.
TEST_F(RequestFixture, ValidationSendsTheOtpAsTypedAndAnEmptyPushTokenBeforeOne) {
    Type("PhoneInput", "01711000000");
    RequestOtp();
    Submit("");
    EXPECT_EQ(FieldsTo("/api/auth/login/validate"),
              (Fields{{"otp_code", ""}, {"token", "otp-token-1"}, {"fcm_token", ""}}));
    EXPECT_EQ(Header("/api/auth/login/validate", "Authorization"), "Bearer svc-1");
}

// The push token is set after the code was requested, which shows it is read when the code is
// submitted. The code "0042" must travel as text: turned into a number it would arrive as 42.
TEST_F(RequestFixture, ValidationCarriesThePushTokenOnceThereIsOne) {
    backend.validate = FakeBackend::Mode::Refuse;
    Type("PhoneInput", "01711000000");
    RequestOtp();
    App().fcmToken = "push-registration-7";
    Submit("0042");
    EXPECT_EQ(FieldsTo("/api/auth/login/validate"),
              (Fields{{"otp_code", "0042"}, {"token", "otp-token-1"}, {"fcm_token", "push-registration-7"}}));
}

TEST_F(RequestFixture, ResendOnTheSignInPathAsksForANewCodeWithoutTheCircle) {
    Type("PhoneInput", "01711000000");
    RequestOtp();
    // Dropping the first round's requests leaves just the resend in the path list. It holds no
    // second call to /api/token, so the service token already fetched is used again.
    http->ClearRequests();
    ASSERT_TRUE(Tap("ResendOtpButton"));
    // Checked before Settle, while the resend has not yet been given time to finish; afterwards a
    // hidden circle would prove nothing.
    EXPECT_FALSE(PanelVisible("LoadingCircle"));
    Settle();
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/api/auth/login/otp"}));
    EXPECT_TRUE(PanelVisible("OtpPanel"));
    Submit("123456");
    // Index 1 is the token, since the body order is otp_code, token, fcm_token. The second code
    // request was answered with otp-token-2, so validation has to use the newest answer and not
    // the first one.
    EXPECT_EQ(FieldsTo("/api/auth/login/validate")[1],
              (std::pair<std::string, std::string>{"token", "otp-token-2"}));
}

// Registration puts the number before the dial code, the reverse of sign-in. It also skips the
// profile and refresh calls and starts straight at the service token.
TEST_F(RequestFixture, RegistrationOtpSendsTheNumberThenTheDialCode) {
    ASSERT_TRUE(Tap("RegisterTab"));
    Type("PhoneInput", "01811222333");
    ASSERT_TRUE(Tap("SignUpButton"));
    Settle();
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/api/token", "/api/auth/register/otp"}));
    EXPECT_EQ(FieldsTo("/api/auth/register/otp"),
              (Fields{{"phone_number", "01811222333"}, {"dial_code", "+880"}}));
    EXPECT_EQ(Header("/api/auth/register/otp", "Authorization"), "Bearer svc-1");
    EXPECT_TRUE(PanelVisible("OtpPanel"));
}

// Covers the same toggle on the registration tab: with email chosen, the body has a single field
// and no dial code.
TEST_F(RequestFixture, RegistrationByEmailSendsOnlyTheAddress) {
    ASSERT_TRUE(Tap("RegisterTab"));
    ASSERT_TRUE(TapToggle("EmailToggle"));
    Type("EmailInput", "new@expo.test");
    ASSERT_TRUE(Tap("SignUpButton"));
    Settle();
    EXPECT_EQ(FieldsTo("/api/auth/register/otp"), (Fields{{"email", "new@expo.test"}}));
}

TEST_F(RequestFixture, PickedCountryIsTheDialCodeSent) {
    // The fixture's constructor has already loaded the scene with the backend's earlier list, so
    // this change is not seen until the scene is loaded again below.
    backend.countries = {R"({"code":"BD","name":"Bangladesh","dial_code":"+880"})",
                         R"({"code":"NP","name":"Nepal","dial_code":"+977"})"};
    // A fresh scene fetches the list again.
    ASSERT_TRUE(LoadScene("Auth Scene"));
    Settle(0.5);
    ASSERT_TRUE(Tap("CountryButton"));
    ASSERT_TRUE(TapToggle("Country_NP"));
    // The label is checked before sending, so a failure shows whether the pick itself or the
    // building of the request went wrong.
    EXPECT_EQ(Find<Expo::Platform::UI::Text>("SelectedDialCode")->text(), "+977");
    Type("PhoneInput", "9801234567");
    RequestOtp();
    EXPECT_EQ(FieldsTo("/api/auth/login/otp"),
              (Fields{{"dial_code", "+977"}, {"phone_number", "9801234567"}}));
}

TEST_F(RequestFixture, ClearingTheInputsKeepsTheEmailAddress) {
    using Zelvo::Project::Scripts::Auth_Scene::ReferenceManagerAuthScene;
    ReferenceManagerAuthScene& hub = *ReferenceManagerAuthScene::Instance();
    // These five inputs are the ones expected to be emptied. The email input is left out on
    // purpose and checked separately at the end.
    const std::vector<Expo::Platform::UI::InputField*> cleared = {
        hub.phoneNumberIf.get(), hub.nameIf.get(), hub.ageIf.get(), hub.phoneNumberIfForReg.get(),
        hub.otpIf.get()};
    // Each field gets text first, because a field that was already empty would pass the later
    // check without being cleared.
    for (auto* field : cleared) {
        ASSERT_NE(field, nullptr);
        field->SetText("12");
    }
    hub.emailIf->SetText("kept@expo.test");
    auto* clear =
        Expo::Platform::FindObjectOfType<Zelvo::Project::Scripts::Auth_Scene::ClearAllInputFields>();
    ASSERT_NE(clear, nullptr);
    clear->ClearAllFields();
    for (auto* field : cleared) {
        EXPECT_EQ(field->text(), "") << field->name();
    }
    EXPECT_EQ(hub.emailIf->text(), "kept@expo.test");
}
