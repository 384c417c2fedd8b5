// The HTTP transport of the app, on libcurl's multi interface.
//
// One multi handle drives every transfer without a thread per request, and
// keeps finished connections for reuse. Requests go out as HTTP/1.1 with
// certificate and host-name verification always on; only http and https are
// allowed, also for redirects, which are followed up to a bound. Credentials
// set as headers are not sent on to another host after a redirect. A request
// that takes longer than the total time limit (connecting, sending, waiting and
// receiving together) fails as a ConnectionError "Request timeout"; without
// one, only libcurl's own 300 s bound on connecting applies.
#pragma once

#include <memory>
#include <string>

#include "platform/http.h"

namespace Expo::Platform {

struct CurlHttpOptions {
    long connectTimeoutMs = 0;  // 0: no time-out of our own.
    long totalTimeoutMs = 0;    // The whole request's time limit; 0: none.
    long maxRedirects = 10;     // Redirects followed before the request fails.
    std::string caFile;         // Extra trust anchors (PEM); empty: the system's store.
};

class CurlHttpTransport final : public HttpTransport {
public:
    explicit CurlHttpTransport(CurlHttpOptions options = {});  // Initialises libcurl once per process.
    ~CurlHttpTransport() override;  // Aborts transfers; their completions never run.
    CurlHttpTransport(const CurlHttpTransport&) = delete;
    CurlHttpTransport& operator=(const CurlHttpTransport&) = delete;

    HttpRequestId Send(HttpRequest request, HttpCompletion onComplete) override;  // Starts the transfer.
    void Poll() override;                    // Moves every transfer on and runs the completions that are due.
    bool Busy() const override;              // Transfers running or completions waiting for Poll().
    bool Cancel(HttpRequestId id) override;  // Aborts the transfer; its completion never runs.
    void WaitForActivity(int timeoutMs) override;  // Sleeps until a socket is ready, at most `timeoutMs`.

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace Expo::Platform
