/*
 * Finds the video stream named by a web page and plays it through a VideoPlayer on the same
 * object. LoadVideo starts a coroutine that fetches the page, scans its HTML for a source address
 * and hands the absolute result to the player. Play may come before or after that answer;
 * m_playWanted carries an early request over to the coroutine. A timeout runs from Play until the
 * player reports its start, and failures meet in Fail, which stops everything before telling
 * listeners.
 */
#include "platform/hosted_video.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/http.h"
#include "platform/log.h"
#include "platform/media.h"

namespace Expo::Platform {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

bool IsHttp(std::string_view url) {
    return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://");
}

// Changes bytes one for one, so a position in the lowered copy is the same position in the
// original text.
std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// "scheme://host[:port]" of an absolute address.
std::string_view Origin(std::string_view url) {
    const std::size_t hostStart = url.find("://");
    if (hostStart == std::string_view::npos) {
        return {};
    }
    // The search starts behind the three characters of the scheme separator, so its slashes do not
    // end the host. With no path, query or fragment the whole address is the origin.
    const std::size_t pathStart = url.find_first_of("/?#", hostStart + 3);
    return url.substr(0, pathStart);
}

// Decodes just the ampersand entity, which addresses with several query parameters need. It makes
// a single pass, so text produced by a replacement is not decoded again.
std::string Unescape(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value.substr(i, 5) == "&amp;") {
            out += '&';
            // Four here plus the loop's own step skip the five characters of the entity.
            i += 4;
        } else {
            out += value[i];
        }
    }
    return out;
}

// The src attribute of the tag that starts at `at`, if it has one.
std::optional<std::string> SrcOf(std::string_view html, std::string_view lower, std::size_t at) {
    // A tag that is never closed runs to the end of the page.
    const std::size_t end = lower.find('>', at);
    const std::string_view tag =
        lower.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    for (std::size_t p = tag.find("src"); p != std::string_view::npos; p = tag.find("src", p + 3)) {
        // Needs whitespace before the name, so data-src does not count as src.
        if (p == 0 || !std::isspace(static_cast<unsigned char>(tag[p - 1]))) {
            continue;
        }
        std::size_t q = p + 3;
        while (q < tag.size() && std::isspace(static_cast<unsigned char>(tag[q]))) {
            ++q;
        }
        // Without an equals sign this is a longer name such as srcset, or an attribute with no
        // value; keep looking.
        if (q >= tag.size() || tag[q] != '=') {
            continue;
        }
        ++q;
        while (q < tag.size() && std::isspace(static_cast<unsigned char>(tag[q]))) {
            ++q;
        }
        if (q >= tag.size()) {
            return std::nullopt;
        }
        const char quote = tag[q];
        std::size_t valueStart = q, valueEnd;
        if (quote == '"' || quote == '\'') {
            valueStart = q + 1;
            valueEnd = tag.find(quote, valueStart);
        } else {
            valueEnd = tag.find_first_of(" \t\r\n", valueStart);
        }
        // A missing closing quote, or an unquoted value at the end, takes the rest of the tag.
        if (valueEnd == std::string_view::npos) {
            valueEnd = tag.size();
        }
        // The search ran on the lowered text, but the value is cut from the original, because
        // paths and queries can be case-sensitive.
        return Unescape(html.substr(at + valueStart, valueEnd - valueStart));
    }
    return std::nullopt;
}

// Turns a src value into an absolute address, or returns none when it is empty, uses another
// scheme or the page address has no origin. Dot segments are left in as written.
std::optional<std::string> Resolve(std::string_view pageUrl, std::string_view src) {
    if (src.empty()) {
        return std::nullopt;
    }
    if (IsHttp(src)) {
        return std::string(src);
    }
    // A colon before the first slash marks a scheme. In data:video/mp4 the colon is at 4 and the
    // slash at 10, so it is refused; clips/a:b.mp4 passes as a relative path. With no slash the
    // second find gives the largest value, so a lone colon also counts as a scheme.
    if (src.find(':') != std::string_view::npos && src.find(':') < src.find('/')) {
        return std::nullopt;  // another scheme (data:, javascript:, file:)
    }
    const std::string_view origin = Origin(pageUrl);
    if (origin.empty()) {
        return std::nullopt;
    }
    // Must be tested before the single slash below. Such an address brings its own host and
    // borrows the page's scheme, up to and including the colon.
    if (src.substr(0, 2) == "//") {
        return std::string(pageUrl.substr(0, pageUrl.find("://") + 1)) + std::string(src);
    }
    if (src.front() == '/') {
        return std::string(origin) + std::string(src);
    }
    std::string_view path = pageUrl.substr(origin.size());
    // The query goes first, as a slash inside it would otherwise be taken for the end of the
    // folder.
    path = path.substr(0, path.find_first_of("?#"));
    const std::size_t slash = path.rfind('/');
    // For a page path /a/b and src c.mp4 the folder is /a/, giving /a/c.mp4 on the page's origin.
    // A page without a path uses the root.
    const std::string_view folder = slash == std::string_view::npos ? "/" : path.substr(0, slash + 1);
    return std::string(origin) + std::string(folder) + std::string(src);
}

}  // namespace

std::optional<std::string> HostedVideoStreamOf(std::string_view pageUrl, std::string_view html) {
    const std::string lower = Lower(html);
    for (std::size_t at = 0; at < lower.size();) {
        const std::size_t video = lower.find("<video", at);
        const std::size_t source = lower.find("<source", at);
        // Not found is the largest value, so the minimum is the earlier tag, or not found only
        // when both are missing.
        const std::size_t tag = std::min(video, source);
        if (tag == std::string::npos) {
            return std::nullopt;
        }
        if (std::optional<std::string> src = SrcOf(html, lower, tag)) {
            std::optional<std::string> stream = Resolve(pageUrl, *src);
            // Checked again because a relative src takes over the page's scheme, which need not be
            // http.
            if (stream && IsHttp(*stream)) {
                return stream;
            }
        }
        // A tag without a usable src is passed over, which lets a video tag lead on to the source
        // tags inside it.
        at = tag + 1;
    }
    return std::nullopt;
}

void HostedVideoPlayer::Awake() {
    m_player = gameObject().GetComponent<VideoPlayer>();
    if (!m_player) {
        m_player = &gameObject().AddComponent<VideoPlayer>();
    }
    // Playback must start through Play here, so that the timeout and the state flags go with it.
    m_player->SetPlayOnAwake(false);
    m_player->SetSource(VideoSource::Url);
    m_playerEvents.push_back(m_player->started.Subscribe([this](VideoPlayer&) {
        // A start reported after Stop, or without a Play, is ignored.
        if (!m_playing) {
            return;
        }
        if (m_timeout) {
            StopCoroutine(m_timeout);
            m_timeout = {};
        }
        if (UI::RawImage* image = screen.get()) {
            image->texture = m_player->texture();
        }
        started.Raise(*this);
    }));
    m_playerEvents.push_back(m_player->errorReceived.Subscribe([this](VideoPlayer&, const std::string& why) {
        if (m_playing) {
            Fail("the stream could not be opened: " + why);
        }
    }));
}

void HostedVideoPlayer::LoadVideo(const std::string& pageUrl) {
    // Ends the previous page request first, so its late answer cannot overwrite the new stream.
    // This also clears m_playWanted, so Play has to follow LoadVideo rather than precede it.
    Stop();
    m_pageUrl = pageUrl;
    m_streamUrl.clear();
    m_failed = false;
    m_resolve = StartCoroutine(ResolvePage(pageUrl));
}

// Takes the address by value: the coroutine keeps its own copy across the wait, when the caller's
// string may be gone.
Task HostedVideoPlayer::ResolvePage(std::string pageUrl) {
    if (!IsHttp(pageUrl)) {
        Fail("not a web address");
        co_return;
    }
    HttpRequest request = HttpRequest::Get(pageUrl);
    // The token is the service's: never hand it to a page somewhere else.
    const bool ownPage = !apiBaseUrl.empty() && !accessToken.empty() && pageUrl.size() > apiBaseUrl.size() &&
                         StartsWithNoCase(pageUrl, apiBaseUrl) && pageUrl[apiBaseUrl.size()] == '/';
    if (ownPage) {
        request.SetHeader("Authorization", "Bearer " + accessToken);
    }
    auto reply =
        AwaitCallback<HttpResponse>([request = std::move(request)](AwaitCallback<HttpResponse>::Done done) {
            Http::Send(request, std::move(done));
        });
    const HttpResponse response = co_await std::move(reply);
    if (!response.Ok()) {
        // A nonzero status is reported by its number; otherwise the response's own error text
        // gives the reason.
        Fail(response.status != 0 ? "the page answered " + std::to_string(response.status) : response.error);
        co_return;
    }
    std::optional<std::string> stream = HostedVideoStreamOf(pageUrl, response.body);
    if (!stream) {
        Fail("the page names no video");
        co_return;
    }
    m_streamUrl = *stream;
    // From here on Play finds m_streamUrl filled and starts the player directly. If nobody has
    // asked for playback yet, the stream is just prepared.
    m_player->SetUrl(m_streamUrl);
    if (m_playWanted) {
        m_player->Play();
    } else {
        m_player->Prepare();
    }
}

// Does nothing while already playing, after a failure or before a page was loaded. m_playing is
// set at the request, not at the first frame, so the timeout covers a pending page fetch as well
// as opening the stream.
void HostedVideoPlayer::Play() {
    if (m_playing || m_failed || m_pageUrl.empty()) {
        return;
    }
    m_playing = true;
    m_timeout = StartCoroutine(StartTimeout());
    if (!m_streamUrl.empty()) {
        m_player->Play();
    } else {
        m_playWanted = true;
    }
}

Task HostedVideoPlayer::StartTimeout() {
    co_await Seconds(kStartTimeout);
    // This coroutine is the one m_timeout refers to. Clearing the handle first keeps Fail, through
    // Stop and StopTasks, from stopping the coroutine that is running it.
    m_timeout = {};
    // The cast makes the text read 20 rather than 20.000000.
    Fail("nothing played within " + std::to_string(static_cast<int>(kStartTimeout)) + " s");
}

// Keeps the page and stream addresses, so once the stream is known a later Play can start it again
// without fetching the page. The last picture also stays until ClearScreen.
void HostedVideoPlayer::Stop() {
    StopTasks();
    m_playWanted = false;
    m_playing = false;
    // There is no player before Awake has run.
    if (m_player) {
        m_player->Stop();
    }
}

void HostedVideoPlayer::StopTasks() {
    if (m_resolve) {
        StopCoroutine(m_resolve);
        m_resolve = {};
    }
    if (m_timeout) {
        StopCoroutine(m_timeout);
        m_timeout = {};
    }
}

bool HostedVideoPlayer::IsPlaying() const {
    return m_playing;
}

void HostedVideoPlayer::ClearScreen() {
    if (UI::RawImage* image = screen.get()) {
        image->texture = nullptr;
    }
}

void HostedVideoPlayer::Fail(const std::string& why) {
    // Only the reason: a page address may carry a query with a key in it.
    Log::Warning("hosted video: " + why);
    // State is settled before listeners hear of it. A handler may call LoadVideo at once, and
    // setting m_failed after the event would block that new video.
    Stop();
    m_failed = true;
    failed.Raise(*this, why);
}

}  // namespace Expo::Platform
