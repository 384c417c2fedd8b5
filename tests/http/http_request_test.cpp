/*
 * Pins down the HTTP building blocks: form and multipart encoding, header editing, the check that
 * refuses malformed requests, the mapping from status to outcome, and the queue that delivers
 * completions. Most tests build a value and compare it with expected text written out in full. The
 * last two are about timing: a completion runs from a later RunDue or Poll, not inside the call
 * that queued it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/http.h"

using namespace Expo::Platform;

namespace {

struct EncodeCase {
    // Becomes part of the generated test's name, so it must be unique in the list and hold only
    // letters, digits and underscores.
    const char* label;
    std::string text;
    std::string encoded;
};

class FormEncode : public ::testing::TestWithParam<EncodeCase> {};

// A space turns into a plus sign, so a real plus has to become %2B. Other bytes outside the kept
// set become a percent sign and two upper-case hex digits, one group per UTF-8 byte: the two bytes
// C3 A9 give %C3%A9.
TEST_P(FormEncode, EncodesAsBrowsersDo) {
    EXPECT_EQ(FormBody::Encode(GetParam().text), GetParam().encoded);
}

// The NUL case passes its length explicitly, since a string built from the bare literal would end
// after the first letter.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormEncode,
    ::testing::Values(EncodeCase{"kept", "AZaz09-._*", "AZaz09-._*"}, EncodeCase{"space", "a b", "a+b"},
                      EncodeCase{"reserved", "&=+/?#%", "%26%3D%2B%2F%3F%23%25"},
                      EncodeCase{"tilde_and_quote", "~'\"", "%7E%27%22"},
                      EncodeCase{"line_breaks", "a\r\nb", "a%0D%0Ab"},
                      EncodeCase{"latin", "caf\xC3\xA9", "caf%C3%A9"},
                      EncodeCase{"cjk", "\xE6\x97\xA5\xE6\x9C\xAC", "%E6%97%A5%E6%9C%AC"},
                      EncodeCase{"emoji", "\xF0\x9F\x98\x80", "%F0%9F%98%80"},
                      EncodeCase{"nul_byte", std::string("a\0b", 3), "a%00b"}, EncodeCase{"empty", "", ""}),
    [](const auto& info) { return std::string(info.param.label); });

// Names and values are encoded before the separators are added, so the plus in +91 cannot be read
// as a space. An empty value still writes its name and the equals sign, while a form without
// fields gives an empty string.
TEST(FormBody, KeepsFieldOrderAndEncodesNamesToo) {
    FormBody form;
    form.Add("phone_number", "98 765").Add("dial_code", "+91").Add("e mail", "a@b.c").Add("empty", "");
    const HttpBody body = form.Build();
    EXPECT_EQ(body.contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(body.bytes, "phone_number=98+765&dial_code=%2B91&e+mail=a%40b.c&empty=");
    EXPECT_EQ(FormBody().Encoded(), "");
}

TEST(MultipartBody, WritesEveryPartBetweenBoundaries) {
    // The content holds line breaks, a NUL and trailing dashes, so it survives only if it is
    // copied by length and not interpreted. The explicit 12 keeps the bytes after the NUL.
    const std::string png("\x89PNG\r\n\x1a\n\0\xff--", 12);
    MultipartBody form;
    form.AddField("kind", "selfie").AddFile("profile_picture", "me.png", "image/png", png);
    const HttpBody body = form.Build();

    const std::string prefix = "multipart/form-data; boundary=";
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    ASSERT_EQ(body.contentType.rfind(prefix, 0), 0u) << body.contentType;
    // The boundary differs from build to build, so the expected body is assembled from the one
    // announced in the content type. In the body it gains two leading dashes, and the closing one
    // also two trailing dashes.
    const std::string boundary = body.contentType.substr(prefix.size());
    ASSERT_FALSE(boundary.empty());
    const std::string expected =
        "--" + boundary +
        "\r\n"
        "Content-Disposition: form-data; name=\"kind\"\r\n\r\n"
        "selfie\r\n--" +
        boundary +
        "\r\n"
        "Content-Disposition: form-data; name=\"profile_picture\"; filename=\"me.png\"\r\n"
        "Content-Type: image/png\r\n\r\n" +
        png + "\r\n--" + boundary + "--\r\n";
    EXPECT_EQ(body.bytes, expected);
}

// Building the same form twice must give two boundaries. Quotes and line breaks in names are
// percent-encoded, so a name can neither close its quoted value nor start a header line;
// semicolons, equals signs and spaces stay as they are. An empty content type falls back to
// application/octet-stream.
TEST(MultipartBody, BoundaryIsFreshEachTimeAndNamesCannotBreakTheirHeader) {
    MultipartBody form;
    form.AddFile("a\"; filename=\"evil\r\nX-Injected: 1", "b\".png", "", std::string_view("xyz"));
    const HttpBody first = form.Build();
    const HttpBody second = form.Build();
    EXPECT_NE(first.contentType, second.contentType);
    EXPECT_EQ(first.bytes.find("\r\nX-Injected"), std::string::npos);
    EXPECT_NE(first.bytes.find("name=\"a%22; filename=%22evil%0D%0AX-Injected: 1\"; filename=\"b%22.png\""),
              std::string::npos)
        << first.bytes;
    EXPECT_NE(first.bytes.find("Content-Type: application/octet-stream\r\n"), std::string::npos);
}

// Header names match without regard to case. Post puts Content-Type first, and the three AddHeader
// calls bring the list to four, with two spellings of Authorization. SetHeader then overwrites the
// first match, including its spelling, and drops the later duplicate, which leaves three in their
// original order.
TEST(HttpRequest, SetHeaderReplacesInPlaceAndAddHeaderAppends) {
    HttpRequest request = HttpRequest::Post("http://h/x", FormBody().Add("a", "1").Build());
    request.AddHeader("Authorization", "Bearer one")
        .AddHeader("X-Requested-With", "XMLHttpRequest")
        .AddHeader("authorization", "Bearer two")
        .SetHeader("AUTHORIZATION", "Bearer three")
        .SetHeader("Content-Type", "application/json");

    ASSERT_EQ(request.headers.size(), 3u);
    EXPECT_EQ(request.headers[0].name, "Content-Type");
    EXPECT_EQ(request.headers[0].value, "application/json");
    EXPECT_EQ(request.headers[1].name, "AUTHORIZATION");
    EXPECT_EQ(request.headers[1].value, "Bearer three");
    EXPECT_EQ(request.headers[2].name, "X-Requested-With");
    EXPECT_EQ(request.Header("x-requested-with").value_or(""), "XMLHttpRequest");
    EXPECT_FALSE(request.Header("Accept").has_value());
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.body, "a=1");

    // Without a body there is nothing to describe, so no Content-Type header appears.
    const HttpRequest empty = HttpRequest::Post("http://h/y");
    EXPECT_TRUE(empty.body.empty());
    EXPECT_TRUE(empty.headers.empty());
}

struct CheckCase {
    const char* label;
    HttpRequest request;
    bool sendable;
};

// Pushes straight into the vector, so the name and value reach CheckHttpRequest exactly as given.
HttpRequest WithHeader(std::string name, std::string value) {
    HttpRequest request = HttpRequest::Get("http://h/");
    request.headers.push_back({std::move(name), std::move(value)});
    return request;
}

HttpRequest WithMethod(std::string method, std::string url = "http://h/") {
    HttpRequest request = HttpRequest::Get(std::move(url));
    request.method = std::move(method);
    return request;
}

// CheckHttpRequest returns a description of the problem, or nothing when the request may be sent.
// Line breaks are refused because they would start another header, and Content-Length,
// Transfer-Encoding and Host are refused in any letter case tried here. Empty header values and
// UTF-8 bytes are allowed.
TEST(HttpRequest, RefusesRequestsThatWouldNotMeanWhatTheySay) {
    const std::vector<CheckCase> cases = {
        {"plain", WithHeader("X-Requested-With", "XMLHttpRequest"), true},
        {"empty value", WithHeader("X-Empty", ""), true},
        {"utf8 value", WithHeader("X-Name", "caf\xC3\xA9"), true},
        {"CRLF in value", WithHeader("Authorization", "Bearer x\r\nX-Admin: 1"), false},
        {"LF in value", WithHeader("Authorization", "Bearer x\nX-Admin: 1"), false},
        {"space in name", WithHeader("X Bad", "1"), false},
        {"colon in name", WithHeader("X:Bad", "1"), false},
        {"empty name", WithHeader("", "1"), false},
        {"Content-Length", WithHeader("content-length", "5"), false},
        {"Transfer-Encoding", WithHeader("Transfer-Encoding", "chunked"), false},
        {"Host", WithHeader("Host", "elsewhere"), false},
        {"empty URL", WithMethod("GET", ""), false},
        {"space in URL", WithMethod("GET", "http://h/a b"), false},
        {"CR in URL", WithMethod("GET", "http://h/a\r\nX: 1"), false},
        {"method with space", WithMethod("GE T"), false},
        {"empty method", WithMethod(""), false},
        {"PUT", WithMethod("PUT"), true},
    };
    for (const auto& c : cases) {
        const auto problem = CheckHttpRequest(c.request);
        EXPECT_EQ(!problem.has_value(), c.sendable) << c.label << ": " << problem.value_or("(none)");
        if (problem) {
            EXPECT_FALSE(problem->empty()) << c.label;
        }
    }
}

// Success reaches up to 399 and errors start at 400. A known code keeps its standard phrase, so
// 401 with "Nope" still reads Unauthorized; 599 has none and takes the given reason. With neither,
// the text ends right after the number, without a trailing space.
TEST(HttpResponse, StatusDecidesTheOutcomeAndTheErrorText) {
    struct Case {
        long status;
        const char* reason;
        HttpOutcome outcome;
        const char* error;
    };
    const std::vector<Case> cases = {
        {200, "", HttpOutcome::Success, ""},
        {204, "", HttpOutcome::Success, ""},
        {399, "", HttpOutcome::Success, ""},
        {400, "", HttpOutcome::ProtocolError, "HTTP/1.1 400 Bad Request"},
        {401, "Nope", HttpOutcome::ProtocolError, "HTTP/1.1 401 Unauthorized"},
        {404, "", HttpOutcome::ProtocolError, "HTTP/1.1 404 Not Found"},
        {502, "", HttpOutcome::ProtocolError, "HTTP/1.1 502 Bad Gateway"},
        {599, "Custom Reason", HttpOutcome::ProtocolError, "HTTP/1.1 599 Custom Reason"},
        {599, "", HttpOutcome::ProtocolError, "HTTP/1.1 599"},
    };
    for (const auto& c : cases) {
        const HttpResponse response = HttpResponse::FromStatus(c.status, "body", {{"X-A", "1"}}, c.reason);
        EXPECT_EQ(response.outcome, c.outcome) << c.status;
        EXPECT_EQ(response.error, c.error) << c.status;
        EXPECT_EQ(response.Ok(), c.outcome == HttpOutcome::Success) << c.status;
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(response.body, "body");
        EXPECT_EQ(response.Header("x-a").value_or(""), "1");
    }
    // No status line was received, so the status stays 0 and the given text becomes the error.
    const HttpResponse failed = HttpResponse::Failed("Cannot connect to destination host");
    EXPECT_EQ(failed.outcome, HttpOutcome::ConnectionError);
    EXPECT_EQ(failed.status, 0);
    EXPECT_FALSE(failed.Ok());
}

// Completion 1 changes the queue while RunDue is working through it: 2 is cancelled before its
// turn, 3 still runs, and 4 waits for the second call.
TEST(HttpCompletionQueue, RunsOnlyWhatWasDueAndHonoursCancelsFromCompletions) {
    HttpCompletionQueue queue;
    std::vector<std::string> ran;
    queue.Push(
        1,
        [&](HttpResponse) {
            ran.push_back("1");
            EXPECT_TRUE(queue.Remove(2));
            // Were this run in the same pass, a completion that always queues another could keep
            // RunDue from returning.
            queue.Push(
                4, [&](HttpResponse) { ran.push_back("4"); }, HttpResponse::Failed("x"));
        },
        HttpResponse::Failed("x"));
    queue.Push(
        2, [&](HttpResponse) { ran.push_back("2"); }, HttpResponse::Failed("x"));
    queue.Push(
        3, [&](HttpResponse r) { ran.push_back("3:" + r.error); }, HttpResponse::Failed("three"));

    queue.RunDue();
    EXPECT_EQ(ran, (std::vector<std::string>{"1", "3:three"}));
    EXPECT_TRUE(queue.Contains(4));
    queue.RunDue();
    EXPECT_EQ(ran, (std::vector<std::string>{"1", "3:three", "4"}));
    EXPECT_TRUE(queue.Empty());
    // An entry that has already run can no longer be removed, so this reports false.
    EXPECT_FALSE(queue.Remove(4));
}

TEST(HttpTransportAccessor, WithoutATransportRequestsFailOnTheNextPoll) {
    Http::SetTransport(nullptr);
    int calls = 0;
    HttpResponse seen;
    Http::Send(HttpRequest::Get("http://h/"), [&](HttpResponse r) {
        ++calls;
        seen = std::move(r);
    });
    // The caller must not be called back from inside Send. Until the next Poll the waiting failure
    // keeps the transport busy.
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(Http::Transport().Busy());
    Http::Transport().Poll();
    // The second Poll shows that the completion is delivered once and not repeated.
    Http::Transport().Poll();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen.outcome, HttpOutcome::ConnectionError);
    EXPECT_EQ(seen.error, "No HTTP transport");
    EXPECT_FALSE(Http::Transport().Busy());
}

}  // namespace
