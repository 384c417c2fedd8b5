// Service token, token lifetimes and the refusals every protected route shares.
#include <gtest/gtest.h>

#include "service_test_support.h"

using namespace ServiceTests;

namespace {

// Checks which tokens the HTTP API hands out and accepts, and how it refuses the rest. /api/token
// trades basic credentials for a service token, the sign-in helpers give user tokens, and
// kProtected names the kind each route needs. The Refusals suite runs one bad credential per case
// over that whole table, while a TokenEndpoint test runs the right kinds over it. Lifetimes are
// tested by moving the fixture's clock, so it matters whether a token is taken before or after an
// advance.
class TokenEndpoint : public ExhibitionFixture {};

TEST_F(TokenEndpoint, RightCredentialsGiveAServiceTokenWithItsLifetime) {
    auto r = client->PostEmpty("/api/token", Basic(kAppUser, kAppPassword));
    ASSERT_EQ(r.status, 200);
    Json j = r.json();
    // The outcome is in the body: a refused login below also has HTTP status 200 and differs in
    // statusCode and data.
    EXPECT_EQ(j["statusCode"], 800200);
    ASSERT_TRUE(j["data"]["access_token"].is_string());
    EXPECT_GE(j["data"]["access_token"].get<std::string>().size(), 40u);
    EXPECT_EQ(j["data"]["expires_in"], 600);
    // Every call hands out a new token.
    EXPECT_NE(ServiceToken(), j["data"]["access_token"].get<std::string>());
}

TEST_F(TokenEndpoint, WrongCredentialsAreRejectedInTheBody) {
    // The prefix row guards against a comparison that stops at the shorter string, and the last
    // rows against a header that cannot be split into user and password.
    const std::vector<std::pair<const char*, Headers>> cases = {
        {"wrong password", Basic(kAppUser, "nope")},
        {"wrong user", Basic("someone", kAppPassword)},
        {"password as prefix", Basic(kAppUser, std::string(kAppPassword).substr(0, 4))},
        {"empty password", Basic(kAppUser, "")},
        {"no header", {}},
        {"bearer scheme", {{"Authorization", "Bearer abc"}}},
        {"not base64", {{"Authorization", "Basic %%%%"}}},
        {"no colon", {{"Authorization", "Basic dGVzdC1hcHA="}}},
    };
    for (const auto& [name, headers] : cases) {
        SCOPED_TRACE(name);
        auto r = client->PostEmpty("/api/token", headers);
        ASSERT_EQ(r.status, 200);
        Json j = r.json();
        EXPECT_EQ(j["statusCode"], 800300);
        EXPECT_TRUE(j["data"].is_null());
    }
}

TEST_F(TokenEndpoint, AnEmptyPostWithoutContentLengthIsAnsweredAtOnce) {
    // Some HTTP clients send a bodiless POST without any length header.
    auto r = client->Send("POST", "/api/token", Basic(kAppUser, kAppPassword));
    ASSERT_FALSE(r.transportError);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.json()["statusCode"], 800200);
}

TEST_F(TokenEndpoint, ServiceTokenExpiresAfterItsLifetime) {
    std::string token = ServiceToken();
    // The edge is exact: 600 seconds are promised, the token works at 599 and is refused at 600.
    clock.Advance(599);
    EXPECT_EQ(client->Get("/api/countries", Bearer(token)).status, 200);
    clock.Advance(1);
    auto r = client->Get("/api/countries", Bearer(token));
    EXPECT_EQ(r.status, 401);
    EXPECT_EQ(r.json()["detail"], "The token has expired.");
    EXPECT_EQ(client->Get("/api/countries", Bearer(ServiceToken())).status, 200);
}

TEST_F(TokenEndpoint, UserTokenExpiresAfterItsLifetime) {
    std::string token = SignInByPhone(kDemoDial, kDemoPhone);
    // The same edge for a user token, which lives 3600 seconds.
    clock.Advance(3599);
    EXPECT_EQ(client->PostEmpty("/api/auth/me", Bearer(token)).status, 200);
    clock.Advance(1);
    EXPECT_EQ(client->PostEmpty("/api/auth/me", Bearer(token)).status, 401);
    // An expired token cannot be refreshed either.
    EXPECT_EQ(client->PostEmpty("/api/auth/refresh", Bearer(token)).status, 401);
}

// Every protected route and the token it needs.
struct Protected {
    const char* method;
    const char* path;
    bool user;  // needs the user's own token; otherwise the service token
};

// Both table-driven tests walk this list from top to bottom, so a route missing from it is tested
// by neither. The refresh route comes before the other user routes, which in the right-kind test
// then run with the token it returned.
const Protected kProtected[] = {
    {"GET", "/api/current-app-version", false},
    {"POST", "/api/auth/login/otp", false},
    {"POST", "/api/auth/login/validate", false},
    {"POST", "/api/auth/register/otp", false},
    {"POST", "/api/auth/register/otp/resend", false},
    {"POST", "/api/auth/register/otp/validate", false},
    {"POST", "/api/auth/register/submit", false},
    {"GET", "/api/countries", false},
    {"GET", "/api/events?type=webinars", false},
    {"GET", "/api/upcoming-event?type=concert", false},
    {"GET", "/api/exhibitors", false},
    {"GET", "/api/exhibitor-category/bpo", false},
    {"POST", "/api/live-multiplayer-users", false},
    {"GET", "/api/branding-assets", false},
    {"POST", "/api/auth/refresh", true},
    {"POST", "/api/auth/me", true},
    {"POST", "/api/account/updateCharacterData", true},
    {"POST", "/api/account/profile/update", true},
    {"POST", "/api/contact-share", true},
    {"POST", "/api/analytics/send", true},
    {"GET", "/api/account/events", true},
    {"POST", "/api/account/events/update", true},
};

enum class Credential { Missing, WrongScheme, EmptyBearer, Unknown, Expired, OtherKind };

struct RefusalCase {
    const char* name;
    Credential credential;
    // Null where the exact text is left open; then any string passes.
    const char* detail;
};

class Refusals : public ExhibitionFixture, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusals, EveryProtectedRouteAnswers401WithAnErrorMessage) {
    const RefusalCase& c = GetParam();
    std::string user = SignInByPhone(kDemoDial, kDemoPhone);
    std::string service = ServiceToken();
    // One token of each kind has to expire, since a route is tried with the kind it needs. The
    // advance of 3600 seconds reaches the end of both lifetimes.
    std::string expiredService = ServiceToken();
    std::string expiredUser = SignInByEmail(kDemoEmail);
    // The fresh tokens are taken after the advance, so only the first two have expired.
    clock.Advance(3600);
    user = SignInByPhone(kDemoDial, kDemoPhone);
    service = ServiceToken();
    for (const Protected& route : kProtected) {
        SCOPED_TRACE(std::string(route.method) + " " + route.path);
        Headers headers;
        switch (c.credential) {
            case Credential::Missing:
                break;
            case Credential::WrongScheme:
                headers = Basic(kAppUser, kAppPassword);
                break;
            case Credential::EmptyBearer:
                headers = {{"Authorization", "Bearer "}};
                break;
            case Credential::Unknown:
                headers = Bearer("not-a-token-we-issued");
                break;
            case Credential::Expired:
                // The kind matches the route, so age is the one thing wrong with the token.
                headers = Bearer(route.user ? expiredUser : expiredService);
                break;
            case Credential::OtherKind:
                // A fresh token, swapped in kind, so a valid token of the wrong sort is what gets
                // refused.
                headers = Bearer(route.user ? service : user);
                break;
        }
        auto r = std::string(route.method) == "GET" ? client->Get(route.path, headers)
                                                    : client->PostEmpty(route.path, headers);
        ASSERT_FALSE(r.transportError);
        EXPECT_EQ(r.status, 401);
        Json j = r.json();
        EXPECT_EQ(j["message"], "Unauthenticated.");
        if (c.detail) {
            EXPECT_EQ(j["detail"], c.detail);
        } else {
            EXPECT_TRUE(j["detail"].is_string());
        }
    }
}

// The lambda names the cases in the test output. GoogleTest allows letters, digits and underscores
// there and needs the names unique, hence wrong_scheme and not a spaced name.
INSTANTIATE_TEST_SUITE_P(
    AllRoutes, Refusals,
    ::testing::Values(RefusalCase{"missing", Credential::Missing, "The Authorization header is missing."},
                      RefusalCase{"wrong_scheme", Credential::WrongScheme,
                                  "The Authorization header must use the Bearer scheme."},
                      RefusalCase{"empty_bearer", Credential::EmptyBearer, "The bearer token is empty."},
                      RefusalCase{"unknown", Credential::Unknown, "The token is invalid."},
                      RefusalCase{"expired", Credential::Expired, "The token has expired."},
                      RefusalCase{"other_kind", Credential::OtherKind, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TokenEndpoint, TheRightTokenKindPassesEveryProtectedRoute) {
    std::string user = SignInByPhone(kDemoDial, kDemoPhone);
    std::string service = ServiceToken();
    for (const Protected& route : kProtected) {
        SCOPED_TRACE(std::string(route.method) + " " + route.path);
        Headers headers = Bearer(route.user ? user : service);
        auto r = std::string(route.method) == "GET" ? client->Get(route.path, headers)
                                                    : client->PostEmpty(route.path, headers);
        // The requests carry no fields, so a route may still refuse the content in statusCode.
        // HTTP 200 shows that the token was accepted, and no particular code is expected.
        EXPECT_EQ(r.status, 200);
        EXPECT_TRUE(r.json().contains("statusCode"));
        // The routes after this one use the token that refresh returned instead of the one sent to
        // it.
        if (std::string(route.path) == "/api/auth/refresh") {
            user = r.json()["data"]["access_token"];
        }
    }
}

TEST_F(TokenEndpoint, UnknownRoutesAndMethodsAreRefusedPlainly) {
    std::string service = ServiceToken();
    // A known path with the wrong method gives 405, an unknown path 404. The category route
    // without a name counts as unknown.
    EXPECT_EQ(client->Get("/api/nothing-here", Bearer(service)).status, 404);
    EXPECT_EQ(client->Get("/api/token").status, 405);
    EXPECT_EQ(client->PostEmpty("/api/countries", Bearer(service)).status, 405);
    EXPECT_EQ(client->Get("/api/exhibitor-category/", Bearer(service)).status, 404);
}

}  // namespace
