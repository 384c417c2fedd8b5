/*
 * Fits a hall's canvas with a brochure view and three web page panels, and puts the buttons that
 * open them on the interaction view. The PDF viewer and both controllers live on the corridor's
 * object, and the corridor's fields lead to the controllers. A click goes from the button to a
 * controller, which works on the views handed to it here. The controller's area, texts and panels
 * are therefore set before the web buttons are wired.
 */
#include "scenes/StallMedia.h"

#include "platform/pdf.h"
#include "platform/webview.h"
#include "scenes/SceneKit.h"
#include "stalls/CorridorSceneReferenceManager.h"
#include "stalls/PdfController.h"
#include "stalls/WebViewSystemController.h"

namespace Expo::Scenes {

using namespace Expo::Platform;
namespace Gallery = Zelvo::Project::Scripts::Exhibitor_Gallery;
using Gallery::Handlers::PdfController;
using Gallery::Handlers::WebViewSystemController;

namespace {

void RegisterWebViewTemplate() {
    Templates::Register("WebView", [](GameObject& root) {
        root.SetName("WebView");
        root.AddComponent<UI::RectTransform>();
        GameObject& spinner = UI::CreateUIObject("Spinner", &root);
        spinner.AddComponent<UI::Image>();
        root.AddComponent<WebView>().spinner = &spinner;
    });
}

void BuildBrochure(GameObject& canvas, UI::UIView& interactionView,
                   Gallery::CorridorSceneReferenceManager& corridor) {
    UI::UIView& view = SceneKit::ClosablePanel(canvas, "BrochureView");
    GameObject& page = UI::CreateUIObject("BrochurePage", &view.gameObject());
    page.GetComponent<UI::RectTransform>()->Stretch();
    // On the corridor object, not in the view: a load outlives the view being closed.
    auto& viewer = corridor.gameObject().AddComponent<PdfViewer>();
    viewer.screen = &page.AddComponent<UI::RawImage>();
    auto& pdf = corridor.gameObject().AddComponent<PdfController>();
    pdf.pdfViewer = &viewer;
    pdf.pdfStatus = &UI::AddText(view.gameObject(), "PdfStatus", "");
    corridor.pdfController = &pdf;
    // The view is shown before the load begins, so PdfStatus is already on screen while the
    // document is on its way. Only the controller is passed as the click's target; the view is
    // captured by reference and has to last as long as the button.
    SceneKit::OnClick(UI::AddButton(interactionView.gameObject(), "BrochureButton", "Brochure"), pdf,
                      [&view](PdfController& p) {
                          view.Show();
                          p.LoadDocumentFromLink();
                      });
}

UI::UIView& PagePanel(GameObject& canvas, const std::string& name, WebViewSystemController& web) {
    UI::UIView& view = SceneKit::ClosablePanel(canvas, name);
    // The button is found by name: "WebViewSite" gives "WebViewSiteCloseButton". If the panel
    // names its button differently, the lookup yields null and closing no longer reaches the web
    // view.
    if (GameObject* close = view.gameObject().FindChild(name + "CloseButton")) {
        // The page is drawn in WebViewArea, a sibling of this panel, so hiding the panel alone
        // would leave the page up.
        SceneKit::OnClick(*close->GetComponent<UI::Button>(), web,
                          [](WebViewSystemController& w) { w.HideWebView(); });
    }
    return view;
}

}  // namespace

void BuildStallMedia(GameObject& canvas, UI::UIView& interactionView,
                     Gallery::CorridorSceneReferenceManager& corridor) {
    RegisterWebViewTemplate();
    BuildBrochure(canvas, interactionView, corridor);

    WebViewSystemController* web = corridor.webViewSystemController.get();
    // A controller the corridor already has is kept and only given its views; adding another would
    // leave two on the hall.
    if (web == nullptr) {
        web = &corridor.gameObject().AddComponent<WebViewSystemController>();
        corridor.webViewSystemController = web;
    }
    GameObject& area = UI::CreateUIObject("WebViewArea", &canvas);
    area.GetComponent<UI::RectTransform>()->Stretch();
    // The page is drawn, never tapped: the hall's controls under it stay reachable.
    auto& passThrough = area.AddComponent<UI::CanvasGroup>();
    passThrough.blocksRaycasts = false;
    passThrough.interactable = false;
    web->webViewRectTransform = area.GetComponent<UI::RectTransform>();
    web->webViewTitle = &UI::AddText(area, "WebViewTitle", "");
    web->webViewStatus = &UI::AddText(area, "WebViewStatus", "");
    web->webViewSite = &PagePanel(canvas, "WebViewSite", *web);
    web->webViewProduct = &PagePanel(canvas, "WebViewProduct", *web);
    web->webViewVideo = &PagePanel(canvas, "WebViewVideo", *web);
    SceneKit::OnClick(UI::AddButton(interactionView.gameObject(), "WebSiteButton", "Web site"), *web,
                      [](WebViewSystemController& w) { w.ShowWebViewWebSite(); });
    SceneKit::OnClick(UI::AddButton(interactionView.gameObject(), "ProductLiveButton", "Product live"), *web,
                      [](WebViewSystemController& w) { w.ShowWebViewProductLive(); });
}

}  // namespace Expo::Scenes
