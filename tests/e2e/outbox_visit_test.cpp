// The "code" step against the real stand-in backend: a small probe scene asks the
// backend for sign-in codes the way the app does, the visitor script types the
// newest code from the dev outbox, and the backend accepts it.
#include "e2e/visit_support.h"

#include "platform/crypto.h"
#include "platform/engine.h"
#include "platform/http.h"
#include "platform/json.h"
#include "platform/ui.h"

using namespace Expo::Platform;
using namespace Expo::Platform::UI;

namespace {

// Requests a login code for the demo visitor and validates what is typed into the input.
class SignInProbe : public Component {
public:
    std::string baseUrl;
    std::string basicAuth;  // "Basic ..." for the token endpoint
    // The visit scripts follow the probe through this text alone: each backend answer to a code
    // request or a validation replaces it.
    Ref<Text> status;
    // Counts answers to code requests, not taps, and refused requests count too: after one refusal
    // the next success reads "code sent 2".
    int requested = 0;

    // Chains two requests: the token answer supplies the bearer value for the code request, so the
    // second is sent from inside the first's completion. Returns at once; the result shows up
    // later in status.
    void RequestCode() {
        // The completions run after this method has returned, when the scene may be gone, so they
        // hold a Ref and test it before touching any member.
        Ref<SignInProbe> self(this);
        HttpRequest token = HttpRequest::Post(baseUrl + "/api/token");
        token.SetHeader("Authorization", basicAuth);
        Http::Send(std::move(token), [self](HttpResponse r) {
            if (!self) {
                return;
            }
            self->m_service = Json::Document::Parse(r.body).Get("data").GetString("access_token");
            // The script names this contact "+8801711000000": the dial code +880 followed by
            // 01711000000 without its leading zero.
            HttpRequest otp = HttpRequest::Post(
                self->baseUrl + "/api/auth/login/otp",
                FormBody().Add("dial_code", "+880").Add("phone_number", "01711000000").Build());
            otp.SetHeader("Authorization", "Bearer " + self->m_service);
            Http::Send(std::move(otp), [self](HttpResponse answer) {
                if (!self) {
                    return;
                }
                Json::Document doc = Json::Document::Parse(answer.body);
                // Each answer replaces the ticket, so a code typed afterwards is checked against
                // the latest request.
                self->m_ticket = doc.Get("data").GetString("token");
                // Raised before the text is built, so the first answer reads "code sent 1". The
                // changing number lets a script wait for one particular answer instead of matching
                // the text of the one before.
                ++self->requested;
                self->status->SetText(doc.GetInt("statusCode") == 800200
                                          ? "code sent " + std::to_string(self->requested)
                                          : "not sent: " + doc.GetString("message"));
            });
        });
    }

    // Needs a finished RequestCode(): the bearer token and the ticket both come from its answers
    // and are empty until then.
    void Validate(const std::string& code) {
        Ref<SignInProbe> self(this);
        HttpRequest validate =
            HttpRequest::Post(baseUrl + "/api/auth/login/validate",
                              FormBody().Add("token", m_ticket).Add("otp_code", code).Build());
        validate.SetHeader("Authorization", "Bearer " + m_service);
        Http::Send(std::move(validate), [self](HttpResponse answer) {
            if (!self) {
                return;
            }
            Json::Document doc = Json::Document::Parse(answer.body);
            self->status->SetText(
                doc.GetInt("statusCode") == 800200 ? "signed in" : "refused: " + doc.GetString("message"));
        });
    }

private:
    std::string m_service;
    std::string m_ticket;
};

struct OutboxVisit : E2e::VisitFixture {
    Expo::Runner::ClientOptions Options() {
        Expo::Runner::ClientOptions options;
        options.config = ClientConfig();
        // Must equal the name registered below, which is also the one the scripts wait for.
        options.firstScene = "Probe";
        const std::string base = BackendUrl();
        const std::string basic =
            "Basic " + Crypto::Base64Encode(Crypto::AsBytes(tokenUser + ":" + tokenPassword));
        // Captures copies, because the callback outlives the locals of Options().
        options.registerScenes = [base, basic](const Config&) {
            SceneManager::Register("Probe", [base, basic](Scene) {
                Canvas& canvas = CreateCanvas();
                GameObject& root = canvas.gameObject();
                SignInProbe& probe = root.AddComponent<SignInProbe>();
                probe.baseUrl = base;
                probe.basicAuth = basic;
                probe.status = Ref<Text>(AddText(root, "Status", "idle"));
                Ref<SignInProbe> handle(probe);
                AddButton(root, "RequestCode", "Send code").onClick.AddListener([handle] {
                    if (handle) {
                        handle->RequestCode();
                    }
                });
                InputField& otp = AddInputField(root, "Otp", ContentType::Pin);
                // Ending the edit submits the code, so the script needs no tap after its "code"
                // step.
                otp.onEndEdit.AddListener([handle](std::string code) {
                    if (handle) {
                        handle->Validate(code);
                    }
                });
            });
        };
        return options;
    }
};

}  // namespace

// The third request turns the status from "signed in" to "code sent 3", so the last wait can only
// be met by a second validation.
TEST_F(OutboxVisit, TypesTheNewestCodeAndTheBackendAcceptsIt) {
    StartPeers();
    // Two codes are requested before the first is typed: only the newest one signs in.
    Expo::Runner::RunResult r = Visit(
        "wait scene Probe within 5s\n"
        "tap RequestCode\n"
        "wait text \"code sent 1\" within 10s\n"
        "tap RequestCode\n"
        "wait text \"code sent 2\" within 10s\n"
        "code Otp \"+8801711000000\" within 10s\n"
        "wait text \"signed in\" within 10s\n"
        "tap RequestCode\n"
        "wait text \"code sent 3\" within 10s\n"
        "code Otp \"+8801711000000\" within 10s\n"
        "wait text \"signed in\" within 10s\n",
        Options());
    EXPECT_TRUE(r.ok) << r.reason << "\n" << transcript.str();
}

// No code is ever requested for this contact, so the "code" step runs out its 2 s.
TEST_F(OutboxVisit, AContactWithoutCodesFailsTheStepWithItsLine) {
    StartPeers();
    Expo::Runner::RunResult r = Visit(
        "wait scene Probe within 5s\n"
        "code Otp \"+8801811000000\" within 2s\n",
        Options());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.line, 2);
    EXPECT_NE(r.reason.find("no new one-time code"), std::string::npos) << r.reason << "\n"
                                                                        << transcript.str();
    EXPECT_NE(transcript.str().find("FAILED line 2"), std::string::npos) << transcript.str();
}
