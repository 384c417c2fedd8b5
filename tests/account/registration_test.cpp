// Registration: the checks before anything is sent, the three requests and the
// session after a successful submission.
#include <gtest/gtest.h>

#include "account/AuthSceneButtonManager.h"
#include "account/CountryCode.h"
#include "account/JwtTokenData.h"
#include "account/ReferenceManagerAuthScene.h"
#include "account/SignUpManager.h"
#include "account/UiManagerAuthScene.h"
#include "account_fixture.h"

using namespace AccountTest;
using namespace Zelvo::Project::Scripts::Auth_Scene;
using SignUp::CheckOtpEntry;
using SignUp::OtpEntry;

namespace {

// The requests made while the scene opens are cleared at the end of the constructor, so the counts
// and the empty-list checks in the tests cover what the test itself caused.
struct RegistrationFixture : Fixture {
    RegistrationFixture() {
        EXPECT_TRUE(LoadScene("Auth Scene"));
        Settle(0.5);
        http->ClearRequests();
    }
    // Walks from the register tab to the code panel by phone number. A failed ASSERT leaves this
    // helper but not the calling test, which goes on and reports its own failures too.
    void RequestCode(const std::string& phone = "01811222333") {
        ASSERT_TRUE(Tap("RegisterTab"));
        Type("PhoneInput", phone);
        ASSERT_TRUE(Tap("SignUpButton"));
        Settle();
        ASSERT_TRUE(PanelVisible("OtpPanel"));
    }
    // Needs the code panel to be open. The wait afterwards lets an accepted code bring up the
    // registration panel before the test goes on.
    void SubmitCode(const std::string& otp) {
        Type("OtpInput", otp);
        ASSERT_TRUE(Tap("SubmitOtpButton"));
        Settle();
    }
    // Fills the form without sending it. RegPhoneInput is a different field from the PhoneInput
    // used to request the code, so the two numbers can differ.
    void FillForm(const std::string& name, const std::string& age, const std::string& phone) {
        Type("NameInput", name);
        Type("AgeInput", age);
        Type("RegPhoneInput", phone);
    }
    // Returns a value, so it cannot use ASSERT. With no request to the path it records a failure
    // and hands back empty fields, which keeps the caller from reading through a null pointer.
    Fields FieldsTo(const std::string& path) {
        const Expo::Platform::HttpRequest* r = LastTo(path);
        EXPECT_NE(r, nullptr) << path;
        return r ? FormFields(r->body) : Fields{};
    }
};

}  // namespace

TEST(OtpEntryCheck, CountsCharactersNotBytes) {
    struct Case {
        std::string otp;
        OtpEntry entry;
    };
    // Bengali digits take three bytes each in UTF-8. Six of them are 18 bytes and must count as
    // six characters; five are 15 bytes and must be refused.
    for (const Case& c : {Case{"", OtpEntry::Empty}, Case{"12345", OtpEntry::WrongLength},
                          Case{"123456", OtpEntry::SixCharacters}, Case{"1234567", OtpEntry::WrongLength},
                          Case{"১২৩৪৫৬", OtpEntry::SixCharacters}, Case{"১২৩৪৫", OtpEntry::WrongLength}}) {
        EXPECT_EQ(CheckOtpEntry(c.otp), c.entry) << c.otp;
    }
}

TEST_F(RegistrationFixture, CodesOfTheWrongLengthAreRefusedBeforeSending) {
    RequestCode();
    struct Case {
        std::string otp;
        std::string message;
    };
    // One requested code serves all three cases, because a refusal leaves the code panel open. Too
    // short and too long share one message; empty input has its own.
    for (const Case& c : {Case{"", "Otp field is required. Please enter OTP."},
                          Case{"12345", "The OTP can not be less than 6 digit."},
                          Case{"1234567", "The OTP can not be less than 6 digit."}}) {
        SubmitCode(c.otp);
        EXPECT_EQ(PopupTitle(), "Failed!") << c.otp;
        EXPECT_EQ(PopupMessage(), c.message) << c.otp;
        // Checked after the wait in SubmitCode, so a request sent a little late would be counted
        // as well.
        EXPECT_EQ(CountPath("/api/auth/register/otp/validate"), 0) << c.otp;
        EXPECT_FALSE(PanelVisible("LoadingCircle"));
        // Closes the popup so that the next case reads its own message and not this one.
        PressPopupOk();
    }
}

TEST_F(RegistrationFixture, SubmittingBeforeAnyRegistrationCodeDoesNothing) {
    ASSERT_TRUE(Tap("RegisterTab"));
    // Opens the code panel directly, without a code request, so no registration token is held when
    // the code is submitted.
    ReferenceManagerAuthScene::Instance()->uiManager->ShowOtpPanel();
    Settle(0.5);
    // Six characters pass the length check, which leaves the missing token as the reason that
    // nothing happens.
    SubmitCode("123456");
    EXPECT_EQ(PopupTitle(), "");
    EXPECT_TRUE(Paths().empty());
    EXPECT_FALSE(PanelVisible("LoadingCircle"));
}

TEST_F(RegistrationFixture, NameAndAgeAreRequired) {
    RequestCode();
    SubmitCode("123456");
    ASSERT_TRUE(PanelVisible("RegistrationPanel"));
    struct Case {
        std::string name, age, message;
    };
    // Each case leaves one required field empty. The second call to FillForm also empties the age
    // typed before, so nothing carries over. The phone is empty in both cases, yet the message
    // names the name or the age.
    for (const Case& c : {Case{"", "27", "Name field is required. Please enter your name."},
                          Case{"Nadia", "", "Age field is required. Please enter your age."}}) {
        FillForm(c.name, c.age, "");
        ASSERT_TRUE(Tap("CompleteRegistrationButton"));
        Settle(0.5);
        EXPECT_EQ(PopupTitle(), "Failed!");
        EXPECT_EQ(PopupMessage(), c.message);
        EXPECT_EQ(CountPath("/api/auth/register/submit"), 0);
        PressPopupOk();
    }
}

TEST_F(RegistrationFixture, NewVisitorRegistersAndReachesTheCustomization) {
    RequestCode();
    SubmitCode("123456");
    // Fields are compared in order, as name and value pairs. The token is the one handed out with
    // the code, and fcm_token is sent even though it is empty.
    EXPECT_EQ(FieldsTo("/api/auth/register/otp/validate"),
              (Fields{{"otp_code", "123456"}, {"token", "reg-token-1"}, {"fcm_token", ""}}));
    ASSERT_TRUE(PanelVisible("RegistrationPanel"));
    EXPECT_FALSE(PanelVisible("OtpPanel"));
    FillForm("Nadia Rahman", "27", "01811222333");
    ASSERT_TRUE(TapToggle("FemaleToggle"));
    ASSERT_TRUE(Tap("CompleteRegistrationButton"));
    Settle();
    // The submission carries "form-token" and no longer the "reg-token-1" that went with the code.
    // The code itself is sent a second time, and the gender comes from the toggle tapped above.
    EXPECT_EQ(FieldsTo("/api/auth/register/submit"), (Fields{{"token", "form-token"},
                                                             {"otp_code", "123456"},
                                                             {"name", "Nadia Rahman"},
                                                             {"age", "27"},
                                                             {"gender", "female"},
                                                             {"fcm_token", ""},
                                                             {"platform", "android"}}));
    // Two bearer tokens are in play: registration runs under the service token "svc-1", while the
    // profile request after it must already use the new user's own token, "user-new".
    EXPECT_EQ(LastTo("/api/auth/register/submit")->Header("Authorization").value_or(""), "Bearer svc-1");
    EXPECT_EQ(ActiveScene(), "Character Customization Scene");
    EXPECT_EQ(LastTo("/api/auth/me")->Header("Authorization").value_or(""), "Bearer user-new");
    // The password is stored empty and autoLogin is true, though this test touches no such
    // setting. The user name is the phone number from the form.
    EXPECT_EQ(SessionFileText(),
              R"({"userName":"01811222333","password":"","autoLogin":true,"authToken":"user-new"})");
}

TEST_F(RegistrationFixture, StoredUserNameIsTheRegistrationPhoneFieldEvenWhenEmpty) {
    RequestCode("01811222333");
    SubmitCode("123456");
    // The code was requested for 01811222333, but the form's phone field is emptied here. The
    // stored name follows the form and does not fall back to the earlier number.
    FillForm("Nadia", "27", "");
    ASSERT_TRUE(Tap("CompleteRegistrationButton"));
    Settle();
    EXPECT_EQ(SessionFileText(), R"({"userName":"","password":"","autoLogin":true,"authToken":"user-new"})");
}

TEST_F(RegistrationFixture, ResendReplacesTheHeldCode) {
    RequestCode();
    ASSERT_TRUE(Tap("ResendOtpButton"));
    Settle();
    // The resend identifies the registration by the first token. Its answer brings "reg-token-2",
    // which the validation below must use in place of the old one.
    EXPECT_EQ(FieldsTo("/api/auth/register/otp/resend"), (Fields{{"token", "reg-token-1"}}));
    SubmitCode("654321");
    // Index 1 is the second pair of the body, right after otp_code, so this line depends on the
    // order of the fields.
    EXPECT_EQ(FieldsTo("/api/auth/register/otp/validate")[1],
              (std::pair<std::string, std::string>{"token", "reg-token-2"}));
    // The token request is not repeated by the resend.
    EXPECT_EQ(CountPath("/api/token"), 1);
}

TEST_F(RegistrationFixture, RefusalsShowTheServersMessage) {
    struct Case {
        const char* what;
        // A pointer to the backend's mode for one route, so the same loop can make either request
        // fail.
        FakeBackend::Mode FakeBackend::*route;
        std::string message;
        std::string panel;
    };
    for (const Case& c :
         {Case{"code request", &FakeBackend::registerOtp, "Already registered", "SignInPanel"},
          Case{"submission", &FakeBackend::registerSubmit, "Invalid age", "RegistrationPanel"}}) {
        // A fresh backend undoes the refusal set by the previous case. Otherwise the code request
        // would still be refused and the submission case would never reach its form.
        backend = FakeBackend();
        backend.*c.route = FakeBackend::Mode::Refuse;
        ASSERT_TRUE(LoadScene("Auth Scene"));
        Settle(0.5);
        // The steps of RequestCode are repeated by hand because that helper asserts that the code
        // panel opens, which must not happen when the code request is refused.
        ASSERT_TRUE(Tap("RegisterTab"));
        Type("PhoneInput", "01811222333");
        ASSERT_TRUE(Tap("SignUpButton"));
        Settle();
        // For the submission case the code request succeeds, so the code and the form have to be
        // completed before the refusal can occur.
        if (c.route == &FakeBackend::registerSubmit) {
            SubmitCode("123456");
            FillForm("Nadia", "27", "01811222333");
            ASSERT_TRUE(Tap("CompleteRegistrationButton"));
            Settle();
        }
        EXPECT_EQ(PopupTitle(), "Sing Up Failed!") << c.what;
        EXPECT_EQ(PopupMessage(), c.message) << c.what;
        // A refusal keeps the visitor where the request was made: on the sign-in panel for the
        // code, on the form for the submission.
        EXPECT_TRUE(PanelVisible(c.panel)) << c.what;
        EXPECT_FALSE(PanelVisible("LoadingCircle")) << c.what;
        EXPECT_EQ(ActiveScene(), "Auth Scene") << c.what;
        PressPopupOk();
    }
}

TEST_F(RegistrationFixture, WrongCodeShowsTheInvalidPopupAndOkEmptiesTheInput) {
    backend.registerValidate = FakeBackend::Mode::Refuse;
    RequestCode();
    // Six characters, so the local length check lets it through and the refusal comes from the
    // backend.
    SubmitCode("111111");
    EXPECT_EQ(PopupTitle(), "Failed!");
    EXPECT_EQ(PopupMessage(), "OTP Invalid or Expired. Please try again.");
    EXPECT_TRUE(PanelVisible("OtpPanel"));
    PressPopupOk();
    // The input is emptied once OK is pressed, while the code panel stays open for another try.
    EXPECT_EQ(Find<Expo::Platform::UI::InputField>("OtpInput")->text(), "");
}

TEST_F(RegistrationFixture, GenderTogglesSetTheGenderOnlyWhenSwitchedOn) {
    auto* buttons = Expo::Platform::FindObjectOfType<AuthSceneButtonManager>();
    ReferenceManagerAuthScene& hub = *ReferenceManagerAuthScene::Instance();
    EXPECT_EQ(hub.gender, "male");
    struct Case {
        void (AuthSceneButtonManager::*select)(bool);
        bool isOn;
        std::string gender;
    };
    // The cases build on one another, so their order matters. After female is switched on, male
    // being switched off must leave "female"; without that rule, a toggle being switched off could
    // overwrite the choice just made.
    for (const Case& c : {Case{&AuthSceneButtonManager::OnSelectFemale, true, "female"},
                          Case{&AuthSceneButtonManager::OnSelectMale, false, "female"},
                          Case{&AuthSceneButtonManager::OnSelectOthers, true, "others"},
                          Case{&AuthSceneButtonManager::OnSelectFemale, false, "others"},
                          Case{&AuthSceneButtonManager::OnSelectMale, true, "male"}}) {
        (buttons->*c.select)(c.isOn);
        EXPECT_EQ(hub.gender, c.gender);
    }
}

// The country list and a tap right as the scene opens each fetch a token; neither waits for ever.
TEST_F(Fixture, SignUpTappedAsTheSceneOpensStillReachesTheCodeAndTheCountryList) {
    // A single country, so the list must end with exactly one entry. This test uses the plain
    // Fixture because RegistrationFixture would already have loaded the scene and let it settle.
    backend.countries = {R"({"code":"BD","name":"Bangladesh","dial_code":"+880"})"};
    // The version gate has fetched a token before this scene.
    Zelvo::Assets::Project::Scripts::Auth_Scene::JwtTokenData::Instance()
        ->jwtTokenResponse.data.access_token = "svc-0";
    ASSERT_TRUE(LoadScene("Auth Scene"));  // no frame has started the scene's components yet
    // No wait between loading and these taps: the sign-up request and the country list then both
    // need a token at about the same time.
    ASSERT_TRUE(Tap("RegisterTab"));
    ASSERT_TRUE(TapToggle("EmailToggle"));
    Type("EmailInput", "quick@expo.test");
    ASSERT_TRUE(Tap("SignUpButton"));
    Settle();
    EXPECT_TRUE(PanelVisible("OtpPanel"));
    // One request each: neither was dropped while waiting for its token, and neither was sent
    // twice.
    EXPECT_EQ(CountPath("/api/auth/register/otp"), 1);
    EXPECT_EQ(CountPath("/api/countries"), 1);
    auto* selector = Expo::Platform::FindObjectOfType<Zelvo::Project::Scripts::Menu_Scene::CountryCode>();
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->itemParent->childCount(), 1u);
    EXPECT_FALSE(PanelVisible("LoadingCircle"));
}
