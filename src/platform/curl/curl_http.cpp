/*
 * Runs HTTP requests side by side on one libcurl multi handle, moved on by repeated polling
 * instead of by threads. Send checks a request, sets up an easy handle and parks its Transfer in a
 * map. Poll lets libcurl work, during which the two callbacks fill that Transfer, then turns
 * finished ones into responses. Results and start-up failures alike go through the completion
 * queue, which Poll runs last. No lock guards the map, so calls on one transport must not overlap.
 */
#include "platform/curl/curl_http.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/json.h"

namespace Expo::Platform {

namespace {

// call_once makes transports constructed at the same time wait until the single global
// initialisation is complete.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Short, stable texts that callers may show; libcurl's own wording goes to `detail`.
std::string ErrorText(CURLcode code) {
    switch (code) {
        case CURLE_COULDNT_CONNECT:
            return "Cannot connect to destination host";
        case CURLE_COULDNT_RESOLVE_HOST:
            return "Cannot resolve destination host";
        case CURLE_COULDNT_RESOLVE_PROXY:
            return "Cannot resolve proxy";
        case CURLE_OPERATION_TIMEDOUT:
            return "Request timeout";
        case CURLE_URL_MALFORMAT:
            return "Malformed URL";
        case CURLE_UNSUPPORTED_PROTOCOL:
            return "Unsupported protocol";
        case CURLE_TOO_MANY_REDIRECTS:
            return "Redirect limit exceeded";
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
            return "Unable to complete SSL connection";
        case CURLE_SEND_ERROR:
            return "Failed to send data";
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
            return "Failed to receive data";
        case CURLE_OUT_OF_MEMORY:
            return "Out of memory";
        // Codes without a text of their own fall back to libcurl's wording.
        default:
            return curl_easy_strerror(code);
    }
}

// Cuts blanks and the line end from both sides: " text/html\r\n" has first = 1 and last = 9, so 9
// characters remain. Text that is all blanks gives an empty string.
std::string Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

// State of one request. libcurl keeps raw pointers to this object and its buffers, so it must stay
// at one address; holding it by unique_ptr allows the map to rehash without moving it.
struct Transfer {
    HttpRequestId id = 0;
    HttpCompletion onComplete;
    HttpRequest request;  // Owns the body and URL that libcurl points into.
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::string body;
    std::vector<HttpHeader> headers;
    std::string reason;
    bool resent = false;  // Sent again once on a new connection.

    ~Transfer() {
        // The handle goes first because it still refers to the header list and the request body.
        // It must already be off the multi handle by now.
        if (easy) {
            curl_easy_cleanup(easy);
        }
        curl_slist_free_all(headerList);
    }
};

// libcurl calls this for each piece of the body. Returning anything but the full byte count would
// make it abort the transfer.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    std::string& body = transfer->body;
    // Room past the body lets the JSON reader read it where it stands, without a copy.
    if (body.capacity() < body.size() + n + Json::kReadPadding) {
        // At least doubling the capacity keeps many small pieces from causing a reallocation each.
        // With capacity 1000, size 900 and 200 new bytes, the new capacity is 2000 unless 1100
        // plus the padding is larger.
        body.reserve(std::max(2 * body.capacity(), body.size() + n + Json::kReadPadding));
    }
    body.append(data, n);
    return n;
}

// Receives one header line at a time, with its line end and no terminating zero, hence the
// explicit length. The blank line that ends the headers has no colon and is passed over.
size_t OnHeaderLine(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::string_view line(data, size * count);
    // Returning 0 equals the count received, so this is no error; it also protects the front()
    // calls below.
    if (line.empty()) {
        return 0;
    }
    if (line.rfind("HTTP/", 0) == 0) {
        // A new response begins (after a redirect or an interim 1xx): keep only the last one's headers.
        transfer->headers.clear();
        transfer->body.clear();
        transfer->reason.clear();
        // In "HTTP/1.1 404 Not Found" the spaces found are at 8 and 12, so the reason is "Not
        // Found". A status line without a second space leaves the reason empty.
        const auto codeStart = line.find(' ');
        const auto reasonStart =
            codeStart == std::string_view::npos ? codeStart : line.find(' ', codeStart + 1);
        if (reasonStart != std::string_view::npos) {
            transfer->reason = Trim(line.substr(reasonStart + 1));
        }
        return line.size();
    }
    // A line starting with a blank continues the previous header's value and is joined to it with
    // one space.
    if ((line.front() == ' ' || line.front() == '\t') && !transfer->headers.empty()) {
        const std::string more = Trim(line);
        if (!more.empty()) {
            transfer->headers.back().value += ' ' + more;
        }
        return line.size();
    }
    const auto colon = line.find(':');
    if (colon != std::string_view::npos) {
        transfer->headers.push_back({Trim(line.substr(0, colon)), Trim(line.substr(colon + 1))});
    }
    return line.size();
}

}  // namespace

struct CurlHttpTransport::Impl {
    CurlHttpOptions options;
    CURLM* multi = nullptr;
    std::unordered_map<HttpRequestId, std::unique_ptr<Transfer>> transfers;
    HttpCompletionQueue completions;
    HttpRequestId lastId = 0;

    // Sets every option of one transfer; a message when the transfer cannot be set up.
    std::optional<std::string> Configure(Transfer& t) {
        // t must already be at its final address with its request in place, since several options
        // below store pointers into it.
        CURL* easy = t.easy;
        const HttpRequest& request = t.request;
        // Finish reads this pointer back to get from an easy handle to its Transfer.
        curl_easy_setopt(easy, CURLOPT_PRIVATE, &t);
        curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.errorBuffer);
        // Keeps libcurl from using signals, which are process-wide and would disturb other
        // threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, options.maxRedirects);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!options.caFile.empty()) {
            curl_easy_setopt(easy, CURLOPT_CAINFO, options.caFile.c_str());
        }
        if (options.connectTimeoutMs > 0) {
            curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
        }
        if (options.totalTimeoutMs > 0) {
            curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);
        }
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeaderLine);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);

        const std::string& method = request.method;
        // POST, PUT and PATCH count as sending a body even when it is empty. A GET with a body
        // skips the plain GET branch: it is set up as a POST whose method name is then replaced by
        // "GET".
        const bool sendsBody =
            method == "POST" || method == "PUT" || method == "PATCH" || !request.body.empty();
        if (method == "GET" && !sendsBody) {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        } else if (method == "HEAD" && !sendsBody) {
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        } else {
            if (sendsBody) {
                // Given as a buffer with its size, so an empty body goes out as "Content-Length: 0".
                curl_easy_setopt(easy, CURLOPT_POST, 1L);
                // The explicit size lets a body contain zero bytes; otherwise libcurl would
                // measure it with strlen. The data is not copied, so request.body must stay
                // unchanged until the transfer ends.
                curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                                 static_cast<curl_off_t>(request.body.size()));
                curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
            }
            if (method != "POST") {
                curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
            }
        }

        for (const auto& header : request.headers) {
            // "Name;" is libcurl's way to send a header with an empty value ("Name:" would remove it).
            const std::string line =
                header.value.empty() ? header.name + ";" : header.name + ": " + header.value;
            if (!Append(t, line)) {
                return "Out of memory";
            }
        }
        // A name with a bare colon removes a header libcurl would add itself, here its
        // form-encoded default type. A caller's own Content-Type is left alone.
        if (sendsBody && !request.Header("Content-Type") && !Append(t, "Content-Type:")) {
            return "Out of memory";
        }
        // Stops libcurl from announcing larger bodies with "Expect: 100-continue" and then pausing
        // for the server's answer.
        if (sendsBody && !request.Header("Expect") && !Append(t, "Expect:")) {
            return "Out of memory";
        }
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t.headerList);
        return std::nullopt;
    }

    static bool Append(Transfer& t, const std::string& line) {
        // Copies the text, so a temporary line is fine. On failure it returns null and leaves the
        // old list intact, so headerList is replaced only on success and the destructor can still
        // free it.
        curl_slist* grown = curl_slist_append(t.headerList, line.c_str());
        if (!grown) {
            return false;
        }
        t.headerList = grown;
        return true;
    }

    // A kept-alive connection that the server dropped just as it was reused can fail while the
    // request is still going out. libcurl sends such a request again by itself when it notices on
    // reading, not when a write fails first; the server cannot have taken an incomplete request,
    // so it is sent once more on a new connection instead of being lost.
    bool ResendOnNewConnection(CURL* easy, CURLcode result, Transfer& t) {
        // Starting at 1 means that a failed query counts as a new connection and prevents a
        // resend. 0 means the transfer reused an existing one.
        long newConnections = 1;
        curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &newConnections);
        if (result != CURLE_SEND_ERROR || newConnections != 0 || t.resent || !t.headers.empty() ||
            !t.body.empty()) {
            return false;
        }
        t.resent = true;
        // Clears the first attempt's message so that it cannot appear as the detail of a later
        // failure.
        t.errorBuffer[0] = '\0';
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
        // The handle must be off the multi handle before it is added again, which Finish sees to.
        // If adding fails, Finish reports the original error.
        return curl_multi_add_handle(multi, easy) == CURLM_OK;
    }

    void Finish(CURL* easy, CURLcode result) {
        char* privateData = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &privateData);
        auto* raw = reinterpret_cast<Transfer*>(privateData);
        curl_multi_remove_handle(multi, easy);
        if (!raw) {
            return;
        }
        auto it = transfers.find(raw->id);
        if (it == transfers.end()) {
            return;
        }
        if (ResendOnNewConnection(easy, result, *it->second)) {
            return;
        }
        // Taking ownership before the erase keeps the easy handle and buffers alive for the
        // queries below; they are freed on return.
        std::unique_ptr<Transfer> t = std::move(it->second);
        transfers.erase(it);

        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        HttpResponse response;
        if (result == CURLE_OK) {
            response = HttpResponse::FromStatus(status, std::move(t->body), std::move(t->headers), t->reason);
        } else {
            std::string detail = t->errorBuffer[0] ? std::string(t->errorBuffer) : curl_easy_strerror(result);
            response = HttpResponse::Failed(ErrorText(result), std::move(detail));
            // A failure can come after a response has begun, so the status and whatever arrived
            // are kept: a timeout midway through a 200 body reports the error together with status
            // 200. Without any response the status is 0.
            response.status = status;
            response.body = std::move(t->body);
            response.headers = std::move(t->headers);
        }
        completions.Push(t->id, std::move(t->onComplete), std::move(response));
    }
};

CurlHttpTransport::CurlHttpTransport(CurlHttpOptions options) : m_impl(std::make_unique<Impl>()) {
    InitCurlOnce();
    m_impl->options = std::move(options);
    m_impl->multi = curl_multi_init();
}

CurlHttpTransport::~CurlHttpTransport() {
    // Handles must leave the multi handle before clear() destroys them, and the multi handle is
    // cleaned up last.
    for (auto& [id, transfer] : m_impl->transfers) {
        curl_multi_remove_handle(m_impl->multi, transfer->easy);
    }
    m_impl->transfers.clear();
    if (m_impl->multi) {
        curl_multi_cleanup(m_impl->multi);
    }
}

HttpRequestId CurlHttpTransport::Send(HttpRequest request, HttpCompletion onComplete) {
    Impl& impl = *m_impl;
    // Every call uses up an id, starting at 1, so a request that fails at once still has one for
    // its completion.
    const HttpRequestId id = ++impl.lastId;
    if (auto problem = CheckHttpRequest(request)) {
        impl.completions.Push(id, std::move(onComplete), HttpResponse::Failed(*problem));
        return id;
    }
    auto transfer = std::make_unique<Transfer>();
    transfer->id = id;
    transfer->request = std::move(request);
    // Without a multi handle no transfer starts and the map stays empty, which is what keeps Poll
    // and WaitForActivity from using a null handle.
    transfer->easy = impl.multi ? curl_easy_init() : nullptr;
    if (!transfer->easy) {
        impl.completions.Push(id, std::move(onComplete), HttpResponse::Failed("Cannot start the transfer"));
        return id;
    }
    if (auto problem = impl.Configure(*transfer)) {
        impl.completions.Push(id, std::move(onComplete), HttpResponse::Failed(*problem));
        return id;
    }
    if (curl_multi_add_handle(impl.multi, transfer->easy) != CURLM_OK) {
        impl.completions.Push(id, std::move(onComplete), HttpResponse::Failed("Cannot start the transfer"));
        return id;
    }
    // Handed over only after the last step that can fail, because each failure branch above still
    // needs the callback.
    transfer->onComplete = std::move(onComplete);
    impl.transfers.emplace(id, std::move(transfer));
    return id;
}

void CurlHttpTransport::Poll() {
    Impl& impl = *m_impl;
    if (!impl.transfers.empty()) {
        int running = 0;
        curl_multi_perform(impl.multi, &running);
        int left = 0;
        // Reads all waiting messages, since one perform call can finish several transfers. A
        // transfer that Finish sends again stays in the map and moves on at the next Poll.
        while (CURLMsg* message = curl_multi_info_read(impl.multi, &left)) {
            if (message->msg == CURLMSG_DONE) {
                impl.Finish(message->easy_handle, message->data.result);
            }
        }
    }
    // Runs outside the loop above, so a callback that calls Send or Cancel cannot change the map
    // while messages are being handled.
    impl.completions.RunDue();
}

bool CurlHttpTransport::Busy() const {
    return !m_impl->transfers.empty() || !m_impl->completions.Empty();
}

// A request is either in the map or, once finished, in the queue, so both are tried. The handle is
// detached first because erasing destroys it.
bool CurlHttpTransport::Cancel(HttpRequestId id) {
    Impl& impl = *m_impl;
    auto it = impl.transfers.find(id);
    if (it != impl.transfers.end()) {
        curl_multi_remove_handle(impl.multi, it->second->easy);
        impl.transfers.erase(it);
        return true;
    }
    return impl.completions.Remove(id);
}

void CurlHttpTransport::WaitForActivity(int timeoutMs) {
    // A waiting completion must not be delayed by sleeping. With no transfers this returns at
    // once, so an idle caller needs its own pacing.
    if (m_impl->transfers.empty() || !m_impl->completions.Empty() || timeoutMs <= 0) {
        return;
    }
    // Only waits; the transfers advance at the next Poll.
    curl_multi_poll(m_impl->multi, nullptr, 0, timeoutMs, nullptr);
}

}  // namespace Expo::Platform
