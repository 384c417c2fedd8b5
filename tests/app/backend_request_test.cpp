// The backend request pattern: what goes out, how answers are classified, which
// error record a failure fills, and who is called back.
#include "app/BackendRequest.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app_fixture.h"

namespace {

using namespace Expo::Platform;
using namespace Zelvo::Project::Scripts::Core;
using Zelvo::Assets::Project::Scripts::Auth_Scene::JwtTokenData;
using Zelvo::Project::Scripts::Auth_Scene::UserInfo;

struct ProbeData {
    std::string value;
};
EXPO_RECORD(ProbeData, value)

struct ProbeResponse {
    // A body that has no statusCode leaves this at 0, which is not 800200. That is how the
    // StatusMissing row gets its failure although its JSON parses.
    std::int32_t statusCode = 0;
    std::string message;
    ProbeData data;
};
EXPO_RECORD(ProbeResponse, statusCode, message, data)

// A request component of the usual shape, with both callback styles.
class ProbeRequest : public Component {
public:
    ProbeResponse probeResponse;
    // Counts the runs of the store step, so a test can tell a record that was stored again from
    // one that was never touched, even if both hold the same values.
    int stores = 0;
    // Copied into the call description when a call starts, so it has to be set before HeldCall or
    // PerCallCall. Left empty, a failure writes no error record.
    FailureBookkeeping::Fn bookkeeping;
    StatusTest statusTest = StatusTest::Success800200;

    // Both callbacks go into members, and the running call is tied to those members instead of to
    // this caller. A second call made while the first is under way overwrites the pair, so both
    // completions then reach the second caller.
    void HeldCall(Callback onSuccessCallback, Callback onFailCallback) {
        _onSuccess = std::move(onSuccessCallback);
        _onFail = std::move(onFailCallback);
        // The members have to be filled before this line, because the request goes out while
        // StartCoroutine is still running.
        StartCoroutine(ProbeCo(Callbacks::Held(_onSuccess, _onFail)));
    }
    // The pair moves into the call itself and no member is touched, so overlapping calls on one
    // component each answer their own caller.
    void PerCallCall(Callback onSuccessCallback, Callback onFailCallback) {
        StartCoroutine(ProbeCo(Callbacks::PerCall(std::move(onSuccessCallback), std::move(onFailCallback))));
    }

private:
    // An ordinary function that returns the task RunBackendCall makes; it has no co_await of its
    // own. The store step captures this, so it may only run while the component lives. The tests
    // reach it through StartCoroutine, which ties the task to the component.
    Task ProbeCo(Callbacks callbacks) {
        return RunBackendCall<ProbeResponse>({
            .request = BackendRequest::Post(AllUrls::InfoUrl).UserToken().XRequestedWith(),
            .store =
                [this](ProbeResponse r) {
                    // The parsed record replaces the kept one as a whole. Members that the body
                    // leaves out therefore come back as defaults and do not keep their earlier
                    // values.
                    probeResponse = std::move(r);
                    ++stores;
                },
            .callbacks = std::move(callbacks),
            .onTransportFailure = bookkeeping,
            .statusTest = statusTest,
        });
    }
    Callback _onSuccess;
    Callback _onFail;
};

class BackendRequestTest : public AppTest::Fixture {
protected:
    BackendRequestTest() {
        // The holders have to exist before UserInfo::Instance() is read below, since it yields
        // null when there is no holder.
        CreateHolders();
        probe = &GameObject::Create("Probe").AddComponent<ProbeRequest>();
        user = UserInfo::Instance();
    }

    // Sends one held call answered by `reply`; returns "success", "fail" or "none".
    std::string CallOnce(HttpResponse reply) {
        // The reply is queued before the call because the request is sent within HeldCall, not in
        // a later frame.
        http->ReplyNext(std::move(reply));
        std::string outcome = "none";
        // Both lambdas write to a local by reference, so this function has to wait for the outcome
        // before it returns. A late callback of the other kind during the two extra frames would
        // overwrite the text and show up in the caller's comparison.
        probe->HeldCall([&] { outcome = "success"; }, [&] { outcome = "fail"; });
        RunUntil([&] { return outcome != "none"; });
        Frames(2);  // nothing else arrives later
        return outcome;
    }

    ProbeRequest* probe = nullptr;
    // Read once in the constructor. A test that destroys the holder has to go through
    // UserInfo::Instance() from then on, as this pointer does not follow.
    UserInfo* user = nullptr;
};

// ---- What goes out.

struct BuildCase {
    std::string name;
    // A function instead of a finished request, so that the request is made inside the test body,
    // when the fixture's holders exist and the tokens have been set.
    std::function<BackendRequest()> make;
    std::string method;
    std::string url;
    std::vector<HttpHeader> headers;  // exact, in order
    std::string body;
};

class BackendRequestBuildTest : public BackendRequestTest, public testing::WithParamInterface<BuildCase> {};

TEST_P(BackendRequestBuildTest, SendsMethodUrlHeadersAndBodyAsListed) {
    // The two tokens differ, so a request that picked the wrong one shows up in its Authorization
    // value.
    JwtTokenData::Instance()->jwtTokenResponse.data.access_token = "svc-token";
    UserInfo::Instance()->loginInfo.authToken = "user-token";
    const BuildCase& c = GetParam();
    const HttpRequest r = c.make().Build();
    EXPECT_EQ(r.method, c.method);
    EXPECT_EQ(r.url, c.url);
    // An assertion and not an expectation, because the loop indexes the sent headers by the
    // expected count and would read past the end of a shorter list.
    ASSERT_EQ(r.headers.size(), c.headers.size());
    for (std::size_t i = 0; i < c.headers.size(); ++i) {
        EXPECT_EQ(r.headers[i].name, c.headers[i].name) << i;
        EXPECT_EQ(r.headers[i].value, c.headers[i].value) << i;
    }
    EXPECT_EQ(r.body, c.body);
}

const HttpHeader kXrw{"X-Requested-With", "XMLHttpRequest"};
const HttpHeader kJson{"Content-Type", "application/json"};
const HttpHeader kForm{"Content-Type", "application/x-www-form-urlencoded"};
// The texts after "Bearer " have to match the tokens that the test body writes into the two
// holders.
const HttpHeader kService{"Authorization", "Bearer svc-token"};
const HttpHeader kUser{"Authorization", "Bearer user-token"};

// The lambda at the end turns each row's name into the suffix of its test name. GoogleTest needs
// these suffixes to be unique and free of spaces, which is why the names are single words.
INSTANTIATE_TEST_SUITE_P(
    Rows, BackendRequestBuildTest,
    testing::Values(
        BuildCase{"ServiceGetWithXrw",
                  [] { return BackendRequest::Get(AllUrls::VersionUrl).ServiceToken().XRequestedWith(); },
                  "GET",
                  AppTest::Url("/api/current-app-version"),
                  {kService, kXrw},
                  ""},
        BuildCase{"ServiceGetWithQuery",
                  [] {
                      // Query appends its text as written: the & and = in it stay separators. A
                      // value that may contain such characters belongs in QueryParameter, as in
                      // the last row.
                      return BackendRequest::Get(AllUrls::EventsDataUrl)
                          .Query("type=webinars&live=yes")
                          .ServiceToken();
                  },
                  "GET",
                  AppTest::Url("/api/events?type=webinars&live=yes"),
                  {kService},
                  ""},
        BuildCase{"FormInFieldOrder",
                  [] {
                      // Form encodes each value and keeps the order of the list. "+91" becomes
                      // "%2B91", because a bare plus would be read as a space, and the space in
                      // "98 76" becomes a plus, giving "98+76".
                      return BackendRequest::Post(AllUrls::LoginOtpRequestUrl)
                          .ServiceToken()
                          .XRequestedWith()
                          .Form({{"dial_code", "+91"}, {"phone_number", "98 76"}});
                  },
                  "POST",
                  AppTest::Url("/api/auth/login/otp"),
                  {kService, kXrw, kForm},
                  "dial_code=%2B91&phone_number=98+76"},
        BuildCase{"UserEmptyPostWithJsonType",
                  [] {
                      // The JSON content type is sent even though there is no body; the header
                      // depends on the builder call, not on the content.
                      return BackendRequest::Post(AllUrls::RefreshAuthUrl)
                          .UserToken()
                          .XRequestedWith()
                          .JsonContentType();
                  },
                  "POST",
                  AppTest::Url("/api/auth/refresh"),
                  {kUser, kXrw, kJson},
                  ""},
        BuildCase{"RawJsonBody",
                  [] {
                      return BackendRequest::Post(AllUrls::UpdateAnalyticsUrl)
                          .UserToken()
                          .XRequestedWith()
                          .JsonContentType()
                          .RawJson(R"({"event":"stall_view"})");
                  },
                  "POST",
                  AppTest::Url("/api/analytics/send"),
                  {kUser, kXrw, kJson},
                  R"({"event":"stall_view"})"},
        BuildCase{"EncodedSlugAndQueryParameter",
                  [] {
                      // PathSegment adds the slug after a slash. QueryParameter encodes the value,
                      // so "a&b c" goes out as "a%26b+c" and its & cannot start a second
                      // parameter.
                      return BackendRequest::Get(AllUrls::ExhibitorGalleryApi)
                          .PathSegment("start-up-zone")
                          .QueryParameter("exhibitor", "a&b c")
                          .ServiceToken();
                  },
                  "GET",
                  AppTest::Url("/api/exhibitor-category/start-up-zone?exhibitor=a%26b+c"),
                  {kService},
                  ""}),
    [](const testing::TestParamInfo<BuildCase>& info) { return info.param.name; });

// The builder only notes which token is wanted and looks it up on each Build. One request object
// therefore gives two different headers here.
TEST_F(BackendRequestTest, TokenIsReadWhenTheRequestGoesOutAndAMissingOneStillSends) {
    const BackendRequest request = BackendRequest::Get(AllUrls::CountryCodesUrl).ServiceToken();
    EXPECT_EQ(request.Build().Header("Authorization"), "Bearer ");  // nothing fetched yet
    JwtTokenData::Instance()->jwtTokenResponse.data.access_token = "later";
    EXPECT_EQ(request.Build().Header("Authorization"), "Bearer later");

    http->ReplyNext(HttpResponse::FromStatus(200, R"({"statusCode":800200})"));
    // The token is changed straight after the call returns and before any frame runs. The header
    // must still hold the first value, which shows that the request is built and sent within the
    // call.
    UserInfo::Instance()->loginInfo.authToken = "at-send";
    bool done = false;
    probe->HeldCall([&] { done = true; }, [&] { done = true; });
    UserInfo::Instance()->loginInfo.authToken = "after-send";
    RunUntil([&] { return done; });
    EXPECT_EQ(http->Last()->request.Header("Authorization"), "Bearer at-send");
}

TEST_F(BackendRequestTest, MultipartBodyCarriesItsBoundary) {
    MultipartBody form;
    // The hex escape ends at P, which is not a hex digit, so the content is four bytes: 0x89 and
    // then the letters PNG.
    form.AddFile("profile_picture", "me.png", "image/png", std::string("\x89PNG", 4));
    const HttpRequest r =
        BackendRequest::Post(AllUrls::UserImageUrl).UserToken().XRequestedWith().Multipart(form).Build();
    ASSERT_TRUE(r.Header("Content-Type").has_value());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The boundary itself is not compared, as the test does not choose it.
    EXPECT_EQ(r.Header("Content-Type")->rfind("multipart/form-data; boundary=", 0), 0u);
    EXPECT_NE(r.body.find("name=\"profile_picture\""), std::string::npos);
}

// ---- How answers are classified, and what a failure writes.

struct FailureCase {
    std::string name;
    HttpResponse reply;
    FailureBookkeeping::Fn bookkeeping;
    std::string outcome;                      // "success" or "fail"
    // An empty string is not the same as nullopt: it means that the record was written and the
    // field came out empty, so the "stale" mark is gone.
    std::optional<std::string> detail;        // errorMessage.detail after; nullopt: untouched
    std::optional<std::string> errorMessage;  // errorResponse.message after; nullopt: untouched
    bool stored;                              // the parsed record replaced the previous one
};

class BackendFailureTest : public BackendRequestTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(BackendFailureTest, ClassifiesAndKeepsTheRightRecord) {
    const FailureCase& c = GetParam();
    // The marks make three results distinct: still "stale" means untouched, empty means the record
    // was reset, and any other text was taken from the answer or the transport.
    user->errorMessage.detail = "stale";
    user->errorResponse.message = "stale";
    probe->probeResponse.data.value = "previous";
    probe->bookkeeping = c.bookkeeping;

    EXPECT_EQ(CallOnce(c.reply), c.outcome);
    EXPECT_EQ(user->errorMessage.detail, c.detail.value_or("stale"));
    EXPECT_EQ(user->errorResponse.message, c.errorMessage.value_or("stale"));
    EXPECT_EQ(probe->stores, c.stored ? 1 : 0);
    // Holds in both directions. SuccessWithoutData stores a record whose value is empty, so
    // "previous" is gone and both sides are true once negated; InvalidJsonKeepsRecord leaves
    // "previous" in place with stored set to false.
    EXPECT_EQ(probe->probeResponse.data.value == "previous", !c.stored);
}

// The error text that a 401 with an empty body carries. ErrorMessageDetail and
// ErrorMessageDetailWhenBodyEmpty both copy it into the detail field.
const std::string k401 = "HTTP/1.1 401 Unauthorized";
const std::string kHtml = "<html><body><h1>502 Bad Gateway</h1><p>detail</p></body></html>";
// One body with the members of both error records. The detail row picks up "Token expired" from
// it, the error record row "bad otp".
const std::string kErrorJson =
    R"({"statusCode":800300,"message":"bad otp","errors":"otp_code","detail":"Token expired"})";

// The bookkeeping functions differ most on the HTML page. ErrorMessageDetail clears the detail,
// since the page does not parse and its transport text is used only for an empty body;
// ErrorMessageDetailWhenBodyEmpty leaves the detail alone; the two FromBody functions reset their
// own record and do not touch the other.
INSTANTIATE_TEST_SUITE_P(
    Table, BackendFailureTest,
    testing::Values(
        // HTTP 401 with an empty body.
        FailureCase{"Empty401Detail", HttpResponse::FromStatus(401, ""),
                    FailureBookkeeping::ErrorMessageDetail, "fail", k401, std::nullopt, false},
        FailureCase{"Empty401DetailWhenEmpty", HttpResponse::FromStatus(401, ""),
                    FailureBookkeeping::ErrorMessageDetailWhenBodyEmpty, "fail", k401, std::nullopt, false},
        FailureCase{"Empty401MessageRecord", HttpResponse::FromStatus(401, ""),
                    FailureBookkeeping::ErrorMessageFromBody, "fail", "", std::nullopt, false},
        FailureCase{"Empty401ErrorRecord", HttpResponse::FromStatus(401, ""),
                    FailureBookkeeping::ErrorResponseFromBody, "fail", std::nullopt, "", false},
        FailureCase{"Empty401NoBookkeeping", HttpResponse::FromStatus(401, ""), nullptr, "fail", std::nullopt,
                    std::nullopt, false},
        // HTTP 502 with an HTML page: nothing is taken from the page.
        FailureCase{"Html502Detail", HttpResponse::FromStatus(502, kHtml),
                    FailureBookkeeping::ErrorMessageDetail, "fail", "", std::nullopt, false},
        FailureCase{"Html502DetailWhenEmpty", HttpResponse::FromStatus(502, kHtml),
                    FailureBookkeeping::ErrorMessageDetailWhenBodyEmpty, "fail", std::nullopt, std::nullopt,
                    false},
        FailureCase{"Html502MessageRecord", HttpResponse::FromStatus(502, kHtml),
                    FailureBookkeeping::ErrorMessageFromBody, "fail", "", std::nullopt, false},
        FailureCase{"Html502ErrorRecord", HttpResponse::FromStatus(502, kHtml),
                    FailureBookkeeping::ErrorResponseFromBody, "fail", std::nullopt, "", false},
        // An error answer in JSON fills the records from the body.
        FailureCase{"Json422Detail", HttpResponse::FromStatus(422, kErrorJson),
                    FailureBookkeeping::ErrorMessageDetail, "fail", "Token expired", std::nullopt, false},
        FailureCase{"Json422ErrorRecord", HttpResponse::FromStatus(422, kErrorJson),
                    FailureBookkeeping::ErrorResponseFromBody, "fail", std::nullopt, "bad otp", false},
        // No connection at all: the transport's text.
        FailureCase{"NoConnection", HttpResponse::Failed("Could not connect to server"),
                    FailureBookkeeping::ErrorMessageDetail, "fail", "Could not connect to server",
                    std::nullopt, false},
        // Answers that arrived: no bookkeeping; a parsed record is stored whatever its status.
        FailureCase{"Status800300",
                    HttpResponse::FromStatus(200, R"({"statusCode":800300,"data":{"value":"new"}})"),
                    FailureBookkeeping::ErrorMessageFromBody, "fail", std::nullopt, std::nullopt, true},
        FailureCase{"StatusMissing", HttpResponse::FromStatus(200, R"({"data":{"value":"new"}})"),
                    FailureBookkeeping::ErrorMessageFromBody, "fail", std::nullopt, std::nullopt, true},
        FailureCase{"InvalidJsonKeepsRecord", HttpResponse::FromStatus(200, "<html>maintenance</html>"),
                    FailureBookkeeping::ErrorMessageFromBody, "fail", std::nullopt, std::nullopt, false},
        FailureCase{"SuccessWithoutData", HttpResponse::FromStatus(200, R"({"statusCode":800200})"),
                    FailureBookkeeping::ErrorMessageFromBody, "success", std::nullopt, std::nullopt, true}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST_F(BackendRequestTest, SuccessWithoutDataLeavesThePayloadEmpty) {
    probe->probeResponse.data.value = "previous";
    EXPECT_EQ(CallOnce(HttpResponse::FromStatus(200, R"({"statusCode":800200})")), "success");
    EXPECT_EQ(probe->probeResponse.data.value, "");
}

// Without a status test the three steps that remain are checked in turn: a parsed body with
// statusCode 1 succeeds, text that is not JSON fails and keeps "v", and HTTP 500 fails although
// its body says 800200, because the transport result is judged before the body.
TEST_F(BackendRequestTest, WithoutStatusTestAnyParsedBodySucceedsButInvalidJsonStillFails) {
    probe->statusTest = StatusTest::None;
    EXPECT_EQ(CallOnce(HttpResponse::FromStatus(200, R"({"statusCode":1,"data":{"value":"v"}})")), "success");
    EXPECT_EQ(probe->probeResponse.data.value, "v");
    EXPECT_EQ(CallOnce(HttpResponse::FromStatus(200, "not json")), "fail");
    EXPECT_EQ(probe->probeResponse.data.value, "v");
    EXPECT_EQ(CallOnce(HttpResponse::FromStatus(500, R"({"statusCode":800200})")), "fail");
}

TEST_F(BackendRequestTest, BookkeepingWithoutAUserInfoHolderOnlyWarns) {
    // The frame after Destroy lets the removal take effect. The assertion then makes sure that the
    // failure below really meets an absent holder, so that the callback is seen to run without
    // one.
    Destroy(&UserInfo::Instance()->gameObject());
    Frames(1);
    ASSERT_FALSE(UserInfo::Instance());
    probe->bookkeeping = FailureBookkeeping::ErrorMessageFromBody;
    EXPECT_EQ(CallOnce(HttpResponse::FromStatus(401, "")), "fail");
}

// ---- Who is called back.

TEST_F(BackendRequestTest, HeldCallbacksReportBothCompletionsToTheSecondCaller) {
    // With answers held back, both requests are under way at once; otherwise the first could
    // finish before the second call replaces its callbacks.
    http->Hold(true);
    // Replies are handed out in the order in which requests are sent, so the first call gets the
    // 200 and the second the 401.
    http->ReplyNext(HttpResponse::FromStatus(200, R"({"statusCode":800200})"));
    http->ReplyNext(HttpResponse::FromStatus(401, ""));
    std::vector<std::string> calls;
    probe->HeldCall([&] { calls.push_back("first ok"); }, [&] { calls.push_back("first fail"); });
    probe->HeldCall([&] { calls.push_back("second ok"); }, [&] { calls.push_back("second fail"); });
    Frames(3);
    EXPECT_TRUE(calls.empty());
    http->ReleaseAll();
    RunUntil([&] { return calls.size() == 2; });
    Frames(2);
    // The first request's success arrives as "second ok", because the held pair had been replaced
    // by then. The first caller hears nothing.
    EXPECT_EQ(calls, (std::vector<std::string>{"second ok", "second fail"}));
}

TEST_F(BackendRequestTest, PerCallCallbacksReportEachCompletionToItsOwnCaller) {
    http->Hold(true);
    http->ReplyNext(HttpResponse::FromStatus(200, R"({"statusCode":800200})"));
    http->ReplyNext(HttpResponse::FromStatus(401, ""));
    std::vector<std::string> calls;
    probe->PerCallCall([&] { calls.push_back("first ok"); }, [&] { calls.push_back("first fail"); });
    probe->PerCallCall([&] { calls.push_back("second ok"); }, [&] { calls.push_back("second fail"); });
    // Checked before any frame has run: both requests are already out. The indexing below also
    // depends on there being two.
    ASSERT_EQ(http->Requests().size(), 2u);
    // The second answer arrives first.
    ASSERT_TRUE(http->Release(http->Requests()[1].id));
    RunUntil([&] { return calls.size() == 1; });
    ASSERT_TRUE(http->Release(http->Requests()[0].id));
    RunUntil([&] { return calls.size() == 2; });
    Frames(2);
    // The 401 belongs to the second request and is released first, so the order of the list
    // follows the answers while each text names its own caller.
    EXPECT_EQ(calls, (std::vector<std::string>{"second fail", "first ok"}));
}

TEST_F(BackendRequestTest, ACallbackMayStartTheNextRequestOfItsComponent) {
    http->ReplyNext(HttpResponse::FromStatus(200, R"({"statusCode":800200})"));
    http->ReplyNext(HttpResponse::FromStatus(200, R"({"statusCode":800200})"));
    int successes = 0;
    std::function<void()> again;
    // The function captures itself by reference because it passes itself on. The first success
    // raises the count to 1 and starts another call; the second raises it to 2 and starts none,
    // which ends the chain.
    again = [&] {
        if (++successes == 1) {
            probe->HeldCall(again, [] {});  // replaces the pair that is running now
        }
    };
    probe->HeldCall(again, [] {});
    RunUntil([&] { return successes == 2; });
    EXPECT_EQ(http->Requests().size(), 2u);
}

TEST_F(BackendRequestTest, DestroyingTheComponentMidRequestRunsNoCallback) {
    // One success and one failure are held, so that after the destruction a store, an error record
    // and both kinds of callback would each have had a reason to run.
    http->Hold(true);
    http->ReplyNext(HttpResponse::FromStatus(200, R"({"statusCode":800200,"data":{"value":"late"}})"));
    http->ReplyNext(HttpResponse::FromStatus(401, ""));
    int calls = 0;
    probe->bookkeeping = FailureBookkeeping::ErrorMessageFromBody;
    user->errorMessage.detail = "kept";
    probe->HeldCall([&] { ++calls; }, [&] { ++calls; });
    probe->PerCallCall([&] { ++calls; }, [&] { ++calls; });
    // The object goes before the answers are released. In the other order the calls could finish
    // while the component still lived, and the test would show nothing. The probe pointer must not
    // be used after this.
    Destroy(&probe->gameObject());
    Frames(1);
    http->ReleaseAll();
    Frames(5);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(user->errorMessage.detail, "kept");  // no bookkeeping either
    EXPECT_EQ(http->Requests().size(), 2u);        // the requests did go out
}

}  // namespace

// ---- What the log says.

TEST_F(BackendRequestTest, ARefusalIsAWarningAndAnUnreachableBackendOneErrorWithItsAddressOnly) {
    LogCapture log;
    // Counts the lines of one level that contain the fragment. An empty fragment is found in any
    // line, so it counts the whole level.
    auto count = [&](LogLevel level, std::string_view fragment) {
        int n = 0;
        for (const auto& line : log.Lines()) {
            n += line.level == level && line.text.find(fragment) != std::string::npos ? 1 : 0;
        }
        return n;
    };
    // An answer first: a backend an earlier test left unreachable counts as reachable again.
    EXPECT_EQ(CallOnce(HttpResponse::FromStatus(200, R"({"statusCode":800200})")), "success");
    // Drops the lines of the warm-up call, so the counts below start from zero. The log is not
    // cleared again, and later counts add up.
    log.Clear();
    // A refused stored token is part of the sign-in chain, not a fault.
    EXPECT_EQ(CallOnce(HttpResponse::FromStatus(401, "")), "fail");
    EXPECT_EQ(count(LogLevel::Error, ""), 0) << log.Joined();
    EXPECT_EQ(count(LogLevel::Warning, "/api/auth/me refused: HTTP/1.1 401"), 1) << log.Joined();

    // No answer twice: one error naming the backend, then quieter lines; an answer clears it.
    const std::string origin = AppTest::kBase;
    EXPECT_EQ(CallOnce(HttpResponse::Failed("Connection refused")), "fail");
    EXPECT_EQ(CallOnce(HttpResponse::Failed("Connection refused")), "fail");
    // Two failed calls but a single error: the second failure in a row is logged at another level.
    EXPECT_EQ(count(LogLevel::Error, "the backend at " + origin + " cannot be reached: Connection refused"),
              1)
        << log.Joined();
    EXPECT_EQ(count(LogLevel::Error, "/api/"), 0) << "the error names the address, not the request\n"
                                                  << log.Joined();
    EXPECT_EQ(CallOnce(HttpResponse::FromStatus(200, R"({"statusCode":800200})")), "success");
    EXPECT_TRUE(log.Contains("answers again")) << log.Joined();
    EXPECT_EQ(CallOnce(HttpResponse::Failed("Connection refused")), "fail");
    // The total is 2: one error before the answer in between and one after it, since that answer
    // made the next failure count as new.
    EXPECT_EQ(count(LogLevel::Error, "cannot be reached"), 2) << log.Joined();
}

// A flow written as one task awaits a request component through Ask.
class AskingFlow : public Component {
public:
    Ref<ProbeRequest> request;
    std::vector<std::string> journal;

    // Ask gives the component a callback pair and turns whichever one runs into the value of
    // co_await, true for success. The second call is made only after the first outcome is in the
    // journal, so at most one request of the flow is under way.
    Task Run() {
        ProbeRequest* probe = request.get();
        Outcome first =
            Ask([probe](Callback ok, Callback fail) { probe->PerCallCall(std::move(ok), std::move(fail)); });
        journal.push_back(co_await first ? "first ok" : "first fail");
        Outcome second =
            Ask([probe](Callback ok, Callback fail) { probe->HeldCall(std::move(ok), std::move(fail)); });
        journal.push_back(co_await second ? "second ok" : "second fail");
    }
};

TEST_F(BackendRequestTest, AskResumesTheTaskWithEachOutcomeInTurn) {
    http->ReplyNext(HttpResponse::FromStatus(200, R"({"statusCode":800200})"));
    // HTTP succeeds here, but 800300 does not pass the default status test, so the fail callback
    // runs and the journal gets "second fail".
    http->ReplyNext(HttpResponse::FromStatus(200, R"({"statusCode":800300})"));
    auto& flow = GameObject::Create("Flow").AddComponent<AskingFlow>();
    flow.request = probe;
    Coroutine task = flow.StartCoroutine(flow.Run());
    RunUntil([&] { return flow.journal.size() == 2; });
    EXPECT_EQ(flow.journal, (std::vector<std::string>{"first ok", "second fail"}));
    // The second journal entry is the last thing Run does, so the task has ended by the time the
    // wait above sees two entries.
    EXPECT_EQ(task.state(), TaskState::Succeeded);
}

TEST_F(BackendRequestTest, AnAnswerForAFlowThatIsGoneIsDropped) {
    http->Hold(true);
    http->ReplyNext(HttpResponse::FromStatus(200, R"({"statusCode":800200})"));
    GameObject& object = GameObject::Create("Flow");
    auto& flow = object.AddComponent<AskingFlow>();
    flow.request = probe;
    Coroutine task = flow.StartCoroutine(flow.Run());
    ASSERT_EQ(http->Requests().size(), 1u);
    // Only the flow's object goes. The probe sits on its own object and still completes its call,
    // with callbacks that lead to a task which no longer runs.
    Destroy(object);
    Frames(1);
    http->ReleaseAll();
    Frames(3);  // the request component still answers; nothing of the flow runs
    // Stopped and not Succeeded: the task was ended from outside while it waited at the first
    // co_await.
    EXPECT_EQ(task.state(), TaskState::Stopped);
    EXPECT_EQ(http->Requests().size(), 1u);  // the flow never went on to its second request
}
