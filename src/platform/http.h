// HTTP requests and the transport that sends them.
//
// Every request is asynchronous: HttpTransport::Send returns at once and the
// completion runs later, from Poll(), on the thread that polls (the main loop
// polls once per frame). A completion runs exactly once unless the request is
// cancelled, in which case it never runs. Nothing throws across this interface:
// every failure arrives as an HttpResponse.
//
// Outcome of a response:
//   - Success: the server answered with a status below 400;
//   - ConnectionError: no complete answer (refused, name resolution, TLS,
//     dropped connection, malformed request); `error` says why;
//   - ProtocolError: the server answered with a status of 400 or more; `error`
//     is the status line ("HTTP/1.1 401 Unauthorized") and `body` the page.
//
// Headers are sent in the order given. The transport adds only what HTTP/1.1
// needs (Host, Content-Length) and "Accept: */*" unless one is given; it never
// adds a Content-Type or an "Expect: 100-continue" of its own. Header names and values must not hold CR
// or LF, and Content-Length, Transfer-Encoding and Host are the transport's:
// such a request completes as a ConnectionError without being sent.
//
// Transports and the process-wide accessor are not thread-safe: use them from
// the main loop only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Expo::Platform {

struct HttpHeader {
    std::string name;
    std::string value;
};

// A body with the media type it is sent as.
struct HttpBody {
    std::string contentType;
    std::string bytes;
};

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<HttpHeader> headers;  // Sent in this order.
    std::string body;                 // Bytes; an empty POST is sent with "Content-Length: 0".

    static HttpRequest Get(std::string url);                  // A GET without headers.
    static HttpRequest Post(std::string url);                 // A POST with an empty body.
    static HttpRequest Post(std::string url, HttpBody body);  // A POST with a body and its Content-Type.
    HttpRequest& SetHeader(std::string_view name, std::string_view value);  // Replaces (any case) or appends.
    HttpRequest& AddHeader(std::string_view name, std::string_view value);  // Appends, keeping earlier ones.
    HttpRequest& SetBody(HttpBody body);  // Sets the body and its Content-Type header.
    // First value of that name (any case).
    std::optional<std::string_view> Header(std::string_view name) const;
};

// "application/x-www-form-urlencoded": fields in the order added, names and
// UTF-8 values percent-encoded (space as '+', only A-Z a-z 0-9 * - . _ kept).
class FormBody {
public:
    FormBody& Add(std::string_view name, std::string_view value);  // Appends one field.
    std::string Encoded() const;                                   // "a=1&b=x+y".
    HttpBody Build() const;                                        // The body with its content type.

    static std::string Encode(std::string_view text);  // Percent-encodes one name or value.

private:
    std::vector<std::pair<std::string, std::string>> m_fields;
};

// "multipart/form-data" with a random boundary that occurs in no part.
// Quotes, CR and LF in names and file names are percent-encoded so that a name
// cannot break out of its part header.
class MultipartBody {
public:
    MultipartBody& AddField(std::string_view name, std::string_view value);  // A text field.
    MultipartBody& AddFile(std::string_view name, std::string_view fileName, std::string_view contentType,
                           std::span<const std::uint8_t> bytes);  // A binary file field.
    MultipartBody& AddFile(std::string_view name, std::string_view fileName, std::string_view contentType,
                           std::string_view bytes);  // A file field from bytes held in a string.
    HttpBody Build() const;                          // Picks the boundary and writes every part in order.

private:
    struct Part {
        std::string name;
        std::optional<std::string> fileName;
        std::string contentType;
        std::string bytes;
    };
    std::vector<Part> m_parts;
};

HttpBody RawBody(std::string contentType, std::string bytes);  // A body sent as given.

enum class HttpOutcome { Success, ConnectionError, ProtocolError };
std::string_view ToString(HttpOutcome outcome);                    // "Success", "ConnectionError", ...
std::ostream& operator<<(std::ostream& out, HttpOutcome outcome);  // Writes ToString(outcome).

struct HttpResponse {
    HttpOutcome outcome = HttpOutcome::ConnectionError;
    long status = 0;                  // 0 when no status line arrived.
    std::string body;                 // As received (what arrived, when the connection broke).
    std::string error;                // Empty on success.
    std::string detail;               // The transport's own wording, for diagnostics; may name the host.
    std::vector<HttpHeader> headers;  // Of the final response, in the order received.

    bool Ok() const { return outcome == HttpOutcome::Success; }  // Status below 400 arrived.
    // First value of that name (any case).
    std::optional<std::string_view> Header(std::string_view name) const;

    // A complete answer: Success below 400, otherwise ProtocolError with the status line.
    static HttpResponse FromStatus(long status, std::string body, std::vector<HttpHeader> headers = {},
                                   std::string_view reason = {});
    static HttpResponse Failed(std::string error, std::string detail = {});  // A ConnectionError.
};

// "HTTP/1.1 404 Not Found"; the reason is the standard one, else `reason`, else none.
std::string HttpStatusLine(long status, std::string_view reason = {});

// Why a request cannot be sent as it stands, or nothing when it can.
std::optional<std::string> CheckHttpRequest(const HttpRequest& request);

using HttpRequestId = std::uint64_t;  // 0 is never a request.
using HttpCompletion = std::function<void(HttpResponse)>;

class HttpTransport {
public:
    virtual ~HttpTransport() = default;  // Drops transfers in flight; their completions never run.

    // Starts the request and returns at once; `onComplete` runs from a later Poll().
    virtual HttpRequestId Send(HttpRequest request, HttpCompletion onComplete) = 0;
    virtual void Poll() = 0;        // Drives transfers; runs completions that were due when it began.
    virtual bool Busy() const = 0;  // Requests sent whose completion has not run yet.
    virtual bool Cancel(HttpRequestId id) = 0;  // Drops the request; false when it already completed.
    // Blocks until a transfer may have progressed or `timeoutMs` passed; for loops with nothing else to do.
    virtual void WaitForActivity(int timeoutMs) { (void)timeoutMs; }
};

// Completions that are due, in the order they became due. Poll() runs only the
// ones queued before it began, so a completion that sends again is answered on
// a later Poll(); a request cancelled while others complete is dropped here too.
class HttpCompletionQueue {
public:
    void Push(HttpRequestId id, HttpCompletion onComplete, HttpResponse response);  // Queues one completion.
    bool Remove(HttpRequestId id);                                                  // Drops it if queued.
    bool Contains(HttpRequestId id) const;                                          // Queued, not yet run.
    bool Empty() const { return m_items.empty(); }                                  // Nothing queued.
    void RunDue();  // Runs every completion queued before this call, each once.

private:
    struct Item {
        std::uint64_t sequence;
        HttpRequestId id;
        HttpCompletion onComplete;
        HttpResponse response;
    };
    std::deque<Item> m_items;
    std::uint64_t m_nextSequence = 0;
};

// The process-wide transport that components send through.
namespace Http {
void SetTransport(std::shared_ptr<HttpTransport> transport);  // Replaces the current one (null: none).
std::shared_ptr<HttpTransport> CurrentTransport();            // The current one; null when none is set.
// The current transport; without one, a transport that fails every request with "No HTTP transport".
HttpTransport& Transport();
HttpRequestId Send(HttpRequest request, HttpCompletion onComplete);  // Transport().Send(...).

// Installs a transport for its lifetime and puts the previous one back (tests).
class ScopedTransport {
public:
    explicit ScopedTransport(std::shared_ptr<HttpTransport> transport);
    ~ScopedTransport();
    ScopedTransport(const ScopedTransport&) = delete;
    ScopedTransport& operator=(const ScopedTransport&) = delete;

private:
    std::shared_ptr<HttpTransport> m_previous;
};
}  // namespace Http

}  // namespace Expo::Platform
