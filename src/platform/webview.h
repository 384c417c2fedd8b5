// The in-app web view: loads a web address through the HTTP interface into a screen
// area, reports the page loaded (with its title) or failed, fades in and out and shows a
// spinner while it loads.
//
// Rules:
// - Only http(s) addresses load; anything else fails without a request.
// - A load completes in a later frame than the call: `loaded` with the page's title, or
//   `loadFailed` with the reason (no answer, an HTTP status of 400 or more). A new load
//   drops the one in flight.
// - Pages loaded are kept in a cache shared by every web view (as a browser's is); an
//   address in the cache is answered from it. CleanCache empties it.
// - Show and Hide fade the view's opacity group over the given seconds; a view hidden
//   all the way deactivates nothing, it only reads alpha 0 and takes no taps.
// - The headless build is the whole implementation: it fetches and reads the page,
//   nothing is drawn.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/engine.h"
#include "platform/http.h"

namespace Expo::Platform {

namespace UI {
class CanvasGroup;
class RectTransform;
}  // namespace UI

bool IsWebAddress(std::string_view url);  // "http://" or "https://" (any case), a host, no space or control.
std::string DecodeHtmlEntities(std::string_view text);  // Named (amp, lt, gt, quot, apos, nbsp) and numeric.
// The text of the first <title> element: entities decoded, white space collapsed; empty when none.
std::string HtmlTitle(std::string_view html);

enum class WebViewLoadState { Idle, Loading, Loaded, Failed };

class WebView : public Component {
public:
    Ref<GameObject> spinner;  // Shown while a load runs, when the spinner is switched on.

    OwnedEvent<WebView, std::string> loaded;      // The page arrived: its title.
    OwnedEvent<WebView, std::string> loadFailed;  // The load failed: why.

    void SetFrame(UI::RectTransform& area);  // Fills that area (becomes its child, stretched).
    void SetShowSpinner(bool on);            // Whether loads show the spinner.
    void LoadUrl(const std::string& url);    // Starts a load (see the rules).
    void Show(float fadeSeconds);            // Fades in over the seconds (0: at once).
    // Fades out; then onHidden runs (a later frame, or at once with 0 seconds).
    void Hide(float fadeSeconds, std::function<void()> onHidden = {});
    static void CleanCache();          // Empties the shared page cache.
    static std::size_t CachedPages();  // Pages in the shared cache.

    WebViewLoadState state() const { return m_state; }        // Where the last load is.
    const std::string& url() const { return m_url; }          // Address of the last load.
    const std::string& title() const { return m_title; }      // Title of the loaded page; empty otherwise.
    const std::string& lastError() const { return m_error; }  // Why the last load failed.
    float alpha() const { return m_alpha; }                   // Opacity now, 0..1.
    bool isShown() const { return m_target > 0.5f; }          // Shown or fading in.
    bool spinnerShown() const { return m_spinnerShown; }      // The spinner is up.

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Completed(std::uint64_t load, HttpResponse response);
    void Finish(bool ok, std::string text);
    void SetSpinner(bool shown);
    void ApplyAlpha();

    WebViewLoadState m_state = WebViewLoadState::Idle;
    std::string m_url;
    std::string m_title;
    std::string m_error;
    bool m_showSpinner = false;
    bool m_spinnerShown = false;
    float m_alpha = 0.f;
    float m_target = 0.f;
    float m_fadeRate = 0.f;  // alpha per second of the running fade
    std::function<void()> m_onHidden;
    Ref<UI::CanvasGroup> m_group;
    std::uint64_t m_load = 0;
    HttpRequestId m_request = 0;
};

}  // namespace Expo::Platform
