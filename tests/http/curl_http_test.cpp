/*
 * Runs the curl transport against servers on loopback and checks what comes back and what went out
 * on the wire. Tests on the fixture talk to an httplib backend with real routes; the raw ones talk
 * to servers that record request text or misbehave on purpose. A request goes in through Send, and
 * its completion runs later while the test polls, storing the response in a local that the test
 * then checks. Completions capture those locals by reference, so the locals must live for as long
 * as the transport can still be polled.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "image_support.h"
#include "platform/curl/curl_http.h"
#include "platform/http.h"
#include "platform/image.h"
#include "platform/json.h"
#include "poll_support.h"
#include "raw_server.h"

using namespace Expo::Platform;
using namespace Expo::Platform::Testing;

namespace {

// Shared by the /gate handler and the test that calls it: sending fewer requests than this would
// leave the handler waiting out its bound. The server also needs at least this many worker
// threads, since a waiting handler holds one.
constexpr int kGate = 4;

// A backend on loopback with the routes the tests below need.
class Backend {
public:
    // The order matters: routes are registered before the server listens, and the port is bound
    // before the thread starts, so m_port is already set when a test builds its first URL.
    Backend() {
        Routes();
        // The system picks a free port, so test runs side by side do not collide. A failed bind
        // gives -1, which Running() reports as not running.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // Waits until the server thread is really listening, or for 10 s at most. Running out of
        // time throws nothing here; SetUp notices it through Running().
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!m_server.is_running() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // stop() makes listen_after_bind return, which lets join() finish. Both happen before any
    // member is destroyed, so no handler is left using the gate or the image bytes, and the thread
    // is no longer joinable when its own destructor runs.
    ~Backend() {
        m_server.stop();
        m_thread.join();
    }
    bool Running() const { return m_port > 0 && m_server.is_running(); }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

    // The bytes served by /image.png and /image.jpg. Handlers read them on server threads without
    // a lock, so a test fills them before it sends the request and leaves them alone while one is
    // in flight.
    std::string png;
    std::string jpeg;

private:
    void Routes() {
        m_server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("X-Reply", "yes");
            res.set_content("hello world", "text/plain");
        });
        // Sends the body back unchanged and reports the request's Content-Type in a reply header,
        // so a test can see both from the client side.
        m_server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("X-Seen-Type", req.get_header_value("Content-Type"));
            res.set_content(req.body, "application/octet-stream");
        });
        // Answers with the status named in the path. 404 and 502 carry a body and other codes do
        // not, which gives the tests error replies of both kinds.
        m_server.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            if (res.status == 404) {
                res.set_content("no such thing", "text/plain");
            } else if (res.status == 502) {
                res.set_content("<html><body><h1>502 Bad Gateway</h1></body></html>", "text/html");
            }
        });
        m_server.Post("/form", [](const httplib::Request& req, httplib::Response& res) {
            std::string out;
            // httplib decodes the form into a multimap sorted by name, so the lines come out in
            // name order whatever order the fields were sent in.
            for (const auto& [name, value] : req.params) {
                out += name + "=" + value + "\n";
            }
            res.set_header("X-Seen-Type", req.get_header_value("Content-Type"));
            res.set_content(out, "text/plain");
        });
        m_server.Post("/upload", [](const httplib::Request& req, httplib::Response& res) {
            // httplib keeps plain multipart fields among the files too, so has_file also finds
            // "kind". A missing part gives 400, which the test sees as a response that is not Ok.
            if (!req.has_file("profile_picture") || !req.has_file("kind")) {
                res.status = 400;
                return;
            }
            const auto file = req.get_file_value("profile_picture");
            res.set_header("X-Kind", req.get_file_value("kind").content);
            res.set_header("X-File", file.filename + "|" + file.content_type);
            res.set_content(file.content, "application/octet-stream");
        });
        m_server.Get("/redirect",
                     [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
        // Redirects to itself, so a client that follows it can only stop by its own limit.
        m_server.Get("/loop",
                     [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
        m_server.Get("/gate", [this](const httplib::Request&, httplib::Response& res) {
            // Answers only once kGate requests are inside at the same time (or says so after a bound).
            std::unique_lock lock(m_gateMutex);
            ++m_arrived;
            // Wakes the requests that are already waiting. With a gate of 4, the first three sleep
            // below; the fourth raises the count to 4, wakes them and passes its own check without
            // sleeping.
            m_gateOpen.notify_all();
            // Waiting releases the mutex, which is what lets the next request in to be counted.
            const bool together =
                m_gateOpen.wait_for(lock, std::chrono::seconds(10), [this] { return m_arrived >= kGate; });
            res.set_content(together ? "together" : "alone", "text/plain");
        });
        m_server.Get("/image.png", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(png, "image/png");
        });
        m_server.Get("/image.jpg", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(jpeg, "image/jpeg");
        });
    }

    httplib::Server m_server;
    int m_port = -1;
    std::thread m_thread;
    std::mutex m_gateMutex;
    std::condition_variable m_gateOpen;
    // Guarded by m_gateMutex and never lowered, so the gate works for one round per Backend: later
    // requests would pass straight through. GoogleTest builds a new fixture for each test, so the
    // count starts at 0 again.
    int m_arrived = 0;
};

// Sends one request and polls until its completion has run; nullopt means it did not run within
// PollUntil's bound. The completion writes to a local of this function, so after nullopt the
// transport must not be polled again: callers stop at an ASSERT.
std::optional<HttpResponse> SendAndWait(HttpTransport& http, HttpRequest request) {
    std::optional<HttpResponse> got;
    http.Send(std::move(request), [&](HttpResponse r) { got = std::move(r); });
    if (!PollUntil(http, [&] { return got.has_value(); })) {
        return std::nullopt;
    }
    return got;
}

class CurlHttp : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test waits on a backend
    // that never started.
    void SetUp() override { ASSERT_TRUE(backend.Running()) << "loopback backend did not start"; }

    // Declared before the transport, so it is destroyed after it: the client side closes while the
    // server still exists.
    Backend backend;
    CurlHttpTransport http;
};

TEST_F(CurlHttp, StatusDecidesTheOutcomeAndBodiesArriveWhole) {
    struct Case {
        HttpRequest request;
        HttpOutcome outcome;
        long status;
        std::string body;
        std::string error;
    };
    // A 4xx or 5xx answer is a ProtocolError that keeps its body and has the status line as its
    // error text. The redirect row expects the status and body of /hello, so the transport must
    // follow it and not report the 3xx answer.
    const std::vector<Case> cases = {
        {HttpRequest::Get(backend.Url("/hello")), HttpOutcome::Success, 200, "hello world", ""},
        {HttpRequest::Get(backend.Url("/status/401")), HttpOutcome::ProtocolError, 401, "",
         "HTTP/1.1 401 Unauthorized"},
        {HttpRequest::Get(backend.Url("/status/404")), HttpOutcome::ProtocolError, 404, "no such thing",
         "HTTP/1.1 404 Not Found"},
        {HttpRequest::Get(backend.Url("/status/502")), HttpOutcome::ProtocolError, 502,
         "<html><body><h1>502 Bad Gateway</h1></body></html>", "HTTP/1.1 502 Bad Gateway"},
        {HttpRequest::Post(backend.Url("/echo"), RawBody("application/json", "{\"statusCode\":800200}")),
         HttpOutcome::Success, 200, "{\"statusCode\":800200}", ""},
        {HttpRequest::Get(backend.Url("/redirect")), HttpOutcome::Success, 200, "hello world", ""},
    };
    for (const auto& c : cases) {
        const auto response = SendAndWait(http, c.request);
        ASSERT_TRUE(response) << c.request.url << ": no completion within the bound";
        EXPECT_EQ(response->outcome, c.outcome) << c.request.url << " " << response->error;
        EXPECT_EQ(response->status, c.status) << c.request.url;
        EXPECT_EQ(response->body, c.body) << c.request.url;
        EXPECT_EQ(response->error, c.error) << c.request.url;
        if (!response->body.empty()) {  // room for the JSON reader to read the body where it stands
            EXPECT_GE(response->body.capacity() - response->body.size(), Json::kReadPadding) << c.request.url;
        }
    }
    // The server sends "X-Reply" and the test asks for "x-reply": header lookup must ignore case.
    const auto hello = SendAndWait(http, HttpRequest::Get(backend.Url("/hello")));
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->Header("x-reply").value_or(""), "yes");
    EXPECT_EQ(hello->Header("Content-Type").value_or(""), "text/plain");
}

TEST_F(CurlHttp, RedirectLoopsEndInAFailure) {
    const auto response = SendAndWait(http, HttpRequest::Get(backend.Url("/loop")));
    ASSERT_TRUE(response);
    // The server did answer with valid redirects, but no final response was reached, so this
    // counts as a ConnectionError and not a ProtocolError.
    EXPECT_EQ(response->outcome, HttpOutcome::ConnectionError);
    EXPECT_EQ(response->error, "Redirect limit exceeded");
}

TEST_F(CurlHttp, FormFieldsReachTheServerAsTyped) {
    // Values that break if escaping is wrong: a bare + decodes to a space, & and = would split the
    // field, and % would start an escape. The name holds UTF-8 sequences of two, three and four
    // bytes, and the empty value must still arrive as a field.
    const std::map<std::string, std::string> fields = {
        {"email", "first.last+tag@example.com"},
        {"name", "Zo\xC3\xAB \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80"},
        {"token", "a&b=c%d/e?f#g h"},
        {"empty", ""},
        {"maleCharacterData", "{\"hair\":3,\"shoes\":-1}"},
    };
    FormBody form;
    for (const auto& [name, value] : fields) {
        form.Add(name, value);
    }
    const auto response = SendAndWait(http, HttpRequest::Post(backend.Url("/form"), form.Build()));
    ASSERT_TRUE(response);
    ASSERT_TRUE(response->Ok()) << response->error;
    // A std::map iterates in name order, the same order the /form handler writes, so the two texts
    // can be compared whole. The empty field contributes the line "empty=".
    std::string expected;
    for (const auto& [name, value] : fields) {
        expected += name + "=" + value + "\n";
    }
    EXPECT_EQ(response->body, expected);
    EXPECT_EQ(response->Header("X-Seen-Type").value_or(""), "application/x-www-form-urlencoded");
}

TEST_F(CurlHttp, MultipartCarriesABinaryFileUnchanged) {
    // All 256 byte values, zero included, followed by line breaks and dashes that resemble a
    // multipart boundary. One round is 256 + 8 bytes, so 64 rounds make 16896.
    std::string picture;
    for (int round = 0; round < 64; ++round) {
        for (int b = 0; b < 256; ++b) {
            picture += static_cast<char>(b);
        }
        picture += "\r\n--\r\n\r\n";
    }
    MultipartBody form;
    form.AddField("kind", "selfie").AddFile("profile_picture", "photo.png", "image/png", picture);
    const auto response = SendAndWait(http, HttpRequest::Post(backend.Url("/upload"), form.Build()));
    ASSERT_TRUE(response);
    ASSERT_TRUE(response->Ok()) << response->error;
    EXPECT_EQ(response->Header("X-Kind").value_or(""), "selfie");
    EXPECT_EQ(response->Header("X-File").value_or(""), "photo.png|image/png");
    EXPECT_EQ(response->body.size(), picture.size());
    // Compared inside EXPECT_TRUE so that a mismatch does not print the binary data; the size
    // check before it shows whether bytes were lost or added.
    EXPECT_TRUE(response->body == picture) << "file bytes changed on the way";
}

TEST_F(CurlHttp, SeveralRequestsAreInFlightAtOnceAndCompleteOnlyFromPoll) {
    std::vector<int> calls(kGate, 0);
    std::vector<std::string> bodies(kGate);
    for (int i = 0; i < kGate; ++i) {
        // i is captured by value because the completion runs after the loop has moved on; the
        // vectors are captured by reference and outlive the polling below.
        http.Send(HttpRequest::Get(backend.Url("/gate")), [&, i](HttpResponse r) {
            ++calls[i];
            bodies[i] = r.body;
        });
    }
    EXPECT_TRUE(http.Busy());
    EXPECT_EQ(calls, std::vector<int>(kGate, 0)) << "nothing completes inside Send";
    ASSERT_TRUE(PollUntil(http, [&] {
        return std::all_of(calls.begin(), calls.end(), [](int c) { return c > 0; });
    })) << "not every request completed within the bound";
    // Extra polls after everything has completed: a completion delivered twice would raise its
    // count to 2 and fail the next check.
    for (int i = 0; i < 5; ++i) {
        http.Poll();
    }
    EXPECT_EQ(calls, std::vector<int>(kGate, 1));
    // "together" is answered only when all four requests were inside the handler at once. A
    // transport that sent them one by one would get "alone" for the first.
    EXPECT_EQ(bodies, std::vector<std::string>(kGate, "together"));
    EXPECT_FALSE(http.Busy());
}

TEST_F(CurlHttp, ImagesDownloadAndDecode) {
    const Image picture = PatternImage(12, 9);
    auto png = EncodePng(picture);
    ASSERT_TRUE(png.Ok());
    // Set before the first download starts, since the handlers read these strings when a request
    // arrives.
    backend.png.assign(png->begin(), png->end());
    backend.jpeg = EncodeJpeg(picture);

    struct Case {
        std::string path;
        bool ok;
        std::string error;
    };
    // The two failures come from different stages: /hello is a successful download whose bytes are
    // not a picture, while /status/404 must report the HTTP error and not a decoding one.
    const std::vector<Case> cases = {
        {"/image.png", true, ""},
        {"/image.jpg", true, ""},
        {"/hello", false, "Not an image: neither PNG nor JPEG"},
        {"/status/404", false, "HTTP/1.1 404 Not Found"},
    };
    for (const auto& c : cases) {
        std::optional<ImageResult> result;
        DownloadImage(http, backend.Url(c.path), [&](ImageResult r) { result.emplace(std::move(r)); });
        ASSERT_TRUE(PollUntil(http, [&] { return result.has_value(); })) << c.path;
        ASSERT_EQ(result->Ok(), c.ok) << c.path << ": " << result->Error();
        if (c.ok) {
            EXPECT_EQ(result->Value().width, 12) << c.path;
            EXPECT_EQ(result->Value().height, 9) << c.path;
            // JPEG is lossy, so the pixels are held to a tolerance of 32 per channel instead of
            // being compared for equality.
            EXPECT_LE(MaxChannelDifference(result->Value(), picture, c.path == "/image.png"), 32) << c.path;
        } else {
            EXPECT_EQ(result->Error(), c.error) << c.path;
        }
    }
}

TEST(CurlHttpRaw, HeadersGoOutInOrderAndTheTransportAddsNothingThatChangesTheirMeaning) {
    RawHttpServer server;
    CurlHttpTransport http;
    struct Case {
        const char* label;
        HttpRequest request;
        std::vector<std::pair<std::string, std::string>> expectedOwn;  // our headers, in order
        std::string contentLength;                                     // "" when none may be sent
    };
    // Takes the request by value and returns it with the headers appended, so a Content-Type
    // already set by Post stays in front of them. X-Empty is there because libcurl drops a header
    // written as a name and colon with no value unless it is given in a special form.
    auto withHeaders = [](HttpRequest r) {
        r.AddHeader("X-First", "1");
        r.AddHeader("Authorization", "Bearer abc.def");
        r.AddHeader("X-Requested-With", "XMLHttpRequest");
        r.AddHeader("X-Empty", "");
        return r;
    };
    // 2 MiB, large enough for libcurl to add "Expect: 100-continue" by itself, which the check
    // below forbids.
    const std::string big(2 * 1024 * 1024, 'x');
    // A GET must carry no Content-Length, while a POST without a body must still say 0. The large
    // body is 2097152 bytes and must be announced with that length, not sent in chunks.
    const std::vector<Case> cases = {
        {"get",
         withHeaders(HttpRequest::Get(server.Url("/get"))),
         {{"X-First", "1"},
          {"Authorization", "Bearer abc.def"},
          {"X-Requested-With", "XMLHttpRequest"},
          {"X-Empty", ""}},
         ""},
        {"empty post",
         withHeaders(HttpRequest::Post(server.Url("/empty"))),
         {{"X-First", "1"},
          {"Authorization", "Bearer abc.def"},
          {"X-Requested-With", "XMLHttpRequest"},
          {"X-Empty", ""}},
         "0"},
        {"json post",
         withHeaders(HttpRequest::Post(server.Url("/json"), RawBody("application/json", "{}"))),
         {{"Content-Type", "application/json"},
          {"X-First", "1"},
          {"Authorization", "Bearer abc.def"},
          {"X-Requested-With", "XMLHttpRequest"},
          {"X-Empty", ""}},
         "2"},
        {"large post",
         HttpRequest::Post(server.Url("/large"), RawBody("text/plain", big)),
         {{"Content-Type", "text/plain"}},
         std::to_string(big.size())},
    };
    for (const auto& c : cases) {
        // Counted before sending, so that exactly one more afterwards proves the request went out
        // once.
        const std::size_t before = server.Requests().size();
        const auto response = SendAndWait(http, c.request);
        ASSERT_TRUE(response) << c.label << ": no completion within the bound";
        ASSERT_TRUE(response->Ok()) << c.label << ": " << response->error;
        EXPECT_EQ(response->body, "ok");
        const auto requests = server.Requests();
        ASSERT_EQ(requests.size(), before + 1) << c.label;
        const RawRequest seen = RawRequest::Parse(requests.back());

        // Takes the text from the last slash, so "/json" from the full URL. This works because the
        // paths in these cases have a single segment.
        const std::string path = c.request.url.substr(c.request.url.rfind('/'));
        EXPECT_EQ(seen.requestLine, c.request.method + " " + path + " HTTP/1.1") << c.label;
        // Keeps the headers whose names are expected, in the order they were received. Others,
        // such as Host, are ignored, but a repeated or reordered one of ours makes the lists
        // differ.
        std::vector<std::pair<std::string, std::string>> own;
        for (const auto& header : seen.headers) {
            for (const auto& expected : c.expectedOwn) {
                if (header.first == expected.first) {
                    own.push_back(header);
                }
            }
        }
        EXPECT_EQ(own, c.expectedOwn) << c.label;
        EXPECT_TRUE(seen.ValuesOf("Expect").empty()) << c.label;
        EXPECT_TRUE(seen.ValuesOf("Transfer-Encoding").empty()) << c.label;
        // libcurl gives a POST a form Content-Type of its own when none is set, so the empty post
        // checks that nothing was added.
        EXPECT_EQ(seen.ValuesOf("Content-Type").size(), c.request.Header("Content-Type") ? 1u : 0u)
            << c.label;
        const auto lengths = seen.ValuesOf("Content-Length");
        if (c.contentLength.empty()) {
            EXPECT_TRUE(lengths.empty()) << c.label;
        } else {
            EXPECT_EQ(lengths, std::vector<std::string>{c.contentLength}) << c.label;
        }
        EXPECT_EQ(seen.body, c.request.body) << c.label;
    }
    EXPECT_EQ(server.Connections(), 1) << "one connection serves requests sent one after another";
}

TEST(CurlHttpRaw, ARequestThatWouldNotMeanWhatItSaysIsNeverSent) {
    RawHttpServer server;
    CurlHttpTransport http;
    HttpRequest request = HttpRequest::Get(server.Url("/x"));
    // Written out as it stands, this value would end its line and start a second header, X-Admin.
    // The request must fail as a whole, through the usual completion, before anything reaches the
    // server.
    request.AddHeader("X-Name", "a\r\nX-Admin: yes");
    const auto response = SendAndWait(http, request);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->outcome, HttpOutcome::ConnectionError);
    EXPECT_EQ(response->error, "Invalid request header");
    EXPECT_TRUE(server.Requests().empty());
}

TEST(CurlHttpRaw, NoCompleteAnswerIsAConnectionError) {
    RawHttpServer dropping(RawHttpServer::Mode::CloseWithoutReply);
    const std::string refusedUrl = "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()) + "/api/login";
    struct Case {
        std::string url;
        std::string error;
    };
    // Each row fails at a different point or in a different way: connecting, waiting for an
    // answer, the scheme, an IPv6 address without its closing bracket, and text that is no URL.
    const std::vector<Case> cases = {
        {refusedUrl, "Cannot connect to destination host"},
        {dropping.Url("/api/info"), "Failed to receive data"},
        {"ftp://127.0.0.1/file", "Unsupported protocol"},
        {"http://[::1/x", "Malformed URL"},
        {"not a url", "Malformed URL"},
    };
    // One transport serves all the rows, so a failed request must not spoil the one after it.
    CurlHttpTransport http;
    for (const auto& c : cases) {
        const auto response = SendAndWait(http, HttpRequest::Post(c.url));
        ASSERT_TRUE(response) << c.url;
        EXPECT_EQ(response->outcome, HttpOutcome::ConnectionError) << c.url;
        EXPECT_EQ(response->error, c.error) << c.url << " (" << response->detail << ")";
        EXPECT_TRUE(response->body.empty()) << c.url;
        EXPECT_FALSE(response->Ok());
    }
}

// The server resets each kept-alive connection as the next request starts to arrive: a large
// upload on a reused connection fails while its body is going out, and is sent again once on a
// new connection instead of being lost.
TEST(CurlHttpRaw, AnUploadOnAConnectionTheServerResetIsSentAgainOnANewOne) {
    RawHttpServer resetting(RawHttpServer::Mode::ResetAtSecond);
    CurlHttpTransport http;
    // Which side of the reset libcurl meets first (its read or its write) is up to timing, so
    // many reused connections are tried; libcurl resends only after a failed read by itself.
    constexpr int kUploads = 30;
    for (int i = 0; i < kUploads; ++i) {
        HttpRequest request = HttpRequest::Post(resetting.Url("/api/profile-picture"));
        // 4 MiB of one letter that changes with each upload: 'a' for 0, 'z' for 25 and 'a' again
        // for 26.
        request.body = std::string(4u << 20, static_cast<char>('a' + i % 26));
        const auto response = SendAndWait(http, std::move(request));
        ASSERT_TRUE(response) << i;
        EXPECT_TRUE(response->Ok()) << i << ": " << response->error << " (" << response->detail << ")";
    }
    // The first upload opens a connection, and each of the other 29 finds the old one reset and
    // moves to a new one: 1 + 29 = 30. A higher count would mean needless extra attempts.
    EXPECT_EQ(resetting.Connections(), kUploads);
}

TEST(CurlHttpRaw, CancelledOrAbandonedTransfersNeverComplete) {
    RawHttpServer silent(RawHttpServer::Mode::NeverReply);
    RawHttpServer answering;
    int cancelledCalls = 0;
    int abandonedCalls = 0;
    std::optional<HttpResponse> kept;
    {
        // The inner block ends the transport's life while the counters and both servers still
        // exist, so a late completion would show up in the checks after it.
        CurlHttpTransport http;
        const HttpRequestId cancelled =
            http.Send(HttpRequest::Get(silent.Url("/cancelled")), [&](HttpResponse) { ++cancelledCalls; });
        http.Send(HttpRequest::Get(answering.Url("/kept")), [&](HttpResponse r) { kept = std::move(r); });
        // Waits until the silent server has received the first request, so the cancel below hits a
        // transfer that is really under way. The other request completing meanwhile shows that a
        // stalled one does not hold it up.
        ASSERT_TRUE(PollUntil(http, [&] { return kept.has_value() && silent.Requests().size() == 1; }));
        EXPECT_TRUE(kept->Ok()) << kept->error;
        EXPECT_TRUE(http.Busy());
        EXPECT_TRUE(http.Cancel(cancelled));
        // The id is spent after the first cancel, so a second one finds nothing to stop.
        EXPECT_FALSE(http.Cancel(cancelled));
        EXPECT_FALSE(http.Busy());

        // Destroyed with a transfer in flight: its completion must not run afterwards.
        http.Send(HttpRequest::Get(silent.Url("/abandoned")), [&](HttpResponse) { ++abandonedCalls; });
        // The silent server's count still includes the cancelled request, so the second entry is
        // the abandoned one.
        ASSERT_TRUE(PollUntil(http, [&] { return silent.Requests().size() == 2; }));
    }
    EXPECT_EQ(cancelledCalls, 0);
    EXPECT_EQ(abandonedCalls, 0);
}

}  // namespace

namespace {

TEST(CurlHttpRaw, ARequestThatOutlivesItsTimeLimitFailsAsATimeout) {
    RawHttpServer silent(RawHttpServer::Mode::NeverReply);
    RawHttpServer answering;
    CurlHttpOptions options;
    // Covers the request as a whole, including the wait for an answer. It must stay well below
    // PollUntil's bound, or the test would give up before the transport does.
    options.totalTimeoutMs = 300;
    CurlHttpTransport http(options);

    const auto late = SendAndWait(http, HttpRequest::Get(silent.Url("/api/auth/me")));
    ASSERT_TRUE(late) << "the request never completed";
    EXPECT_EQ(late->outcome, HttpOutcome::ConnectionError);
    EXPECT_EQ(late->error, "Request timeout") << late->detail;
    EXPECT_EQ(silent.Requests().size(), 1u);  // it went out, and no answer came

    // The limit is per request: a prompt answer on the same transport is unaffected.
    const auto prompt = SendAndWait(http, HttpRequest::Get(answering.Url("/hello")));
    ASSERT_TRUE(prompt);
    EXPECT_TRUE(prompt->Ok()) << prompt->error;
}

}  // namespace
