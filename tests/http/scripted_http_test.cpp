/*
 * Pins down how the scripted transport behaves when it stands in for the network. A test queues
 * replies with matchers, sends requests, and calls Poll to have the completions run; Hold, Release
 * and Cancel change when or whether that happens. The request log is checked separately from the
 * completions, since it also keeps requests that found no reply or were cancelled. The last test
 * covers how a transport is installed for code that goes through the static Http functions.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/headless/scripted_http.h"
#include "platform/http.h"

using namespace Expo::Platform;

namespace {

// Collects completions by name, so a test can say which reply reached which caller.
struct Completions {
    // Kept in the order of completion, which the hold and cancel tests read by index.
    std::vector<std::pair<std::string, HttpResponse>> got;

    // The callback holds a pointer to this object, so the collector must stay in place until the
    // requests it was handed to have completed or been dropped.
    HttpCompletion For(std::string name) {
        return [this, name = std::move(name)](HttpResponse r) { got.emplace_back(name, std::move(r)); };
    }
    // Returns the first response under that name, or null if none has arrived. The pointer goes
    // into the vector, so a later completion may invalidate it.
    const HttpResponse* Of(const std::string& name) const {
        for (const auto& [n, r] : got) {
            if (n == name) {
                return &r;
            }
        }
        return nullptr;
    }
};

// Five replies are queued and seven requests sent. Four replies serve once and are used up, the
// prefix reply serves twice and stays, and one request finds nothing: 4 + 2 + 1 = 7.
TEST(ScriptedHttp, EachRequestTakesTheFirstQueuedReplyThatAcceptsIt) {
    ScriptedHttpTransport http;
    http.Reply(HttpMatch::Exact("GET", "http://api/version"), HttpResponse::FromStatus(200, "exact"));
    http.Reply(HttpMatch::Prefix("GET", "http://api/events?"), HttpResponse::FromStatus(200, "prefix"),
               ScriptedHttpTransport::Times::Always);
    http.Reply(
        HttpMatch::Where([](const HttpRequest& r) { return r.body.find("otp_code=") == 0; }, "an OTP form"),
        [](const HttpRequest& r) { return HttpResponse::FromStatus(200, "saw " + r.body); });
    http.ReplyStatus("POST", "http://api/info", 401);
    // Accepts whatever the earlier replies did not take. The second version request lands here
    // because the exact reply has already gone to the first.
    http.ReplyNext(HttpResponse::FromStatus(502, "<html>bad gateway</html>"));

    Completions c;
    http.Send(HttpRequest::Get("http://api/events?type=concert"), c.For("events1"));
    http.Send(HttpRequest::Get("http://api/version"), c.For("version1"));
    http.Send(HttpRequest::Get("http://api/version"), c.For("version2"));  // exact one is used up
    http.Send(HttpRequest::Post("http://api/info"), c.For("info"));
    http.Send(HttpRequest::Post("http://api/validate", FormBody().Add("otp_code", "1234").Build()),
              c.For("otp"));
    http.Send(HttpRequest::Get("http://api/events?type=webinars"), c.For("events2"));
    http.Send(HttpRequest::Get("http://api/version"), c.For("version3"));  // nothing left for it
    http.Poll();

    ASSERT_EQ(c.got.size(), 7u);
    EXPECT_EQ(c.Of("events1")->body, "prefix");
    EXPECT_EQ(c.Of("events2")->body, "prefix");
    EXPECT_EQ(c.Of("version1")->body, "exact");
    EXPECT_EQ(c.Of("version2")->status, 502);
    // An HTTP error status still reaches the caller with its status code, but its outcome is not a
    // success.
    EXPECT_EQ(c.Of("version2")->outcome, HttpOutcome::ProtocolError);
    EXPECT_EQ(c.Of("info")->error, "HTTP/1.1 401 Unauthorized");
    EXPECT_TRUE(c.Of("info")->body.empty());
    EXPECT_EQ(c.Of("otp")->body, "saw otp_code=1234");
    // A request without a reply fails like a broken connection instead of staying pending, and its
    // error names the method and URL so the gap in the script is easy to find.
    EXPECT_EQ(c.Of("version3")->outcome, HttpOutcome::ConnectionError);
    EXPECT_EQ(c.Of("version3")->error, "No scripted reply for GET http://api/version");
    EXPECT_EQ(http.UnmatchedCount(), 1u);
    EXPECT_EQ(http.QueuedReplies(), 1u);  // only the Always reply stays
}

// The null completions show that a request can be sent without a callback and is still logged.
TEST(ScriptedHttp, RecordsEveryRequestAsSent) {
    ScriptedHttpTransport http;
    http.ReplyNext(HttpResponse::FromStatus(200, "{}"));
    HttpRequest request = HttpRequest::Post("http://api/login", FormBody().Add("email", "a@b.c").Build());
    request.AddHeader("Authorization", "Bearer t").AddHeader("X-Requested-With", "XMLHttpRequest");
    const HttpRequestId id = http.Send(request, nullptr);
    http.Send(HttpRequest::Get("http://api/missing"), nullptr);
    http.Poll();

    ASSERT_EQ(http.Requests().size(), 2u);
    const auto& first = http.Requests()[0];
    EXPECT_EQ(first.id, id);
    EXPECT_TRUE(first.matched);
    EXPECT_EQ(first.request.method, "POST");
    EXPECT_EQ(first.request.url, "http://api/login");
    // The form builder percent-encodes the @ as %40, while the dot stays as it is.
    EXPECT_EQ(first.request.body, "email=a%40b.c");
    // Post contributes Content-Type first; the two added headers follow in the order they were
    // added.
    ASSERT_EQ(first.request.headers.size(), 3u);
    EXPECT_EQ(first.request.headers[0].name, "Content-Type");
    EXPECT_EQ(first.request.headers[1].value, "Bearer t");
    EXPECT_EQ(first.request.headers[2].name, "X-Requested-With");
    ASSERT_NE(http.Last(), nullptr);
    EXPECT_EQ(http.Last()->request.url, "http://api/missing");
    EXPECT_FALSE(http.Last()->matched);

    http.ClearRequests();
    EXPECT_EQ(http.Last(), nullptr);
}

// Callers may rely on Send returning before their completion runs. The first Poll delivers a and
// b; c, sent while a completes, has to wait for the second, so a completion that sends again can't
// keep one Poll running forever.
TEST(ScriptedHttp, CompletesOnTheNextPollAndNeverInsideSend) {
    ScriptedHttpTransport http;
    http.Reply(HttpMatch::Any(), HttpResponse::FromStatus(200, "ok"), ScriptedHttpTransport::Times::Always);
    std::vector<std::string> order;
    http.Send(HttpRequest::Get("http://api/a"), [&](HttpResponse) {
        order.push_back("a");
        // Sent from a completion: answered by a later Poll, not the one running now.
        http.Send(HttpRequest::Get("http://api/c"), [&](HttpResponse) { order.push_back("c"); });
    });
    http.Send(HttpRequest::Get("http://api/b"), [&](HttpResponse) { order.push_back("b"); });
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(http.Busy());

    http.Poll();
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
    // Still busy, because c was sent during the Poll that has just ended.
    EXPECT_TRUE(http.Busy());
    http.Poll();
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(http.Busy());
    // A Poll with nothing pending is harmless and repeats no completion.
    http.Poll();
    EXPECT_EQ(order.size(), 3u);
}

// Lets a test deliver replies in a different order from the requests. Each request keeps the reply
// that fell to it in sending order, so releasing the second one first still yields the body
// "second".
TEST(ScriptedHttp, HeldCompletionsRunOnlyOnceReleasedInTheOrderReleased) {
    ScriptedHttpTransport http;
    http.ReplyNext(HttpResponse::FromStatus(200, "first"));
    http.ReplyNext(HttpResponse::FromStatus(200, "second"));
    http.Hold(true);
    Completions c;
    const HttpRequestId first = http.Send(HttpRequest::Post("http://api/otp"), c.For("first"));
    const HttpRequestId second = http.Send(HttpRequest::Post("http://api/otp"), c.For("second"));
    http.Poll();
    EXPECT_TRUE(c.got.empty());
    EXPECT_EQ(http.HeldCount(), 2u);
    // Held requests count as in flight, so a loop that waits while the transport is busy doesn't
    // give up on them.
    EXPECT_TRUE(http.Busy());

    EXPECT_TRUE(http.Release(second));
    EXPECT_TRUE(c.got.empty()) << "a release is delivered by Poll";
    http.Poll();
    ASSERT_EQ(c.got.size(), 1u);
    EXPECT_EQ(c.got[0].first, "second");
    EXPECT_EQ(c.got[0].second.body, "second");

    // Release reports whether the id was still held; this one has already been delivered.
    EXPECT_FALSE(http.Release(second));
    http.ReleaseAll();
    http.Poll();
    ASSERT_EQ(c.got.size(), 2u);
    EXPECT_EQ(c.got[1].first, "first");
    EXPECT_EQ(c.got[1].second.body, "first");
    EXPECT_FALSE(http.Release(first));
    EXPECT_FALSE(http.Busy());
}

// Covers cancelling in both waiting states: the first request was sent before Hold and is ready
// for the next Poll, the second is held. Cancelling the same id twice reports false the second
// time.
TEST(ScriptedHttp, CancelledRequestsNeverComplete) {
    ScriptedHttpTransport http;
    http.Reply(HttpMatch::Any(), HttpResponse::FromStatus(200, "ok"), ScriptedHttpTransport::Times::Always);
    Completions c;
    const HttpRequestId queued = http.Send(HttpRequest::Get("http://api/a"), c.For("queued"));
    http.Hold(true);
    const HttpRequestId held = http.Send(HttpRequest::Get("http://api/b"), c.For("held"));
    const HttpRequestId kept = http.Send(HttpRequest::Get("http://api/c"), c.For("kept"));

    EXPECT_TRUE(http.Cancel(queued));
    EXPECT_TRUE(http.Cancel(held));
    EXPECT_FALSE(http.Cancel(held));
    // Releases what is still held, which is only the third request; the cancelled one must not
    // come back.
    http.ReleaseAll();
    http.Poll();
    ASSERT_EQ(c.got.size(), 1u);
    EXPECT_EQ(c.got[0].first, "kept");
    EXPECT_FALSE(http.Cancel(kept)) << "already completed";
    // Cancelled requests keep their place in the log and are marked there.
    EXPECT_TRUE(http.Requests()[0].cancelled);
    EXPECT_TRUE(http.Requests()[1].cancelled);
    EXPECT_FALSE(http.Requests()[2].cancelled);
}

TEST(ScriptedHttp, RefusesRequestsTheNetworkTransportWouldRefuse) {
    ScriptedHttpTransport http;
    http.Reply(HttpMatch::Any(), HttpResponse::FromStatus(200, "ok"), ScriptedHttpTransport::Times::Always);
    Completions c;
    HttpRequest request = HttpRequest::Get("http://api/a");
    // The line break inside the value would put a second header, X-Admin, on the wire. The reply
    // queued above accepts any request, so the failure can only come from the header check.
    request.AddHeader("Authorization", "Bearer x\r\nX-Admin: yes");
    http.Send(request, c.For("bad"));
    http.Poll();
    ASSERT_NE(c.Of("bad"), nullptr);
    EXPECT_EQ(c.Of("bad")->outcome, HttpOutcome::ConnectionError);
    EXPECT_EQ(c.Of("bad")->error, "Invalid request header");
}

// The scopes nest: leaving the inner block puts the outer transport back, not a default one. No
// Poll is needed here, because requests are logged as soon as they are sent.
TEST(ScriptedHttp, ScopedTransportIsWhatComponentsReachAndIsPutBack) {
    auto outer = std::make_shared<ScriptedHttpTransport>();
    Http::ScopedTransport useOuter(outer);
    {
        auto inner = std::make_shared<ScriptedHttpTransport>();
        Http::ScopedTransport useInner(inner);
        EXPECT_EQ(&Http::Transport(), inner.get());
        Http::Send(HttpRequest::Get("http://api/inner"), nullptr);
        EXPECT_EQ(inner->Requests().size(), 1u);
    }
    EXPECT_EQ(Http::CurrentTransport(), outer);
    Http::Send(HttpRequest::Get("http://api/outer"), nullptr);
    // Exactly one request shows that the inner one did not reach this transport too.
    ASSERT_EQ(outer->Requests().size(), 1u);
    EXPECT_EQ(outer->Requests()[0].request.url, "http://api/outer");
}

}  // namespace
