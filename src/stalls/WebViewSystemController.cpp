/*
 * Shows one of three stall panels and loads a page into a single shared web view, after filling in
 * the home page for an empty address. The three Show methods end in StartWebView, which reuses the
 * current view or makes one, then loads on a timer. Panels, both texts and the two named timers
 * are shared, so opening and closing reset them together. HideWebView lets go of the view and
 * fades it out, while Close destroys it at once. Meeting links skip the web view and go to the
 * device.
 */
#include "stalls/WebViewSystemController.h"

#include "app/AppManager.h"
#include "app/PopupScript.h"
#include "app/UniversalAudioManager.h"
#include "chat/ChatUI.h"
#include "platform/log.h"
#include "platform/services.h"
#include "stalls/CorridorSceneReferenceManager.h"

namespace Zelvo::Project::Scripts::Exhibitor_Gallery::Handlers {

using namespace Expo::Platform;

namespace {

void SetMusicVolume(float volume) {
    if (auto* audio = Core::UniversalAudioManager::Instance()) {
        audio->SetMusicVolume(volume);
    }
}

// The address, or the exhibition's home page when it is empty.
std::string OrHomePage(const std::string& url) {
    if (!url.empty()) {
        return url;
    }
    // Without an app manager the result stays empty, and that empty address is passed on to
    // StartWebView.
    auto* app = Core::AppManager::Instance();
    return app != nullptr ? app->homePage : std::string();
}

}  // namespace

bool WebViewSystemController::IsWebAddress(const std::string& url) {
    // The full qualification matters: an unqualified call would find this member first and recurse
    // without end.
    return Expo::Platform::IsWebAddress(url);
}

void WebViewSystemController::ShowWebViewWebSite() {
    auto* corridor = CorridorSceneReferenceManager::instance();
    ShowOnly(webViewSite.get());
    StartWebView(OrHomePage(corridor != nullptr ? corridor->CurrentWebURL : std::string()));
}

void WebViewSystemController::ShowWebViewProductLive() {
    auto* corridor = CorridorSceneReferenceManager::instance();
    ShowOnly(webViewProduct.get());
    StartWebView(OrHomePage(corridor != nullptr ? corridor->CurrentProductLiveURL : std::string()));
}

void WebViewSystemController::ShowWebViewVideo(const std::string& url) {
    // The timer reads this field when it fires, so a second call within the delay replaces both
    // the address and the timer. Loading starts about 1.5 s after the last call: 1.0 s here plus
    // 0.5 s in StartWebView.
    _videoURL = url;
    ShowOnly(webViewVideo.get());
    CancelInvoke("OpenVideo");
    Invoke(
        "OpenVideo", [this] { StartWebView(OrHomePage(_videoURL)); }, kVideoDelay);
}

void WebViewSystemController::StartWebView(const std::string& url) {
    webURL = url;
    // Clears the previous page's title or failure text before the new page has anything to report.
    SetTexts("", "");
    // An existing view is kept with its subscriptions; subscribing again on each page is not
    // needed.
    if (!m_webView) {
        GameObject* made = Instantiate(webViewTemplate);
        WebView* view = made != nullptr ? made->GetComponent<WebView>() : nullptr;
        if (view == nullptr) {
            Log::Error("The web view template \"" + webViewTemplate + "\" makes no web view");
            // A template without a WebView component still leaves an object behind, so it is
            // destroyed before giving up.
            if (made != nullptr) {
                Destroy(made);
            }
            SetTexts("", kPageFailedText);
            return;
        }
        webViewGO = made;
        m_webView = view;
        if (webViewRectTransform) {
            view->SetFrame(*webViewRectTransform);
        }
        m_loaded = view->loaded.Subscribe([this](const std::string& title) { SetTexts(title, ""); });
        m_failed = view->loadFailed.Subscribe([this](const std::string&) { SetTexts("", kPageFailedText); });
    }
    // Restarting the timer means two quick openings cause one load, of the newest webURL.
    CancelInvoke("LoadWebView");
    Invoke(
        "LoadWebView",
        [this] {
            // The view may be gone by the time the delay ends, so it is tested again here.
            if (m_webView) {
                m_webView->SetShowSpinner(true);
                m_webView->LoadUrl(webURL);
                m_webView->Show(kFade);
            }
        },
        kLoadDelay);
}

void WebViewSystemController::HideWebView() {
    CancelInvoke("LoadWebView");
    CancelInvoke("OpenVideo");
    ShowOnly(nullptr);
    SetTexts("", "");
    if (!m_webView) {
        return;
    }
    // Forgotten now, destroyed once faded: a page opened meanwhile gets a fresh view.
    WebView* view = m_webView.get();
    // Unsubscribed before the fade, so a late event from the old page cannot write over the texts
    // of a new one.
    m_loaded.Reset();
    m_failed.Reset();
    m_webView = nullptr;
    webViewGO = nullptr;
    WebView::CleanCache();
    // The callback holds its own Ref because m_webView is already cleared; the test covers a view
    // destroyed during the fade.
    view->Hide(kFade, [alive = Ref<WebView>(view)] {
        if (alive) {
            Destroy(&alive->gameObject());
        }
    });
}

void WebViewSystemController::Close() {
    CancelInvoke("LoadWebView");
    CancelInvoke("OpenVideo");
    m_loaded.Reset();
    m_failed.Reset();
    // OnDisable and OnDestroy both lead here, so a second run must find nothing left to destroy;
    // clearing both Refs below ensures that.
    if (webViewGO) {
        Destroy(webViewGO.get());
    }
    m_webView = nullptr;
    webViewGO = nullptr;
    WebView::CleanCache();
}

void WebViewSystemController::OnDisable() {
    Close();
}

void WebViewSystemController::OnDestroy() {
    Close();
}

void WebViewSystemController::ShowOnly(UI::UIView* view) {
    for (const Ref<UI::UIView>& v : {webViewSite, webViewProduct, webViewVideo}) {
        // Unset panels must be skipped first: with a null argument, which means hide all, an empty
        // Ref would match and be shown.
        if (!v) {
            continue;
        }
        if (v.get() == view) {
            v->Show();
        } else if (!v->isHidden()) {
            v->Hide();
        }
    }
}

void WebViewSystemController::SetTexts(const std::string& title, const std::string& status) {
    if (webViewTitle) {
        webViewTitle->SetText(Expo::Chat::EscapeMarkup(title));  // a title from outside, shown as text
    }
    // Status is not escaped, since the callers pass only an empty string or kPageFailedText.
    if (webViewStatus) {
        webViewStatus->SetText(status);
    }
}

void WebViewSystemController::GotoZoomMeeting() {
    auto* corridor = CorridorSceneReferenceManager::instance();
    const std::string url = corridor != nullptr ? corridor->CurrentZoomURL : std::string();
    if (url.empty() || !IsWebAddress(url)) {
        // Only a refused address is logged, and without its text; an empty one is an ordinary case
        // and just gets the popup.
        if (!url.empty()) {
            Log::Warning("A meeting link that is not a web address was not opened");
        }
        Core::PopupScript::ShowPopup("Basic Popup", "", kNoMeetingText);
        return;
    }
    Services::TheDevice().OpenUrl(url);
}

void WebViewSystemController::StopMusic() {
    SetMusicVolume(0);
}

void WebViewSystemController::RestoreMusicVolume() {
    SetMusicVolume(1);
}

}  // namespace Zelvo::Project::Scripts::Exhibitor_Gallery::Handlers
