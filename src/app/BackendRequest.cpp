/*
 * Collects the parts of a backend request, turns them into an HttpRequest at sending time, and
 * reports the outcome through callbacks, error records and the log. The builder methods only
 * record choices; Build reads the tokens and lays out the headers, and SendBackendRequest calls it
 * when the task awaits. Answers and failures share one set of unreachable origins: a failure
 * without an answer adds to it and any HTTP answer removes from it, which decides how loudly the
 * next failure is logged.
 */
#include "app/BackendRequest.h"

#include <set>

#include "account/JwtTokenData.h"
#include "app/UserInfo.h"
#include "platform/crypto.h"

namespace Zelvo::Project::Scripts::Core {

using Expo::Platform::FormBody;
using Expo::Platform::HttpBody;
using Expo::Platform::HttpRequest;
using Expo::Platform::HttpResponse;
namespace Log = Expo::Platform::Log;

namespace {

std::string ServiceTokenNow() {
    const auto* holder = Zelvo::Assets::Project::Scripts::Auth_Scene::JwtTokenData::Instance();
    return holder != nullptr ? holder->jwtTokenResponse.data.access_token : std::string();
}

std::string UserTokenNow() {
    const auto* info = Auth_Scene::UserInfo::Instance();
    return info != nullptr ? info->loginInfo.authToken : std::string();
}

// RFC 3986 unreserved characters stay; everything else is percent-encoded.
std::string EncodeSegment(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        // The byte is unsigned, so the bytes of non-ASCII text stay between 0 and 255 and both
        // halves index kHex correctly. A space (0x20) becomes "%20", a slash "%2F", and the two
        // UTF-8 bytes C3 A9 become "%C3%A9".
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '.' || c == '_' || c == '~';
        if (keep) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        }
    }
    return out;
}

// The URL without its query, for log lines.
std::string_view LoggedPath(const std::string& url) {
    // Without a '?' find returns npos and the whole URL is kept. The result points into url, so
    // that string must outlive it.
    const std::string_view u(url);
    return u.substr(0, u.find('?'));
}

// "http://host:port" of a URL: what the log may name of a backend (no path, query or token).
std::string Origin(const std::string& url) {
    const std::size_t scheme = url.find("://");
    const std::size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    return url.substr(0, url.find_first_of("/?#", start));
}

// Backends that did not answer since they last did: each is reported once, not per request.
std::set<std::string>& Unreachable() {
    static std::set<std::string> origins;
    return origins;
}

void NoteAnswered(const std::string& url) {
    // erase returns 0 for an origin that was not marked, so the recovery is logged once per outage
    // and ordinary answers log nothing here.
    if (Unreachable().erase(Origin(url)) > 0) {
        Log::Info("the backend at " + Origin(url) + " answers again");
    }
}

Auth_Scene::UserInfo* UserInfoForBookkeeping() {
    Auth_Scene::UserInfo* info = Auth_Scene::UserInfo::Instance();
    if (info == nullptr) {
        Log::Warning("No UserInfo holder; the error record of a failed request is not kept");
    }
    return info;
}

}  // namespace

std::string BasicAuthorization(std::string_view user, std::string_view password) {
    std::string credentials;
    credentials.reserve(user.size() + 1 + password.size());
    credentials.append(user).append(":").append(password);
    // For user "a" and password "b" the encoded text is "a:b", which gives "Basic YTpi".
    return "Basic " + Expo::Platform::Crypto::Base64Encode(Expo::Platform::Crypto::AsBytes(credentials));
}

BackendRequest BackendRequest::Get(std::string url) {
    return BackendRequest("GET", std::move(url));
}

BackendRequest BackendRequest::Post(std::string url) {
    return BackendRequest("POST", std::move(url));
}

BackendRequest& BackendRequest::Query(std::string_view query) {
    // An empty query is ignored so that it leaves no stray '&'. Query("a=1") followed by
    // Query("b=2") stores "a=1&b=2"; the '?' is added in Url(), so path segments may still be
    // appended afterwards.
    if (!query.empty()) {
        if (!m_query.empty()) {
            m_query.push_back('&');
        }
        m_query.append(query);
    }
    return *this;
}

BackendRequest& BackendRequest::QueryParameter(std::string_view name, std::string_view value) {
    return Query(FormBody::Encode(name) + "=" + FormBody::Encode(value));
}

BackendRequest& BackendRequest::PathSegment(std::string_view segment) {
    // The slash is added only when missing, so a base URL works with or without a trailing one. A
    // slash inside the segment is encoded and cannot split it in two.
    if (!m_url.empty() && m_url.back() != '/') {
        m_url.push_back('/');
    }
    m_url.append(EncodeSegment(segment));
    return *this;
}

BackendRequest& BackendRequest::ServiceToken() {
    // Only the kind of token is noted here. ServiceToken, UserToken and Authorization set the same
    // field, so the last call decides and one Authorization header goes out.
    m_auth = Auth::Service;
    return *this;
}

BackendRequest& BackendRequest::UserToken() {
    m_auth = Auth::User;
    return *this;
}

BackendRequest& BackendRequest::Authorization(std::string value) {
    m_auth = Auth::Given;
    m_authValue = std::move(value);
    return *this;
}

BackendRequest& BackendRequest::XRequestedWith() {
    m_xRequestedWith = true;
    return *this;
}

BackendRequest& BackendRequest::JsonContentType() {
    m_jsonContentType = true;
    return *this;
}

BackendRequest& BackendRequest::Form(
    std::initializer_list<std::pair<std::string_view, std::string_view>> fields) {
    FormBody form;
    for (const auto& [name, value] : fields) {
        form.Add(name, value);
    }
    return Form(form);
}

BackendRequest& BackendRequest::Form(const FormBody& body) {
    // Form, RawJson and Multipart all fill m_body; a later call replaces the earlier body together
    // with its content type.
    m_body = body.Build();
    return *this;
}

BackendRequest& BackendRequest::RawJson(std::string utf8) {
    m_body = Expo::Platform::RawBody("application/json", std::move(utf8));
    return *this;
}

BackendRequest& BackendRequest::Multipart(const Expo::Platform::MultipartBody& body) {
    m_body = body.Build();
    return *this;
}

std::string BackendRequest::Url() const {
    return m_query.empty() ? m_url : m_url + "?" + m_query;
}

// Leaves the builder unchanged and can be called repeatedly; two calls may give different
// Authorization headers if the stored token changed in between.
HttpRequest BackendRequest::Build() const {
    HttpRequest request;
    request.method = m_method;
    request.url = Url();
    switch (m_auth) {
        case Auth::None:
            break;
        case Auth::Service:
            request.AddHeader("Authorization", "Bearer " + ServiceTokenNow());
            break;
        case Auth::User:
            request.AddHeader("Authorization", "Bearer " + UserTokenNow());
            break;
        case Auth::Given:
            request.AddHeader("Authorization", m_authValue);
            break;
    }
    if (m_xRequestedWith) {
        request.AddHeader("X-Requested-With", "XMLHttpRequest");
    }
    // A body brings its own content type, which wins over JsonContentType(), so Content-Type is
    // never added twice. The flag matters only for a request without a body.
    if (m_body) {
        request.body = m_body->bytes;
        request.AddHeader("Content-Type", m_body->contentType);
    } else if (m_jsonContentType) {
        request.AddHeader("Content-Type", "application/json");
    }
    return request;
}

Expo::Platform::AwaitCallback<BackendReply> SendBackendRequest(const BackendRequest& request) {
    // The lambda keeps its own copy of the request, so the caller's object need not live until the
    // awaiter is used.
    return Expo::Platform::AwaitCallback<BackendReply>([request](std::function<void(BackendReply)> done) {
        Expo::Platform::Http::Send(request.Build(),
                                   [done = std::move(done), url = request.Url()](HttpResponse response) {
                                       // Any HTTP status, even 500, proves that the backend can be
                                       // reached. Status 0 means no answer and leaves the origin's
                                       // mark as it is.
                                       if (response.status > 0) {
                                           NoteAnswered(url);
                                       }
                                       done(BackendReply(std::move(response)));
                                   });
    });
}

Callbacks Callbacks::Held(Callback& onSuccess, Callback& onFail) {
    Callbacks c;
    c.m_success = &onSuccess;
    c.m_fail = &onFail;
    return c;
}

Callbacks Callbacks::PerCall(Callback onSuccess, Callback onFail) {
    Callbacks c;
    // The pair sits on the heap under shared ownership, so the two raw pointers stay valid when
    // the Callbacks object is copied or moved. Pointers to functions stored directly inside it
    // would still refer to the old object.
    c.m_own = std::make_shared<const std::pair<Callback, Callback>>(std::move(onSuccess), std::move(onFail));
    c.m_success = &c.m_own->first;
    c.m_fail = &c.m_own->second;
    return c;
}

// A copy runs, not the stored function: the callback may start the operation again,
// which replaces the held pair while it is still running.
void Callbacks::Succeed() const {
    // Two cases are skipped: no pointer, as in a default Callbacks, and a pointer to an empty
    // std::function, which would throw if called.
    if (m_success != nullptr && *m_success) {
        Callback run = *m_success;
        run();
    }
}

void Callbacks::Fail() const {
    if (m_fail != nullptr && *m_fail) {
        Callback run = *m_fail;
        run();
    }
}

namespace FailureBookkeeping {

void ErrorMessageDetail(const BackendReply& reply) {
    if (auto* info = UserInfoForBookkeeping()) {
        // An empty body gives the transport error text, a JSON body gives its own detail, and a
        // body that is not JSON gives an empty detail.
        info->errorMessage.detail = reply.Text().empty()
                                        ? reply.ErrorText()
                                        : reply.ParseOrEmpty<Auth_Scene::ErrorMessageResponse>().detail;
    }
}

void ErrorMessageDetailWhenBodyEmpty(const BackendReply& reply) {
    // The body is tested first, so a reply that needs no record does not trigger the warning about
    // a missing UserInfo.
    if (!reply.Text().empty()) {
        return;
    }
    if (auto* info = UserInfoForBookkeeping()) {
        info->errorMessage.detail = reply.ErrorText();
    }
}

void ErrorMessageFromBody(const BackendReply& reply) {
    if (auto* info = UserInfoForBookkeeping()) {
        // The whole record is replaced, so an empty or unparsable body also clears what an earlier
        // failure left there.
        info->errorMessage = reply.ParseOrEmpty<Auth_Scene::ErrorMessageResponse>();
    }
}

void ErrorResponseFromBody(const BackendReply& reply) {
    if (auto* info = UserInfoForBookkeeping()) {
        info->errorResponse = reply.ParseOrEmpty<Auth_Scene::ErrorResponse>();
    }
}

}  // namespace FailureBookkeeping

namespace Detail {

void LogTransportFailure(const BackendRequest& request, const BackendReply& reply) {
    const std::string url = request.Url();
    if (reply.Status() > 0) {
        // The backend answered and refused; flows expect some refusals (a stored token
        // refused, then refreshed) and take their failure path.
        Log::Warning(request.Method() + " " + std::string(LoggedPath(url)) +
                     " refused: " + reply.ErrorText());
        return;
    }
    const std::string origin = Origin(url);
    // insert reports true only if the origin was not yet marked. When two requests to one backend
    // fail in a row, the first logs an error and the second only an info line, even for different
    // paths. After NoteAnswered clears the mark, the next outage is an error again.
    if (Unreachable().insert(origin).second) {
        Log::Error("Error: the backend at " + origin + " cannot be reached: " + reply.ErrorText());
    } else {
        Log::Info(request.Method() + " " + std::string(LoggedPath(url)) + " failed: " + reply.ErrorText());
    }
}

void LogInvalidBody(const BackendRequest& request) {
    const std::string url = request.Url();
    Log::Error("Error: " + request.Method() + " " + std::string(LoggedPath(url)) +
               " answered with invalid JSON");
}

void LogRejected(const BackendRequest& request, std::int32_t statusCode) {
    const std::string url = request.Url();
    Log::Warning(request.Method() + " " + std::string(LoggedPath(url)) + " answered with status " +
                 std::to_string(statusCode));
}

}  // namespace Detail

// The request is taken by value so that the coroutine owns it; a reference could dangle once the
// task is suspended, and the request is needed again for the log line.
Expo::Platform::Task SendAndLog(BackendRequest request) {
    // NOTE: a named awaiter, not a temporary: GCC 12 may destroy temporaries with
    // non-trivial captures in a co_await operand twice across a suspension.
    Expo::Platform::AwaitCallback<BackendReply> sending = SendBackendRequest(request);
    const BackendReply reply = co_await sending;
    if (reply.TransportFailed()) {
        Detail::LogTransportFailure(request, reply);
    } else {
        // The temporary URL lives until the end of this statement, and the view into it is copied
        // into a string before that.
        Log::Info(request.Method() + " " + std::string(LoggedPath(request.Url())) + ": " + reply.Text());
    }
}

}  // namespace Zelvo::Project::Scripts::Core
