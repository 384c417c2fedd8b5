// The stall actions that leave the hall's own views: the exhibitor's web site, product-live
// page and videos in the in-app web view, the online meeting opened outside the app, and
// the music volume around the stall's media.
//
// A meeting address is handed to the device only when it is an http(s) address; an
// empty one shows "No Zoom Meeting Link available right now.", any other one is refused
// with the same popup, so a link from the exhibitor's data cannot start another app.
//
// The web view is made from `webViewTemplate` when a page opens and fills
// `webViewRectTransform`; 0.5 s later the page loads with the spinner on and fades in. An
// empty address opens the exhibition's home page. The page's title shows in
// `webViewTitle` (as text); a page that fails shows "This page could not be loaded." in
// `webViewStatus`. Closing, deactivating or destroying the controller destroys the web
// view and cleans its cache.
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/ui.h"
#include "platform/webview.h"

namespace Zelvo::Project::Scripts::Exhibitor_Gallery::Handlers {

class WebViewSystemController : public Expo::Platform::Component {
public:
    static constexpr const char* kNoMeetingText = "No Zoom Meeting Link available right now.";
    static constexpr const char* kPageFailedText = "This page could not be loaded.";
    static constexpr double kLoadDelay = 0.5;   // opening to loading
    static constexpr double kVideoDelay = 1.0;  // ShowWebViewVideo to opening
    static constexpr float kFade = 0.4f;

    std::string webViewTemplate = "WebView";
    Expo::Platform::Ref<Expo::Platform::WebView> m_webView;
    Expo::Platform::Ref<Expo::Platform::GameObject> webViewGO;
    Expo::Platform::Ref<Expo::Platform::UI::RectTransform> webViewRectTransform;
    Expo::Platform::Ref<Expo::Platform::UI::UIView> webViewSite;
    Expo::Platform::Ref<Expo::Platform::UI::UIView> webViewProduct;
    Expo::Platform::Ref<Expo::Platform::UI::UIView> webViewVideo;
    Expo::Platform::Ref<Expo::Platform::UI::Text> webViewTitle;
    Expo::Platform::Ref<Expo::Platform::UI::Text> webViewStatus;
    std::string webURL;
    std::string _videoURL;

    void ShowWebViewWebSite();                      // Opens CurrentWebURL.
    void ShowWebViewProductLive();                  // Opens CurrentProductLiveURL.
    void ShowWebViewVideo(const std::string& url);  // Shows webViewVideo; opens url 1 s later.
    void HideWebView();                             // Fades the web view out (0.4 s) and destroys it.
    void StartWebView(const std::string& url);      // Opens an address (see above).
    void GotoZoomMeeting();                         // Opens CurrentZoomURL outside the app.
    void StopMusic();                               // Music volume 0.
    void RestoreMusicVolume();                      // Music volume 1.

    static bool IsWebAddress(const std::string& url);  // "http://" or "https://" (any case) and a host.

protected:
    void OnDisable() override;
    void OnDestroy() override;

private:
    void ShowOnly(Expo::Platform::UI::UIView* view);
    void Close();
    void SetTexts(const std::string& title, const std::string& status);

    Expo::Platform::Subscription m_loaded;
    Expo::Platform::Subscription m_failed;
};

}  // namespace Zelvo::Project::Scripts::Exhibitor_Gallery::Handlers
