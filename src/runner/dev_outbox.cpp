/*
 * Fetches the codes sent to one contact with a single HTTP GET and turns the JSON reply into a
 * list or a failure text. Read keeps the request's id in m_request, the state that Cancel, the
 * destructor and the completion share; zero means nothing is in flight. The completion passes the
 * reply to ParseAnswer, which needs no object.
 */
#include "runner/dev_outbox.h"

#include "platform/json.h"

namespace Expo::Runner {

using namespace Expo::Platform;

DevOutbox::DevOutbox(std::string backendBaseUrl) : m_baseUrl(std::move(backendBaseUrl)) {
    // Read appends a path that starts with '/', so "base//" is cut to "base" to avoid a doubled
    // slash.
    while (!m_baseUrl.empty() && m_baseUrl.back() == '/') {
        m_baseUrl.pop_back();
    }
}

DevOutbox::~DevOutbox() {
    Cancel();
}

void DevOutbox::Cancel() {
    if (m_request != 0) {
        Http::Transport().Cancel(m_request);
        m_request = 0;
    }
}

void DevOutbox::Read(const std::string& contact, Done done) {
    Cancel();
    HttpRequest request = HttpRequest::Get(m_baseUrl + "/dev/outbox?contact=" + FormBody::Encode(contact));
    request.SetHeader("Accept", "application/json");
    // The id is assigned before any completion can run: completions come from a later Poll.
    m_request = Http::Send(std::move(request), [this, done = std::move(done)](HttpResponse response) {
        // Cleared before done runs, so a callback that calls Read again keeps its new id.
        m_request = 0;
        done(ParseAnswer(response));
    });
}

Result<DevOutbox::Codes> DevOutbox::ParseAnswer(const HttpResponse& response) {
    if (!response.Ok()) {
        return Failure{"the outbox did not answer (" +
                       (response.error.empty() ? std::string("no answer") : response.error) + ")"};
    }
    Json::Document doc = Json::Document::Parse(response.body);
    if (!doc.Ok()) {
        return Failure{"the outbox answer is not JSON"};
    }
    if (doc.GetInt("statusCode") != 800200) {
        return Failure{"the outbox refused the request: " + doc.GetString("message", "no message")};
    }
    const Json::Value& data = doc.Get("data");
    if (!data.IsArray()) {
        return Failure{"the outbox answer has no list of messages"};
    }
    Codes codes;
    for (const Json::Value& message : data.Items()) {
        std::string code = message.GetString("code");
        // Entries without a code are skipped, so a successful answer can be an empty list.
        if (!code.empty()) {
            codes.push_back(std::move(code));
        }
    }
    return codes;
}

}  // namespace Expo::Runner
