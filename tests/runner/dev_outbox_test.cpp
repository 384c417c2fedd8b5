// Reading one-time codes from the stand-in backend's outbox.
#include <gtest/gtest.h>

#include <memory>

#include "platform/headless/scripted_http.h"
#include "runner/dev_outbox.h"
#include "support/case_name.h"

using namespace Expo::Platform;
using Expo::Runner::DevOutbox;

namespace {

// Checks how the outbox's HTTP answer becomes a list of codes or an error, and how a read lives
// and dies. The table cases feed ready responses straight to ParseAnswer, with no request. The
// other tests install a scripted transport, call Read, and let Poll deliver the reply, so a read
// stays open between the two calls. Starting another read or destroying the outbox drops the open
// one, and its callback must then stay silent.
struct AnswerCase {
    const char* name;
    HttpResponse response;
    bool ok;
    std::vector<std::string> codes;  // when ok
    const char* fragment;            // of the error, when not ok
};

// GoogleTest prints a case through this operator when a test fails, so the report shows the name
// instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const AnswerCase& c) {
    return out << c.name;
}

class OutboxAnswer : public ::testing::TestWithParam<AnswerCase> {};

}  // namespace

TEST_P(OutboxAnswer, GivesTheCodesOldestFirstOrSaysWhy) {
    const AnswerCase& c = GetParam();
    Result<DevOutbox::Codes> codes = DevOutbox::ParseAnswer(c.response);
    ASSERT_EQ(codes.Ok(), c.ok) << codes.Error();
    if (c.ok) {
        EXPECT_EQ(*codes, c.codes);
    } else {
        EXPECT_NE(codes.Error().find(c.fragment), std::string::npos) << codes.Error();
    }
}

// HTTP status 200 is not enough for success: the refused case carries 800300 in its body and must
// return the body's message. Among the skipped entries, the empty string and the number 7 drop out
// and 333333 remains. The last argument turns the case names into test names, which GoogleTest
// does not allow to hold spaces.
INSTANTIATE_TEST_SUITE_P(
    DevOutbox, OutboxAnswer,
    ::testing::Values(
        AnswerCase{"two codes",
                   HttpResponse::FromStatus(200, R"({"statusCode":800200,"message":"Outbox.","data":[
                       {"contact":"+8801711000000","purpose":"login","code":"111111"},
                       {"contact":"+8801711000000","purpose":"login","code":"222222"}]})"),
                   true,
                   {"111111", "222222"},
                   ""},
        AnswerCase{"empty outbox",
                   HttpResponse::FromStatus(200, R"({"statusCode":800200,"data":[]})"),
                   true,
                   {},
                   ""},
        AnswerCase{"entries without a code are skipped",
                   HttpResponse::FromStatus(
                       200, R"({"statusCode":800200,"data":[{"code":""},{"code":7},{"code":"333333"}]})"),
                   true,
                   {"333333"},
                   ""},
        AnswerCase{"refused",
                   HttpResponse::FromStatus(200, R"({"statusCode":800300,"message":"Give contact"})"),
                   false,
                   {},
                   "Give contact"},
        AnswerCase{"not loopback", HttpResponse::FromStatus(403, "forbidden"), false, {}, "403"},
        AnswerCase{"no server", HttpResponse::Failed("Connection refused"), false, {}, "Connection refused"},
        AnswerCase{"not JSON", HttpResponse::FromStatus(200, "<html>"), false, {}, "not JSON"},
        AnswerCase{"no list",
                   HttpResponse::FromStatus(200, R"({"statusCode":800200,"data":{}})"),
                   false,
                   {},
                   "no list"}),
    [](const auto& info) { return TestSupport::CaseName(info.param.name, info.index); });

TEST(DevOutbox, AsksForTheContactPercentEncoded) {
    auto http = std::make_shared<ScriptedHttpTransport>();
    Http::ScopedTransport scoped(http);
    http->ReplyNext(HttpResponse::FromStatus(200, R"({"statusCode":800200,"data":[{"code":"123456"}]})"));

    DevOutbox outbox("http://127.0.0.1:4000/");
    // The optional tells a read that has not answered yet from one that answered with an error.
    std::optional<Result<DevOutbox::Codes>> answer;
    outbox.Read("+8801711000000", [&](Result<DevOutbox::Codes> codes) { answer.emplace(std::move(codes)); });
    EXPECT_TRUE(outbox.busy());
    ASSERT_NE(http->Last(), nullptr);
    EXPECT_EQ(http->Last()->request.method, "GET");
    // A bare plus in a query is commonly read as a space, so it must go out as %2B. The slash at
    // the end of the base address must not be doubled either.
    EXPECT_EQ(http->Last()->request.url, "http://127.0.0.1:4000/dev/outbox?contact=%2B8801711000000");

    http->Poll();
    ASSERT_TRUE(answer.has_value());
    ASSERT_TRUE(answer->Ok());
    EXPECT_EQ(answer->Value(), DevOutbox::Codes{"123456"});
    EXPECT_FALSE(outbox.busy());
}

TEST(DevOutbox, ADroppedReadNeverAnswers) {
    auto http = std::make_shared<ScriptedHttpTransport>();
    Http::ScopedTransport scoped(http);
    http->Reply(HttpMatch::Any(), HttpResponse::FromStatus(200, R"({"statusCode":800200,"data":[]})"),
                ScriptedHttpTransport::Times::Always);
    int answers = 0;
    {
        DevOutbox outbox("http://127.0.0.1:4000");
        outbox.Read("a@example.com", [&](Result<DevOutbox::Codes>) { ++answers; });
        // The callbacks add different amounts: 10 means just this one ran, 11 would mean both, and
        // 1 just the dropped one.
        outbox.Read("a@example.com", [&](Result<DevOutbox::Codes>) { answers += 10; });  // drops the first
        http->Poll();
        EXPECT_EQ(answers, 10);
        outbox.Read("a@example.com", [&](Result<DevOutbox::Codes>) { ++answers; });
    }  // destroyed with a read in flight
    // The transport outlives the outbox and is still polled here; a late callback would make the
    // count 11.
    http->Poll();
    EXPECT_EQ(answers, 10);
}
