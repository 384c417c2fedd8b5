// A transport that answers from a script, for tests of components that send
// requests.
//
// Tests queue replies, each for the requests that a match accepts: method and
// URL, method and URL prefix, any test of the request, or simply the next
// request. A request takes the first queued reply, in queuing order, whose
// match accepts it; a reply given Times::Once is then used up. A request that
// no reply accepts completes as a ConnectionError "No scripted reply for
// <method> <url>". Requests that could not be sent as they stand fail as they
// would on the network transport.
//
// Every request is recorded as sent. Its completion runs on the next Poll(),
// never inside Send(); while Hold(true) is on, completions wait until the test
// releases them, one by one in any order or all at once.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http.h"

namespace Expo::Platform {

// Which requests a scripted reply answers.
struct HttpMatch {
    std::function<bool(const HttpRequest&)> accepts;
    std::string description;

    static HttpMatch Exact(std::string method, std::string url);         // That method and that whole URL.
    static HttpMatch Prefix(std::string method, std::string urlPrefix);  // That method, URL starting so.
    static HttpMatch Any();                                              // Every request.
    static HttpMatch Where(std::function<bool(const HttpRequest&)> accepts,
                           std::string description);  // Any test of the request.
};

class ScriptedHttpTransport final : public HttpTransport {
public:
    using Responder = std::function<HttpResponse(const HttpRequest&)>;
    enum class Times { Once, Always };

    struct SentRequest {
        HttpRequestId id = 0;
        HttpRequest request;
        bool matched = false;    // A queued reply answered it.
        bool cancelled = false;  // Cancelled before its completion ran.
    };

    void Reply(HttpMatch match, HttpResponse response, Times times = Times::Once);  // Queues a fixed reply.
    void Reply(HttpMatch match, Responder responder, Times times = Times::Once);  // Queues a computed reply.
    void ReplyNext(HttpResponse response);  // Answers the next request that no earlier reply takes.
    void ReplyStatus(std::string method, std::string url, long status, std::string body = {});  // Once.

    void Hold(bool on);              // While on, completions wait for Release or ReleaseAll.
    bool Release(HttpRequestId id);  // Lets one held completion run on the next Poll(); false if not held.
    void ReleaseAll();               // Lets every held completion run on the next Poll(), in sending order.
    std::size_t HeldCount() const;   // Completions waiting for a release.
    std::size_t QueuedReplies() const;  // Replies not used up yet (Always replies included).

    const std::vector<SentRequest>& Requests() const { return m_sent; }  // Every request, in sending order.
    const SentRequest* Last() const;          // The latest request, or null before the first one.
    std::size_t UnmatchedCount() const;       // Requests that no reply answered.
    void ClearRequests() { m_sent.clear(); }  // Forgets the record; queued replies stay.

    HttpRequestId Send(HttpRequest request, HttpCompletion onComplete) override;  // Records and answers it.
    void Poll() override;                    // Runs the completions that were due when it began.
    bool Busy() const override;              // Completions queued or held.
    bool Cancel(HttpRequestId id) override;  // Drops a queued or held completion.

private:
    struct Rule {
        HttpMatch match;
        Responder responder;
        Times times;
    };
    struct Held {
        HttpRequestId id;
        HttpCompletion onComplete;
        HttpResponse response;
    };
    SentRequest* Record(HttpRequestId id);

    std::vector<Rule> m_rules;
    std::vector<SentRequest> m_sent;
    std::vector<Held> m_held;
    HttpCompletionQueue m_completions;
    HttpRequestId m_lastId = 0;
    bool m_holding = false;
};

}  // namespace Expo::Platform
