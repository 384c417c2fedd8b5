// The brochure and the web pages of a stall, reached from the interaction view's buttons:
// what loads, what the visitor reads, the analytics they send and their failure paths.
#include <gtest/gtest.h>

#include "app/AppManager.h"
#include "chat/ChatUI.h"
#include "platform/pdf.h"
#include "platform/poppler/poppler_pdf.h"
#include "platform/webview.h"
#include "stall_fixture.h"
#include "stalls/PdfController.h"
#include "stalls/WebViewSystemController.h"
#include "support/pdf_pages.h"

namespace {

using namespace Expo::Platform;
using namespace StallTest;
using Zelvo::Project::Scripts::Exhibitor_Gallery::Handlers::PdfController;
using Zelvo::Project::Scripts::Exhibitor_Gallery::Handlers::WebViewSystemController;

// The path lies outside /media/, whose route would answer with a picture instead of a PDF.
const std::string kBrochureUrl = WorldTest::kBase + "/brochures/exhibitor-1.pdf";
const std::string kHomePage = "https://home.example.com/";

// The result is compared with the sent body as text, so the order of the keys and the absence of
// spaces matter. The slug is inserted without escaping and must not contain quotes.
std::string Event(const std::string& name, const std::string& slug) {
    return R"({"event_name":")" + name + R"(","data":{"exhibitor_slug":")" + slug + R"("}})";
}

// The set-up leaves the visitor at LargeStall_1 with the interaction view open and the request log
// empty. Tests then press buttons by name or call the two controllers of the corridor, and judge
// the outcome by the text shown, the state of the viewer or web view and the requests sent.
class StallMedia : public Fixture {
protected:
    void SetUp() override {
        exhibitors = {Exhibitor(1, "large"), Exhibitor(2, "large")};
        // The address is replaced before the hall is entered, because that is when the exhibitors
        // are served and copied to the stalls.
        exhibitors[0]["stall"]["brochure"] = kBrochureUrl;
        // The document has two pages, the first red and the second green, so a pixel tells which
        // page is drawn.
        http->Reply(HttpMatch::Exact("GET", kBrochureUrl),
                    HttpResponse::FromStatus(200, TestSupport::ColourPagesPdf({"1 0 0", "0 1 0"})),
                    ScriptedHttpTransport::Times::Always);
        // Any page gets a title made from its own address, so a test can tell which page it sees.
        // The title ends in an escaped tag that decodes to <b>, and an address containing
        // "failing" gets status 500.
        http->Reply(
            HttpMatch::Prefix("GET", "https://"),
            [](const HttpRequest& r) {
                if (r.url.find("failing") != std::string::npos) {
                    return HttpResponse::FromStatus(500, "<title>Error</title>");
                }
                return HttpResponse::FromStatus(
                    200, "<html><head><title>Page of " + r.url + " &lt;b&gt;</title></head></html>");
            },
            ScriptedHttpTransport::Times::Always);
        EnterHall("Exhibitor_Hall_01");
        Zelvo::Project::Scripts::Core::AppManager::Instance()->homePage = kHomePage;
        StallAt("LargeStall_1").TriggerEnter();
        Wait(3);  // past the stall view
        Press("InteractionButton");
        Wait(0.2);
        // This drops the loading of the hall and the analytics of arriving at the stall, so tests
        // count only what they cause.
        http->ClearRequests();
    }
    // The page cache is static and outlives the fixture; a page left in it could spare the next
    // test its request.
    void TearDown() override { WebView::CleanCache(); }

    // As a member, the reader is in place before SetUp runs and stays until after TearDown, so it
    // covers each brochure loaded in between.
    Expo::Platform::Pdf::ScopedReader m_reader{PopplerPdfReader()};

    static void Press(const std::string& name) {
        auto* button = UI::FindUIElement<UI::Button>(name);
        // A failed assertion leaves only this helper, not the test that called it, so the test
        // goes on with the failure recorded.
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->Click()) << name;
    }
    static PdfController& Brochure() { return *Corridor::instance()->pdfController; }
    static PdfViewer& Viewer() { return *Brochure().pdfViewer; }
    static std::string PdfStatus() { return Brochure().pdfStatus->text(); }
    static WebViewSystemController& Web() { return *Corridor::instance()->webViewSystemController; }
    static std::string Title() { return Web().webViewTitle->text(); }
    static std::string PageStatus() { return Web().webViewStatus->text(); }
    int RequestsTo(const std::string& url) const { return static_cast<int>(BodiesTo(url).size()); }
};

TEST_F(StallMedia, TheBrochureShowsItsPagesAndSendsBrochureOpenHalfASecondLater) {
    Press("BrochureButton");
    ASSERT_NE(UI::FindUIElement<UI::UIView>("BrochureView"), nullptr);
    EXPECT_FALSE(UI::FindUIElement<UI::UIView>("BrochureView")->isHidden());
    // Waiting for the end of loading, and not for success, lets a failed load reach the next line,
    // which prints the viewer's error.
    RunUntil([] { return Viewer().state() != PdfViewerState::Loading; }, 30);
    ASSERT_EQ(Viewer().state(), PdfViewerState::Loaded) << Viewer().lastError();
    EXPECT_EQ(Viewer().pageCount(), 2);
    ASSERT_NE(Viewer().pageTexture(), nullptr);
    // The pixel lies on the first page, which is pure red; the loose limits leave room for
    // rounding in the rendering.
    const Color middle = Viewer().pageTexture()->GetPixel(Viewer().pageTexture()->width() / 2, 100);
    EXPECT_GT(middle.r, 0.9f);
    EXPECT_LT(middle.g, 0.1f);
    EXPECT_EQ(Viewer().screen->texture, Viewer().pageTexture());
    EXPECT_EQ(PdfStatus(), "");

    EXPECT_TRUE(AnalyticsBodies().empty());
    // 0.55 s is just past the half second by which the event is delayed.
    Wait(0.55);
    EXPECT_EQ(AnalyticsBodies(), std::vector<std::string>{Event("brochure_open", "exhibitor-1")});
}

// Each of these addresses ends in the same text and no document. They differ in the event: an
// empty address starts no load and sends none, while the others count as an opened brochure even
// though nothing can be shown.
TEST_F(StallMedia, ABrochureThatCannotBeShownSaysNoBrochureFound) {
    struct Case {
        const char* what;
        std::string url;
        bool sendsEvent;  // the load started
    };
    const std::vector<Case> cases = {
        {"no address", "", false},
        {"not a PDF", Media("exhibitor-1", "brochure.pdf"), true},  // the media route answers a picture
        {"no answer", Media("exhibitor-1", "broken.pdf"), true},    // 404
        {"not a web address", "file:///etc/passwd", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        http->ClearRequests();
        // The button takes the address from the corridor, so changing it here is enough and the
        // stall itself keeps its own.
        Corridor::instance()->CurrentPdfURL = c.url;
        Press("BrochureButton");
        RunUntil([] { return Viewer().state() != PdfViewerState::Loading; }, 30);
        Frames(2);
        EXPECT_EQ(PdfStatus(), PdfController::kNoBrochureText);
        EXPECT_EQ(Viewer().document(), nullptr);
        // One second is longer than the delay of the event, so a count of zero means that none is
        // coming.
        Wait(1);
        EXPECT_EQ(AnalyticsBodies().size(), c.sendsEvent ? 1u : 0u);
        if (std::string(c.what) == "not a web address") {
            EXPECT_EQ(http->Requests().size(), 1u);  // the event only: nothing fetched
        }
    }
    // The visit goes on: a good brochure shows again, the next stall is viewed.
    Corridor::instance()->CurrentPdfURL = kBrochureUrl;
    Press("BrochureButton");
    // The message of the failed case is gone as soon as the button is pressed, before the new load
    // has finished.
    EXPECT_EQ(PdfStatus(), "");
    RunUntil([] { return Viewer().state() == PdfViewerState::Loaded; }, 30);
    StallAt("LargeStall_1").TriggerExit();
    http->ClearRequests();
    StallAt("LargeStall_2").TriggerEnter();
    Wait(2.6);
    EXPECT_EQ(AnalyticsBodies(), std::vector<std::string>{Event("stall_view", "exhibitor-2")});
}

TEST_F(StallMedia, ABrochureKeptInItsEntryShowsAgainWithoutARequest) {
    // This makes one entry, index 0, for the controller to keep the loaded document in.
    Brochure().pdfInformation.resize(1);
    Brochure().OnShowPDF(0);
    RunUntil([] { return Viewer().state() == PdfViewerState::Loaded; }, 30);
    ASSERT_TRUE(Brochure().pdfInformation[0].downloaded);
    EXPECT_EQ(Brochure().pdfInformation[0].document, Viewer().document());
    // Leaving the first page makes the later check for page 0 show that the viewer was reset.
    Viewer().GoToPage(1);

    Brochure().OnShowPDF(0);
    // The state is read without running a frame, so the kept document is shown within the call
    // itself.
    EXPECT_EQ(Viewer().state(), PdfViewerState::Loaded);
    EXPECT_EQ(Viewer().currentPage(), 0);
    EXPECT_EQ(Viewer().document(), Brochure().pdfInformation[0].document);
    Wait(1);
    EXPECT_EQ(RequestsTo(kBrochureUrl), 1);
    EXPECT_EQ(AnalyticsBodies().size(), 1u);  // the one load

    // No entry kept for that index: the brochure loads from its address, the entry stays.
    Brochure().OnShowPDF(3);
    EXPECT_EQ(Brochure()._currentPdfInformation, 0);
    RunUntil([] { return Viewer().state() == PdfViewerState::Loaded; }, 30);
    Wait(1);
    // The log was not cleared, so this is the first load plus the one for index 3.
    EXPECT_EQ(RequestsTo(kBrochureUrl), 2);
    EXPECT_EQ(AnalyticsBodies().size(), 2u);
}

TEST_F(StallMedia, TheWebSiteOpensHalfASecondLaterShowsItsTitleAndClosesWithAFade) {
    const std::string site = "https://www.example.com/exhibitor-1";
    Press("WebSiteButton");
    EXPECT_FALSE(Web().webViewSite->isHidden());
    EXPECT_TRUE(Web().webViewProduct->isHidden());
    Frames(2);
    ASSERT_TRUE(Web().m_webView);
    EXPECT_EQ(Web().m_webView->gameObject().parent(), &Web().webViewRectTransform->gameObject());
    // The waits of 0.4 s and 0.15 s fall on either side of the half-second delay: nothing is
    // requested after the first and one request is out after 0.55 s.
    Wait(0.4);
    EXPECT_EQ(RequestsTo(site), 0);
    Wait(0.15);
    EXPECT_EQ(RequestsTo(site), 1);
    RunUntil([] { return Web().m_webView->state() == WebViewLoadState::Loaded; }, 30);
    EXPECT_FALSE(Web().m_webView->spinnerShown());
    // Shown as text: the title's markup is inert.
    EXPECT_EQ(Title(), Expo::Chat::EscapeMarkup("Page of " + site + " <b>"));
    EXPECT_EQ(PageStatus(), "");
    Wait(0.5);
    EXPECT_EQ(Web().m_webView->alpha(), 1.f);

    // The controller lets go of its reference as soon as the button is pressed, while the view
    // lives on to fade. This second reference follows it and turns false once the view is
    // destroyed.
    Ref<WebView> view = Web().m_webView;
    Press("WebViewSiteCloseButton");
    EXPECT_FALSE(Web().m_webView);
    EXPECT_EQ(WebView::CachedPages(), 0u);
    // After 0.2 s the fade is still under way; 0.4 s later, at 0.6 s, the view is gone.
    Wait(0.2);
    EXPECT_TRUE(view);
    EXPECT_GT(view->alpha(), 0.f);
    Wait(0.4);
    EXPECT_FALSE(view);
    EXPECT_TRUE(Web().webViewSite->isHidden());
    EXPECT_TRUE(AnalyticsBodies().empty());
}

TEST_F(StallMedia, AnEmptyPageAddressOpensTheHomePage) {
    struct Case {
        const char* button;
        // A pointer to the member lets one loop cover both buttons with the field that each reads.
        std::string Corridor::*field;
        std::string url;  // what loads with the field set
    };
    const std::vector<Case> cases = {
        {"WebSiteButton", &Corridor::CurrentWebURL, "https://www.example.com/exhibitor-1"},
        {"ProductLiveButton", &Corridor::CurrentProductLiveURL, "https://live.example.com/exhibitor-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        for (bool empty : {false, true}) {
            http->ClearRequests();
            // A page cached in the round before could open without a request and spoil the count.
            WebView::CleanCache();
            // The reference changes the corridor's own field, so a copy is kept to put the address
            // back for the next round.
            std::string& field = Corridor::instance()->*c.field;
            const std::string kept = field;
            if (empty) {
                field.clear();
            }
            Press(c.button);
            Wait(0.6);
            EXPECT_EQ(RequestsTo(empty ? kHomePage : c.url), 1);
            RunUntil([] { return Web().m_webView->state() == WebViewLoadState::Loaded; }, 30);
            EXPECT_EQ(Web().m_webView->url(), empty ? kHomePage : c.url);
            Web().HideWebView();
            field = kept;
        }
    }
}

TEST_F(StallMedia, APageThatFailsSaysSoAndTheVisitGoesOn) {
    Corridor::instance()->CurrentProductLiveURL = "https://live.example.com/failing";
    Press("ProductLiveButton");
    Wait(0.6);
    // Waiting for any state but loading keeps a wrong success from turning into a timeout.
    RunUntil([] { return Web().m_webView->state() != WebViewLoadState::Loading; }, 30);
    EXPECT_EQ(Web().m_webView->state(), WebViewLoadState::Failed);
    EXPECT_EQ(PageStatus(), WebViewSystemController::kPageFailedText);
    // The failing answer does carry a title, "Error", and it is not shown.
    EXPECT_EQ(Title(), "");
    EXPECT_FALSE(Web().m_webView->spinnerShown());

    // Another page in the same view loads and clears the line.
    Press("WebSiteButton");
    // The old view may still be playing its hide animation, so either state is accepted.
    EXPECT_TRUE(Web().webViewProduct->isHiding() || Web().webViewProduct->isHidden());
    Wait(0.6);
    RunUntil([] { return Web().m_webView->state() == WebViewLoadState::Loaded; }, 30);
    EXPECT_EQ(PageStatus(), "");
    EXPECT_NE(Title(), "");
}

TEST_F(StallMedia, AVideoOpensInTheWebViewASecondAndAHalfLater) {
    // The empty address in the second round opens the home page after the same delay.
    for (const std::string& url : {std::string("https://video.example.com/v1.mp4"), std::string()}) {
        SCOPED_TRACE(url);
        http->ClearRequests();
        WebView::CleanCache();
        const std::string opened = url.empty() ? kHomePage : url;
        Web().ShowWebViewVideo(url);
        EXPECT_FALSE(Web().webViewVideo->isHidden());
        Wait(1.4);  // 1 s to opening, 0.5 s to loading
        EXPECT_EQ(RequestsTo(opened), 0);
        Wait(0.2);
        EXPECT_EQ(RequestsTo(opened), 1);
        RunUntil([] { return Web().m_webView->state() == WebViewLoadState::Loaded; }, 30);
        Web().HideWebView();
        EXPECT_TRUE(Web().webViewVideo->isHiding() || Web().webViewVideo->isHidden());
    }
    // Closed before it opened: nothing loads.
    http->ClearRequests();
    Web().ShowWebViewVideo("https://video.example.com/v2.mp4");
    // Closing at 0.5 s falls within the first second, before the view opens. The next wait runs to
    // 2.5 s, well past the 1.5 s at which a load would have begun.
    Wait(0.5);
    Web().HideWebView();
    Wait(2);
    EXPECT_TRUE(http->Requests().empty());
}

TEST_F(StallMedia, LeavingTheHallDestroysTheWebView) {
    Press("WebSiteButton");
    Wait(0.6);
    Ref<WebView> view = Web().m_webView;
    // The view must exist here, or the check after the destruction would pass without showing
    // anything.
    ASSERT_TRUE(view);
    Destroy(&Corridor::instance()->gameObject());
    // Destruction takes effect at the end of a frame, not in the call, so frames have to run
    // before the reference is checked.
    Frames(2);
    EXPECT_FALSE(view);
    EXPECT_EQ(WebView::CachedPages(), 0u);
}

}  // namespace
