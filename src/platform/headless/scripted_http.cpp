/*
 * Answers HTTP requests from a list of scripted rules instead of a network. Send settles the
 * response at once and records the request, but the completion goes to a queue that Poll runs.
 * While holding is on, completions wait in a separate list until they are released into that
 * queue. Cancel looks in both places.
 */
#include "platform/headless/scripted_http.h"

#include <algorithm>
#include <utility>

namespace Expo::Platform {

HttpMatch HttpMatch::Exact(std::string method, std::string url) {
    // Built before the strings are moved into the lambda, which leaves them unspecified.
    std::string description = method + " " + url;
    return {[method = std::move(method), url = std::move(url)](const HttpRequest& r) {
                return r.method == method && r.url == url;
            },
            std::move(description)};
}

HttpMatch HttpMatch::Prefix(std::string method, std::string urlPrefix) {
    std::string description = method + " " + urlPrefix + "...";
    return {[method = std::move(method), prefix = std::move(urlPrefix)](const HttpRequest& r) {
                // A URL shorter than the prefix compares unequal, and an empty prefix accepts any
                // URL with this method.
                return r.method == method && r.url.compare(0, prefix.size(), prefix) == 0;
            },
            std::move(description)};
}

HttpMatch HttpMatch::Any() {
    return {[](const HttpRequest&) { return true; }, "any request"};
}

HttpMatch HttpMatch::Where(std::function<bool(const HttpRequest&)> accepts, std::string description) {
    return {std::move(accepts), std::move(description)};
}

void ScriptedHttpTransport::Reply(HttpMatch match, HttpResponse response, Times times) {
    Reply(
        std::move(match), [response = std::move(response)](const HttpRequest&) { return response; }, times);
}

// Rules are tried in the order added and the first match wins, so a broad rule hides narrower ones
// added after it.
void ScriptedHttpTransport::Reply(HttpMatch match, Responder responder, Times times) {
    m_rules.push_back({std::move(match), std::move(responder), times});
}

// Joins the end of the list, so it answers the next request only if no earlier rule accepts it.
void ScriptedHttpTransport::ReplyNext(HttpResponse response) {
    Reply(HttpMatch::Any(), std::move(response));
}

void ScriptedHttpTransport::ReplyStatus(std::string method, std::string url, long status, std::string body) {
    Reply(HttpMatch::Exact(std::move(method), std::move(url)),
          HttpResponse::FromStatus(status, std::move(body)));
}

// Affects later sends only; turning it off leaves already held responses waiting for a release.
void ScriptedHttpTransport::Hold(bool on) {
    m_holding = on;
}

// Moves one held response to the completion queue, so its callback still waits for Poll. Returns
// false for an id that isn't held, such as one already released or cancelled.
bool ScriptedHttpTransport::Release(HttpRequestId id) {
    auto it = std::find_if(m_held.begin(), m_held.end(), [id](const Held& h) { return h.id == id; });
    if (it == m_held.end()) {
        return false;
    }
    Held held = std::move(*it);
    m_held.erase(it);
    m_completions.Push(held.id, std::move(held.onComplete), std::move(held.response));
    return true;
}

void ScriptedHttpTransport::ReleaseAll() {
    std::vector<Held> held = std::move(m_held);
    m_held.clear();
    // Queued in the order the requests were sent.
    for (auto& h : held) {
        m_completions.Push(h.id, std::move(h.onComplete), std::move(h.response));
    }
}

std::size_t ScriptedHttpTransport::HeldCount() const {
    return m_held.size();
}

std::size_t ScriptedHttpTransport::QueuedReplies() const {
    return m_rules.size();
}

const ScriptedHttpTransport::SentRequest* ScriptedHttpTransport::Last() const {
    return m_sent.empty() ? nullptr : &m_sent.back();
}

// Requests rejected by CheckHttpRequest count too, since they never reach a rule.
std::size_t ScriptedHttpTransport::UnmatchedCount() const {
    return static_cast<std::size_t>(
        std::count_if(m_sent.begin(), m_sent.end(), [](const SentRequest& s) { return !s.matched; }));
}

ScriptedHttpTransport::SentRequest* ScriptedHttpTransport::Record(HttpRequestId id) {
    auto it = std::find_if(m_sent.begin(), m_sent.end(), [id](const SentRequest& s) { return s.id == id; });
    return it == m_sent.end() ? nullptr : &*it;
}

HttpRequestId ScriptedHttpTransport::Send(HttpRequest request, HttpCompletion onComplete) {
    const HttpRequestId id = ++m_lastId;
    HttpResponse response;
    bool matched = false;
    // A malformed request fails before the rules are searched, so it can't use up a Once rule.
    if (auto problem = CheckHttpRequest(request)) {
        response = HttpResponse::Failed(*problem);
    } else {
        auto rule = std::find_if(m_rules.begin(), m_rules.end(),
                                 [&](const Rule& r) { return r.match.accepts && r.match.accepts(request); });
        if (rule == m_rules.end()) {
            response = HttpResponse::Failed("No scripted reply for " + request.method + " " + request.url);
        } else {
            matched = true;
            // Copied out first: a Once rule is erased before the responder could add rules of its own.
            Responder responder = rule->responder;
            if (rule->times == Times::Once) {
                m_rules.erase(rule);
            }
            // The responder runs inside Send even while holding, so Hold delays delivery but not
            // the choice of response.
            response = responder(request);
        }
    }
    // Recorded last because the request is moved away here, after the responder has read it.
    m_sent.push_back({id, std::move(request), matched, false});
    if (m_holding) {
        m_held.push_back({id, std::move(onComplete), std::move(response)});
    } else {
        m_completions.Push(id, std::move(onComplete), std::move(response));
    }
    return id;
}

void ScriptedHttpTransport::Poll() {
    m_completions.RunDue();
}

bool ScriptedHttpTransport::Busy() const {
    // Held responses count as busy, so waiting for idle won't end until they are released or
    // cancelled.
    return !m_completions.Empty() || !m_held.empty();
}

bool ScriptedHttpTransport::Cancel(HttpRequestId id) {
    // An id waits in either the queue or the held list. Once it is in neither, as after delivery,
    // the result is false and the record isn't marked cancelled.
    bool dropped = m_completions.Remove(id);
    if (!dropped) {
        auto it = std::find_if(m_held.begin(), m_held.end(), [id](const Held& h) { return h.id == id; });
        if (it != m_held.end()) {
            m_held.erase(it);
            dropped = true;
        }
    }
    if (dropped) {
        if (SentRequest* sent = Record(id)) {
            sent->cancelled = true;
        }
    }
    return dropped;
}

}  // namespace Expo::Platform
