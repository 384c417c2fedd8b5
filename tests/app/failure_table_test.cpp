// Every backend request component against every way an answer can go wrong: no
// connection, the time limit, 401 with an empty body, 502 with an HTML page, 200 with
// another statusCode, invalid JSON, an empty body, and a connection dropped in the
// middle of the answer. The wrong answers are the ones libcurl really hands over from
// the stand-in backend's fault routes; each component then gets them through the
// scripted transport. For each: exactly one callback (or the component's log line when
// it has none), the error record its bookkeeping names, nothing stored from a failed
// answer, no crash.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/CountryCode.h"
#include "account/GetCountryCode.h"
#include "account/GetUserInfo.h"
#include "account/Login.h"
#include "account/LoginOtpInfo.h"
#include "account/LoginOtpValidate.h"
#include "account/ReferenceManagerAuthScene.h"
#include "account/RefreshLoginToken.h"
#include "account/ResetSignUpOtp.h"
#include "account/SignUp.h"
#include "account/SignUpInfo.h"
#include "account/SignUpOtp.h"
#include "app/AppVersionGetter.h"
#include "app/VersionDataHolder.h"
#include "app_fixture.h"
#include "avatar/StoreAvatarInfoLocal.h"
#include "common/user_store.h"
#include "exhibition/exhibition_server.h"
#include "lobby/EventTimeRemainingInfo.h"
#include "lobby/EventsInfoHolder.h"
#include "lobby/ExhibitorInfoHolder.h"
#include "lobby/GetEventsResponse.h"
#include "lobby/GetExhibitorData.h"
#include "lobby/GetRemainingTime.h"
#include "lobby/SignUpForSeminarManager.h"
#include "platform/curl/curl_http.h"
#include "platform/json.h"
#include "platform/log.h"

namespace {

using namespace Expo::Platform;
using Zelvo::Project::Scripts::Auth_Scene::UserInfo;
using Zelvo::Project::Scripts::Core::Callback;
namespace SignIn = Zelvo::Project::Scripts::Auth_Scene::SignIn;
namespace SignUpNs = Zelvo::Project::Scripts::Auth_Scene::SignUp;
namespace Events = Zelvo::Project::Scripts::Menu_Scene::Events;

// ---- The wrong answers, as the network transport reports them.

enum class Fault { Refused, TimeLimit, Unauthorized, HtmlPage, OtherStatus, InvalidJson, EmptyBody, Dropped };

// There is no default case, so a compiler that checks switches over enums can point out a new
// Fault without a text. The return after the switch covers values outside the enum.
const char* Name(Fault f) {
    switch (f) {
        case Fault::Refused:
            return "connection refused";
        case Fault::TimeLimit:
            return "time limit";
        case Fault::Unauthorized:
            return "401 with an empty body";
        case Fault::HtmlPage:
            return "502 with an HTML body";
        case Fault::OtherStatus:
            return "200 with another statusCode";
        case Fault::InvalidJson:
            return "invalid JSON";
        case Fault::EmptyBody:
            return "empty body";
        case Fault::Dropped:
            return "connection dropped mid-answer";
    }
    return "?";
}

// The table test walks this list in order on one set of components, so a later fault meets the
// record that an earlier one left. A new Fault has to be added here as well, or the table passes
// over it.
const Fault kFaults[] = {Fault::Refused,     Fault::TimeLimit,   Fault::Unauthorized, Fault::HtmlPage,
                         Fault::OtherStatus, Fault::InvalidJson, Fault::EmptyBody,    Fault::Dropped};

// Dropped belongs here although its status is 200, because the connection failed before the answer
// was complete. OtherStatus, InvalidJson and EmptyBody arrive as complete HTTP successes, and only
// their content is wrong.
bool IsTransportFailure(Fault f) {
    return f == Fault::Refused || f == Fault::TimeLimit || f == Fault::Unauthorized || f == Fault::HtmlPage ||
           f == Fault::Dropped;
}

// A loopback port that was free a moment ago: nothing listens on it.
int ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    // The port stays 0 from the initialiser, which makes bind choose a free one; getsockname then
    // tells which one it was.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // Kept as the result when the socket, the bind or the name lookup fails.
    int port = 9;
    // The order matters: getsockname can report the chosen port only after a successful bind, and
    // it overwrites both the address and its size.
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    // The socket was bound but never listened, and it is closed by now, so a connection to this
    // port is refused.
    return port;
}

// Starts a local server with one route for each fault, fetches every route with the real curl
// transport, and keeps what the client got. A fault that brought no answer in time has no entry in
// the result, so readers check for it before they look it up.
std::map<Fault, HttpResponse> CaptureFromTheStandIn() {
    using namespace Expo::Services::Exhibition;
    // Declared before the server that is given it, so it is destroyed after the server.
    Expo::Services::UserStore users(":memory:");
    ExhibitionSettings settings;
    settings.tokenUsername = "table-app";
    settings.tokenPassword = "table-secret";
    // Fills in one fault rule. The routes below that pass status 0 and do reach the client with an
    // answer are seen there with status 200.
    auto fault = [](std::string route, int status, FaultSpec::Body body, bool drop = false, int delay = 0) {
        FaultSpec f;
        f.route = std::move(route);
        f.status = status;
        f.body = body;
        f.drop = drop;
        f.delayMs = delay;
        return f;
    };
    // The held route waits 600000 ms, ten minutes, while the client gives up after 500 ms. The
    // client's limit therefore always ends that request first.
    settings.faults = {
        fault("/t/held", 0, FaultSpec::Body::Normal, false, 600000),
        fault("/t/401", 401, FaultSpec::Body::Empty),
        fault("/t/502", 502, FaultSpec::Body::Html),
        fault("/t/invalid", 0, FaultSpec::Body::InvalidJson),
        fault("/t/empty", 0, FaultSpec::Body::Empty),
        fault("/t/drop", 0, FaultSpec::Body::Normal, true),
    };
    ExhibitionServer server(settings, users);
    // Port 0 lets the system choose a free port, so the address can only be read after Start.
    server.Start("127.0.0.1", 0);
    const std::string base = server.BaseUrl();

    CurlHttpOptions options;
    // Applies to each request. It has to be short, since the held route uses up all of it, yet
    // long enough for the other local routes to answer.
    options.totalTimeoutMs = 500;
    CurlHttpTransport curl(options);
    // ClosedPort is called while this list is built, when the server already has its port. The
    // server can therefore not be given the very port that is meant to be closed.
    const std::vector<std::pair<Fault, std::string>> urls = {
        {Fault::Refused, "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/api/token"},
        {Fault::TimeLimit, base + "/t/held"},
        {Fault::Unauthorized, base + "/t/401"},
        {Fault::HtmlPage, base + "/t/502"},
        {Fault::InvalidJson, base + "/t/invalid"},
        {Fault::EmptyBody, base + "/t/empty"},
        {Fault::Dropped, base + "/t/drop"},
    };
    std::map<Fault, HttpResponse> out;
    for (const auto& [f, url] : urls) {
        std::optional<HttpResponse> got;
        curl.Send(HttpRequest::Post(url), [&](HttpResponse r) { got = std::move(r); });
        // Far above the 500 ms limit of the transport, so it is reached only when the transport
        // never reports back; the loop then moves on without an entry.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!got && std::chrono::steady_clock::now() < deadline) {
            // The callback is waited for by polling in this loop, and the wait for activity keeps
            // the loop from spinning between polls.
            curl.Poll();
            curl.WaitForActivity(20);
        }
        if (got) {
            out[f] = std::move(*got);
        }
    }
    server.Stop();
    // Written by hand, since this answer is an ordinary HTTP success and differs only in its
    // statusCode. The table later looks for 800300 in the stored record to see that this body was
    // kept.
    out[Fault::OtherStatus] =
        HttpResponse::FromStatus(200, R"({"statusCode":800300,"message":"Rejected.","data":{}})");
    return out;
}

const std::map<Fault, HttpResponse>& Answers() {
    // The capture runs on first use and only once in the process, so the time limit and the server
    // start are paid for once and all rows see the same answers.
    static const std::map<Fault, HttpResponse> answers = CaptureFromTheStandIn();
    return answers;
}

// What libcurl hands over for each fault is what the table below feeds the components.
TEST(FailureAnswers, TheStandInsFaultsReachTheClientAsTheseAnswers) {
    struct Expected {
        Fault fault;
        HttpOutcome outcome;
        long status;
        std::string error;      // "" : any
        std::string bodyStart;  // the body begins so; "-" : empty
    };
    // OtherStatus is not listed because it does not come over the network. Dropped shows why the
    // outcome and the status are both compared: it has status 200, yet it is a connection error
    // with an empty body.
    const Expected expected[] = {
        {Fault::Refused, HttpOutcome::ConnectionError, 0, "Cannot connect to destination host", "-"},
        {Fault::TimeLimit, HttpOutcome::ConnectionError, 0, "Request timeout", "-"},
        {Fault::Unauthorized, HttpOutcome::ProtocolError, 401, "HTTP/1.1 401 Unauthorized", "-"},
        {Fault::HtmlPage, HttpOutcome::ProtocolError, 502, "HTTP/1.1 502 Bad Gateway", "<"},
        {Fault::InvalidJson, HttpOutcome::Success, 200, "", ""},
        {Fault::EmptyBody, HttpOutcome::Success, 200, "", "-"},
        {Fault::Dropped, HttpOutcome::ConnectionError, 200, "Failed to receive data", "-"},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(Name(e.fault));
        // An assertion, because the lookup with at() below throws for a fault that has no entry.
        ASSERT_TRUE(Answers().count(e.fault)) << "no answer captured";
        const HttpResponse& r = Answers().at(e.fault);
        EXPECT_EQ(r.outcome, e.outcome) << r.error << " / " << r.detail;
        EXPECT_EQ(r.status, e.status);
        if (!e.error.empty()) {
            EXPECT_EQ(r.error, e.error) << r.detail;
        }
        if (e.bodyStart == "-") {
            EXPECT_TRUE(r.body.empty()) << r.body;
        } else {
            EXPECT_EQ(r.body.rfind(e.bodyStart, 0), 0u) << r.body;
        }
    }
    // Makes sure that the body really does not parse. If it did, the InvalidJson column of the
    // table would be testing a different case.
    EXPECT_FALSE(Json::Document::Parse(Answers().at(Fault::InvalidJson).body).Ok());
}

// ---- The request components.

// How a row's outcome depends on the answer.
enum class Rule {
    Status,         // success only for a parsed body with statusCode 800200
    AnyParsedBody,  // success for any parsed body
    Transport,      // success for any completed transport; the body is not read
};

// Which error record a transport failure fills.
enum class Bookkeeping {
    None,
    DetailFromTransportWhenEmpty,  // errorMessage.detail := the transport's error text when the body is empty
    ErrorMessageFromBody,          // errorMessage := the body as ErrorMessageResponse
    ErrorResponseFromBody,         // errorResponse := the body as ErrorResponse
};

// One row, set up on a fresh object: how to call it and where it keeps its record.
struct Probe {
    std::function<void(Callback onSuccess, Callback onFail)> call;  // null callbacks for fire-and-forget rows
    // Builds the text anew on each call, so the test can take it before and after a request and
    // compare the two as strings.
    std::function<std::string()> stored;                            // the kept record as JSON; "" when none
    bool callbacks = true;
    // Left empty when there is no line to look for; a success of such a row is then judged by its
    // stored record alone.
    std::string successLog;  // fire-and-forget rows: the line a success logs
};

struct Row {
    const char* name;
    Rule rule;
    Bookkeeping bookkeeping;
    // Adds the components to the given object and returns a Probe that mostly holds references to
    // them, so the Probe must not be used after the object is gone.
    std::function<Probe(GameObject&)> make;
};

template <class R>
std::string AsJson(const R& record) {
    return Json::ToJson(record);
}

const Row kRows[] = {
    {"GetJwtToken_GetToken", Rule::Status, Bookkeeping::None,
     [](GameObject&) {
         // This row takes the request component that the holder already refers to, so the fresh
         // object stays empty.
         auto* request =
             Zelvo::Assets::Project::Scripts::Auth_Scene::JwtTokenData::Instance()->_getJwtToken.get();
         return Probe{
             [request](Callback ok, Callback fail) { request->GetToken(ok, fail); },
             [] {
                 return AsJson(
                     Zelvo::Assets::Project::Scripts::Auth_Scene::JwtTokenData::Instance()->jwtTokenResponse);
             }};
     }},
    {"AppVersionGetter_GetVersionInfo", Rule::AnyParsedBody, Bookkeeping::None,
     [](GameObject& go) {
         auto& holder =
             go.AddComponent<Zelvo::Project::Scripts::App_Version_Check_Scene::VersionDataHolder>();
         auto& getter = go.AddComponent<Zelvo::Project::Scripts::App_Version_Check_Scene::AppVersionGetter>();
         // A std::function may be copied, and all its copies share this one list. Clearing it at
         // the next call therefore ends the subscriptions of the previous one, whichever copy is
         // called.
         auto subs = std::make_shared<std::vector<Subscription>>();
         return Probe{[&getter, subs](Callback ok, Callback fail) {
                          subs->clear();  // each call hears its own pair
                          // Both events are subscribed before the request starts, so nothing
                          // raised during the call is missed.
                          subs->push_back(getter.appVersionResponseFound.Subscribe(ok));
                          subs->push_back(getter.errorWhileGettingVersionData.Subscribe(fail));
                          getter.GetVersionInfo();
                      },
                      // The failure path writes the error text into `message`; the parsed record is the rest.
                      [&holder] {
                          // A copy, so that clearing the message leaves the holder's own record as
                          // it is. With the message left in, each failure would look like a
                          // changed record.
                          auto copy = holder.version;
                          copy.message.clear();
                          return AsJson(copy);
                      }};
     }},
    {"Login_LoginOtpRequest", Rule::Status, Bookkeeping::DetailFromTransportWhenEmpty,
     [](GameObject& go) {
         auto& info = go.AddComponent<SignIn::LoginOtpInfo>();
         auto& login = go.AddComponent<SignIn::Login>();
         return Probe{[&login](Callback ok, Callback fail) { login.LoginOtpRequest(ok, fail); },
                      [&info] { return AsJson(info.loginOtpResponse); }};
     }},
    {"LoginOtpValidate_SignIn", Rule::Status, Bookkeeping::ErrorResponseFromBody,
     [](GameObject& go) {
         // This object has to carry the component, but the row's record does not land there: a
         // sign-in answer is kept in UserInfo.
         go.AddComponent<SignIn::LoginOtpInfo>();
         auto& validate = go.AddComponent<SignIn::LoginOtpValidate>();
         return Probe{[&validate](Callback ok, Callback fail) { validate.GetLoginOtpValidate(ok, fail); },
                      [] { return AsJson(UserInfo::Instance()->loginResponse); }};
     }},
    {"LoginOtpValidate_Registration", Rule::Status, Bookkeeping::ErrorResponseFromBody,
     [](GameObject& go) {
         // The same call as in the row above, sent down the registration branch by this flag. It
         // is set before the frames that run Start, and the record is now expected in SignUpInfo
         // instead of UserInfo.
         go.AddComponent<Zelvo::Project::Scripts::Auth_Scene::ReferenceManagerAuthScene>().registration =
             true;
         auto& info = go.AddComponent<SignUpNs::SignUpInfo>();
         auto& validate = go.AddComponent<SignIn::LoginOtpValidate>();
         return Probe{[&validate](Callback ok, Callback fail) { validate.GetLoginOtpValidate(ok, fail); },
                      [&info] { return AsJson(info.registrationResponse); }};
     }},
    {"RefreshLoginToken_GetNewAuthToken", Rule::Status, Bookkeeping::ErrorMessageFromBody,
     [](GameObject& go) {
         // Keeps its answer in the same UserInfo record as the sign-in row, but a failure here
         // fills errorMessage where sign-in fills errorResponse.
         auto& refresh = go.AddComponent<SignIn::RefreshLoginToken>();
         return Probe{[&refresh](Callback ok, Callback fail) { refresh.GetNewAuthToken(ok, fail); },
                      [] { return AsJson(UserInfo::Instance()->loginResponse); }};
     }},
    {"GetUserInfo_GetUserInfoFromWeb", Rule::Status, Bookkeeping::ErrorMessageFromBody,
     [](GameObject& go) {
         auto& profile = go.AddComponent<SignIn::GetUserInfo>();
         return Probe{[&profile](Callback ok, Callback fail) { profile.GetUserInfoFromWeb(ok, fail); },
                      [] { return AsJson(UserInfo::Instance()->userInfoResponse); }};
     }},
    {"SignUpOtp_SendOtp", Rule::Status, Bookkeeping::None,
     [](GameObject& go) {
         auto& info = go.AddComponent<SignUpNs::SignUpInfo>();
         auto& otp = go.AddComponent<SignUpNs::SignUpOtp>();
         return Probe{[&otp](Callback ok, Callback fail) { otp.SendOtp(ok, fail); },
                      [&info] { return AsJson(info.registrationResponse); }};
     }},
    {"ResetSignUpOtp_ResendUserOtp", Rule::Status, Bookkeeping::ErrorResponseFromBody,
     [](GameObject& go) {
         auto& info = go.AddComponent<SignUpNs::SignUpInfo>();
         auto& reset = go.AddComponent<SignUpNs::ResetSignUpOtp>();
         return Probe{[&reset](Callback ok, Callback fail) { reset.ResendUserOtp(ok, fail); },
                      [&info] { return AsJson(info.registrationResponse); }};
     }},
    {"SignUp_RegisterUser", Rule::Status, Bookkeeping::None,
     [](GameObject& go) {
         auto& info = go.AddComponent<SignUpNs::SignUpInfo>();
         auto& signUp = go.AddComponent<SignUpNs::SignUp>();
         return Probe{[&signUp](Callback ok, Callback fail) { signUp.RegisterUser(ok, fail); },
                      [&info] {
                          // A registration can touch two records, so both are joined into one
                          // text. A change to either one then breaks the comparison with the text
                          // taken before the call.
                          return AsJson(info.registrationResponse) +
                                 AsJson(UserInfo::Instance()->loginResponse);
                      }};
     }},
    {"GetCountryCode_GetCountryCodesFromAPI", Rule::Status, Bookkeeping::ErrorMessageFromBody,
     [](GameObject& go) {
         auto& codes = go.AddComponent<Zelvo::Project::Scripts::Menu_Scene::CountryCode>();
         auto& get = go.AddComponent<Zelvo::Project::Scripts::Menu_Scene::GetCountryCode>();
         return Probe{[&get](Callback ok, Callback fail) { get.GetCountryCodesFromAPI(ok, fail); },
                      [&codes] { return AsJson(codes.countryCodeResponse); }};
     }},
    {"GetEventsResponse_GetSpecialEventData", Rule::Status, Bookkeeping::DetailFromTransportWhenEmpty,
     [](GameObject& go) {
         // Each of the four event rows reads its own field of the holder, so an answer that was
         // stored in the field of another event kind would not be found.
         auto& holder = go.AddComponent<Events::EventsInfoHolder>();
         auto& get = go.AddComponent<Events::GetEventsResponse>();
         return Probe{[&get](Callback ok, Callback fail) { get.GetSpecialEventData(ok, fail); },
                      [&holder] { return AsJson(holder.specialEventResponse); }};
     }},
    {"GetEventsResponse_GetWebinarEventData", Rule::Status, Bookkeeping::DetailFromTransportWhenEmpty,
     [](GameObject& go) {
         auto& holder = go.AddComponent<Events::EventsInfoHolder>();
         auto& get = go.AddComponent<Events::GetEventsResponse>();
         return Probe{[&get](Callback ok, Callback fail) { get.GetWebinarEventData(ok, fail); },
                      [&holder] { return AsJson(holder.webinarResponse); }};
     }},
    {"GetEventsResponse_GetLiveWebinarEventData", Rule::Status, Bookkeeping::None,
     [](GameObject& go) {
         // The same component as in the two rows above, but with no bookkeeping: which error
         // record is filled depends on the request and not on the component.
         auto& holder = go.AddComponent<Events::EventsInfoHolder>();
         auto& get = go.AddComponent<Events::GetEventsResponse>();
         return Probe{[&get](Callback ok, Callback fail) { get.GetLiveWebinarEventData(ok, fail); },
                      [&holder] { return AsJson(holder.liveWebinarResponse); }};
     }},
    {"GetEventsResponse_GetConcertEventData", Rule::Status, Bookkeeping::None,
     [](GameObject& go) {
         auto& holder = go.AddComponent<Events::EventsInfoHolder>();
         auto& get = go.AddComponent<Events::GetEventsResponse>();
         return Probe{[&get](Callback ok, Callback fail) { get.GetConcertEventData(ok, fail); },
                      [&holder] { return AsJson(holder.concertResponse); }};
     }},
    {"GetRemainingTime_GetConcertTimeRemainingData", Rule::Status, Bookkeeping::None,
     [](GameObject& go) {
         auto& info = go.AddComponent<Events::EventTimeRemainingInfo>();
         auto& get = go.AddComponent<Events::GetRemainingTime>();
         return Probe{[&get](Callback ok, Callback fail) { get.GetConcertTimeRemainingData(ok, fail); },
                      [&info] { return AsJson(info.concertRemainingResponse); }};
     }},
    {"GetRemainingTime_GetWebinarsTimeRemainingData", Rule::Status, Bookkeeping::None,
     [](GameObject& go) {
         auto& info = go.AddComponent<Events::EventTimeRemainingInfo>();
         auto& get = go.AddComponent<Events::GetRemainingTime>();
         return Probe{[&get](Callback ok, Callback fail) { get.GetWebinarsTimeRemainingData(ok, fail); },
                      [&info] { return AsJson(info.webinarsRemainingResponse); }};
     }},
    {"GetExhibitorData_GetExhibitorDataFromAPI", Rule::Status, Bookkeeping::None,
     [](GameObject& go) {
         auto& holder = go.AddComponent<Events::ExhibitorInfoHolder>();
         auto& get = go.AddComponent<Events::GetExhibitorData>();
         return Probe{[&get](Callback ok, Callback fail) { get.GetExhibitorDataFromAPI(ok, fail); },
                      [&holder] { return AsJson(holder.exhibitorResponse); }};
     }},
    {"SignUpForSeminarManager_GetSeminarWishList", Rule::AnyParsedBody, Bookkeeping::None,
     [](GameObject& go) {
         auto& manager = go.AddComponent<Zelvo::Project::Scripts::SignUpForSeminarManager>();
         // The call takes no callbacks, so the pair it is given is ignored and the flag is false.
         // The test then judges a failure by the log.
         return Probe{[&manager](Callback, Callback) { manager.GetSeminarWishList(); },
                      [&manager] { return AsJson(manager.getWishListResponse); }, false};
     }},
    {"SignUpForSeminarManager_SignUpButtonClicked", Rule::Transport, Bookkeeping::None,
     [](GameObject& go) {
         auto& manager = go.AddComponent<Zelvo::Project::Scripts::SignUpForSeminarManager>();
         // The object is fresh and no list was fetched, so the entry to sign up for is put in by
         // hand.
         manager.wishListForSignUp.events = {"building-a-smart-bangladesh"};
         // The upload must not change the fetched wish list, so that is the record watched here.
         // With the Transport rule it has to stay the same even when the upload succeeds.
         return Probe{[&manager](Callback, Callback) { manager.SignUpButtonClicked(); },
                      [&manager] { return AsJson(manager.getWishListResponse); }, false, "Upload Complete"};
     }},
    {"StoreAvatarInfoLocal_UploadAvatarData", Rule::Transport, Bookkeeping::None,
     [](GameObject& go) {
         auto& store =
             go.AddComponent<Zelvo::Project::Scripts::Character_Customization_Scene::StoreAvatarInfoLocal>();
         // Nothing is kept by this upload, so the stored text is constant. The log text is matched
         // letter by letter, so its spelling has to stay the same as in the component.
         return Probe{[&store](Callback, Callback) { store.UploadAvatarData(); },
                      [] { return std::string(); }, false, "update successfull"};
     }},
};

// GoogleTest prints a parameter with this operator when a test fails; without it the output would
// be the raw bytes of the row. It has to be in the same namespace as Row to be found.
std::ostream& operator<<(std::ostream& out, const Row& row) {
    return out << row.name;
}

class FailureTable : public AppTest::Fixture, public testing::WithParamInterface<Row> {
protected:
    FailureTable() {
        // Silences only the console, ahead of the holders and their log lines. LogCapture still
        // receives the lines that the test looks for.
        Log::SetConsoleLevel("off");
        CreateHolders();
    }
};

// Gives the expected result for one row and one fault. For InvalidJson, a Status row and an
// AnyParsedBody row fail while a Transport row succeeds, since it never looks at the body.
bool Succeeds(Rule rule, Fault fault) {
    // Settled first, as no rule can succeed without a completed transport. The switch below then
    // deals only with the three faults that arrive as HTTP 200.
    if (IsTransportFailure(fault)) {
        return false;
    }
    switch (rule) {
        case Rule::Status:
            // None of the faults carries 800200, so a row with this rule fails in every column.
            return false;
        case Rule::AnyParsedBody:
            // An empty body counts as not parsed, so of the three only the answer with another
            // statusCode is left.
            return fault == Fault::OtherStatus;
        case Rule::Transport:
            return true;
    }
    return false;
}

TEST_P(FailureTable, EveryWrongAnswerEndsOnceOnItsFailurePathAndKeepsNothing) {
    const Row& row = GetParam();
    GameObject& go = GameObject::Create(row.name);
    // Made once and used for all faults. The components are therefore also tested for working
    // again after a failure, not just for the first one.
    const Probe probe = row.make(go);
    Frames(2);  // Awake and Start have run
    UserInfo& user = *UserInfo::Instance();
    user.loginInfo.authToken = "user-token";

    for (const Fault fault : kFaults) {
        SCOPED_TRACE(Name(fault));
        ASSERT_TRUE(Answers().count(fault));
        const HttpResponse& answer = Answers().at(fault);
        const bool succeeds = Succeeds(row.rule, fault);
        // Error records left by an earlier failure must not survive a bookkeeping that replaces them.
        user.errorMessage.detail = "stale detail";
        user.errorResponse.message = "stale message";
        // Taken anew for each fault. OtherStatus comes sixth in the list and fills the record, so
        // InvalidJson, EmptyBody and Dropped are compared with a filled record and would show one
        // that was wiped.
        const std::string before = probe.stored();

        http->ReplyNext(answer);
        // Created inside the loop, so it holds only the lines of this fault and a warning from an
        // earlier one cannot count for it.
        LogCapture log;
        int ok = 0;
        int failed = 0;
        probe.call(probe.callbacks ? Callback([&] { ++ok; }) : Callback(),
                   probe.callbacks ? Callback([&] { ++failed; }) : Callback());
        // An idle transport is not enough for a row with callbacks: one of them must have run too.
        // The other rows have nothing more to wait for.
        RunUntil([&] { return !http->Busy() && (!probe.callbacks || ok + failed > 0); });
        Frames(30);  // nothing else arrives later
        // A reply that was left over would go to the request of the next fault and shift all the
        // answers after it, so the test stops here.
        ASSERT_EQ(http->QueuedReplies(), 0u) << "the row sent no request";
        if (probe.callbacks) {
            ASSERT_EQ(http->Requests().size(), 1u) << "the row sent more than one request";
        }
        // The list is emptied so that the count of exactly one starts afresh for the next fault.
        http->ClearRequests();

        if (probe.callbacks) {
            // The sum catches a callback that ran twice and a pair that both ran; the next line
            // then tells which of the two it was.
            EXPECT_EQ(ok + failed, 1) << "ok " << ok << ", failed " << failed;
            EXPECT_EQ(ok, succeeds ? 1 : 0);
        } else if (succeeds && !probe.successLog.empty()) {
            EXPECT_TRUE(log.Contains(probe.successLog)) << log.Joined();
        }
        if (!succeeds && !probe.callbacks) {
            // Without callbacks the log is the only trace of the failure.
            bool warned = false;
            for (const auto& line : log.Lines()) {
                // Any level other than Info counts, since components differ in whether they log a
                // failure as a warning or as an error.
                warned = warned || line.level != LogLevel::Info;
            }
            EXPECT_TRUE(warned) << "a failure left no warning or error in the log:\n" << log.Joined();
        }

        // A parsed record replaces the kept one; nothing is kept from an answer that failed
        // in transport or did not parse.
        const std::string after = probe.stored();
        const bool parsed = fault == Fault::OtherStatus;
        // A Transport row does not read the body, so even a body that parses must leave its record
        // alone; it goes on to the comparison below.
        if (parsed && row.rule != Rule::Transport) {
            EXPECT_NE(after.find("800300"), std::string::npos) << after;
        } else if (!(succeeds && row.rule != Rule::Transport)) {
            // Reached, for example, by a Status row with the HTML page, which failed, and by a
            // Transport row with an empty body, which succeeded without storing anything.
            EXPECT_EQ(after, before);
        }

        // The error records: only what this row's bookkeeping names, and never from an HTML page.
        const bool transport = IsTransportFailure(fault);
        const std::string detail = user.errorMessage.detail;
        const bool emptyBody = answer.body.empty();
        // For an answer that arrived, the row counts as having no bookkeeping whatever it names.
        // With OtherStatus, even an ErrorMessageFromBody row must leave both marks in place.
        switch (transport ? row.bookkeeping : Bookkeeping::None) {
            case Bookkeeping::None:
                EXPECT_EQ(detail, "stale detail");
                EXPECT_EQ(user.errorResponse.message, "stale message");
                break;
            case Bookkeeping::DetailFromTransportWhenEmpty:
                // Refused, TimeLimit, Unauthorized and Dropped all have an empty body, so the
                // transport's text is expected, such as "Cannot connect to destination host" for
                // Refused.
                if (emptyBody) {
                    EXPECT_EQ(detail, answer.error);
                } else {
                    // Only the HTML page gets here. Clearing the detail and leaving it alone are
                    // both accepted, as the two detail functions differ in just this case.
                    EXPECT_TRUE(detail == "" || detail == "stale detail") << detail;
                }
                EXPECT_EQ(user.errorResponse.message, "stale message");
                break;
            case Bookkeeping::ErrorMessageFromBody:
                // Neither an empty body nor the page parses as a record, so the record is reset as
                // a whole. The mark has to be gone, and no transport text takes its place.
                EXPECT_EQ(detail, "");
                EXPECT_EQ(user.errorMessage.message, "");
                EXPECT_EQ(user.errorResponse.message, "stale message");
                break;
            case Bookkeeping::ErrorResponseFromBody:
                // The same reset for the other record, while the detail in errorMessage keeps its
                // mark.
                EXPECT_EQ(user.errorResponse.message, "");
                EXPECT_EQ(user.errorResponse.errors, "");
                EXPECT_EQ(detail, "stale detail");
                break;
        }
        for (const std::string& field : {user.errorMessage.detail, user.errorMessage.message,
                                         user.errorResponse.message, user.errorResponse.errors}) {
            // Checked for each row and fault, including those whose bookkeeping is None. The page
            // begins with this character, so text copied from its start would be noticed.
            EXPECT_EQ(field.find('<'), std::string::npos) << "taken from the page: " << field;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, FailureTable, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& info) {
                             // The row name becomes part of the test name, so it has to be unique
                             // in the table and free of spaces. Each row is one test that runs
                             // through all the faults.
                             return std::string(info.param.name);
                         });

}  // namespace
