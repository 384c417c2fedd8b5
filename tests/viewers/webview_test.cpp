// The web view over the real HTTP client: pages load with their titles, fail, fade, show
// the spinner and come from the shared cache until it is cleaned.
#include <gtest/gtest.h>

#include "platform/ui.h"
#include "platform/webview.h"
#include "viewer_support.h"

namespace {

using namespace Expo::Platform;
using namespace ViewerTest;

class WebViewTest : public Fixture {
protected:
    WebViewTest() {
        // The cache is shared by all web views of the process. It is emptied before and after each
        // test so that one test's pages cannot change the hit and page counts of another.
        WebView::CleanCache();
        UI::Canvas& canvas = UI::CreateCanvas("Canvas");
        area = &UI::CreateUIObject("Area", &canvas.gameObject());
        // The view starts without a parent. SetFrame later puts it under the area object.
        GameObject& o = UI::CreateUIObject("WebView", nullptr);
        spinner = &UI::CreateUIObject("Spinner", &o);
        view = &o.AddComponent<WebView>();
        view->spinner = spinner.get();
        m_loaded = view->loaded.Subscribe([this](const std::string& t) { titles.push_back(t); });
        m_failed = view->loadFailed.Subscribe([this](const std::string& why) { failures.push_back(why); });
        // The title is awkward on purpose: an upper-case tag with an attribute, line breaks and
        // tabs inside, and both named and numeric character references.
        pages.Set("/shop",
                  {200, "text/html; charset=utf-8",
                   "<!DOCTYPE html><html><head><meta charset=\"utf-8\">\n<TITLE lang=\"en\">\n  Tom &amp; "
                   "Jerry&#39;s\n\t shop &lt;b&gt;</title></head><body><h1>Hi</h1></body></html>"});
    }
    ~WebViewTest() override { WebView::CleanCache(); }
    // Stays true until the lists are cleared, so a test with several loads must clear them in
    // between.
    bool Settled() const { return !titles.empty() || !failures.empty(); }

    Ref<GameObject> area;
    Ref<GameObject> spinner;
    Ref<WebView> view;
    std::vector<std::string> titles;
    std::vector<std::string> failures;
    Subscription m_loaded;
    Subscription m_failed;
};

TEST_F(WebViewTest, APageLoadsWithItsTitleWhileTheSpinnerShows) {
    Frames(1);
    view->SetFrame(*area->GetComponent<UI::RectTransform>());
    EXPECT_EQ(view->gameObject().parent(), area.get());
    EXPECT_FALSE(spinner->activeSelf());
    // Asking for the spinner allows it to show; the object is expected to be active while a load
    // runs and inactive again once it ends.
    view->SetShowSpinner(true);
    view->LoadUrl(pages.Url("/shop"));
    EXPECT_EQ(view->state(), WebViewLoadState::Loading);
    EXPECT_TRUE(spinner->activeSelf());
    ASSERT_TRUE(RunUntil([&] { return Settled(); }));
    // The references become "&", "'", "<" and ">", outer whitespace goes, and the run of newline,
    // tab and space before "shop" becomes one space. The decoded "<b>" is plain text and not a
    // tag.
    ASSERT_EQ(titles, std::vector<std::string>{"Tom & Jerry's shop <b>"});
    EXPECT_EQ(view->title(), titles[0]);
    EXPECT_EQ(view->state(), WebViewLoadState::Loaded);
    EXPECT_FALSE(spinner->activeSelf());
    EXPECT_FALSE(view->spinnerShown());
}

TEST_F(WebViewTest, LoadedPagesComeFromTheCacheUntilItIsCleaned) {
    view->LoadUrl(pages.Url("/shop"));
    ASSERT_TRUE(RunUntil([&] { return Settled(); }));
    EXPECT_EQ(WebView::CachedPages(), 1u);
    titles.clear();
    view->LoadUrl(pages.Url("/shop"));
    // LoadUrl must not call the listeners before it returns, so callers see the same order of
    // events whether or not the page is cached.
    EXPECT_TRUE(titles.empty());  // a later frame, even from the cache
    ASSERT_TRUE(RunUntil([&] { return Settled(); }));
    EXPECT_EQ(titles.size(), 1u);
    // Still one request at the server, although the page has been loaded twice.
    EXPECT_EQ(pages.Hits("/shop"), 1);

    WebView::CleanCache();
    EXPECT_EQ(WebView::CachedPages(), 0u);
    titles.clear();
    view->LoadUrl(pages.Url("/shop"));
    ASSERT_TRUE(RunUntil([&] { return Settled(); }));
    // After the clean the same address has to go out to the server again, which makes the second
    // hit.
    EXPECT_EQ(pages.Hits("/shop"), 2);
}

TEST_F(WebViewTest, APageThatFailsIsReportedAndNotCached) {
    // The error page has a title of its own, which must not become the view's title, since a 503
    // counts as a failed load.
    pages.Set("/down", {503, "text/html", "<title>Down</title>"});
    // The first two cases reach the server and fail by status. The others are turned down for
    // their form, among them an http address without a host.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {pages.Url("/down"), "503"},
        {pages.Url("/nothing"), "404"},
        {"javascript:alert(1)", "Not a web address"},
        {"file:///etc/passwd", "Not a web address"},
        {"http:///no-host", "Not a web address"},
        {"", "Not a web address"},
    };
    view->SetShowSpinner(true);
    for (const auto& [url, why] : cases) {
        SCOPED_TRACE(url);
        // Cleared for each case so that Settled waits for this load and the count of one covers it
        // alone.
        failures.clear();
        view->LoadUrl(url);
        ASSERT_TRUE(RunUntil([&] { return Settled(); }));
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_NE(failures[0].find(why), std::string::npos) << failures[0];
        EXPECT_EQ(view->state(), WebViewLoadState::Failed);
        EXPECT_EQ(view->title(), "");
        // The spinner was asked for before the loop, so it must go away on failure as it does on
        // success.
        EXPECT_FALSE(spinner->activeSelf());
    }
    EXPECT_TRUE(titles.empty());
    EXPECT_EQ(WebView::CachedPages(), 0u);
}

TEST_F(WebViewTest, ShowAndHideFadeTheOpacityGroup) {
    Frames(1);
    auto* group = view->gameObject().GetComponent<UI::CanvasGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->alpha, 0.f);
    view->Show(0.4f);
    // Half of the 0.4 s fade, so the opacity should be near 0.5. The wide bounds leave room for
    // frame steps and the shape of the curve.
    Wait(0.2);
    EXPECT_GT(group->alpha, 0.3f);
    EXPECT_LT(group->alpha, 0.7f);
    Wait(0.3);
    // Exact equality is meant: 12 and 18 frames make 0.5 s, past the end of the fade, where the
    // value must land on 1 itself.
    EXPECT_EQ(group->alpha, 1.f);
    EXPECT_TRUE(group->blocksRaycasts);

    int hidden = 0;
    view->Hide(0.4f, [&] { ++hidden; });
    // Input stops when the hide begins and not when it ends, so a view that is fading out no
    // longer takes clicks.
    EXPECT_FALSE(group->blocksRaycasts);
    Wait(0.2);
    EXPECT_EQ(hidden, 0);
    Wait(0.3);
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(view->alpha(), 0.f);
    // More frames after the end show that the callback runs once and is not repeated.
    Wait(0.5);
    EXPECT_EQ(hidden, 1);
}

TEST_F(WebViewTest, ANewLoadDropsTheOneInFlight) {
    // The slow page would answer 300 ms later with another title, so a completion that was not
    // dropped would add a second entry or replace the title of the shop page.
    pages.Set("/slow", {200, "text/html", "<title>Slow</title>", 300});
    view->LoadUrl(pages.Url("/slow"));
    view->LoadUrl(pages.Url("/shop"));
    ASSERT_TRUE(RunUntil([&] { return Settled(); }));
    Wait(0.5);
    ASSERT_TRUE(RunUntil([&] { return !http->Busy(); }));
    Frames(3);
    EXPECT_EQ(titles.size(), 1u);
    EXPECT_EQ(view->url(), pages.Url("/shop"));
    EXPECT_EQ(view->title(), "Tom & Jerry's shop <b>");
}

TEST(HtmlTitleText, IsTheFirstTitleElementDecodedAndCollapsed) {
    // Some rows guard finer rules. "<titles>" is not a title tag. "&amp;amp;" is decoded once, to
    // "&amp;". Zero, a surrogate and a number above the Unicode range each become U+FFFD, the
    // bytes EF BF BD. Unknown references and "&amp" without its semicolon stay as written. The
    // euro literal is split because a following 5 would be read as part of the hex escape.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<title>Plain</title>", "Plain"},
        {"<html><head><Title>Mixed Case</TITLE>", "Mixed Case"},
        {"<titles>no</titles><title id=\"t\">Second</title>", "Second"},
        {"<title>  a \n\t b  </title>", "a b"},
        {"<title>&lt;i&gt; &amp;amp; &quot;q&quot; &apos;</title>", "<i> &amp; \"q\" '"},
        {"<title>&#65;&#x42;&#X43; &#0; &#xD800; &#99999999;</title>",
         "ABC \xEF\xBF\xBD \xEF\xBF\xBD \xEF\xBF\xBD"},
        {"<title>&#x20AC;5 &unknown; &amp</title>",
         "\xE2\x82\xAC"
         "5 &unknown; &amp"},
        {"<title>one</title><title>two</title>", "one"},
        {"<title>never closed", ""},
        {"<title", ""},
        {"<body>no title</body>", ""},
        {"", ""},
    };
    for (const auto& [html, title] : cases) {
        EXPECT_EQ(HtmlTitle(html), title) << html;
    }
}

TEST(WebAddress, OnlyHttpAndHttpsWithAHost) {
    // The scheme is matched without regard to case, and a bare host with no path is enough.
    for (const char* yes : {"http://a", "https://expo.test/x?y=1", "HTTPS://Expo.Test"}) {
        EXPECT_TRUE(IsWebAddress(yes)) << yes;
    }
    // Besides other schemes, these fail for an empty host, a space in the address, a missing
    // scheme, or missing slashes after it.
    for (const char* no : {"", "http://", "https:///x", "ftp://a", "javascript:alert(1)", "http://a b",
                           "file:///etc/passwd", "//a", "http:a"}) {
        EXPECT_FALSE(IsWebAddress(no)) << no;
    }
}

}  // namespace
