// Calling the exhibition backend: the one pattern every request component follows.
//
// A request component owns one kind of request. Its public operation stores (held)
// or captures (per call) a success and a failure callback and starts a task; the
// task builds the request, sends it, classifies the answer, stores the parsed
// record and invokes exactly one callback:
//
//   - transport failure (no connection, or HTTP status >= 400): the failure
//     bookkeeping runs (which error record the request fills), then onFail;
//   - otherwise the body is parsed into the response record. Invalid JSON is a
//     failure too, and the previously stored record stays. A parsed record is
//     stored (replacing the old one), then statusCode is tested: 800200 -> onSuccess,
//     anything else -> onFail. StatusTest::None skips the test.
//   - a missing callback is skipped; nothing is retried; destroying the component
//     ends its task and no callback runs.
//
// Tokens are read when the request is built, never cached: ServiceToken() is
// "Bearer " + JwtTokenData.Instance.jwtTokenResponse.data.access_token, UserToken()
// "Bearer " + UserInfo.Instance.loginInfo.authToken; a missing token sends "Bearer ".
// Headers go out in this order: Authorization, X-Requested-With, Content-Type.
//
// A held-callback component (a second call replaces the pair, and both completions
// then report to the second caller):
//
//     class GetCountryCode : public Component {
//     public:
//         CountryCodeResponse countryCodeResponse;
//
//         void GetCountryCodesFromAPI(Callback onSuccessCallback, Callback onFailCallback) {
//             _onSuccess = std::move(onSuccessCallback);
//             _onFail = std::move(onFailCallback);
//             StartCoroutine(GetCountryCodesCo());
//         }
//
//     private:
//         Task GetCountryCodesCo() {
//             return RunBackendCall<CountryCodeResponse>({
//                 .request = BackendRequest::Get(AllUrls::CountryCodesUrl).ServiceToken(),
//                 .store = [this](CountryCodeResponse r) { countryCodeResponse = std::move(r); },
//                 .callbacks = Callbacks::Held(_onSuccess, _onFail),
//                 .onTransportFailure = FailureBookkeeping::ErrorMessageFromBody,
//             });
//         }
//         Callback _onSuccess;
//         Callback _onFail;
//     };
//
// A per-call component passes Callbacks::PerCall(std::move(onSuccess), std::move(onFail))
// instead, so every call reports to its own caller. A form body:
//     BackendRequest::Post(AllUrls::LoginOtpRequestUrl).ServiceToken().XRequestedWith()
//         .Form({{"dial_code", dialCode}, {"phone_number", phone}})
// A fire-and-forget request without record or callbacks:
//     StartCoroutine(SendAndLog(BackendRequest::Post(AllUrls::UpdateAnalyticsUrl)
//                                   .UserToken().XRequestedWith().JsonContentType().RawJson(text)));
// Rows that need more than this (two records from one body, say) use the parts directly:
//     AwaitCallback<BackendReply> sending = SendBackendRequest(request);
//     BackendReply reply = co_await sending;
//     if (reply.TransportFailed()) { ... }  else if (reply.ParseInto(record)) { ... }
// NOTE: keep awaiters in named locals, as above. GCC 12 destroys temporaries that hold
// non-trivial state (lambda captures, std::function) twice when they sit in a co_await
// operand across a suspension.
//
// Designated initialisers must follow the field order of BackendCall.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/engine.h"
#include "platform/http.h"
#include "platform/json.h"
#include "platform/log.h"

namespace Zelvo::Project::Scripts::Core {

using Callback = std::function<void()>;

// The application status of a successful answer.
inline constexpr std::int32_t kStatusSuccess = 800200;
// The token endpoint's rejection.
inline constexpr std::int32_t kStatusRejected = 800300;

// "Basic " + Base64 of the UTF-8 bytes of user + ":" + password.
std::string BasicAuthorization(std::string_view user, std::string_view password);

// What to send. Cheap to copy; the token is read by Build(), when the request goes out.
class BackendRequest {
public:
    static BackendRequest Get(std::string url);   // A GET of an AllUrls endpoint.
    static BackendRequest Post(std::string url);  // A POST of an AllUrls endpoint (empty body until set).

    BackendRequest& Query(std::string_view query);  // Appends "?query" (or "&query"); given as is.
    BackendRequest& QueryParameter(std::string_view name, std::string_view value);  // Encoded name=value.
    BackendRequest& PathSegment(std::string_view segment);  // Appends one percent-encoded segment.

    BackendRequest& ServiceToken();                    // Authorization: "Bearer " + the service token.
    BackendRequest& UserToken();                       // Authorization: "Bearer " + the user's own token.
    BackendRequest& Authorization(std::string value);  // Authorization as given (e.g. BasicAuthorization).
    BackendRequest& XRequestedWith();                  // X-Requested-With: XMLHttpRequest.
    BackendRequest& JsonContentType();                 // Content-Type: application/json.

    // Form fields in order, UTF-8, "application/x-www-form-urlencoded".
    BackendRequest& Form(std::initializer_list<std::pair<std::string_view, std::string_view>> fields);
    BackendRequest& Form(const Expo::Platform::FormBody& body);            // A form built elsewhere.
    BackendRequest& RawJson(std::string utf8);                             // A raw JSON body.
    BackendRequest& Multipart(const Expo::Platform::MultipartBody& body);  // A multipart body.

    Expo::Platform::HttpRequest Build() const;  // The request as it goes out now (tokens read now).
    const std::string& Method() const { return m_method; }  // "GET" or "POST".
    std::string Url() const;                                // Endpoint plus query.

private:
    enum class Auth { None, Service, User, Given };
    BackendRequest(std::string method, std::string url)
        : m_method(std::move(method)), m_url(std::move(url)) {}

    std::string m_method;
    std::string m_url;
    std::string m_query;
    Auth m_auth = Auth::None;
    std::string m_authValue;
    bool m_xRequestedWith = false;
    bool m_jsonContentType = false;
    std::optional<Expo::Platform::HttpBody> m_body;
};

// A completed request as the task sees it.
class BackendReply {
public:
    explicit BackendReply(Expo::Platform::HttpResponse response) : m_response(std::move(response)) {}

    bool TransportFailed() const { return !m_response.Ok(); }          // No answer, or HTTP status >= 400.
    const std::string& ErrorText() const { return m_response.error; }  // Transport error text; "" when none.
    const std::string& Text() const { return m_response.body; }        // The body as received.
    long Status() const { return m_response.status; }                  // HTTP status; 0 without an answer.
    const Expo::Platform::HttpResponse& Response() const { return m_response; }

    // Parses the body into out; on invalid JSON out is untouched and false comes back.
    template <class R>
    bool ParseInto(R& out) const {
        return Expo::Platform::Json::FromJson(m_response.body, out).Ok();
    }
    // The body as a record; an empty record when the body is empty or not valid JSON.
    template <class R>
    R ParseOrEmpty() const {
        R out = R();
        (void)ParseInto(out);
        return out;
    }

private:
    Expo::Platform::HttpResponse m_response;
};

// Sends the request (building it now) when awaited, and resumes the task with the reply.
Expo::Platform::AwaitCallback<BackendReply> SendBackendRequest(const BackendRequest& request);

// The success and failure callbacks a task reports to.
class Callbacks {
public:
    Callbacks() = default;  // No callbacks.
    // The pair held on the component, read when the request completes. Both references
    // must be fields of the component that owns the task (the task dies with it).
    static Callbacks Held(Callback& onSuccess, Callback& onFail);
    static Callbacks PerCall(Callback onSuccess, Callback onFail);  // The pair given now.

    void Succeed() const;  // Runs the success callback, if any.
    void Fail() const;     // Runs the failure callback, if any.

private:
    const Callback* m_success = nullptr;
    const Callback* m_fail = nullptr;
    std::shared_ptr<const std::pair<Callback, Callback>> m_own;
};

enum class StatusTest {
    Success800200,  // success only when statusCode is 800200
    None,           // any parsed body succeeds
};

// Which error record a failed request fills before its failure callback runs. Each
// writes into UserInfo.Instance (skipped, with a warning, when there is none). A body
// that is empty or not JSON yields an empty record; nothing is taken from an HTML page.
namespace FailureBookkeeping {
using Fn = std::function<void(const BackendReply&)>;
// errorMessage.detail := the transport error text when the body is empty, else the body's detail.
void ErrorMessageDetail(const BackendReply& reply);
// errorMessage.detail := the transport error text when the body is empty; otherwise nothing.
void ErrorMessageDetailWhenBodyEmpty(const BackendReply& reply);
// errorMessage := the body as ErrorMessageResponse.
void ErrorMessageFromBody(const BackendReply& reply);
// errorResponse := the body as ErrorResponse.
void ErrorResponseFromBody(const BackendReply& reply);
}  // namespace FailureBookkeeping

// One request of the pattern, described by its parts.
template <class Record>
struct BackendCall {
    // Every field has a default so that a designated initialiser may leave any out.
    BackendRequest request = BackendRequest::Get({});
    std::function<void(Record&&)> store = {};        // Keeps the parsed record where its owner wants it.
    Callbacks callbacks = {};                        // Held(...) or PerCall(...); empty: none.
    FailureBookkeeping::Fn onTransportFailure = {};  // Runs before onFail on a transport failure.
    StatusTest statusTest = StatusTest::Success800200;
    std::function<void(const Record&)> onSucceeded = {};  // Runs after a passed test, before onSuccess.
};

namespace Detail {
void LogTransportFailure(const BackendRequest& request, const BackendReply& reply);
void LogInvalidBody(const BackendRequest& request);
void LogRejected(const BackendRequest& request, std::int32_t statusCode);
}  // namespace Detail

// The whole pattern as a task: send, classify, store, call back exactly once.
template <class Record>
Expo::Platform::Task RunBackendCall(BackendCall<Record> call) {
    // Named, not a temporary in the co_await operand (see SendAndLog).
    Expo::Platform::AwaitCallback<BackendReply> sending = SendBackendRequest(call.request);
    const BackendReply reply = co_await sending;
    if (reply.TransportFailed()) {
        Detail::LogTransportFailure(call.request, reply);
        if (call.onTransportFailure) {
            call.onTransportFailure(reply);
        }
        call.callbacks.Fail();
        co_return;
    }
    Record record = Record();
    if (!reply.ParseInto(record)) {
        Detail::LogInvalidBody(call.request);
        call.callbacks.Fail();
        co_return;
    }
    if (call.store) {
        call.store(Record(record));
    }
    if (call.statusTest == StatusTest::Success800200 && record.statusCode != kStatusSuccess) {
        Detail::LogRejected(call.request, record.statusCode);
        call.callbacks.Fail();
        co_return;
    }
    if (call.onSucceeded) {
        call.onSucceeded(record);
    }
    call.callbacks.Succeed();
}

// Sends a request that has neither record nor callbacks; logs the outcome (the answer's
// text on success, the error text on failure).
Expo::Platform::Task SendAndLog(BackendRequest request);

// The awaitable form of a request component's operation, for flows written as one task.
// `start` receives a success and a failure callback and starts the operation with them;
// the task resumes with true after success, false after failure, and never when its owner
// is gone first (the late answer is dropped). Keep it in a named local, as above:
//     Outcome profile = Ask([request](Callback ok, Callback fail) {
//         request->GetUserInfoFromWeb(std::move(ok), std::move(fail));
//     });
//     if (co_await profile) { ... }
using Outcome = Expo::Platform::AwaitCallback<bool>;

template <class Start>
Outcome Ask(Start start) {
    return Outcome([start = std::move(start)](std::function<void(bool)> done) mutable {
        start(Callback([done] { done(true); }), Callback([done] { done(false); }));
    });
}

}  // namespace Zelvo::Project::Scripts::Core
