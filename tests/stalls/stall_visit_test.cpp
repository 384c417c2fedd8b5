// Walking into and out of a stall, the analytics a visit sends (bodies and delays) and
// contact sharing.
#include <gtest/gtest.h>

#include "app/PopupScript.h"
#include "media/CustomVideoController.h"
#include "stall_fixture.h"
#include "stalls/ContactShare.h"
#include "stalls/MasterVideoPlayerHandler.h"
#include "stalls/WebViewSystemController.h"

namespace {

using namespace Expo::Platform;
using namespace StallTest;
using Zelvo::Project::Scripts::Menu_Scene::Contact_Share_API::ContactShareApiManager;

// Walks a visitor through the stalls of one hall and checks the requests and screen changes that
// follow. Entering shows the stall's controls at once and starts a chain of delayed steps that
// ends in a stall_view event; leaving cancels what is still pending but keeps the stall's slug in
// Corridor. Later events use that kept slug, while contact sharing also needs the visitor to be
// present. SetUp clears the requests made on entering the hall, so the recorded bodies belong to
// the test.
std::string StallView(const std::string& slug) {
    return R"({"event_name":"stall_view","data":{"exhibitor_slug":")" + slug + R"("}})";
}

class StallVisit : public Fixture {
protected:
    void SetUp() override {
        // Both exhibitors are large, so they dress LargeStall_1 and LargeStall_2 and leave the
        // medium stalls without a slug, which the undressed stall test relies on.
        exhibitors = {Exhibitor(1, "large"), Exhibitor(2, "large")};
        EnterHall("Exhibitor_Hall_01");
        http->ClearRequests();
    }
    static ContactShareApiManager& Share() { return *FindObjectOfType<ContactShareApiManager>(true); }
    static std::string ShareStatus() { return Share().contactShareStatus->text(); }
};

TEST_F(StallVisit, StallViewLeaves2point5SecondsAfterWalkingInWithTheUserTokenAndExactBody) {
    Stall& stall = StallAt("LargeStall_1");
    stall.TriggerEnter();
    EXPECT_FALSE(Corridor::instance()->showInteractionButton->isHidden());
    EXPECT_TRUE(stall.TvButton[0]->gameObject().activeSelf());
    // 2.4 s and then 2.6 s bracket the due time of 2.5 s.
    Wait(2.4);
    EXPECT_TRUE(AnalyticsBodies().empty());
    EXPECT_TRUE(stall.executive->animator()->GetBool("talking"));
    Wait(0.2);
    // An assertion that ends the test, because Last() is dereferenced below and has to be this
    // event's request.
    ASSERT_EQ(AnalyticsBodies(), std::vector<std::string>{StallView("exhibitor-1")});
    const HttpRequest& r = http->Last()->request;
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.Header("Authorization").value_or(""), "Bearer user-token");
    EXPECT_EQ(r.Header("Content-Type").value_or(""), "application/json");
    EXPECT_EQ(r.Header("X-Requested-With").value_or(""), "XMLHttpRequest");
}

TEST_F(StallVisit, TheAvatarWalkingInAndOutDrivesTheStall) {
    Stall& stall = StallAt("LargeStall_1");
    // Moves the avatar instead of calling TriggerEnter, so the stall itself has to notice the
    // visitor while frames run.
    Hub()->player->transform().SetPosition(stall.transform().position());
    RunUntil([&] { return stall._isTriggerEntered; }, 120);
    EXPECT_EQ(Corridor::instance()->CurrentStallSlug, "exhibitor-1");
    Hub()->player->transform().SetPosition({0, 0, -10});
    RunUntil([&] { return !stall._isTriggerEntered; }, 120);
    Wait(5);
    EXPECT_TRUE(AnalyticsBodies().empty());  // out again within 2 s
}

TEST_F(StallVisit, LeavingBeforeTheEventCancelsItAtEveryPendingStep) {
    // 0.5 s: before the audio step; 2.2 s: after the stall's own step, while the analytics
    // step still waits its 0.5 s.
    for (double stay : {0.5, 2.2}) {
        // Both rounds use the same stall, and the 5 s wait at the end of the first lets any step
        // left over from it run out before the second walks in.
        SCOPED_TRACE(stay);
        Stall& stall = StallAt("LargeStall_1");
        stall.TriggerEnter();
        Wait(stay);
        stall.TriggerExit();
        // Checked without a wait: leaving undoes the visible changes at once, not when a pending
        // step comes due.
        EXPECT_FALSE(stall.executive->animator()->GetBool("talking"));
        EXPECT_FALSE(stall.TvButton[0]->gameObject().activeSelf());
        Wait(5);
        EXPECT_TRUE(AnalyticsBodies().empty());
    }
}

TEST_F(StallVisit, UndressedStallsIgnoreTheVisitor) {
    Stall& undressed = StallAt("MediumStall_1");
    ASSERT_EQ(undressed.stall_slug, "");
    undressed.TriggerEnter();
    Wait(5);
    EXPECT_TRUE(AnalyticsBodies().empty());
    EXPECT_EQ(Corridor::instance()->CurrentStallSlug, "");
    EXPECT_TRUE(Corridor::instance()->showInteractionButton->isHidden());
}

TEST_F(StallVisit, ScreenClicksSendAVideoEventEach1point5SecondsLater) {
    Stall& stall = StallAt("LargeStall_2");
    stall.TriggerEnter();
    // Past the 2.5 s of the stall view, so that clearing the requests leaves just the video events
    // to count.
    Wait(3);  // the stall view
    http->ClearRequests();
    stall.TvButton[0]->OnClick();
    // Clicked with no wait after the first, so both events are pending together; the two equal
    // bodies expected below show that the second click neither replaces nor cancels the first.
    stall.TvButton[1]->OnClick();
    Wait(1.4);
    EXPECT_TRUE(AnalyticsBodies().empty());
    Wait(0.2);
    // The last clicked screen's video is in the hall's player, shown.
    auto* player = Corridor::instance()->masterVideoPlayerHandler.get();
    ASSERT_NE(player, nullptr);
    // v2.mp4 belongs to TvButton[1], the later click, so the shared player has dropped the first
    // screen's video.
    EXPECT_EQ(player->videoURL, StallTest::Media("exhibitor-2", "v2.mp4"));
    EXPECT_FALSE(player->playerView->isHidden());
    EXPECT_EQ(player->videoController->videoPlayer->url(), StallTest::Media("exhibitor-2", "v2.mp4"));
    player->VideoCloseButton();
    EXPECT_FALSE(player->videoController->IsPlaying());
    const std::string watch =
        R"({"event_name":"company_video_watch","data":{"exhibitor_slug":"exhibitor-2"}})";
    EXPECT_EQ(AnalyticsBodies(), (std::vector<std::string>{watch, watch}));
    // A screen without an address does nothing.
    http->ClearRequests();
    stall.TvButton[0]->videoURL.clear();
    stall.TvButton[0]->OnClick();
    // Twice the 1.5 s delay, so an event wrongly raised by the click would have been sent by now.
    Wait(3);
    EXPECT_TRUE(AnalyticsBodies().empty());
}

TEST_F(StallVisit, AnEventRaisedAfterWalkingOutCarriesTheLastStallAndNoStallSendsNothing) {
    Corridor& corridor = *Corridor::instance();
    corridor.UpdateAnalytics("brochure_open");  // no stall visited in this hall yet
    Wait(1);
    EXPECT_TRUE(AnalyticsBodies().empty());

    Stall& stall = StallAt("LargeStall_1");
    stall.TriggerEnter();
    // Leaving at once keeps the slug but ends the visit, so the event below can take its stall
    // from the kept slug alone.
    stall.TriggerExit();
    corridor.UpdateAnalytics("brochure_open");
    // An event raised directly waits just the 0.5 s analytics step, without the 2 s that come
    // before it when walking in.
    Wait(0.6);
    EXPECT_EQ(AnalyticsBodies(),
              std::vector<std::string>{
                  R"({"event_name":"brochure_open","data":{"exhibitor_slug":"exhibitor-1"}})"});
}

TEST_F(StallVisit, ContactShareNamesThePresentStallAndShowsTheOutcome) {
    // The second stall is used so that a slug fixed to the first exhibitor would show up in the
    // body.
    Stall& stall = StallAt("LargeStall_2");
    stall.TriggerEnter();
    Share().ShareContactInformation();
    Share().ShareContactInformation();  // twice: two requests
    Frames(3);
    EXPECT_EQ(ContactBodies(), (std::vector<std::string>{"exhibitor=exhibitor-2", "exhibitor=exhibitor-2"}));
    const HttpRequest& r = http->Last()->request;
    EXPECT_EQ(r.Header("Authorization").value_or(""), "Bearer user-token");
    EXPECT_EQ(r.Header("X-Requested-With").value_or(""), "XMLHttpRequest");
    EXPECT_EQ(ShareStatus(), ContactShareApiManager::kSharedText);

    // A 200 answer that is not 800200 is a failure, and the visitor sees it.
    contactStatus = 800300;
    Share().ShareContactInformation();
    Frames(3);
    EXPECT_EQ(ShareStatus(), ContactShareApiManager::kFailedText);
}

TEST_F(StallVisit, ContactShareOutsideAStallSendsNothing) {
    // Before any stall, and after walking out of one: never to the stall left behind.
    Share().ShareContactInformation();
    Frames(3);
    EXPECT_TRUE(ContactBodies().empty());
    EXPECT_EQ(ShareStatus(), ContactShareApiManager::kNoStallText);
    Stall& stall = StallAt("LargeStall_1");
    stall.TriggerEnter();
    stall.TriggerExit();
    // The no-stall text is still there from the first attempt; without clearing it the second
    // check would pass even if nothing were written.
    Share().contactShareStatus->SetText("");
    Share().ShareContactInformation();
    Frames(3);
    EXPECT_TRUE(ContactBodies().empty());
    EXPECT_EQ(ShareStatus(), ContactShareApiManager::kNoStallText);
    // The slug outlives the visit, so a non-empty slug does not prove that the visitor is in a
    // stall, and sharing must not rely on it alone.
    EXPECT_EQ(Corridor::instance()->CurrentStallSlug, "exhibitor-1");  // the snapshot stays
}

TEST_F(StallVisit, AMeetingLinkOpensOutsideTheAppOnlyWhenItIsAWebAddress) {
    using Zelvo::Project::Scripts::Exhibitor_Gallery::Handlers::WebViewSystemController;
    struct Case {
        std::string link;
        bool opened;
    };
    const Case cases[] = {
        {"https://meet.example.com/exhibitor-1", true},
        {"HTTP://meet.example.com/a", true},
        {"", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"intent://scan/#Intent;scheme=zxing;end", false},
        {"https://", false},
        {"https:///path", false},
        {"https://meet.example.com/a b", false},
    };
    Corridor& corridor = *Corridor::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        corridor.CurrentZoomURL = c.link;
        // The list of opened addresses grows over the cases, so each case compares with its own
        // starting count.
        const std::size_t before = device.OpenedUrls().size();
        corridor.webViewSystemController->GotoZoomMeeting();
        Frames(2);
        EXPECT_EQ(device.OpenedUrls().size(), before + (c.opened ? 1 : 0));
        EXPECT_EQ(PopupMessage(), c.opened ? "" : WebViewSystemController::kNoMeetingText);
        // Closes this case's popup so that the next one does not read its message.
        Zelvo::Project::Scripts::Core::PopupScript::ClosePopup();
        Wait(1);
    }
}

}  // namespace
