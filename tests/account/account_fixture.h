// A fresh client for account and avatar tests: engine, scripted transport answered
// by a small fake backend, a data folder of its own, the process-wide holders, and
// the real "Auth Scene" and "Character Customization Scene" builders.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "account/DataSecurity.h"
#include "app/AllUrls.h"
#include "app/AppManager.h"
#include "app/PopupScript.h"
#include "app/UserInfo.h"
#include "chat/ExhibitorChatManager.h"
#include "chat/WebSocketConnectionManager.h"
#include "platform/config.h"
#include "platform/crypto.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/headless/scripted_http.h"
#include "platform/headless/scripted_websocket.h"
#include "platform/http.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/services.h"
#include "platform/ui.h"
#include "platform/ui/dump.h"
#include "platform/ui/popup.h"
#include "scenes/AuthScene.h"
#include "scenes/CharacterCustomizationScene.h"
#include "scenes/ProcessHolders.h"
#include "support/form_fields.h"
#include "support/scripted_engine_fixture.h"

namespace AccountTest {

// Answer serves only addresses that begin with this, and Paths and LastTo pick out backend
// requests by it.
inline const std::string kBase = "http://backend.test";
// AES-256 needs a key of exactly 32 bytes, and this has 32 characters.
inline const std::string kKey = "0123456789abcdefghijklmnopqrstuv";
// The CBC vector must fill one AES block, hence 16 characters.
inline const std::string kIv = "1234567890123456";

using TestSupport::FormFields;

using Fields = std::vector<std::pair<std::string, std::string>>;

// What the fake backend does; each route answers by its mode.
struct FakeBackend {
    // Accept and Refuse both travel as HTTP 200 and differ in the statusCode of the body, while
    // HttpError answers 422. The refresh and character-data routes do not go through ByMode: there
    // the two failures give the same answer, 401 and 500 respectively.
    enum class Mode { Accept, Refuse, HttpError };
    Mode token = Mode::Accept;
    Mode loginOtp = Mode::Accept;
    Mode validate = Mode::Accept;
    // Refused by default, so a test that wants a token renewed has to switch it on.
    Mode refresh = Mode::Refuse;
    Mode registerOtp = Mode::Accept;
    Mode registerValidate = Mode::Accept;
    Mode registerSubmit = Mode::Accept;
    Mode updateCharacterData = Mode::Accept;
    // When false, the refresh route still hands out a token but the profile answers 401 to it,
    // which plays a renewal that does not help.
    bool profileAcceptsRefreshed = true;  // a refreshed token is accepted by the profile
    // Tokens that Accepted lets through. Routes that issue user tokens append to the list; a test
    // that empties it makes the tokens issued so far stale.
    std::vector<std::string> validTokens = {"user-valid"};
    // Numbers the refreshed tokens, so the first is "user-refreshed-1" and a repeated refresh
    // gives a different one.
    int refreshes = 0;
    // Shared by the login and registration code routes. It advances even when the mode refuses,
    // because the answer's data is built before ByMode looks at the mode: after a refused login,
    // the first registration gets "reg-token-2".
    int otpTokens = 0;
    std::string profileGender = "female";
    // Both records are spliced into the profile answer as raw JSON, so a test that replaces one
    // must supply a complete JSON value.
    std::string maleRecord =
        R"({"hair":2,"shirt":1,"pant":0,"shoe":1,"beard":-1,"glass":0,"hat":-1,"faceMask":0,"skinTone":3})";
    std::string femaleRecord =
        R"({"hair":1,"shirt":3,"pant":2,"shoe":0,"glass":-1,"hat":1,"faceMask":-1,"skinTone":2,"ornaments":1})";
    // Joined as they stand into a JSON array, so an entry that is not a complete object breaks the
    // whole answer.
    std::vector<std::string> countries;  // {"code","dial"} JSON objects

    // Builds the JSON by joining text. data goes in unquoted and must itself be valid JSON;
    // message goes between quotes without escaping, so it must hold no quote or backslash.
    static std::string Envelope(int status, const std::string& message, const std::string& data = "{}") {
        return R"({"statusCode":)" + std::to_string(status) + R"(,"message":")" + message + R"(","data":)" +
               data + "}";
    }
    static Expo::Platform::HttpResponse Ok(const std::string& body) {
        return Expo::Platform::HttpResponse::FromStatus(200, body);
    }
    static Expo::Platform::HttpResponse Unauthorized() {
        return Expo::Platform::HttpResponse::FromStatus(401, "");
    }
    // Accept wraps data and ignores refused. The two failures ignore data and carry refused
    // instead: Refuse as the message, HttpError as errors with an empty message, so a test can
    // tell which field the client shows.
    Expo::Platform::HttpResponse ByMode(Mode mode, const std::string& data, const std::string& refused) {
        switch (mode) {
            case Mode::Accept:
                return Ok(Envelope(800200, "OK", data));
            case Mode::Refuse:
                return Ok(Envelope(800300, refused));
            case Mode::HttpError:
                // Leaves the switch for the error answer below, which also serves as the
                // function's last return.
                break;
        }
        return Expo::Platform::HttpResponse::FromStatus(
            422, R"({"statusCode":800300,"message":"","errors":")" + refused + R"("})");
    }
    // Compares the whole header value, so "Bearer user-valid" passes while the bare token or
    // another letter case does not. A request without the header is not accepted.
    bool Accepted(const Expo::Platform::HttpRequest& r) const {
        auto auth = r.Header("Authorization");
        if (!auth) {
            return false;
        }
        for (const std::string& t : validTokens) {
            if (*auth == "Bearer " + t) {
                return true;
            }
        }
        return false;
    }

    // Picks the route by the whole path after kBase, so a query string or a trailing slash makes
    // it unknown and gives 404. The HTTP method is not looked at. Answering also changes state:
    // issued tokens join validTokens and the counters advance, so a later request can depend on an
    // earlier one.
    Expo::Platform::HttpResponse Answer(const Expo::Platform::HttpRequest& r) {
        if (r.url.rfind(kBase, 0) != 0) {
            return Expo::Platform::HttpResponse::FromStatus(404, "");  // the chat backend is not played here
        }
        const std::string path = r.url.substr(kBase.size());
        if (path == "/api/token") {
            return ByMode(token, R"({"access_token":"svc-1","expires_in":3600})", "Rejected");
        }
        if (path == "/api/countries") {
            std::string list = "[";
            for (std::size_t i = 0; i < countries.size(); ++i) {
                // The comma goes before every entry but the first: two entries give "[a,b]" and
                // none gives "[]".
                list += (i ? "," : "") + countries[i];
            }
            return Ok(Envelope(800200, "OK", list + "]"));
        }
        if (path == "/api/auth/me") {
            if (!Accepted(r)) {
                return Unauthorized();
            }
            return Ok(Envelope(800200, "OK",
                               R"({"id":42,"name":"Visitor","gender":")" + profileGender +
                                   R"(","profile_picture":"http://img.test/me.png","maleCharacterData":)" +
                                   maleRecord + R"(,"femaleCharacterData":)" + femaleRecord + "}"));
        }
        if (path == "/api/auth/refresh") {
            // Only the presence of the header is asked for, not a valid token, since it is a stale
            // token that a client comes here to renew.
            if (refresh != Mode::Accept || !r.Header("Authorization")) {
                return Unauthorized();
            }
            const std::string fresh = "user-refreshed-" + std::to_string(++refreshes);
            if (profileAcceptsRefreshed) {
                validTokens.push_back(fresh);
            }
            return Ok(
                Envelope(800200, "Token refreshed",
                         R"({"access_token":")" + fresh + R"(","token_type":"bearer","expires_in":60})"));
        }
        if (path == "/api/auth/login/otp") {
            return ByMode(loginOtp, R"({"token":"otp-token-)" + std::to_string(++otpTokens) + R"("})",
                          "Unknown user");
        }
        if (path == "/api/auth/login/validate") {
            validTokens.push_back("user-otp");
            return ByMode(validate, R"({"access_token":"user-otp","token_type":"bearer","expires_in":60})",
                          "Wrong code");
        }
        // A resend shares the mode and the counter of the first request, so it answers with a new
        // token: "reg-token-1", then "reg-token-2".
        if (path == "/api/auth/register/otp" || path == "/api/auth/register/otp/resend") {
            return ByMode(registerOtp, R"({"token":"reg-token-)" + std::to_string(++otpTokens) + R"("})",
                          "Already registered");
        }
        if (path == "/api/auth/register/otp/validate") {
            return ByMode(registerValidate, R"({"token":"form-token"})", "Wrong code");
        }
        if (path == "/api/auth/register/submit") {
            validTokens.push_back("user-new");
            return ByMode(registerSubmit,
                          R"({"access_token":"user-new","token_type":"bearer","expires_in":60})",
                          "Invalid age");
        }
        if (path == "/api/account/updateCharacterData") {
            // A token that is not accepted gives 500 here, not the 401 of the profile route.
            if (updateCharacterData != Mode::Accept || !Accepted(r)) {
                return Expo::Platform::HttpResponse::FromStatus(500, "");
            }
            return Ok(Envelope(800200, "Updated"));
        }
        return Expo::Platform::HttpResponse::FromStatus(404, "");
    }
};

// A data folder of its own, removed after everything else of the fixture is gone.
struct TempFolder {
    TempFolder() {
        // mkdtemp writes the chosen name over the X characters, so the pattern must be a writable
        // array and not a string literal.
        char pattern[] = "/tmp/expo-account-XXXXXX";
        path = mkdtemp(pattern);
        EXPECT_TRUE(Expo::Platform::Files::SetDataFolder(path).Ok());
    }
    ~TempFolder() {
        std::error_code ignored;
        // With the error code a failed removal is reported there instead of being thrown out of
        // the destructor.
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

// Helpers are public so that tables of cases can drive the fixture.
// What must outlive the engine of the shared fixture: the data folder, the fake backend
// its transport answers from, and the sockets the chat manager holds.
struct FixtureGround {
    // Members are destroyed in reverse order: the scoped factory goes first, then the pool it was
    // made from, and the folder last.
    TempFolder m_temp;
    FakeBackend backend;
    Expo::Platform::ScriptedWebSocketPool sockets;
    Expo::Platform::WebSockets::ScopedFactory scopedSockets{sockets.Factory()};
};

// FixtureGround is the first base, so it is built before the engine fixture and destroyed after
// it. With the bases swapped, the backend would be gone while the transport's reply still refers
// to it.
class Fixture : protected FixtureGround, public TestSupport::ScriptedEngineFixture {
public:
    // The base class is given an empty Config, and the member of the same name is filled here. The
    // order matters: the settings must be complete before AllUrls, the holders and the scene
    // builders receive them, and the replies are in place before the first frame runs.
    Fixture() : ScriptedEngineFixture("account_test_settings.json", Expo::Platform::Config{}) {
        Expo::Platform::Log::SetConsoleLevel("off");
        m_folder = m_temp.path;
        config.backendBaseUrl = kBase;
        config.dataFolder = m_folder;
        config.sessionCipherKey = kKey;
        config.sessionCipherIv = kIv;
        config.tokenUserName = "app-user";
        config.tokenPassword = "app-secret";
        config.flagServiceBaseUrl = "http://flags.test";
        config.chatHost = "chat.test";
        config.chatRestBaseUrl = "http://chat.test";
        config.chatSocketUrl = "ws://chat.test/ws?authToken=";
        Zelvo::Project::Scripts::Core::AllUrls::Initialise(config);
        // Flags are not found, so scenes run without flag pictures; tests that need them script
        // their own answer.
        http->Reply(
            Expo::Platform::HttpMatch::Prefix("GET", "http://flags.test/"),
            [](const Expo::Platform::HttpRequest&) {
                return Expo::Platform::HttpResponse::FromStatus(404, "");
            },
            Expo::Platform::ScriptedHttpTransport::Times::Always);
        // The reply reads backend at the time of the request, so a test can change a mode or a
        // record between two steps and the next request sees it.
        http->Reply(
            Expo::Platform::HttpMatch::Any(),
            [this](const Expo::Platform::HttpRequest& r) { return backend.Answer(r); },
            Expo::Platform::ScriptedHttpTransport::Times::Always);
        Expo::Scenes::CreateProcessHolders(config);
        Expo::Scenes::RegisterAuthScene(config);
        Expo::Scenes::RegisterCharacterCustomizationScene(config);
        // An empty scene is enough here: the client can load it by name and ActiveScene can report
        // it.
        Expo::Platform::SceneManager::Register("Menu Scene", [](Expo::Platform::Scene) {});
        Frames(1);
    }
    std::string ActiveScene() const { return Expo::Platform::SceneManager::GetActiveScene().name(); }
    // False when the scene is unknown; a load that never ends fails the test where it waits.
    bool LoadScene(const std::string& name) {
        auto op = Expo::Platform::SceneManager::LoadSceneAsync(name);
        if (!op) {
            return false;
        }
        RunUntil(
            "scene \"" + name + "\" to load", [op] { return op->isDone(); }, 20);
        return true;
    }
    // Lets every answer in flight arrive and every short timer run.
    void Settle(double seconds = 2.0) {
        // Advances the engine in steps of 1/60 second without waiting for the real clock; the
        // default 2 seconds take about 120 frames.
        for (double t = 0; t < seconds; t += 1.0 / 60) {
            engine.RunFrame(1.0 / 60);
        }
    }

    template <class T>
    T* Find(const std::string& name) {
        return Expo::Platform::UI::FindUIElement<T>(name);
    }
    // A missing button is recorded as a failure and gives false. EXPECT is used because ASSERT can
    // only leave functions that return void.
    bool Tap(const std::string& name) {
        auto* b = Find<Expo::Platform::UI::Button>(name);
        EXPECT_NE(b, nullptr) << name;
        return b != nullptr && b->Click();
    }
    bool TapToggle(const std::string& name) {
        auto* t = Find<Expo::Platform::UI::Toggle>(name);
        EXPECT_NE(t, nullptr) << name;
        return t != nullptr && t->Tap();
    }
    void Type(const std::string& name, const std::string& text) {
        auto* input = Find<Expo::Platform::UI::InputField>(name);
        // ASSERT leaves only this helper; the calling test goes on with the failure recorded.
        ASSERT_NE(input, nullptr) << name;
        input->SetText(text);
    }
    // No popup and a popup without a title both give an empty string, so an empty result alone
    // does not prove that a popup is open.
    std::string PopupTitle() const {
        auto* p = Zelvo::Project::Scripts::Core::PopupScript::s_popup.get();
        return p ? p->title() : std::string();
    }
    std::string PopupMessage() const {
        auto* p = Zelvo::Project::Scripts::Core::PopupScript::s_popup.get();
        return p ? p->message() : std::string();
    }
    // Presses the popup's first button whatever its label, then runs a second of frames so that
    // the effects of the press have happened when the caller checks.
    void PressPopupOk() {
        auto* p = Zelvo::Project::Scripts::Core::PopupScript::s_popup.get();
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(p->GetButton(0)->Click());
        Settle(1.0);
    }
    bool PanelVisible(const std::string& name) {
        auto* v = Find<Expo::Platform::UI::UIView>(name);
        // A view still on its way in counts too, so callers need not wait for the animation; an
        // unknown name gives false.
        return v != nullptr && (v->isVisible() || v->isShowing());
    }
    // Paths of the backend requests sent so far, in order.
    std::vector<std::string> Paths() const {
        std::vector<std::string> out;
        for (const auto& s : http->Requests()) {
            if (s.request.url.rfind(kBase, 0) == 0) {
                // Only the base is cut off, so a query string stays part of the path.
                out.push_back(s.request.url.substr(kBase.size()));
            }
        }
        return out;
    }
    // Compares whole paths: a count for "/api/auth/register/otp" leaves out its "/resend" and
    // "/validate" requests.
    int CountPath(const std::string& path) const {
        int n = 0;
        for (const std::string& p : Paths()) {
            n += p == path;
        }
        return n;
    }
    // The latest request to that path, or null.
    const Expo::Platform::HttpRequest* LastTo(const std::string& path) const {
        const Expo::Platform::HttpRequest* found = nullptr;
        for (const auto& s : http->Requests()) {
            if (s.request.url == kBase + path) {
                // The loop does not stop at a match, so the last one wins. The pointer leads into
                // the transport's own record, so read it before running more frames.
                found = &s.request;
            }
        }
        return found;
    }

    // The session file, decrypted with the settings' key and vector by the standard cipher.
    std::string SessionFileText() const {
        auto bytes = Expo::Platform::Files::ReadAllBytes("LoginInfo.dat");
        if (!bytes) {
            return {};
        }
        namespace C = Expo::Platform::Crypto;
        auto plain = C::Aes256CbcDecrypt(*bytes, C::AsBytes(kKey), C::AsBytes(kIv));
        // The marker keeps a file that does not decrypt apart from a missing one, which gave an
        // empty string above.
        return plain ? C::AsText(*plain) : std::string("<undecryptable>");
    }
    // Counts the encrypted bytes; a missing file and an empty one both give 0.
    std::size_t SessionFileSize() const {
        auto bytes = Expo::Platform::Files::ReadAllBytes("LoginInfo.dat");
        return bytes ? bytes->size() : 0;
    }
    // Passing another key writes a file that the client's configured key does not fit; the vector
    // stays the same. The file replaces the session, so write it before the step that reads it.
    void WriteSessionFile(const std::string& json, const std::string& key = kKey) {
        namespace C = Expo::Platform::Crypto;
        auto sealed = C::Aes256CbcEncrypt(C::AsBytes(json), C::AsBytes(key), C::AsBytes(kIv));
        ASSERT_TRUE(sealed.Ok());
        ASSERT_TRUE(Expo::Platform::Files::WriteAllBytes("LoginInfo.dat", *sealed).Ok());
    }
    // The holder must exist at the call, as the reference is taken from Instance() directly.
    Zelvo::Project::Scripts::Auth_Scene::UserInfo& User() {
        return *Zelvo::Project::Scripts::Auth_Scene::UserInfo::Instance();
    }
    Zelvo::Project::Scripts::Core::AppManager& App() {
        return *Zelvo::Project::Scripts::Core::AppManager::Instance();
    }

    Expo::Platform::Config config;
    // Repeats the path of m_temp, which is inherited as protected, so that code outside the
    // fixture can reach it.
    std::string m_folder;
};

}  // namespace AccountTest
