// Injected failures per route, set through the developer route or the settings,
// and the loopback-only rule of the developer routes.
#include <gtest/gtest.h>

#include <thread>

#include "exhibition/exhibition_api.h"
#include "service_test_support.h"

using namespace ServiceTests;
using Expo::Services::Exhibition::FaultSpec;

namespace {

// Sends requests to a test server to check that an injected fault replaces the answer of the
// routes it matches and leaves other routes alone. A fault goes in through the developer route or
// the server settings, stays in the server's list, and shows up in the next matching request. The
// tests therefore set the fault first, call the route, and then clear the fault or read what is
// left of it. The last groups check who may use the developer routes: two tests call the address
// check and the API object directly, because a real test connection cannot choose its peer
// address.
class Faults : public ServiceTokenFixture {
protected:
    // The fault stays on the server, so it affects the requests made after this call. A failed
    // ASSERT_EQ leaves only this helper; the calling test carries on and reports its own failures
    // as well.
    void SetFault(const std::string& json) {
        Json j = client->PostJson("/dev/fault", json).json();
        ASSERT_EQ(j["statusCode"], 800200) << j.dump();
    }
    Reply Countries() { return client->Get("/api/countries", Bearer(service)); }
};

struct FaultKind {
    const char* name;
    const char* fault;
    // When true, no reply is expected, and the test skips the checks of status, contentType and
    // json; the drop row fills those with placeholders.
    bool transportError;
    int status;
    // Compared as a prefix, so a charset after the media type does not matter.
    const char* contentType;
    bool json;  // the body parses as JSON
};

class FaultKinds : public Faults, public ::testing::WithParamInterface<FaultKind> {};

// Each row sets one fault on /api/countries, checks the replaced answer, checks that
// /api/exhibitors is untouched, then clears the fault and expects the normal answer again.
TEST_P(FaultKinds, ReplaceTheAnswerOfTheirRouteOnly) {
    const FaultKind& k = GetParam();
    SetFault(k.fault);
    Reply r = Countries();
    EXPECT_EQ(r.transportError, k.transportError);
    if (!k.transportError) {
        EXPECT_EQ(r.status, k.status);
        // Cuts the received type to the expected length: "text/html; charset=utf-8" is cut to its
        // first 9 characters and equals "text/html".
        EXPECT_EQ(r.contentType.substr(0, std::string(k.contentType).size()), k.contentType);
        // With false as third argument, parse returns a discarded value for bad input instead of
        // throwing. An empty body is also discarded, which is why the empty_401 row expects json
        // to be false.
        EXPECT_EQ(!Json::parse(r.body, nullptr, false).is_discarded(), k.json) << r.body;
    }
    // Other routes answer as usual.
    EXPECT_EQ(client->Get("/api/exhibitors", Bearer(service)).json()["statusCode"], 800200);
    // Clearing brings the route back.
    EXPECT_EQ(client->PostForm("/dev/fault/clear", {{"route", "/api/countries"}}).json()["statusCode"],
              800200);
    EXPECT_EQ(Countries().json()["statusCode"], 800200);
}

// Rows that give no status, such as invalid_json and delay, expect 200: the fault changes only
// what it names. The lambda turns the name field into the test name suffix, so names must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, FaultKinds,
    ::testing::Values(FaultKind{"status", R"({"route":"/api/countries","status":503})", false, 503,
                                "application/json", true},
                      FaultKind{"html", R"({"route":"/api/countries","status":502,"body":"html"})", false,
                                502, "text/html", false},
                      FaultKind{"invalid_json", R"({"route":"/api/countries","body":"invalid_json"})", false,
                                200, "application/json", false},
                      FaultKind{"empty_401", R"({"route":"/api/countries","status":401,"body":"empty"})",
                                false, 401, "application/json", false},
                      FaultKind{"drop", R"({"route":"/api/countries","drop":true})", true, 0, "", false},
                      FaultKind{"delay", R"({"route":"/api/countries","delay_ms":30})", false, 200,
                                "application/json", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Faults, AnInjectedFailureRunsNothingBehindIt) {
    SetFault(R"({"route":"/api/auth/login/otp","status":500})");
    auto r = client->PostForm("/api/auth/login/otp", {{"email", kDemoEmail}}, Bearer(service));
    EXPECT_EQ(r.status, 500);
    // No code in the outbox shows that the login handler did not run. The address here must stay
    // the one in kDemoEmail, or the list would be empty for the wrong reason.
    EXPECT_TRUE(client->Get("/dev/outbox?email=visitor@expo.example.com").json()["data"].empty());
}

// Follows the count down: 2 when set, 1 after the first failure, and gone after the second, so the
// third request gets 200. Reading /dev/faults uses up no count.
TEST_F(Faults, ACountedFaultEndsByItself) {
    SetFault(R"({"route":"/api/countries","status":500,"times":2})");
    EXPECT_EQ(Countries().status, 500);
    EXPECT_EQ(client->Get("/dev/faults").json()["data"][0]["times"], 1);
    EXPECT_EQ(Countries().status, 500);
    EXPECT_EQ(Countries().status, 200);
    EXPECT_TRUE(client->Get("/dev/faults").json()["data"].empty());
}

TEST_F(Faults, PrefixRoutesAndMethodsNarrowWhereAFaultApplies) {
    SetFault(R"({"route":"/api/exhibitor-category/*","status":502,"body":"html"})");
    EXPECT_EQ(client->Get("/api/exhibitor-category/bpo", Bearer(service)).status, 502);
    // The query string takes no part in matching; the prefix is compared with the path alone.
    EXPECT_EQ(client->Get("/api/exhibitor-category/e-commerce?exhibitor=x", Bearer(service)).status, 502);
    EXPECT_EQ(client->Get("/api/exhibitors", Bearer(service)).status, 200);
    // An exact route wins over a prefix.
    SetFault(R"({"route":"/api/exhibitor-category/bpo","status":503})");
    EXPECT_EQ(client->Get("/api/exhibitor-category/bpo", Bearer(service)).status, 503);

    // A fault limited to GET leaves a POST to the same path alone.
    SetFault(R"({"route":"/api/live-multiplayer-users","method":"GET","status":500})");
    EXPECT_EQ(client->PostEmpty("/api/live-multiplayer-users", Bearer(service)).status, 200);

    // Faults reach the token endpoint too, before any credential check.
    SetFault(R"({"route":"/api/token","drop":true})");
    EXPECT_TRUE(client->PostEmpty("/api/token", Basic(kAppUser, kAppPassword)).transportError);

    // A clear without a route removes all the faults set above. The next request shows that both
    // the exact fault and the prefix fault are gone, since either would still spoil the answer.
    EXPECT_EQ(client->PostJson("/dev/fault/clear", "{}").json()["message"], "All faults cleared.");
    EXPECT_EQ(client->Get("/api/exhibitor-category/bpo", Bearer(service)).status, 200);
}

TEST_F(Faults, FormFieldsSetAFaultToo) {
    Json j =
        client->PostForm("/dev/fault", {{"route", "/api/countries"}, {"status", "502"}, {"body", "html"}})
            .json();
    ASSERT_EQ(j["statusCode"], 800200) << j.dump();
    EXPECT_EQ(Countries().status, 502);
    // In order: a route with no effect named, a status that is not a number, an unknown body kind,
    // and an effect without a route. Each must be refused.
    for (const Fields& bad : std::vector<Fields>{{{"route", "/api/countries"}},
                                                 {{"route", "/api/countries"}, {"status", "abc"}},
                                                 {{"route", "/api/countries"}, {"body", "xml"}},
                                                 {{"status", "500"}}}) {
        EXPECT_EQ(client->PostForm("/dev/fault", bad).json()["statusCode"], 800422);
    }
}

TEST_F(Faults, DeveloperRoutesAreNeverFaulted) {
    SetFault(R"({"route":"/dev/*","drop":true})");
    SetFault(R"({"route":"/*","status":500})");
    EXPECT_EQ(client->Get("/dev/faults").status, 200);
    EXPECT_EQ(Countries().status, 500);
}

TEST_F(Faults, FaultsFromTheSettingsApplyFromTheStart) {
    auto settings = TestSettings();
    FaultSpec f;
    f.route = "/api/events";
    f.status = 502;
    f.body = FaultSpec::Body::Html;
    settings.faults.push_back(f);
    Restart(settings);
    // The token held so far came from the server before the restart, so a new one is fetched for
    // the request below.
    service = ServiceToken();
    EXPECT_EQ(client->Get("/api/events?type=webinars", Bearer(service)).status, 502);
}

TEST_F(Faults, StoppingTheServerEndsALongDelay) {
    // If the delay were not interrupted, Stop() would wait ten minutes and the test would time out.
    SetFault(R"({"route":"/api/countries","delay_ms":600000})");
    // Written by the request thread and read here only after join(), which orders the two accesses
    // without a lock.
    Reply delayed;
    std::thread request([&] {
        TestClient own(server->Port());  // a client of its own: one client sends one request at a time
        delayed = own.Get("/api/countries", Bearer(service));
    });
    // Wait until the request is inside its delay, boundedly.
    bool waiting = false;
    // Gives up after 500 rounds of 10 ms, about five seconds plus the time of the requests. The
    // hit is counted when the delay begins, not when it ends, so it can be seen while the request
    // is still held.
    for (int i = 0; i < 500 && !waiting; ++i) {
        waiting = client->Get("/dev/faults").json()["data"][0]["hits"] == 1;
        if (!waiting) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // EXPECT rather than ASSERT: leaving the test here would destroy a thread that is still
    // joinable, which ends the whole process.
    EXPECT_TRUE(waiting) << "the delayed request never reached the server";
    // Must come before join(), which would otherwise sit out the full delay.
    server->Stop();
    request.join();
    // Either outcome is fine: the connection is cut, or the shortened delay lets the normal answer
    // through.
    EXPECT_TRUE(delayed.transportError || delayed.status == 200);
}

TEST(LoopbackPeers, OnlyLoopbackAddressesCount) {
    using Expo::Services::Exhibition::IsLoopbackPeer;
    for (const char* yes : {"127.0.0.1", "127.1.2.3", "::1", "::ffff:127.0.0.1"}) {
        EXPECT_TRUE(IsLoopbackPeer(yes)) << yes;
    }
    // The text must be a whole numeric address. A good start is not enough ("127.0.0.1.evil"), 256
    // is no valid octet, host names are not resolved, and an IPv4-mapped address is judged by the
    // IPv4 part.
    for (const char* no : {"", "10.0.0.1", "192.0.2.7", "128.0.0.1", "127.0.0.256", "::2", "::ffff:10.0.0.1",
                           "127.0.0.1.evil", "localhost"}) {
        EXPECT_FALSE(IsLoopbackPeer(no)) << no;
    }
}

TEST(DeveloperRoutes, AreRefusedToPeersOffThisMachine) {
    Expo::Services::UserStore users(":memory:");
    auto settings = ExhibitionFixture::TestSettings();
    FakeClock clock(kStartTime);
    Expo::Services::Exhibition::ExhibitionApi api(settings, users, clock.AsClock());
    for (const char* path : {"/dev/outbox", "/dev/analytics", "/dev/contact-shares", "/dev/faults"}) {
        Expo::Services::Exhibition::ApiRequest req;
        req.method = "GET";
        req.path = path;
        req.query = {{"contact", kDemoContact}};
        req.peer = "192.0.2.7";
        auto refused = api.Handle(req);
        EXPECT_EQ(refused.status, 403) << path;
        EXPECT_EQ(Json::parse(refused.body)["message"], "Forbidden");
        // Only the peer changes between the two calls, so the 403 above can come from nothing else
        // in the request.
        req.peer = "127.0.0.1";
        EXPECT_EQ(api.Handle(req).status, 200) << path;
    }
    Expo::Services::Exhibition::ApiRequest set;
    set.method = "POST";
    set.path = "/dev/fault";
    set.body = R"({"route":"/api/countries","drop":true})";
    // An IPv4-mapped address outside loopback, to show that the mapped form alone opens nothing.
    set.peer = "::ffff:198.51.100.1";
    EXPECT_EQ(api.Handle(set).status, 403);
}

TEST_F(Faults, DeveloperRoutesCanBeSwitchedOff) {
    auto settings = TestSettings();
    settings.devRoutes = false;
    Restart(settings);
    // Switched off, the routes answer 404 as if they did not exist, unlike the 403 for a refused
    // peer. %2B is an encoded plus; a bare plus in a query can be read as a space.
    for (const char* path : {"/dev/outbox?contact=%2B8801711000000", "/dev/faults", "/dev/analytics"}) {
        EXPECT_EQ(client->Get(path).status, 404) << path;
    }
    EXPECT_EQ(client->PostJson("/dev/fault", R"({"route":"/api/countries","drop":true})").status, 404);
}

}  // namespace
