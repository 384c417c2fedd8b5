// One-time passwords: sign-in by phone and e-mail, registration, resend, expiry,
// reuse and the bound on wrong codes.
#include <gtest/gtest.h>

#include <set>

#include "platform/log.h"
#include "service_test_support.h"

using namespace ServiceTests;

namespace {

// Walks the one-time-password flows over HTTP: a request returns a ticket with a token, the code
// itself is picked up from the outbox, and token and code together are sent back. Sign-in ends at
// that validation, while registration needs a further submit with the personal data. The tests
// share the server, its fake clock and the service token from the fixture, so expiry is tested by
// moving the clock instead of waiting. Order matters throughout: a code has to be read before the
// next one is requested for the same contact.
class Otp : public ServiceTokenFixture {
protected:
    // Refusals also arrive with HTTP status 200; the outcome is in the statusCode of the body,
    // which callers check themselves. EXPECT is used because ASSERT cannot stand in a function
    // that returns a value.
    Json Post(const std::string& path, const Fields& fields) {
        auto r = client->PostForm(path, fields, Bearer(service));
        EXPECT_EQ(r.status, 200) << path << ": " << r.body;
        return r.json();
    }
    Json RequestLogin(const Fields& contact) { return Post("/api/auth/login/otp", contact); }
    // Token first, then code. Both are strings, so swapped arguments would compile and merely look
    // like a refusal.
    Json ValidateLogin(const std::string& token, const std::string& code) {
        return Post("/api/auth/login/validate", {{"otp_code", code}, {"token", token}, {"fcm_token", ""}});
    }
    // A six-digit code that is certainly not `code`.
    static std::string Other(const std::string& code) { return code == "000000" ? "111111" : "000000"; }
};

// Checks that the ticket fields are strings, not what they hold, since tokens and times differ on
// each request. It serves the replies to request, resend and registration validation alike.
void ExpectTicketShape(const Json& j) {
    EXPECT_EQ(j["statusCode"], 800200) << j.dump();
    EXPECT_EQ(j["errors"], "");
    for (const char* key : {"token", "receiver", "medium", "expires_at"}) {
        EXPECT_TRUE(j["data"][key].is_string()) << key;
    }
}

TEST_F(Otp, SignInByPhoneIssuesAnAccessTokenThatOpensTheProfile) {
    Json otp = RequestLogin({{"dial_code", kDemoDial}, {"phone_number", kDemoPhone}});
    ExpectTicketShape(otp);
    EXPECT_EQ(otp["data"]["medium"], "sms");
    // The receiver is shown masked; the full number never comes back.
    EXPECT_EQ(otp["data"]["receiver"].get<std::string>().find("1711000000"), std::string::npos);

    std::string code = LastCode(kDemoContact);
    ASSERT_EQ(code.size(), 6u);
    EXPECT_TRUE(std::all_of(code.begin(), code.end(), ::isdigit));
    Json ok = ValidateLogin(otp["data"]["token"], code);
    EXPECT_EQ(ok["statusCode"], 800200);
    EXPECT_EQ(ok["data"]["token_type"], "Bearer");
    EXPECT_EQ(ok["data"]["expires_in"], 3600);
    // Uses the new access token instead of the service token, so the profile proves which account
    // was signed in.
    Json me = client->PostEmpty("/api/auth/me", Bearer(ok["data"]["access_token"])).json();
    EXPECT_EQ(me["data"]["name"], "Demo Visitor");
}

// Spaces, hyphens and the leading zero must not matter: "01711-000000" and "1711000000" with +880
// both stand for +8801711000000.
TEST_F(Otp, TheSamePhoneNumberIsFoundInEveryUsualSpelling) {
    for (const char* number : {"01711000000", "1711000000", "01711-000000", " 01711 000 000 "}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(RequestLogin({{"dial_code", "+880"}, {"phone_number", number}})["statusCode"], 800200);
    }
    // The dial code is accepted without its plus sign as well.
    EXPECT_EQ(RequestLogin({{"dial_code", "880"}, {"phone_number", "01711000000"}})["statusCode"], 800200);
}

TEST_F(Otp, SignInByEmailIgnoresCaseAndSurroundingSpace) {
    Json otp = RequestLogin({{"email", "  Visitor@Expo.Example.COM "}});
    ExpectTicketShape(otp);
    EXPECT_EQ(otp["data"]["medium"], "email");
    // The code is found under the plain address although the request used capitals and spaces, so
    // the address is normalized before the code is filed.
    Json ok = ValidateLogin(otp["data"]["token"], LastCode(kDemoEmail));
    EXPECT_EQ(ok["statusCode"], 800200);
}

TEST_F(Otp, UnknownOrMalformedContactsAreRefusedWithoutSendingACode) {
    // Two kinds of refusal: 800300 for a well-formed contact that has no account, 800422 for input
    // that cannot be a contact at all. The +44 row has the demo number's digits, so the dial code
    // must be part of the lookup.
    const std::vector<std::pair<Fields, int>> cases = {
        {{{"dial_code", "+880"}, {"phone_number", "01999999999"}}, 800300},
        {{{"dial_code", "+44"}, {"phone_number", "01711000000"}}, 800300},
        {{{"email", "nobody@expo.example.com"}}, 800300},
        {{{"email", "not-an-address"}}, 800422},
        {{{"dial_code", "+880"}, {"phone_number", "17x1"}}, 800422},
        {{{"dial_code", ""}, {"phone_number", "01711000000"}}, 800422},
        {{}, 800422},
    };
    for (const auto& [fields, code] : cases) {
        Json j = RequestLogin(fields);
        EXPECT_EQ(j["statusCode"], code) << j.dump();
        EXPECT_FALSE(j["message"].get<std::string>().empty());
        EXPECT_FALSE(j["errors"].get<std::string>().empty());
    }
    // Looks up the first case, whose number is well formed, so a code could have been sent to it.
    Json outbox = client->Get("/dev/outbox?contact=%2B8801999999999").json();
    EXPECT_TRUE(outbox["data"].empty());
}

TEST_F(Otp, ACodeWorksOnceOnly) {
    Json otp = RequestLogin({{"email", kDemoEmail}});
    std::string code = LastCode(kDemoEmail);
    EXPECT_EQ(ValidateLogin(otp["data"]["token"], code)["statusCode"], 800200);
    // The same token and code as before, with no time passed, so only the earlier use can cause
    // the refusal.
    Json again = ValidateLogin(otp["data"]["token"], code);
    EXPECT_EQ(again["statusCode"], 800300);
    EXPECT_TRUE(again["data"].is_null());
}

TEST_F(Otp, ACodeExpires) {
    Json otp = RequestLogin({{"email", kDemoEmail}});
    std::string code = LastCode(kDemoEmail);
    // Moves the fake clock only. The code must already be refused when exactly this much time has
    // passed.
    clock.Advance(120);
    Json late = ValidateLogin(otp["data"]["token"], code);
    EXPECT_EQ(late["statusCode"], 800300);
    EXPECT_EQ(late["errors"], "otp_code: expired");
}

// The count goes from 3 to 2, 1 and none, and the correct code is then refused too. Validation has
// to check the remaining tries before it compares the code.
TEST_F(Otp, WrongCodesUpToTheBoundVoidTheCode) {
    Json otp = RequestLogin({{"email", kDemoEmail}});
    std::string code = LastCode(kDemoEmail);
    // The test settings allow three tries.
    Json first = ValidateLogin(otp["data"]["token"], Other(code));
    EXPECT_EQ(first["errors"], "otp_code: incorrect, 2 tries left");
    EXPECT_EQ(ValidateLogin(otp["data"]["token"], Other(code))["errors"], "otp_code: incorrect, 1 try left");
    // An empty code counts as a wrong try, just like six wrong digits.
    EXPECT_EQ(ValidateLogin(otp["data"]["token"], "")["errors"], "otp_code: incorrect, no tries left");
    Json right = ValidateLogin(otp["data"]["token"], code);
    EXPECT_EQ(right["statusCode"], 800300);
    EXPECT_EQ(right["errors"], "otp_code: no tries left");
}

TEST_F(Otp, ANewCodeReplacesTheOldOne) {
    Json first = RequestLogin({{"email", kDemoEmail}});
    std::string firstCode = LastCode(kDemoEmail);
    Json second = RequestLogin({{"email", kDemoEmail}});
    std::string secondCode = LastCode(kDemoEmail);
    EXPECT_NE(first["data"]["token"], second["data"]["token"]);
    // The first token is paired with its own code, so the refusal comes from the newer request and
    // not from a mismatch.
    EXPECT_EQ(ValidateLogin(first["data"]["token"], firstCode)["statusCode"], 800300);
    EXPECT_EQ(ValidateLogin(second["data"]["token"], secondCode)["statusCode"], 800200);
}

// Each token is sent with its correct code to the other flow's endpoint, which leaves the flow as
// the only reason to refuse. Different contacts keep the two codes apart in the outbox.
TEST_F(Otp, TokensOfOneFlowDoNotWorkInTheOther) {
    Json login = RequestLogin({{"email", kDemoEmail}});
    std::string loginCode = LastCode(kDemoEmail);
    Json reg = Post("/api/auth/register/otp", {{"email", "fresh@example.org"}});
    std::string regCode = LastCode("fresh@example.org");
    EXPECT_EQ(
        Post("/api/auth/register/otp/validate",
             {{"otp_code", loginCode}, {"token", login["data"]["token"]}, {"fcm_token", ""}})["statusCode"],
        800300);
    EXPECT_EQ(ValidateLogin(reg["data"]["token"], regCode)["statusCode"], 800300);
    // Neither refusal used anything up.
    EXPECT_EQ(ValidateLogin(login["data"]["token"], loginCode)["statusCode"], 800200);
}

// Goes through request, validation and submit, then reads the profile and signs in again. The code
// is sent twice, at validation and again at submit.
TEST_F(Otp, RegistrationByPhoneCreatesAnAccountThatCanSignIn) {
    Json otp = Post("/api/auth/register/otp", {{"phone_number", "01911222333"}, {"dial_code", "+880"}});
    ExpectTicketShape(otp);
    std::string code = LastCode("+8801911222333");
    Json valid = Post("/api/auth/register/otp/validate",
                      {{"otp_code", code}, {"token", otp["data"]["token"]}, {"fcm_token", "device-1"}});
    ExpectTicketShape(valid);
    // Takes the token from the validation reply.
    // RegistrationSubmitNeedsAValidatedCodeAndValidFields submits with the token of the first
    // reply instead, so both have to work.
    Json done = Post("/api/auth/register/submit", {{"token", valid["data"]["token"]},
                                                   {"otp_code", code},
                                                   {"name", "Farhana Islam"},
                                                   {"age", "27"},
                                                   {"gender", "female"},
                                                   {"fcm_token", "device-1"},
                                                   {"platform", "android"}});
    EXPECT_EQ(done["statusCode"], 800200) << done.dump();
    // The answer is read both as a registration record and as a login record.
    EXPECT_TRUE(done["data"]["token"].is_string());
    EXPECT_TRUE(done["data"]["access_token"].is_string());
    EXPECT_EQ(done["data"]["token_type"], "Bearer");
    Json me = client->PostEmpty("/api/auth/me", Bearer(done["data"]["access_token"])).json();
    EXPECT_EQ(me["data"]["name"], "Farhana Islam");
    EXPECT_EQ(me["data"]["gender"], "female");
    // The age was sent as the text "27" and comes back as a number.
    EXPECT_EQ(me["data"]["age"], 27);
    EXPECT_EQ(me["data"]["phone_number"], "+8801911222333");

    // A sign-in from the start shows that the account was stored, and that the token from submit
    // is not the only way in.
    std::string again = SignInByPhone("+880", "01911222333");
    EXPECT_FALSE(again.empty());
    // The same number cannot register twice.
    EXPECT_EQ(
        Post("/api/auth/register/otp", {{"phone_number", "1911222333"}, {"dial_code", "+880"}})["statusCode"],
        800300);
}

TEST_F(Otp, RegistrationSubmitNeedsAValidatedCodeAndValidFields) {
    Json otp = Post("/api/auth/register/otp", {{"email", "new.visitor@example.org"}});
    std::string token = otp["data"]["token"];
    std::string code = LastCode("new.visitor@example.org");
    Fields form = {{"token", token},   {"otp_code", code}, {"name", "Rakib"},      {"age", "30"},
                   {"gender", "male"}, {"fcm_token", ""},  {"platform", "android"}};
    // The code is correct but has not been validated yet. This refusal must not use it up, as the
    // same form succeeds further down.
    Json early = Post("/api/auth/register/submit", form);
    EXPECT_EQ(early["statusCode"], 800300);
    EXPECT_EQ(early["errors"], "token: not verified");

    // Sent without fcm_token, which validation therefore has to treat as optional.
    EXPECT_EQ(Post("/api/auth/register/otp/validate", {{"otp_code", code}, {"token", token}})["statusCode"],
              800200);
    // Values just outside the limits (a name of 101 characters, ages 0 and 151) stand beside empty
    // and unreadable ones.
    const std::vector<std::pair<std::string, std::string>> badFields = {
        {"name", ""},        {"name", std::string(101, 'a')},
        {"age", ""},         {"age", "0"},
        {"age", "151"},      {"age", "thirty"},
        {"gender", "robot"},
    };
    for (const auto& [key, value] : badFields) {
        // A fresh copy for each round, so that exactly one field is bad. A key in badFields must
        // also occur in form; otherwise nothing is replaced, and the valid form would complete the
        // registration too early.
        Fields bad = form;
        for (auto& [k, v] : bad) {
            if (k == key) {
                v = value;
            }
        }
        Json j = Post("/api/auth/register/submit", bad);
        EXPECT_EQ(j["statusCode"], 800422) << key << "=" << value;
    }
    // Rejected fields used nothing up: the same code still completes the registration, once.
    EXPECT_EQ(Post("/api/auth/register/submit", form)["statusCode"], 800200);
    // The second submit is the same in every field, so success must have used up the token and
    // code.
    EXPECT_EQ(Post("/api/auth/register/submit", form)["statusCode"], 800300);
}

TEST_F(Otp, WrongCodesAtSubmitCountButLeaveTheCodeVerifiedUntilTheBound) {
    // Brings an address to the validated state and returns its token and code. Each call needs an
    // address that is not registered yet, as the request for a registered contact is refused.
    auto validated = [&](const std::string& email) {
        Json otp = Post("/api/auth/register/otp", {{"email", email}});
        std::string code = LastCode(email);
        EXPECT_EQ(Post("/api/auth/register/otp/validate",
                       {{"otp_code", code}, {"token", otp["data"]["token"]}})["statusCode"],
                  800200);
        return std::make_pair(otp["data"]["token"].get<std::string>(), code);
    };
    // Leaves out fcm_token and platform, so submit has to work without them.
    auto submit = [&](const std::string& token, const std::string& code) {
        return Post(
            "/api/auth/register/submit",
            {{"token", token}, {"otp_code", code}, {"name", "Mina"}, {"age", "28"}, {"gender", "female"}});
    };

    auto [token, code] = validated("mina@example.org");
    // Two tries are left out of three: the correct code at validation cost none, and this wrong
    // one cost the first.
    EXPECT_EQ(submit(token, Other(code))["errors"], "otp_code: incorrect, 2 tries left");
    // One wrong code does not undo the validation; the right one still completes the registration.
    EXPECT_EQ(submit(token, code)["statusCode"], 800200);

    // The test settings allow three tries; the last wrong one voids the verified code.
    auto [spent, spentCode] = validated("nadia@example.org");
    EXPECT_EQ(submit(spent, Other(spentCode))["errors"], "otp_code: incorrect, 2 tries left");
    EXPECT_EQ(submit(spent, Other(spentCode))["errors"], "otp_code: incorrect, 1 try left");
    EXPECT_EQ(submit(spent, Other(spentCode))["errors"], "otp_code: incorrect, no tries left");
    // Being validated earlier gives no exemption: once the tries are gone, the correct code fails
    // as well.
    Json right = submit(spent, spentCode);
    EXPECT_EQ(right["statusCode"], 800300);
    EXPECT_EQ(right["errors"], "otp_code: no tries left");
}

TEST_F(Otp, ResendGivesANewTokenAndCodeAndRetiresTheOldOnes) {
    Json otp = Post("/api/auth/register/otp", {{"email", "resend@example.org"}});
    std::string oldCode = LastCode("resend@example.org");
    Json resent = Post("/api/auth/register/otp/resend", {{"token", otp["data"]["token"]}});
    ExpectTicketShape(resent);
    EXPECT_NE(resent["data"]["token"], otp["data"]["token"]);
    auto outbox = client->Get("/dev/outbox?email=resend@example.org").json()["data"];
    // Stops the test before outbox[1] is read if the second message is not there.
    ASSERT_EQ(outbox.size(), 2u);
    // The outbox lists the oldest message first, so index 1 holds the resent code.
    std::string newCode = outbox[1]["code"];

    EXPECT_EQ(Post("/api/auth/register/otp/validate",
                   {{"otp_code", oldCode}, {"token", otp["data"]["token"]}})["statusCode"],
              800300);
    // The retired token cannot start another resend either; only the newest token carries the
    // registration on.
    EXPECT_EQ(Post("/api/auth/register/otp/resend", {{"token", otp["data"]["token"]}})["statusCode"], 800300);
    EXPECT_EQ(Post("/api/auth/register/otp/validate",
                   {{"otp_code", newCode}, {"token", resent["data"]["token"]}})["statusCode"],
              800200);
}

TEST_F(Otp, ResendRevivesAnExpiredCodeButOnlyAsOftenAsAllowed) {
    Json otp = Post("/api/auth/register/otp", {{"email", "late@example.org"}});
    std::string token = otp["data"]["token"];
    // Longer than the 120 after which ACodeExpires finds a code expired, so the resends below
    // start from an expired one.
    clock.Advance(200);
    // The test settings allow two resends.
    for (int i = 0; i < 2; ++i) {
        Json resent = Post("/api/auth/register/otp/resend", {{"token", token}});
        ASSERT_EQ(resent["statusCode"], 800200) << resent.dump();
        // Each resend retires the token it was given, so the loop must go on with the new one. The
        // resend count has to pass from token to token: if it began again with each, the third
        // request would be accepted.
        token = resent["data"]["token"];
    }
    Json refused = Post("/api/auth/register/otp/resend", {{"token", token}});
    EXPECT_EQ(refused["statusCode"], 800300);
    EXPECT_EQ(refused["errors"], "token: no resends left");
    // A token that was not issued is refused with the same status as a spent one.
    EXPECT_EQ(Post("/api/auth/register/otp/resend", {{"token", "made-up"}})["statusCode"], 800300);
}

TEST_F(Otp, TheRegistrationWindowClosesAfterValidation) {
    Json otp = Post("/api/auth/register/otp", {{"email", "slow@example.org"}});
    std::string code = LastCode("slow@example.org");
    EXPECT_EQ(Post("/api/auth/register/otp/validate",
                   {{"otp_code", code}, {"token", otp["data"]["token"]}})["statusCode"],
              800200);
    // Validation does not keep a code open for good: the time left for submit has run out by now.
    clock.Advance(300);
    Json late = Post("/api/auth/register/submit", {{"token", otp["data"]["token"]},
                                                   {"otp_code", code},
                                                   {"name", "Slow"},
                                                   {"age", "40"},
                                                   {"gender", "male"}});
    EXPECT_EQ(late["statusCode"], 800300);
    EXPECT_EQ(late["errors"], "otp_code: expired");
}

TEST_F(Otp, CodesAndTokensNeverReachTheLog) {
    // Must exist before the first request, so that the log lines of the whole sign-in are
    // captured.
    Expo::Platform::LogCapture capture;
    Json otp = RequestLogin({{"email", kDemoEmail}});
    std::string code = LastCode(kDemoEmail);
    Json ok = ValidateLogin(otp["data"]["token"], code);
    ASSERT_EQ(ok["statusCode"], 800200);
    std::string log = capture.Joined();
    // Shows that the capture did record the requests. With an empty log, the searches below would
    // succeed without proving anything.
    EXPECT_TRUE(capture.Contains("POST /api/auth/login/validate 200")) << log;
    // The last entry is only the start of the address, so it also catches an address that was
    // logged with its end cut off or masked.
    for (const std::string& secret :
         {code, otp["data"]["token"].get<std::string>(), ok["data"]["access_token"].get<std::string>(),
          service, std::string("visitor@expo")}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    }
}

}  // namespace
