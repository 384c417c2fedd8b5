/*
 * Sends HTTP requests to a server on the loopback address and drives the exhibition backend
 * through its sign-in flows. Each request method of TestClient turns its arguments into an httplib
 * call and passes the result through ToReply, so a test sees a plain Reply whether or not an
 * answer came. The fixture starts a server over an in-memory user store and points a client at the
 * port it got. The sign-in helpers build on each other: a service token comes first, then a code
 * is requested, read back from the outbox and sent in with the token of the request. They check
 * with EXPECT, so a failed step is recorded and the helper goes on.
 */
#include "service_test_support.h"

#include <httplib.h>
#include <openssl/evp.h>

namespace ServiceTests {

// Parses with exceptions turned off, so bad text gives a discarded value that can be reported
// together with the HTTP status and the start of the body.
Json Reply::json() const {
    Json j = Json::parse(body, nullptr, false);
    if (j.is_discarded()) {
        ADD_FAILURE() << "not JSON (HTTP " << status << "): " << body.substr(0, 200);
        // This is a JSON null. A caller that goes on to use value() on it gets an exception from
        // the JSON library, which ends the test.
        return nullptr;
    }
    return j;
}

// Defined here so that only this source needs httplib; the header just holds a pointer to it.
struct TestClient::Impl {
    httplib::Client http;
    explicit Impl(int port) : http("127.0.0.1", port) {
        // The limits are in seconds. Reading gets the longest, as it includes the time the server
        // takes to work out its answer.
        http.set_connection_timeout(5);
        http.set_read_timeout(15);
        http.set_write_timeout(5);
    }
};

namespace {

// The target is a multimap, so a header name given twice is sent twice.
httplib::Headers ToHeaders(const Headers& headers) {
    httplib::Headers out;
    for (const auto& [k, v] : headers) {
        out.emplace(k, v);
    }
    return out;
}

// Only a missing answer counts as a transport error, and the status then stays 0. An HTTP error
// such as 500 is an ordinary reply with its status and body filled in.
Reply ToReply(const httplib::Result& result) {
    Reply r;
    if (!result) {
        r.transportError = true;
        return r;
    }
    r.status = result->status;
    r.body = result->body;
    r.contentType = result->get_header_value("Content-Type");
    return r;
}

}  // namespace

TestClient::TestClient(int port) : m_impl(std::make_unique<Impl>(port)) {}
// Has to stand after the definition of Impl: unique_ptr can only delete a complete type, and in
// the header Impl is just declared.
TestClient::~TestClient() = default;

Reply TestClient::Get(const std::string& path, const Headers& headers) {
    return ToReply(m_impl->http.Get(path, ToHeaders(headers)));
}

Reply TestClient::PostEmpty(const std::string& path, const Headers& headers) {
    return ToReply(m_impl->http.Post(path, ToHeaders(headers), "", 0, "application/json"));
}

Reply TestClient::PostForm(const std::string& path, const Fields& fields, const Headers& headers) {
    // httplib encodes these as a URL-encoded form. They are kept in a multimap, so fields go out
    // sorted by name and not in the order the test gave.
    httplib::Params params;
    for (const auto& [k, v] : fields) {
        params.emplace(k, v);
    }
    return ToReply(m_impl->http.Post(path, ToHeaders(headers), params));
}

Reply TestClient::PostJson(const std::string& path, const std::string& body, const Headers& headers) {
    return ToReply(m_impl->http.Post(path, ToHeaders(headers), body, "application/json"));
}

Reply TestClient::PostFile(const std::string& path, const std::string& field, const std::string& filename,
                           const std::string& contentType, const std::string& content,
                           const Headers& headers) {
    // The item's order is name, content, file name, content type, which differs from the order of
    // this method's parameters; all four are strings, so a mix-up would still compile.
    httplib::MultipartFormDataItems items = {{field, content, filename, contentType}};
    return ToReply(m_impl->http.Post(path, ToHeaders(headers), items));
}

// For methods that have no helper of their own; the request carries no body.
Reply TestClient::Send(const std::string& method, const std::string& path, const Headers& headers) {
    httplib::Request req;
    req.method = method;
    req.path = path;
    req.headers = ToHeaders(headers);
    return ToReply(m_impl->http.send(req));
}

Headers Bearer(const std::string& token) {
    return {{"Authorization", "Bearer " + token}};
}

Headers Basic(const std::string& user, const std::string& password) {
    std::string plain = user + ":" + password;
    // Base64 turns every started group of 3 bytes into 4 characters, and EVP_EncodeBlock adds a
    // terminating zero. A 20-byte pair gives (20 + 2) / 3 = 7 groups, so 28 characters and 29
    // bytes of room.
    std::string encoded(4 * ((plain.size() + 2) / 3) + 1, '\0');
    int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                        reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size()));
    // The returned length leaves out the terminating zero, so this cuts it off and keeps it out of
    // the header.
    encoded.resize(static_cast<std::size_t>(n));
    return {{"Authorization", "Basic " + encoded}};
}

Expo::Services::Exhibition::ExhibitionSettings ExhibitionFixture::TestSettings() {
    Expo::Services::Exhibition::ExhibitionSettings s;
    s.tokenUsername = kAppUser;
    s.tokenPassword = kAppPassword;
    s.serviceTokenTtlSeconds = 600;
    s.userTokenTtlSeconds = 3600;
    s.otpTtlSeconds = 120;
    s.otpMaxAttempts = 3;
    s.otpMaxResends = 2;
    s.registrationTtlSeconds = 300;
    return s;
}

void ExhibitionFixture::SetUp() {
    Restart(TestSettings());
}

// The client goes first, so nothing can send to a server that is stopping. The server object
// itself dies with the fixture, before the store and the clock, because they are declared ahead of
// it.
void ExhibitionFixture::TearDown() {
    client.reset();
    if (server) {
        server->Stop();
    }
}

// Can be called in the middle of a test. The old server was given *users, so it is destroyed
// before the store is replaced. Accounts in the old store are gone, but the clock is kept and
// stays where the test has moved it.
void ExhibitionFixture::Restart(const Expo::Services::Exhibition::ExhibitionSettings& settings) {
    client.reset();
    server.reset();
    users = std::make_unique<Expo::Services::UserStore>(":memory:");
    server =
        std::make_unique<Expo::Services::Exhibition::ExhibitionServer>(settings, *users, clock.AsClock());
    // Port 0 lets the system choose a free port; Start() returns the chosen one, which the client
    // needs.
    int port = server->Start("127.0.0.1", 0);
    client = std::make_unique<TestClient>(port);
}

// The server has to run before a token can be fetched. The token is fetched once, so a test that
// calls Restart() needs a new one from ServiceToken().
void ServiceTokenFixture::SetUp() {
    ExhibitionFixture::SetUp();
    service = ServiceToken();
}

// Uses the fixed test credentials, so it works only while the server runs with the user name and
// password of TestSettings().
std::string ExhibitionFixture::ServiceToken() {
    auto r = client->PostEmpty("/api/token", Basic(kAppUser, kAppPassword));
    EXPECT_EQ(r.status, 200);
    Json j = r.json();
    EXPECT_EQ(j.value("statusCode", 0), 800200) << r.body;
    return j["data"].value("access_token", "");
}

std::string ExhibitionFixture::LastCode(const std::string& contact) {
    // The contact must be encoded because a bare plus sign in a query is read as a space: "+880"
    // is sent as "%2B880".
    auto r = client->Get("/dev/outbox?contact=" + httplib::detail::encode_query_param(contact));
    Json j = r.json();
    if (!j.is_object() || !j["data"].is_array() || j["data"].empty()) {
        ADD_FAILURE() << "no code in the outbox for " << contact << ": " << r.body;
        return "";
    }
    // The outbox lists codes oldest first, so the last entry is the one just sent.
    return j["data"].back()["code"];
}

std::string ExhibitionFixture::SignInByPhone(const std::string& dialCode, const std::string& number) {
    std::string service = ServiceToken();
    Json otp = client
                   ->PostForm("/api/auth/login/otp", {{"dial_code", dialCode}, {"phone_number", number}},
                              Bearer(service))
                   .json();
    EXPECT_EQ(otp.value("statusCode", 0), 800200) << otp.dump();
    std::string contact = dialCode;
    // The outbox files a phone code under the dial code and the number without its leading zeros:
    // "+880" and "01711000000" give "+8801711000000". The number needs a digit other than 0, or
    // substr throws.
    std::string digits = number.substr(number.find_first_not_of('0'));
    Json ok = client
                  ->PostForm("/api/auth/login/validate",
                             {{"otp_code", LastCode(contact + digits)},
                              {"token", otp["data"].value("token", "")},
                              {"fcm_token", ""}},
                             Bearer(service))
                  .json();
    EXPECT_EQ(ok.value("statusCode", 0), 800200) << ok.dump();
    return ok["data"].value("access_token", "");
}

// The same two steps as by phone, but the address itself is the contact, so it needs no rewriting.
std::string ExhibitionFixture::SignInByEmail(const std::string& email) {
    std::string service = ServiceToken();
    Json otp = client->PostForm("/api/auth/login/otp", {{"email", email}}, Bearer(service)).json();
    EXPECT_EQ(otp.value("statusCode", 0), 800200) << otp.dump();
    Json ok =
        client
            ->PostForm(
                "/api/auth/login/validate",
                {{"otp_code", LastCode(email)}, {"token", otp["data"].value("token", "")}, {"fcm_token", ""}},
                Bearer(service))
            .json();
    EXPECT_EQ(ok.value("statusCode", 0), 800200) << ok.dump();
    return ok["data"].value("access_token", "");
}

std::string ExhibitionFixture::RegisterByEmail(const std::string& email, const std::string& name) {
    std::string service = ServiceToken();
    Json otp = client->PostForm("/api/auth/register/otp", {{"email", email}}, Bearer(service)).json();
    EXPECT_EQ(otp.value("statusCode", 0), 800200) << otp.dump();
    // Kept in a variable because the same code is sent twice, once to validate it and once with
    // the final form.
    std::string code = LastCode(email);
    Json valid =
        client
            ->PostForm("/api/auth/register/otp/validate",
                       {{"otp_code", code}, {"token", otp["data"].value("token", "")}, {"fcm_token", ""}},
                       Bearer(service))
            .json();
    EXPECT_EQ(valid.value("statusCode", 0), 800200) << valid.dump();
    // The token here comes from the validation answer, not from the first request for a code, so
    // the three calls have to run in this order.
    Json done = client
                    ->PostForm("/api/auth/register/submit",
                               {{"token", valid["data"].value("token", "")},
                                {"otp_code", code},
                                {"name", name},
                                {"age", "30"},
                                {"gender", "female"},
                                {"fcm_token", "push-token-1"},
                                {"platform", "android"}},
                               Bearer(service))
                    .json();
    EXPECT_EQ(done.value("statusCode", 0), 800200) << done.dump();
    return done["data"].value("access_token", "");
}

}  // namespace ServiceTests
