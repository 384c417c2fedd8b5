// The service token: the request with the app's Basic credentials, what an answer
// does to the held token, the two caller styles, and a second holder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/BackendRequest.h"
#include "app_fixture.h"
#include "platform/log.h"
#include "support/case_name.h"

namespace {

using namespace Expo::Platform;
using namespace Zelvo::Project::Scripts::Core;
using Zelvo::Assets::Project::Scripts::Auth_Scene::JwtTokenData;
using Zelvo::Project::Scripts::Auth_Scene::Jwt::GetJwtToken;

// One row of the table: the two credentials and the complete header value expected for them,
// scheme prefix included. Two rows share the user "app-user", so the naming function gets the row
// index as well as the name.
struct BasicCase {
    std::string user;
    std::string password;
    std::string header;
};

class BasicAuthorizationTest : public testing::TestWithParam<BasicCase> {};

// User and password are joined by a colon and encoded as one piece, with no escaping. For "a" and
// "b:c" the input is "a:b:c": the bytes "a:b" give YTpi and the remaining ":c" gives OmM= with one
// padding sign.
TEST_P(BasicAuthorizationTest, EncodesUserColonPassword) {
    EXPECT_EQ(BasicAuthorization(GetParam().user, GetParam().password), GetParam().header);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BasicAuthorizationTest,
    testing::Values(BasicCase{"app-user", "app-secret", "Basic YXBwLXVzZXI6YXBwLXNlY3JldA=="},
                    // An empty password still sends the colon.
                    BasicCase{"app-user", "", "Basic YXBwLXVzZXI6"}, BasicCase{"a", "b:c", "Basic YTpiOmM="}),
    [](const auto& info) { return TestSupport::CaseName(info.param.user, info.index); });

// Runs each test with the token holders already in place and offers one helper that performs a
// complete fetch. Replies are scripted through the base fixture's http object.
class JwtTokenTest : public AppTest::Fixture {
protected:
    // The holders must exist before a test body runs, because Request() dereferences both the
    // instance and its _getJwtToken.
    JwtTokenTest() {
        CreateHolders();
        Frames(1);  // holders started
    }
    GetJwtToken& Request() { return *JwtTokenData::Instance()->_getJwtToken; }
    const std::string kTokenUrl = AppTest::Url("/api/token");

    // Fetches once against `reply`; returns "success" or "fail".
    std::string Fetch(HttpResponse reply) {
        // The reply is queued before GetToken runs, so the POST finds its answer waiting. It
        // matches only this method and URL.
        http->Reply(HttpMatch::Exact("POST", kTokenUrl), std::move(reply));
        std::string outcome;
        // Both callbacks write to a local by reference, so the function waits for one of them
        // before it returns. The empty string means "not answered yet", which works because both
        // outcomes are non-empty.
        Request().GetToken([&] { outcome = "success"; }, [&] { outcome = "fail"; });
        RunUntil([&] { return !outcome.empty(); });
        return outcome;
    }
};

TEST_F(JwtTokenTest, PostsWithBasicCredentialsAndTakesTheToken) {
    // Capturing starts before the fetch so that the checks at the end cover sending, answering and
    // storing the token.
    LogCapture log;
    EXPECT_EQ(
        Fetch(HttpResponse::FromStatus(
            200,
            R"({"statusCode":800200,"message":"ok","data":{"access_token":"svc-1","expires_in":3600}})")),
        "success");
    const HttpRequest& sent = http->Last()->request;
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.url, kTokenUrl);
    // The credentials travel in the header alone; the JSON content type is sent even though there
    // is no body.
    EXPECT_TRUE(sent.body.empty());
    // Stops the test here on a different count, since the lines below index the headers. It also
    // pins that no further header is sent, and the indexes pin the order.
    ASSERT_EQ(sent.headers.size(), 3u);
    EXPECT_EQ(sent.headers[0].name, "Authorization");
    EXPECT_EQ(sent.headers[0].value, "Basic YXBwLXVzZXI6YXBwLXNlY3JldA==");
    EXPECT_EQ(sent.headers[1].name, "X-Requested-With");
    EXPECT_EQ(sent.headers[1].value, "XMLHttpRequest");
    EXPECT_EQ(sent.headers[2].name, "Content-Type");
    EXPECT_EQ(sent.headers[2].value, "application/json");
    EXPECT_EQ(JwtTokenData::Instance()->jwtTokenResponse.data.access_token, "svc-1");
    EXPECT_TRUE(JwtTokenData::Instance()->HasToken());

    // Later service requests carry it.
    EXPECT_EQ(BackendRequest::Get(AllUrls::VersionUrl).ServiceToken().Build().Header("Authorization"),
              "Bearer svc-1");
    // Neither the token nor the password may reach the log. The encoded header is checked too,
    // because Base64 can be turned straight back into the password.
    EXPECT_FALSE(log.Contains("svc-1"));
    EXPECT_FALSE(log.Contains("app-secret"));
    EXPECT_FALSE(log.Contains("YXBwLXVzZXI6YXBwLXNlY3JldA=="));
}

// The rejection arrives with HTTP 200 and valid JSON, so the answer is stored whole over the old
// one. It has no data, which leaves the token empty, while its statusCode stays readable for
// callers.
TEST_F(JwtTokenTest, ARejectionReplacesTheTokenAndFails) {
    ASSERT_EQ(Fetch(HttpResponse::FromStatus(200, R"({"statusCode":800200,"data":{"access_token":"old"}})")),
              "success");
    EXPECT_EQ(Fetch(HttpResponse::FromStatus(200, R"({"statusCode":800300,"message":"bad credentials"})")),
              "fail");
    EXPECT_FALSE(JwtTokenData::Instance()->HasToken());
    EXPECT_EQ(JwtTokenData::Instance()->jwtTokenResponse.statusCode, 800300);
}

// An answer is stored only after the HTTP status and the JSON parse have both passed. The 401
// shows this best: its body is valid JSON with code 800300, yet it doesn't displace the held
// token.
TEST_F(JwtTokenTest, TransportFailureAndInvalidJsonKeepTheHeldToken) {
    ASSERT_EQ(Fetch(HttpResponse::FromStatus(200, R"({"statusCode":800200,"data":{"access_token":"old"}})")),
              "success");
    EXPECT_EQ(Fetch(HttpResponse::FromStatus(401, R"({"statusCode":800300})")), "fail");
    EXPECT_EQ(Fetch(HttpResponse::FromStatus(200, "<html>oops</html>")), "fail");
    EXPECT_EQ(Fetch(HttpResponse::Failed("Could not resolve host")), "fail");
    // One check after all three failures is enough, since a token cleared by any of them would
    // still be missing here.
    EXPECT_EQ(JwtTokenData::Instance()->jwtTokenResponse.data.access_token, "old");
}

TEST_F(JwtTokenTest, ReuseIfPresentFetchesOnlyWithoutAToken) {
    // No token yet: fetch, continue on success.
    http->Reply(HttpMatch::Exact("POST", kTokenUrl),
                HttpResponse::FromStatus(200, R"({"statusCode":800200,"data":{"access_token":"svc"}})"));
    std::vector<std::string> steps;
    JwtTokenData::ReuseOrFetch([&] { steps.push_back("ready"); }, [&] { steps.push_back("fail"); });
    // With no token held, the callback waits for the answer and doesn't run inside the call.
    EXPECT_TRUE(steps.empty());
    RunUntil([&] { return !steps.empty(); });
    EXPECT_EQ(steps, (std::vector<std::string>{"ready"}));
    EXPECT_EQ(http->Requests().size(), 1u);

    // Present: at once, no request.
    JwtTokenData::ReuseOrFetch([&] { steps.push_back("ready at once"); }, [&] { steps.push_back("fail"); });
    // No frame runs between the call and this check, so the callback must have run inside
    // ReuseOrFetch.
    EXPECT_EQ(steps.back(), "ready at once");
    EXPECT_EQ(http->Requests().size(), 1u);

    // An 800200 answer without data leaves no token: the next reuse fetches again, and
    // a failed fetch goes to the failure path.
    ASSERT_EQ(Fetch(HttpResponse::FromStatus(200, R"({"statusCode":800200})")), "success");
    EXPECT_FALSE(JwtTokenData::Instance()->HasToken());
    http->Reply(HttpMatch::Exact("POST", kTokenUrl), HttpResponse::FromStatus(503, ""));
    JwtTokenData::ReuseOrFetch([&] { steps.push_back("ready"); }, [&] { steps.push_back("fail"); });
    // The last step is still "ready at once" when this wait begins, so it ends on the new entry
    // only.
    RunUntil([&] { return steps.back() == "fail"; });
    // Three requests: the first fetch, the one through Fetch and the one answered with 503. The
    // reuse of a held token added none.
    EXPECT_EQ(http->Requests().size(), 3u);
}

TEST_F(JwtTokenTest, ASecondHolderRemovesItselfAndTheFirstKeepsItsToken) {
    ASSERT_EQ(
        Fetch(HttpResponse::FromStatus(200, R"({"statusCode":800200,"data":{"access_token":"first"}})")),
        "success");
    // Kept to compare identity after the scene change, and read again at the end of the test.
    JwtTokenData* first = JwtTokenData::Instance();

    // A later scene with its own holder object, then a scene change.
    SceneManager::Register("Next", [](Scene) {
        GameObject& go = GameObject::Create("Token Holder");
        go.AddComponent<GetJwtToken>();
        go.AddComponent<JwtTokenData>();
    });
    SceneManager::LoadSceneAsync("Next");
    RunUntil([] { return SceneManager::GetActiveScene().name() == "Next"; });
    // Gives the new scene's components time to start and the duplicate holder time to be removed.
    Frames(2);
    EXPECT_EQ(JwtTokenData::Instance(), first);
    EXPECT_EQ(JwtTokenData::Instance()->jwtTokenResponse.data.access_token, "first");
    GameObject* second = GameObject::Find("Token Holder");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetComponent<JwtTokenData>(), nullptr);
    EXPECT_NE(second->GetComponent<GetJwtToken>(), nullptr);  // only the holder went

    // The first holder survived the single load.
    EXPECT_EQ(
        Fetch(HttpResponse::FromStatus(200, R"({"statusCode":800200,"data":{"access_token":"again"}})")),
        "success");
    EXPECT_EQ(first->jwtTokenResponse.data.access_token, "again");
}

// Callbacks belong to their own request: a second GetToken neither replaces the first caller's
// pair nor shares its answer.
TEST_F(JwtTokenTest, TwoCallersBeforeTheAnswersEachHearTheirOwnOnce) {
    // Holding the answers keeps both requests open at once. The replies are used in queue order,
    // so the first request gets the 200 and the second the 500.
    http->Hold(true);
    http->Reply(HttpMatch::Exact("POST", kTokenUrl),
                HttpResponse::FromStatus(200, R"({"statusCode":800200,"data":{"access_token":"a"}})"));
    http->Reply(HttpMatch::Exact("POST", kTokenUrl), HttpResponse::FromStatus(500, "down"));
    std::vector<std::string> calls;
    Request().GetToken([&] { calls.push_back("first"); }, [&] { calls.push_back("first fail"); });
    Request().GetToken([&] { calls.push_back("second"); }, [&] { calls.push_back("second fail"); });
    http->ReleaseAll();
    RunUntil([&] { return calls.size() == 2; });
    // Extra frames after both answers would expose a callback that runs twice.
    Frames(5);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second fail"}));
}

}  // namespace
