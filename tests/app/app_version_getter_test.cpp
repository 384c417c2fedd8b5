// Fetching the service token and the announced version when connectivity comes up.
#include "app/AppVersionGetter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/InternetChecker.h"
#include "app/VersionDataHolder.h"
#include "app_fixture.h"

namespace {

using namespace Expo::Platform;
using namespace Zelvo::Project::Scripts::App_Version_Check_Scene;
using Zelvo::Assets::Project::Scripts::Auth_Scene::JwtTokenData;
using Zelvo::Project::Scripts::Core::AppManager;
using Zelvo::Project::Scripts::Core::InternetChecker;

// The answer the getter accepts. The statusCode inside the body matters as well as the HTTP
// status: the same call answered with HTTP 200 and 800300 is reported as a token error below.
const char* kToken = R"({"statusCode":800200,"data":{"access_token":"svc"}})";
const char* kVersion =
    R"({"statusCode":800200,"data":{"android_version":"1.3","android_url":"https://store.test/expo"}})";

// Builds the version check scene offline and records each of the getter's three events as a word,
// so a test can check which event came and that it came once.
class AppVersionGetterTest : public AppTest::Fixture {
protected:
    AppVersionGetterTest() {
        CreateHolders();
        // Forced offline before the checker and the getter exist, so that no request goes out
        // until a test turns connectivity on.
        device.ForceReachability(false);
        GameObject& scene = GameObject::Create("Version Check");
        holder = &scene.AddComponent<VersionDataHolder>();
        checker = &scene.AddComponent<InternetChecker>();
        // Keeps the checker watching after its first result, which the loss and return of
        // connectivity in the failure test depends on.
        checker->checkContinuously = true;
        getter = &scene.AddComponent<AppVersionGetter>();
        subs.push_back(getter->appVersionResponseFound.Subscribe([this] { events.push_back("found"); }));
        subs.push_back(
            getter->errorWhileGettingVersionData.Subscribe([this] { events.push_back("version error"); }));
        subs.push_back(getter->errorWhileGettingToken.Subscribe([this] { events.push_back("token error"); }));
    }
    const std::string kTokenUrl = AppTest::Url("/api/token");
    const std::string kVersionUrl = AppTest::Url("/api/current-app-version");

    VersionDataHolder* holder = nullptr;
    InternetChecker* checker = nullptr;
    AppVersionGetter* getter = nullptr;
    std::vector<std::string> events;
    // Declared after events, so the subscriptions are destroyed before the list that their
    // callbacks write to.
    std::vector<Subscription> subs;
};

// The token request has to finish first, because the version request carries its result: "svc"
// from the first answer becomes "Bearer svc" on the second request.
TEST_F(AppVersionGetterTest, WaitsForConnectivityThenFetchesTokenAndVersion) {
    http->Reply(HttpMatch::Exact("POST", kTokenUrl), HttpResponse::FromStatus(200, kToken));
    http->Reply(HttpMatch::Exact("GET", kVersionUrl), HttpResponse::FromStatus(200, kVersion));
    engine.Advance(3);
    EXPECT_TRUE(http->Requests().empty());  // offline: nothing is sent

    device.ForceReachability(true);
    RunUntil([&] { return !events.empty(); });
    EXPECT_EQ(events, (std::vector<std::string>{"found"}));
    ASSERT_EQ(http->Requests().size(), 2u);
    EXPECT_EQ(http->Requests()[1].request.Header("Authorization"), "Bearer svc");
    EXPECT_EQ(http->Requests()[1].request.Header("X-Requested-With"), "XMLHttpRequest");
    EXPECT_EQ(holder->version.data.android_version, "1.3");
    // The store link is copied from the version answer to the AppManager, which sits on a
    // different object from the getter.
    EXPECT_EQ(AppManager::Instance()->androidLink, "https://store.test/expo");
}

TEST_F(AppVersionGetterTest, FailuresKeepTheErrorTextOrReportTheToken) {
    device.ForceReachability(true);
    http->Reply(HttpMatch::Exact("POST", kTokenUrl), HttpResponse::FromStatus(200, kToken));
    http->Reply(HttpMatch::Exact("GET", kVersionUrl), HttpResponse::FromStatus(500, "<html>down</html>"));
    RunUntil([&] { return !events.empty(); });
    EXPECT_EQ(events, (std::vector<std::string>{"version error"}));
    // The body is HTML and not JSON, so the status line is kept as the message instead.
    EXPECT_EQ(holder->version.message, "HTTP/1.1 500 Internal Server Error");

    // Each return of connectivity starts one more token request.
    events.clear();
    http->Reply(HttpMatch::Exact("POST", kTokenUrl),
                HttpResponse::FromStatus(200, R"({"statusCode":800300})"));
    device.ForceReachability(false);
    // Gives the checker time to notice the loss. If connectivity came back before a check, there
    // would be no new return to react to.
    engine.Advance(1.5);
    device.ForceReachability(true);
    RunUntil([&] { return !events.empty(); });
    EXPECT_EQ(events, (std::vector<std::string>{"token error"}));
    // The first round sent a token and a version request, the second a token request alone: 2 + 1
    // = 3. A refused token stops the round before the version is asked for.
    EXPECT_EQ(http->Requests().size(), 3u);
}

TEST_F(AppVersionGetterTest, AGetterGoneBeforeTheTokenAnswerIsNotCalled) {
    // Holds the answers back, so the getter can be destroyed while its request is still open.
    http->Hold(true);
    http->Reply(HttpMatch::Exact("POST", kTokenUrl), HttpResponse::FromStatus(200, kToken));
    device.ForceReachability(true);
    RunUntil([&] { return http->Requests().size() == 1; });
    // The holder and the checker share this object and go with it, so none of the three pointers
    // may be used after this.
    Destroy(&getter->gameObject());  // the scene is left while the token request is out
    Frames(1);
    http->ReleaseAll();
    Frames(5);
    EXPECT_EQ(http->Requests().size(), 1u);  // no version request from a dead getter
    // The token is still stored, because its holder lives on the separate Holders object. Only the
    // getter's follow-up step is dropped.
    EXPECT_TRUE(JwtTokenData::Instance()->HasToken());
}

// The checker stays enabled and connectivity does come up, so the silence is due to the disabled
// getter alone.
TEST_F(AppVersionGetterTest, AnInactiveGetterIgnoresConnectivity) {
    getter->SetEnabled(false);
    device.ForceReachability(true);
    engine.Advance(2);
    EXPECT_TRUE(http->Requests().empty());
}

}  // namespace
