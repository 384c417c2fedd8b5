// A hall's brochure viewer and web view, and the interaction view's buttons that open them.
//
// Hall objects by name (visitor scripts tap these):
//   InteractionView       BrochureButton, WebSiteButton, ProductLiveButton
//   HallCanvas            BrochureView (BrochurePage, PdfStatus, BrochureViewCloseButton),
//                         WebViewArea (WebViewTitle, WebViewStatus, the web view "WebView" with
//                         its Spinner while a page is open), WebViewSite, WebViewProduct,
//                         WebViewVideo (each with <name>CloseButton, which closes the page)
#pragma once

#include "platform/engine.h"
#include "platform/ui.h"

namespace Zelvo::Project::Scripts::Exhibitor_Gallery {
class CorridorSceneReferenceManager;
}

namespace Expo::Scenes {

// Adds the viewer, the web view controller and their views to the hall's canvas.
void BuildStallMedia(Platform::GameObject& canvas, Platform::UI::UIView& interactionView,
                     Zelvo::Project::Scripts::Exhibitor_Gallery::CorridorSceneReferenceManager& corridor);

}  // namespace Expo::Scenes
