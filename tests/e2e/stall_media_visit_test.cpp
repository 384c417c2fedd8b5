// A stall's brochure and pages end to end: the real HTTP client, the poppler reader and
// the stand-in exhibition backend. At a dressed stall the visitor opens the brochure (its
// page is drawn), the web site and the product-live page (their titles show); a brochure
// that is not a PDF and a page that fails each show their line, and the visit goes on.
#include <gtest/gtest.h>

#include <string>

#include "e2e/journey_support.h"
#include "lobby/ExhibitorInfoHolder.h"
#include "platform/engine.h"
#include "platform/json.h"
#include "platform/pdf.h"
#include "platform/ui.h"
#include "platform/webview.h"
#include "stalls/CorridorSceneReferenceManager.h"
#include "stalls/PdfController.h"
#include "stalls/StallScript.h"
#include "stalls/WebViewSystemController.h"

namespace {

using namespace Expo::Platform;
using Zelvo::Project::Scripts::Exhibitor_Gallery::CorridorSceneReferenceManager;
using Zelvo::Project::Scripts::Exhibitor_Gallery::Handlers::PdfController;
using Zelvo::Project::Scripts::Exhibitor_Gallery::Handlers::WebViewSystemController;
using Zelvo::Project::Scripts::Exhibitor_Gallery::StallCustomization::StallScript;

class StallMediaJourney : public E2e::JourneyFixture {
protected:
    void SetUp() override {
        StartPeers("1.0");
        config = ClientConfig("1.0");
    }
    static StallScript* DressedStall(const std::string& slot) {
        GameObject* o = GameObject::Find(slot);
        StallScript* s = o != nullptr ? o->GetComponent<StallScript>() : nullptr;
        return s != nullptr && !s->stall_slug.empty() ? s : nullptr;
    }
    static CorridorSceneReferenceManager& Corridor() { return *CorridorSceneReferenceManager::instance(); }
    static PdfViewer& Viewer() { return *Corridor().pdfController->pdfViewer; }
    static std::string PdfStatus() { return Corridor().pdfController->pdfStatus->text(); }
    static WebViewSystemController& Web() { return *Corridor().webViewSystemController; }
    static bool PageSettled() {
        return Web().m_webView && Web().m_webView->state() != WebViewLoadState::Loading &&
               Web().m_webView->state() != WebViewLoadState::Idle;
    }
    // How many events of that name the backend has recorded for the slug.
    int Recorded(const std::string& name, const std::string& slug) {
        HttpResponse r = Fetch(HttpRequest::Get(BackendUrl() + "/dev/analytics"));
        const Json::Document doc = Json::Document::Parse(r.body);
        const Json::Value& events = doc.Get("data");
        int n = 0;
        for (std::size_t i = 0; i < events.Size(); ++i) {
            const Json::Value& e = events.At(i);
            n += e.GetString("event_name") == name &&
                 e.Get("body").Get("data").GetString("exhibitor_slug") == slug;
        }
        return n;
    }
};

TEST_F(StallMediaJourney, BrochureAndPagesOpenAndTheirFailuresLeaveTheVisitGoingOn) {
    Launch();
    ASSERT_TRUE(SignInToLobby("visitor@expo.example.com"));
    Zelvo::Project::Scripts::Menu_Scene::Events::ExhibitorInfoHolder::Instance()->categorySlug = "e-commerce";
    ASSERT_TRUE(Tap("StartTourButton"));
    ASSERT_TRUE(RunUntil([] { return DressedStall("LargeStall_1") != nullptr; }));
    StallScript& stall = *DressedStall("LargeStall_1");
    const std::string slug = stall.stall_slug;
    stall.TriggerEnter();
    ASSERT_TRUE(Tap("InteractionButton"));

    // The brochure: the stand-in's one-page PDF, drawn.
    ASSERT_TRUE(Tap("BrochureButton"));
    ASSERT_TRUE(RunUntil([] { return Viewer().state() != PdfViewerState::Loading; }));
    ASSERT_EQ(Viewer().state(), PdfViewerState::Loaded) << Viewer().lastError();
    EXPECT_EQ(Viewer().pageCount(), 1);
    const std::shared_ptr<Texture2D> page = Viewer().pageTexture();
    ASSERT_NE(page, nullptr);
    int white = 0;
    int inked = 0;
    for (int y = 0; y < page->height(); y += 4) {
        for (int x = 0; x < page->width(); x += 4) {
            (page->GetPixel(x, y) == Color::White() ? white : inked)++;
        }
    }
    EXPECT_GT(white, 0);
    EXPECT_GT(inked, white / 20) << "the page is blank";
    EXPECT_EQ(PdfStatus(), "");
    ASSERT_TRUE(RunUntil([&] { return Recorded("brochure_open", slug) == 1; }));
    ASSERT_TRUE(Tap("BrochureViewCloseButton"));

    // The web site and the product-live page, with the titles the backend gave them.
    ASSERT_TRUE(Tap("WebSiteButton"));
    ASSERT_TRUE(RunUntil(PageSettled));
    ASSERT_EQ(Web().m_webView->state(), WebViewLoadState::Loaded) << Web().m_webView->lastError();
    EXPECT_EQ(Web().m_webView->url(), BackendUrl() + "/pages/site/" + slug);
    EXPECT_NE(Web().webViewTitle->text().find(" - Welcome"), std::string::npos) << Web().webViewTitle->text();
    ASSERT_TRUE(Tap("WebViewSiteCloseButton"));
    ASSERT_TRUE(Tap("ProductLiveButton"));
    ASSERT_TRUE(RunUntil(PageSettled));
    ASSERT_EQ(Web().m_webView->state(), WebViewLoadState::Loaded) << Web().m_webView->lastError();
    EXPECT_NE(Web().webViewTitle->text().find(" product live"), std::string::npos)
        << Web().webViewTitle->text();
    ASSERT_TRUE(Tap("WebViewProductCloseButton"));

    // An exhibitor whose brochure is not a PDF and whose page fails.
    Corridor().CurrentPdfURL = BackendUrl() + "/media/brochures/not-a-pdf.pdf";
    Corridor().CurrentWebURL = BackendUrl() + "/pages/failing";
    ASSERT_TRUE(Tap("BrochureButton"));
    ASSERT_TRUE(RunUntil([] { return Viewer().state() != PdfViewerState::Loading; }));
    EXPECT_EQ(Viewer().state(), PdfViewerState::Failed);
    EXPECT_EQ(PdfStatus(), PdfController::kNoBrochureText);
    ASSERT_TRUE(Tap("BrochureViewCloseButton"));
    ASSERT_TRUE(Tap("WebSiteButton"));
    ASSERT_TRUE(RunUntil(PageSettled));
    EXPECT_EQ(Web().m_webView->state(), WebViewLoadState::Failed);
    EXPECT_EQ(Web().webViewStatus->text(), WebViewSystemController::kPageFailedText);
    ASSERT_TRUE(Tap("WebViewSiteCloseButton"));

    // The visit goes on: the next stall is viewed and recorded.
    stall.TriggerExit();
    StallScript* next = DressedStall("LargeStall_2");
    ASSERT_NE(next, nullptr);
    next->TriggerEnter();
    ASSERT_TRUE(RunUntil([&] { return Recorded("stall_view", next->stall_slug) >= 1; }));
}

}  // namespace
