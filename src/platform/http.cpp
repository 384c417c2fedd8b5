#include "platform/http.h"

#include <algorithm>
#include <ostream>
#include <random>
#include <utility>

namespace Expo::Platform {

namespace {

// Handles ASCII alone and ignores the locale, so header names compare the same on every machine.
char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

// Returns the first match as a view into the stored value, so it must not be used after that
// header is changed or removed.
std::optional<std::string_view> FindHeader(const std::vector<HttpHeader>& headers, std::string_view name) {
    for (const auto& header : headers) {
        if (SameName(header.name, name)) {
            return std::string_view(header.value);
        }
    }
    return std::nullopt;
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// The characters HTTP allows in a method or header name; spaces, colons and control characters are
// not among them.
bool IsTokenChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
        return true;
    }
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool IsToken(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), IsTokenChar);
}

const char kHex[] = "0123456789ABCDEF";

// Keeps a multipart name or file name inside its quoted header parameter.
std::string EscapeDispositionValue(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '"':
                out += "%22";
                break;
            case '\r':
                out += "%0D";
                break;
            case '\n':
                out += "%0A";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// A fixed prefix of 16 characters plus 24 random ones gives 40, within the 70 that multipart
// allows. The generator is seeded once and shared by later calls.
std::string RandomBoundary() {
    static constexpr std::string_view kAlphabet =
        "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
    std::string boundary = "ExpoFormBoundary";
    for (int i = 0; i < 24; ++i) {
        boundary += kAlphabet[pick(generator)];
    }
    return boundary;
}

// Gives an empty text for a status not listed, which lets HttpStatusLine fall back to the server's
// own wording.
std::string_view StandardReason(long status) {
    switch (status) {
        case 100:
            return "Continue";
        case 101:
            return "Switching Protocols";
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 202:
            return "Accepted";
        case 204:
            return "No Content";
        case 206:
            return "Partial Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 303:
            return "See Other";
        case 304:
            return "Not Modified";
        case 307:
            return "Temporary Redirect";
        case 308:
            return "Permanent Redirect";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 406:
            return "Not Acceptable";
        case 408:
            return "Request Timeout";
        case 409:
            return "Conflict";
        case 410:
            return "Gone";
        case 411:
            return "Length Required";
        case 413:
            return "Payload Too Large";
        case 414:
            return "URI Too Long";
        case 415:
            return "Unsupported Media Type";
        case 422:
            return "Unprocessable Entity";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        case 504:
            return "Gateway Timeout";
        default:
            return {};
    }
}

}  // namespace

// ---- HttpRequest ----

HttpRequest HttpRequest::Get(std::string url) {
    HttpRequest request;
    request.method = "GET";
    request.url = std::move(url);
    return request;
}

HttpRequest HttpRequest::Post(std::string url) {
    HttpRequest request;
    request.method = "POST";
    request.url = std::move(url);
    return request;
}

HttpRequest HttpRequest::Post(std::string url, HttpBody body) {
    HttpRequest request = Post(std::move(url));
    request.SetBody(std::move(body));
    return request;
}

// Replaces by name, ignoring case, and adds the header if it is new. Use AddHeader to send the
// same name more than once.
HttpRequest& HttpRequest::SetHeader(std::string_view name, std::string_view value) {
    auto same = [name](const HttpHeader& h) { return SameName(h.name, name); };
    auto first = std::find_if(headers.begin(), headers.end(), same);
    if (first == headers.end()) {
        return AddHeader(name, value);
    }
    // The first one keeps its place; later duplicates go, so the value is sent once.
    first->name = std::string(name);
    first->value = std::string(value);
    // The search for duplicates begins after the first match, so the header just updated is not
    // removed with them.
    headers.erase(std::remove_if(std::next(first), headers.end(), same), headers.end());
    return *this;
}

HttpRequest& HttpRequest::AddHeader(std::string_view name, std::string_view value) {
    headers.push_back({std::string(name), std::string(value)});
    return *this;
}

HttpRequest& HttpRequest::SetBody(HttpBody newBody) {
    body = std::move(newBody.bytes);
    // An empty content type leaves an existing Content-Type header as it was.
    if (!newBody.contentType.empty()) {
        SetHeader("Content-Type", newBody.contentType);
    }
    return *this;
}

std::optional<std::string_view> HttpRequest::Header(std::string_view name) const {
    return FindHeader(headers, name);
}

// ---- Bodies ----

std::string FormBody::Encode(std::string_view text) {
    std::string out;
    // Worst case: each byte becomes a percent sign and two digits.
    out.reserve(text.size() * 3);
    for (char ch : text) {
        // Must be unsigned: a byte such as 0xC3 would be negative in a signed char and give a bad
        // index into kHex. Here it becomes %C3.
        const auto c = static_cast<unsigned char>(ch);
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '*' || c == '-' || c == '.' || c == '_';
        if (keep) {
            out += ch;
        } else if (c == ' ') {
            // Form encoding writes a space as a plus sign, and a real plus as %2B, so "a b+c"
            // becomes "a+b%2Bc".
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

FormBody& FormBody::Add(std::string_view name, std::string_view value) {
    m_fields.emplace_back(std::string(name), std::string(value));
    return *this;
}

// Joins the fields in the order they were added; repeated names are all kept.
std::string FormBody::Encoded() const {
    std::string out;
    for (const auto& [name, value] : m_fields) {
        // Even a field with an empty name and value writes its equals sign, so out is empty only
        // before the first field.
        if (!out.empty()) {
            out += '&';
        }
        out += Encode(name);
        out += '=';
        out += Encode(value);
    }
    return out;
}

HttpBody FormBody::Build() const {
    return {"application/x-www-form-urlencoded", Encoded()};
}

MultipartBody& MultipartBody::AddField(std::string_view name, std::string_view value) {
    // The missing file name is what marks a plain field; Build then writes neither a filename nor
    // a Content-Type for it.
    m_parts.push_back({std::string(name), std::nullopt, {}, std::string(value)});
    return *this;
}

// Views the bytes as characters and forwards to the overload below, which copies them, so the
// caller's buffer may go afterwards.
MultipartBody& MultipartBody::AddFile(std::string_view name, std::string_view fileName,
                                      std::string_view contentType, std::span<const std::uint8_t> bytes) {
    return AddFile(name, fileName, contentType,
                   std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

MultipartBody& MultipartBody::AddFile(std::string_view name, std::string_view fileName,
                                      std::string_view contentType, std::string_view bytes) {
    m_parts.push_back(
        {std::string(name), std::string(fileName),
         contentType.empty() ? std::string("application/octet-stream") : std::string(contentType),
         std::string(bytes)});
    return *this;
}

// Writes the parts in the order added. Contents go in unescaped, so a reader finds the end of a
// part by the boundary alone.
HttpBody MultipartBody::Build() const {
    std::string boundary;
    for (;;) {
        boundary = RandomBoundary();
        // A boundary that also occurs in a part's contents would cut that part short, so another
        // one is drawn until none contains it.
        const bool clash = std::any_of(m_parts.begin(), m_parts.end(), [&](const Part& part) {
            return part.bytes.find(boundary) != std::string::npos;
        });
        if (!clash) {
            break;
        }
    }
    std::string out;
    for (const auto& part : m_parts) {
        out += "--" + boundary + "\r\n";
        out += "Content-Disposition: form-data; name=\"" + EscapeDispositionValue(part.name) + "\"";
        if (part.fileName) {
            out += "; filename=\"" + EscapeDispositionValue(*part.fileName) + "\"";
        }
        out += "\r\n";
        if (part.fileName) {
            out += "Content-Type: " + EscapeDispositionValue(part.contentType) + "\r\n";
        }
        // The empty line separates a part's headers from its contents.
        out += "\r\n";
        out += part.bytes;
        out += "\r\n";
    }
    // The two extra dashes mark the end of the whole body; without parts this line is all there
    // is.
    out += "--" + boundary + "--\r\n";
    return {"multipart/form-data; boundary=" + boundary, std::move(out)};
}

HttpBody RawBody(std::string contentType, std::string bytes) {
    return {std::move(contentType), std::move(bytes)};
}

// ---- Responses ----

std::string_view ToString(HttpOutcome outcome) {
    switch (outcome) {
        case HttpOutcome::Success:
            return "Success";
        case HttpOutcome::ConnectionError:
            return "ConnectionError";
        case HttpOutcome::ProtocolError:
            return "ProtocolError";
    }
    // Reached only by a value outside the named outcomes. With no default in the switch, compilers
    // can warn when a new outcome is not handled.
    return "Unknown";
}

std::ostream& operator<<(std::ostream& out, HttpOutcome outcome) {
    return out << ToString(outcome);
}

std::optional<std::string_view> HttpResponse::Header(std::string_view name) const {
    return FindHeader(headers, name);
}

// Builds a response for an exchange that got a status. From 400 upward it is a ProtocolError with
// the status line as its error; anything lower counts as Success, including a redirect such as
// 302.
HttpResponse HttpResponse::FromStatus(long status, std::string body, std::vector<HttpHeader> headers,
                                      std::string_view reason) {
    HttpResponse response;
    response.status = status;
    response.body = std::move(body);
    response.headers = std::move(headers);
    if (status >= 400) {
        response.outcome = HttpOutcome::ProtocolError;
        response.error = HttpStatusLine(status, reason);
    } else {
        response.outcome = HttpOutcome::Success;
    }
    return response;
}

// For a request that got no usable answer. The status is not set here, so callers should look at
// the outcome and error instead.
HttpResponse HttpResponse::Failed(std::string error, std::string detail) {
    HttpResponse response;
    response.outcome = HttpOutcome::ConnectionError;
    response.error = std::move(error);
    response.detail = std::move(detail);
    return response;
}

// The standard wording wins over the reason passed in: 404 gives "HTTP/1.1 404 Not Found" whatever
// the server wrote. An unlisted status uses the given reason, and with none the line ends after
// the number.
std::string HttpStatusLine(long status, std::string_view reason) {
    std::string line = "HTTP/1.1 " + std::to_string(status);
    std::string_view text = StandardReason(status);
    if (text.empty()) {
        text = reason;
    }
    if (!text.empty()) {
        line += ' ';
        line += text;
    }
    return line;
}

// Returns the first problem found, or none when the request passes. The checks run in order:
// method, URL, then headers.
std::optional<std::string> CheckHttpRequest(const HttpRequest& request) {
    if (!IsToken(request.method)) {
        return "Invalid request method";
    }
    const bool urlHasControl = std::any_of(request.url.begin(), request.url.end(), [](char c) {
        // The cast keeps bytes from 0x80 up from looking negative and so being counted as control
        // characters.
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == ' ';
    });
    if (request.url.empty() || urlHasControl) {
        return "Malformed URL";
    }
    for (const auto& header : request.headers) {
        // A line break in a value would end the header and let the rest be read as another header
        // or as the body.
        if (!IsToken(header.name) || HasLineBreak(header.value) ||
            header.value.find('\0') != std::string::npos) {
            return "Invalid request header";
        }
        // These describe the message framing and the target, so a caller's own value could
        // contradict what is really sent.
        if (SameName(header.name, "Content-Length") || SameName(header.name, "Transfer-Encoding") ||
            SameName(header.name, "Host")) {
            return "Request header " + header.name + " is set by the transport";
        }
    }
    return std::nullopt;
}

// ---- Completion queue ----

void HttpCompletionQueue::Push(HttpRequestId id, HttpCompletion onComplete, HttpResponse response) {
    // Sequence numbers only grow and items join at the back, so the queue stays sorted; RunDue
    // depends on that.
    m_items.push_back({m_nextSequence++, id, std::move(onComplete), std::move(response)});
}

// Drops a waiting completion so that it never runs. False means no such item is queued, which is
// also the answer once RunDue has taken it out.
bool HttpCompletionQueue::Remove(HttpRequestId id) {
    auto it = std::find_if(m_items.begin(), m_items.end(), [id](const Item& item) { return item.id == id; });
    if (it == m_items.end()) {
        return false;
    }
    m_items.erase(it);
    return true;
}

bool HttpCompletionQueue::Contains(HttpRequestId id) const {
    return std::any_of(m_items.begin(), m_items.end(), [id](const Item& item) { return item.id == id; });
}

void HttpCompletionQueue::RunDue() {
    // Fixes the end of this round. With items 5 and 6 queued the limit is 7; if 5 pushes a new
    // item it gets 7 and waits for the next call, so completions that keep sending cannot hold the
    // loop forever.
    const std::uint64_t limit = m_nextSequence;
    // A completion may push, cancel or send; take each item out before running it.
    while (!m_items.empty() && m_items.front().sequence < limit) {
        // Moved out and popped before the call, since the completion may change the queue and
        // would otherwise pull the item away while it is in use.
        Item item = std::move(m_items.front());
        m_items.pop_front();
        if (item.onComplete) {
            item.onComplete(std::move(item.response));
        }
    }
}

// ---- Process-wide transport ----

namespace {

// Stands in while no transport is set, so a request still completes exactly once.
class MissingTransport final : public HttpTransport {
public:
    HttpRequestId Send(HttpRequest, HttpCompletion onComplete) override {
        // Counts up before use, so ids start at 1 and 0 is never given out.
        const HttpRequestId id = ++m_lastId;
        // Queued rather than called here, so the caller has its id before the completion runs, and
        // can still cancel until Poll.
        m_queue.Push(id, std::move(onComplete), HttpResponse::Failed("No HTTP transport"));
        return id;
    }
    void Poll() override { m_queue.RunDue(); }
    bool Busy() const override { return !m_queue.Empty(); }
    bool Cancel(HttpRequestId id) override { return m_queue.Remove(id); }

private:
    HttpCompletionQueue m_queue;
    HttpRequestId m_lastId = 0;
};

// Returns the static pointer by reference, so setting and reading share one slot. It is created on
// first use, which makes it usable during start-up of other statics.
std::shared_ptr<HttpTransport>& CurrentSlot() {
    static std::shared_ptr<HttpTransport> current;
    return current;
}

}  // namespace

namespace Http {

void SetTransport(std::shared_ptr<HttpTransport> transport) {
    CurrentSlot() = std::move(transport);
}

// Returns a shared owner, which keeps the transport alive even if another one is set meanwhile.
std::shared_ptr<HttpTransport> CurrentTransport() {
    return CurrentSlot();
}

HttpTransport& Transport() {
    static MissingTransport missing;
    auto& current = CurrentSlot();
    return current ? *current : missing;
}

HttpRequestId Send(HttpRequest request, HttpCompletion onComplete) {
    return Transport().Send(std::move(request), std::move(onComplete));
}

ScopedTransport::ScopedTransport(std::shared_ptr<HttpTransport> transport) : m_previous(CurrentSlot()) {
    SetTransport(std::move(transport));
}

// Puts back what was there at construction, even if that was nothing. Nested scopes must therefore
// end in reverse order, or an inner transport would be restored over the outer one.
ScopedTransport::~ScopedTransport() {
    SetTransport(std::move(m_previous));
}

}  // namespace Http

}  // namespace Expo::Platform
