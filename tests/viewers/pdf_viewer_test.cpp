// The PDF viewer over the real HTTP client and the poppler reader: documents from a web
// address, their pages drawn into textures, and every way a load fails.
#include <gtest/gtest.h>

#include "platform/ui.h"
#include "viewer_support.h"

namespace {

using namespace Expo::Platform;
using namespace ViewerTest;

// Compares channel by channel with a strict tolerance of 0.05, alpha included, so small rounding
// in the drawn page does not fail a colour check. The two one-sided differences together stand for
// an absolute value.
bool Near(Color a, Color b) {
    auto close = [](float x, float y) { return x - y < 0.05f && y - x < 0.05f; };
    return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b) && close(a.a, b.a);
}

class PdfViewerTest : public Fixture {
protected:
    PdfViewerTest() {
        GameObject& o = GameObject::Create("Viewer");
        viewer = &o.AddComponent<PdfViewer>();
        // Only the width is set. The height of a page texture follows from the shape of the page,
        // which the first test checks.
        viewer->renderWidth = 120;
        viewer->screen = &o.AddComponent<UI::RawImage>();
        m_loaded = viewer->documentLoaded.Subscribe(
            [this](const std::shared_ptr<PdfDocument>& d) { loadedDocuments.push_back(d); });
        m_failed = viewer->loadFailed.Subscribe([this](const std::string& why) { failures.push_back(why); });
        // The document has a red page 0 and a blue page 1, so the colour of one pixel tells which
        // page is on the screen.
        pages.Set("/two.pdf", {200, "application/pdf", ColourPagesPdf({"1 0 0", "0 0 1"})});
    }
    // Stays true once either list has an entry. A test that starts another load and waits on this
    // must clear the list first, or the wait ends before the load has done anything.
    bool Settled() const { return !loadedDocuments.empty() || !failures.empty(); }

    // The reference tests false once the viewer has been destroyed, which the destruction test
    // relies on.
    Ref<PdfViewer> viewer;
    std::vector<std::shared_ptr<PdfDocument>> loadedDocuments;
    std::vector<std::string> failures;
    Subscription m_loaded;
    Subscription m_failed;
};

TEST_F(PdfViewerTest, LoadsADocumentFromTheWebAndDrawsItsPages) {
    viewer->LoadDocumentFromWeb(pages.Url("/two.pdf"));
    // The load only starts inside the call. Its result arrives while RunUntil runs frames that
    // poll the HTTP client.
    EXPECT_EQ(viewer->state(), PdfViewerState::Loading);
    ASSERT_TRUE(RunUntil([&] { return Settled(); }));
    // A load that failed also ends the wait, so the failure reason is printed here when there is
    // one.
    ASSERT_EQ(loadedDocuments.size(), 1u) << (failures.empty() ? "" : failures[0]);
    EXPECT_EQ(viewer->state(), PdfViewerState::Loaded);
    EXPECT_EQ(viewer->pageCount(), 2);
    EXPECT_EQ(viewer->currentPage(), 0);
    const auto& page = viewer->pageTexture();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->width(), 120);
    // A4 is 210 by 297 mm, so a width of 120 gives 120 * 297 / 210 = 169.7, rounded to 170. Pixel
    // (60, 85) is then the middle of the page.
    EXPECT_EQ(page->height(), 170);  // A4's aspect
    EXPECT_TRUE(Near(page->GetPixel(60, 85), Color::Red())) << page->GetPixel(60, 85).ToHex();
    EXPECT_EQ(viewer->screen->texture, page);

    // The new page is drawn within the call, so its texture can be read without running a frame.
    // Pages count from 0, so 2 and -1 are out of range for two pages; both are refused and page 1
    // stays current.
    ASSERT_TRUE(viewer->GoToPage(1));
    EXPECT_TRUE(Near(viewer->pageTexture()->GetPixel(60, 85), Color::Blue()));
    EXPECT_FALSE(viewer->GoToPage(2));
    EXPECT_FALSE(viewer->GoToPage(-1));
    EXPECT_EQ(viewer->currentPage(), 1);
}

TEST_F(PdfViewerTest, AStartPageIsShownAndAnAlreadyLoadedDocumentNeedsNoRequest) {
    viewer->LoadDocumentFromWeb(pages.Url("/two.pdf"), 1);
    ASSERT_TRUE(RunUntil([&] { return Settled(); }));
    ASSERT_EQ(viewer->currentPage(), 1);
    // This shared pointer keeps the document alive through the unload, so it can be given back to
    // the viewer afterwards.
    std::shared_ptr<PdfDocument> document = viewer->document();

    viewer->UnloadDocument();
    EXPECT_EQ(viewer->state(), PdfViewerState::Empty);
    EXPECT_EQ(viewer->pageTexture(), nullptr);
    EXPECT_EQ(viewer->screen->texture, nullptr);
    viewer->LoadDocument(document, 0);
    EXPECT_EQ(viewer->state(), PdfViewerState::Loaded);
    // A pixel near the corner is enough, since the colour fills the whole page. Red shows that
    // page 0 was drawn, although page 1 was current before the unload.
    EXPECT_TRUE(Near(viewer->pageTexture()->GetPixel(5, 5), Color::Red()));
    EXPECT_EQ(pages.Hits("/two.pdf"), 1);
    EXPECT_EQ(loadedDocuments.size(), 1u);  // showing a loaded document is no new load
}

TEST_F(PdfViewerTest, EveryFailedLoadIsReportedOnceAndKeepsNothing) {
    // The content type claims a PDF while the body is HTML, so the refusal has to come from
    // looking at the body.
    pages.Set("/page.pdf", {200, "application/pdf", "<html><body>Moved</body></html>"});
    pages.Set("/broken.pdf", {200, "application/pdf", "%PDF-1.4\nthis is not a document at all\n"});
    pages.Set("/empty.pdf", {200, "application/pdf", ""});
    pages.Set("/gone.pdf", {500, "text/plain", "down"});
    struct Case {
        std::string url;
        std::string why;  // part of the reason
    };
    // Three kinds of failure share this table: bodies that cannot be read as a PDF, HTTP error
    // statuses, and addresses refused for their form. "/missing.pdf" is not registered, so the
    // server answers it with its default 404.
    const std::vector<Case> cases = {
        {pages.Url("/page.pdf"), "not a PDF"},
        {pages.Url("/broken.pdf"), ""},  // unreadable or without pages
        {pages.Url("/empty.pdf"), "not a PDF"},
        {pages.Url("/missing.pdf"), "404"},
        {pages.Url("/gone.pdf"), "500"},
        {"ftp://127.0.0.1/two.pdf", "Not a web address"},
        {"file:///etc/passwd", "Not a web address"},
        {"", "Not a web address"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Without this the entry from the previous case would make Settled true at once, and the
        // new load would not be waited for.
        failures.clear();
        viewer->LoadDocumentFromWeb(c.url);
        ASSERT_TRUE(RunUntil([&] { return Settled(); }));
        // A few more frames give a second report of the same failure the chance to show up before
        // the count is checked.
        Frames(3);
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_NE(failures[0].find(c.why), std::string::npos) << failures[0];
        EXPECT_EQ(viewer->state(), PdfViewerState::Failed);
        EXPECT_EQ(viewer->document(), nullptr);
        EXPECT_EQ(viewer->pageTexture(), nullptr);
        EXPECT_EQ(viewer->lastError(), failures[0]);
    }
    EXPECT_TRUE(loadedDocuments.empty());
}

TEST_F(PdfViewerTest, ANewLoadOrAnUnloadDropsTheLoadInFlight) {
    // The 300 ms delay keeps this answer back while the second load is started, so its one green
    // page would come last if it were not dropped. Two pages at the end prove that the later
    // request won.
    pages.Set("/slow.pdf", {200, "application/pdf", ColourPagesPdf({"0 1 0"}), 300});
    viewer->LoadDocumentFromWeb(pages.Url("/slow.pdf"));
    viewer->LoadDocumentFromWeb(pages.Url("/two.pdf"));
    ASSERT_TRUE(RunUntil([&] { return Settled(); }));
    Wait(0.5);
    // Wait counts engine time and its frames can run much faster than the clock, so 0.5 s of
    // frames may take less than the server's 300 ms. Waiting until the client is idle covers the
    // real time.
    ASSERT_TRUE(RunUntil([&] { return !http->Busy(); }));
    Frames(3);
    ASSERT_EQ(loadedDocuments.size(), 1u);
    EXPECT_EQ(viewer->pageCount(), 2);

    loadedDocuments.clear();
    viewer->LoadDocumentFromWeb(pages.Url("/slow.pdf"));
    viewer->UnloadDocument();
    Wait(0.5);
    ASSERT_TRUE(RunUntil([&] { return !http->Busy(); }));
    Frames(3);
    EXPECT_TRUE(loadedDocuments.empty());
    // An unload is no failure: the abandoned request must report neither a document nor an error.
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(viewer->state(), PdfViewerState::Empty);
}

TEST_F(PdfViewerTest, WithoutAReaderEveryLoadFailsAndSaysSo) {
    // Puts an empty reader in place of the one installed by the fixture for the length of this
    // test.
    Pdf::ScopedReader none{PdfReader{}};
    viewer->LoadDocumentFromWeb(pages.Url("/two.pdf"));
    ASSERT_TRUE(RunUntil([&] { return Settled(); }));
    ASSERT_EQ(failures, std::vector<std::string>{"No PDF reader is installed"});
}

TEST_F(PdfViewerTest, ADestroyedViewerRunsNoCompletion) {
    pages.Set("/slow.pdf", {200, "application/pdf", ColourPagesPdf({"0 1 0"}), 200});
    viewer->LoadDocumentFromWeb(pages.Url("/slow.pdf"));
    // The request is still waiting for its delayed answer when the viewer goes. Its callbacks must
    // not run later, when the viewer they belong to no longer exists.
    Destroy(&viewer->gameObject());
    Frames(2);
    EXPECT_FALSE(viewer);
    Wait(0.4);
    Frames(5);
    EXPECT_TRUE(loadedDocuments.empty());
    EXPECT_TRUE(failures.empty());
}

TEST(PopplerReader, RefusesWhatIsNotADocumentAndDrawsOnlyPagesItHas) {
    const PdfReader reader = PopplerPdfReader();
    // The inputs are no data, a bare header, a file cut off inside its first object, and 4096 zero
    // bytes. The last is built by count, because a literal would end at its first zero. Each must
    // give null and a reason.
    for (const std::string& junk : {std::string(), std::string("%PDF-"), std::string("%PDF-1.7\n1 0 obj\n<<"),
                                    std::string(4096, '\0')}) {
        std::string error;
        EXPECT_EQ(reader(junk, error), nullptr);
        EXPECT_FALSE(error.empty());
    }
    std::string error;
    auto document = reader(ColourPagesPdf({"0 1 0"}), error);
    ASSERT_NE(document, nullptr) << error;
    EXPECT_EQ(document->PageCount(), 1);
    // With one page the only valid index is 0, so 1 is just past the end. A width of zero or an
    // enormous one is refused with null as well.
    EXPECT_EQ(document->RenderPage(1, 100), nullptr);
    EXPECT_EQ(document->RenderPage(0, 0), nullptr);
    EXPECT_EQ(document->RenderPage(0, 100000), nullptr);  // far larger than any screen
    auto page = document->RenderPage(0, 50);
    ASSERT_NE(page, nullptr);
    // At width 50 an A4 page is about 71 high, so this is its middle.
    EXPECT_TRUE(Near(page->GetPixel(25, 35), Color::Green()));
}

}  // namespace
