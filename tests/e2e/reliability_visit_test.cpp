// Whole visits against the stand-in peers that check what the app does when the
// backend stalls, and what it never writes down: no token, code, password, key or
// push token reaches a log line or the transcript, at the most verbose log level.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/AppManager.h"
#include "e2e/visit_support.h"
#include "platform/beast/beast_websocket.h"
#include "platform/curl/curl_http.h"
#include "platform/http.h"
#include "platform/json.h"
#include "platform/log.h"
#include "push/push_relay.h"
#include "support/form_fields.h"

namespace {

using namespace Expo::Platform;

// One request straight to a peer, outside the app, waited for with a bound.
HttpResponse Direct(HttpRequest request) {
    CurlHttpTransport http;
    std::optional<HttpResponse> answer;
    http.Send(std::move(request), [&](HttpResponse r) { answer = std::move(r); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!answer && std::chrono::steady_clock::now() < deadline) {
        http.Poll();
        http.WaitForActivity(20);
    }
    EXPECT_TRUE(answer.has_value()) << "no answer from " << request.url;
    return answer.value_or(HttpResponse());
}

// Sends the app's requests over libcurl and notes every secret that crosses the wire in
// either direction: credentials and tokens in headers, codes and tokens in forms, tokens
// in answers.
class SecretCollectingTransport final : public HttpTransport {
public:
    explicit SecretCollectingTransport(CurlHttpOptions options) : m_inner(std::move(options)) {}

    HttpRequestId Send(HttpRequest request, HttpCompletion onComplete) override {
        if (auto auth = request.Header("Authorization")) {
            const std::string value(*auth);
            const std::size_t space = value.find(' ');
            Note(space == std::string::npos ? value : value.substr(space + 1));
        }
        for (const char* field : {"otp_code", "token", "fcm_token"}) {
            for (const auto& [name, value] : TestSupport::FormFields(request.body)) {
                if (name == field) {
                    Note(value);
                }
            }
        }
        return m_inner.Send(std::move(request), [this, done = std::move(onComplete)](HttpResponse r) {
            NoteTokens(Json::Document::Parse(r.body).Root());
            done(std::move(r));
        });
    }
    void Poll() override { m_inner.Poll(); }
    bool Busy() const override { return m_inner.Busy(); }
    bool Cancel(HttpRequestId id) override { return m_inner.Cancel(id); }
    void WaitForActivity(int timeoutMs) override { m_inner.WaitForActivity(timeoutMs); }

    void Note(const std::string& secret) {
        if (secret.size() >= 6) {  // shorter values ("BD", "0") are not secrets and match anything
            secrets.insert(secret);
        }
    }

    std::set<std::string> secrets;

private:
    void NoteTokens(const Json::Value& value) {
        if (value.IsObject()) {
            for (std::size_t i = 0; i < value.Size(); ++i) {
                const std::string& key = value.Keys()[i];
                const Json::Value& item = value.Items()[i];
                if (item.IsString() && (key == "access_token" || key == "refresh_token" || key == "token" ||
                                        key == "code" || key == "otp_code")) {
                    Note(item.AsString());
                }
                NoteTokens(item);
            }
        } else if (value.IsArray()) {
            for (std::size_t i = 0; i < value.Size(); ++i) {
                NoteTokens(value.At(i));
            }
        }
    }

    CurlHttpTransport m_inner;
};

struct ReliabilityVisit : E2e::VisitFixture {
    void SetFault(const std::string& json) {
        const HttpResponse r =
            Direct(HttpRequest::Post(BackendUrl() + "/dev/fault", RawBody("application/json", json)));
        ASSERT_TRUE(r.Ok()) << r.error << " " << r.body;
    }
    static Expo::Runner::ClientOptions Options(Config config) {
        Expo::Runner::ClientOptions options;
        options.config = std::move(config);
        return options;
    }
};

// The profile request of the sign-in is accepted and never answered: the request's time
// limit ends it, the sign-in chain goes on and ends at its popup instead of a loading
// circle that never goes away.
TEST_F(ReliabilityVisit, AProfileRequestThatIsNeverAnsweredEndsAtThePopup) {
    StartPeers("1.0");
    SetFault(R"({"route":"/api/auth/me","delay_ms":600000})");
    Config config = ClientConfig("1.0");
    config.httpTimeoutSeconds = 2;
    config.socketTimeoutSeconds = 7;
    const Expo::Runner::RunResult r = Visit(
        "wait scene \"Auth Scene\" within 40s\n"
        "wait visible SignInPanel within 10s\n"
        "tap SignInButton\n"
        "wait popup \"Sing Up Failed!\" within 30s\n",
        Options(config));
    ASSERT_TRUE(r.ok) << "line " << r.line << ": " << r.reason << "\n" << transcript.str();
    // The sockets the client opens give up a silent peer after the configured time.
    EXPECT_EQ(DefaultBeastWebSocketOptions().idleTimeout, std::chrono::seconds(7));
    const HttpResponse faults = Direct(HttpRequest::Get(BackendUrl() + "/dev/faults"));
    EXPECT_NE(faults.body.find("\"hits\":1"), std::string::npos) << faults.body;
}

// The demo visit (registration, customization, lobby, reminders, the live stream, logout
// and a second sign-in) with the chat backend and the push relay, everything logged.
TEST_F(ReliabilityVisit, NoSecretReachesTheLogOrTheTranscript) {
    StartPeers("1.0");
    Expo::Services::Push::PushRelay relay{Expo::Services::Push::PushRelayOptions{}};
    ASSERT_NE(relay.Start(), 0);
    Config config = ClientConfig("1.0");
    config.logLevel = "info";
    config.pushRelayUrl = relay.SocketUrl();
    CurlHttpOptions curl;
    curl.totalTimeoutMs = 1000L * config.httpTimeoutSeconds;
    auto http = std::make_shared<SecretCollectingTransport>(curl);

    const std::string visit = E2e::DemoVisitAlone();
    ASSERT_FALSE(visit.empty()) << "scripts/demo.visit is missing";

    LogCapture log;
    Expo::Runner::ClientOptions options = Options(config);
    options.http = http;
    const Expo::Runner::RunResult r = Visit(visit, std::move(options));
    ASSERT_TRUE(r.ok) << "line " << r.line << ": " << r.reason << "\n" << transcript.str();
    const std::string pushToken = Zelvo::Project::Scripts::Core::AppManager::Instance()
                                      ? Zelvo::Project::Scripts::Core::AppManager::Instance()->fcmToken
                                      : std::string();
    client.reset();
    relay.Stop();

    std::set<std::string> secrets = http->secrets;
    for (const std::string& s : {config.tokenPassword, config.sessionCipherKey, config.sessionCipherIv,
                                 config.hostedVideoAccessToken, pushToken}) {
        ASSERT_FALSE(s.empty());
        secrets.insert(s);
    }
    // The visit signed in twice with codes and tokens; all of them were seen on the wire.
    EXPECT_GE(secrets.size(), 10u) << "too few secrets seen: the collector is not looking";
    EXPECT_TRUE(secrets.count(pushToken));
    ASSERT_GT(log.Lines().size(), 50u) << "the visit logged too little to prove anything";

    const std::string logged = log.Joined();
    const std::string shown = transcript.str();
    for (const std::string& secret : secrets) {
        EXPECT_EQ(logged.find(secret), std::string::npos) << "a secret is in the log:\n" << logged;
        EXPECT_EQ(shown.find(secret), std::string::npos) << "a secret is in the transcript:\n" << shown;
    }
}

}  // namespace
