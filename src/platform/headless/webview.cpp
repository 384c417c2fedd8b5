/*
 * Stands in for a browser view: it downloads a page, keeps only its title, and fades a canvas
 * group in and out. LoadUrl answers from a shared title cache or sends a request, and both ways
 * end in Finish, which sets the state and raises an event. Each load gets a number, and an answer
 * carrying an older number is dropped. Show and Hide only set a target and a rate; Update moves
 * the alpha there and runs the hide callback at zero.
 */
#include "platform/webview.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <utility>

#include "platform/engine/guard.h"
#include "platform/log.h"
#include "platform/ui.h"

namespace Expo::Platform {

namespace {

// Address -> title of the pages loaded, shared as a browser's cache is.
std::map<std::string, std::string>& PageCache() {
    // Created on first use and shared by all web views. It has no lock, so its users must stay on
    // one thread.
    static std::map<std::string, std::string> cache;
    return cache;
}

constexpr std::size_t kMaxCachedPages = 64;

char Lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Position of `needle` (lower case) in `text` from `from`, ignoring case; npos when absent.
std::size_t FindNoCase(std::string_view text, std::string_view needle, std::size_t from) {
    if (needle.size() > text.size()) {
        return std::string_view::npos;
    }
    // Adding to i, not subtracting from the text size, means a start beyond the end simply finds
    // nothing.
    for (std::size_t i = from; i + needle.size() <= text.size(); ++i) {
        bool same = true;
        for (std::size_t j = 0; j < needle.size() && same; ++j) {
            same = Lower(text[i + j]) == needle[j];
        }
        if (same) {
            return i;
        }
    }
    return std::string_view::npos;
}

// Zero, surrogates and values above 0x10FFFF have no valid use here and become the replacement
// character U+FFFD. As an example of three bytes, 0x20AC gives E2 82 AC.
void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        cp = 0xFFFD;
    }
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The entity at text[0] == '&' decoded into out; its length, or 0 when none is there.
std::size_t DecodeEntity(std::string_view text, std::string& out) {
    const std::size_t end = text.find(';');
    // Rejects "&;" and names longer than 9 characters, so a stray '&' far ahead of some semicolon
    // stays plain text. For "&#65;" end is 4, "A" is appended and 5 is returned.
    if (end == std::string_view::npos || end < 2 || end > 10) {
        return 0;
    }
    const std::string_view name = text.substr(1, end - 1);
    if (name[0] == '#') {
        const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
        const std::string_view digits = name.substr(hex ? 2 : 1);
        if (digits.empty()) {
            return 0;
        }
        std::uint32_t cp = 0;
        for (char c : digits) {
            const int d = std::isdigit(static_cast<unsigned char>(c))           ? c - '0'
                          : hex && std::isxdigit(static_cast<unsigned char>(c)) ? Lower(c) - 'a' + 10
                                                                                : -1;
            if (d < 0) {
                return 0;
            }
            // Capped at the first invalid code point, so a long row of digits can't overflow and
            // wrap around to a valid character; AppendUtf8 then replaces it.
            cp = std::min<std::uint32_t>(cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(d), 0x110000);
        }
        AppendUtf8(out, cp);
        return end + 1;
    }
    static const std::pair<std::string_view, std::string_view> kNamed[] = {
        {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", " "},
    };
    for (const auto& [n, v] : kNamed) {
        // Compared with case, so "&AMP;" is left as it stands.
        if (name == n) {
            out += v;
            return end + 1;
        }
    }
    return 0;
}

}  // namespace

bool IsWebAddress(std::string_view url) {
    std::size_t rest = 0;
    // Only the first characters are searched, so a match can be nowhere but at the start, and the
    // scheme may be in either case.
    if (FindNoCase(url.substr(0, 8), "https://", 0) == 0) {
        rest = 8;
    } else if (FindNoCase(url.substr(0, 7), "http://", 0) == 0) {
        rest = 7;
    } else {
        return false;
    }
    return url.size() > rest && url[rest] != '/' &&
           std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= ' ' || c == 0x7F; });
}

std::string DecodeHtmlEntities(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '&') {
            // Decoded text isn't scanned again, so "&amp;lt;" becomes "&lt;" and not "<". A result
            // of 0 lets the '&' through as an ordinary character.
            if (std::size_t n = DecodeEntity(text.substr(i), out)) {
                i += n;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

std::string HtmlTitle(std::string_view html) {
    std::size_t at = 0;
    while (true) {
        at = FindNoCase(html, "<title", at);
        if (at == std::string_view::npos) {
            return {};
        }
        const std::size_t after = at + 6;
        if (after < html.size() && (html[after] == '>' || IsSpace(html[after]))) {
            break;
        }
        at = after;  // <titles> or the like: not the element
    }
    const std::size_t open = html.find('>', at);
    if (open == std::string_view::npos) {
        return {};
    }
    const std::size_t close = FindNoCase(html, "</title", open + 1);
    // Without a closing tag the title is taken as empty, since the rest of the page would
    // otherwise become the title. Entities are decoded before spaces are collapsed, so "&#10;"
    // counts as white space too.
    const std::string decoded =
        DecodeHtmlEntities(html.substr(open + 1, close == std::string_view::npos ? 0 : close - open - 1));
    std::string out;
    for (char c : decoded) {
        if (IsSpace(c)) {
            if (!out.empty() && out.back() != ' ') {
                out += ' ';
            }
        } else {
            out += c;
        }
    }
    if (!out.empty() && out.back() == ' ') {
        out.pop_back();
    }
    return out;
}

// Makes sure there is a canvas group and applies the starting alpha to it, so the view doesn't
// appear for a moment with the group's own values.
void WebView::Awake() {
    m_group = gameObject().GetComponent<UI::CanvasGroup>();
    if (!m_group) {
        m_group = &gameObject().AddComponent<UI::CanvasGroup>();
    }
    ApplyAlpha();
    SetSpinner(false);
}

void WebView::Start() {
    // The spinner may have been given after Awake.
    SetSpinner(m_showSpinner && m_state == WebViewLoadState::Loading);
}

void WebView::SetFrame(UI::RectTransform& area) {
    gameObject().SetParent(&area.gameObject(), false);
    if (auto* rect = gameObject().GetComponent<UI::RectTransform>()) {
        rect->Stretch();
    }
}

void WebView::SetShowSpinner(bool on) {
    m_showSpinner = on;
    if (!on) {
        SetSpinner(false);
    } else if (m_state == WebViewLoadState::Loading) {
        SetSpinner(true);
    }
}

// Replaces whatever load is under way. The old request is cancelled and the number raised, so the
// earlier load raises neither of the two events.
void WebView::LoadUrl(const std::string& url) {
    if (m_request != 0) {
        Http::Transport().Cancel(m_request);
        m_request = 0;
    }
    const std::uint64_t load = ++m_load;
    m_url = url;
    m_title.clear();
    m_error.clear();
    m_state = WebViewLoadState::Loading;
    SetSpinner(m_showSpinner);
    auto cached = PageCache().find(url);
    if (!IsWebAddress(url) || cached != PageCache().end()) {
        // Reported in a later frame, as a download would be.
        const bool ok = cached != PageCache().end();
        // Copied now, because the cache may be cleared before the posted function runs.
        std::string text = ok ? cached->second : std::string("Not a web address");
        if (Engine* engine = Engine::Current()) {
            engine->Post(WhileAlive(*this, [this, load, ok, text = std::move(text)]() mutable {
                // A posted report has no request to cancel, so this number is what stops it when
                // another LoadUrl came in between.
                if (load == m_load) {
                    Finish(ok, std::move(text));
                }
            }));
        }
        return;
    }
    m_request =
        Http::Send(HttpRequest::Get(url).SetHeader("Accept", "text/html,*/*"),
                   WhileAlive(*this, [this, load](HttpResponse r) { Completed(load, std::move(r)); }));
}

void WebView::Completed(std::uint64_t load, HttpResponse response) {
    if (load != m_load) {
        return;
    }
    // The request is over; a leftover id would make the next LoadUrl or OnDestroy cancel it.
    // Failed answers aren't cached, so loading the address again sends a new request.
    m_request = 0;
    if (!response.Ok()) {
        Finish(false, response.error.empty() ? "No answer" : response.error);
        return;
    }
    std::string title = HtmlTitle(response.body);
    if (PageCache().size() >= kMaxCachedPages) {
        // Removes the first address in sorted order, whatever its age, just to keep the map within
        // its bound.
        PageCache().erase(PageCache().begin());
    }
    // m_url is still the address this answer belongs to, because the load number matched above.
    PageCache()[m_url] = title;
    Finish(true, std::move(title));
}

// State and text are set before the event is raised, so handlers see the finished load. Raising
// comes last: a handler may call LoadUrl, and later writes here would spoil the new load's state.
void WebView::Finish(bool ok, std::string text) {
    SetSpinner(false);
    if (ok) {
        m_state = WebViewLoadState::Loaded;
        m_title = text;
        loaded.Raise(std::move(text));
    } else {
        Log::Warning("The web view could not load a page: " + text);
        m_state = WebViewLoadState::Failed;
        m_error = text;
        loadFailed.Raise(std::move(text));
    }
}

void WebView::Show(float fadeSeconds) {
    // Showing again during a fade-out drops the pending callback, which then never runs.
    m_onHidden = nullptr;
    m_target = 1.f;
    // Alpha per second over the full range: 0.25 s gives 4, and a fade that starts at 0.5 takes
    // half the time. Zero or less means a jump.
    m_fadeRate = fadeSeconds > 0 ? 1.f / fadeSeconds : 0.f;
    if (m_fadeRate == 0.f) {
        m_alpha = 1.f;
    }
    ApplyAlpha();
}

void WebView::Hide(float fadeSeconds, std::function<void()> onHidden) {
    m_target = 0.f;
    m_fadeRate = fadeSeconds > 0 ? 1.f / fadeSeconds : 0.f;
    m_onHidden = std::move(onHidden);
    // An instant hide, or one of a view already at zero, calls back before returning, since Update
    // does nothing once alpha equals its target.
    if (m_fadeRate == 0.f || m_alpha <= 0.f) {
        m_alpha = 0.f;
        ApplyAlpha();
        // The member is emptied before the call, so the callback runs once and may itself call
        // Show or Hide with a new callback.
        if (auto done = std::exchange(m_onHidden, nullptr)) {
            done();
        }
        return;
    }
    ApplyAlpha();
}

void WebView::Update() {
    if (m_alpha == m_target) {
        return;
    }
    const float step = m_fadeRate * static_cast<float>(Time::deltaTime());
    // Clamped to land exactly on the target, which the equality tests in this method rely on. At a
    // rate of 4 and a frame of 0.05 s the step is 0.2.
    m_alpha = m_target > m_alpha ? std::min(m_target, m_alpha + step) : std::max(m_target, m_alpha - step);
    ApplyAlpha();
    if (m_alpha == 0.f && m_target == 0.f) {
        if (auto done = std::exchange(m_onHidden, nullptr)) {
            done();
        }
    }
}

void WebView::ApplyAlpha() {
    if (m_group) {
        m_group->alpha = m_alpha;
        // Input follows the target, not the alpha: a view that is fading out stops taking clicks
        // at once, and one fading in takes them from the start.
        m_group->interactable = m_target > 0.5f;
        m_group->blocksRaycasts = m_target > 0.5f;
    }
}

void WebView::SetSpinner(bool shown) {
    m_spinnerShown = shown;
    if (spinner) {
        spinner->SetActive(shown);
    }
}

void WebView::CleanCache() {
    // Titles already held by web views stay; only later loads of those addresses go to the network
    // again.
    PageCache().clear();
}

std::size_t WebView::CachedPages() {
    return PageCache().size();
}

void WebView::OnDestroy() {
    // Stops a download that nobody is left to receive.
    if (m_request != 0) {
        Http::Transport().Cancel(m_request);
        m_request = 0;
    }
}

}  // namespace Expo::Platform
