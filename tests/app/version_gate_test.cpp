// The version gate: the whole "App Version Check Scene" against a scripted backend.
#include <gtest/gtest.h>

#include <string>

#include "app/PopupScript.h"
#include "app/UniversalLoadingCircleController.h"
#include "app_fixture.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "scenes/AppVersionCheckScene.h"
#include "scenes/ProcessHolders.h"
#include "support/case_name.h"

namespace {

using namespace Expo::Platform;
using Zelvo::Project::Scripts::Core::AppManager;
using Zelvo::Project::Scripts::Core::PopupScript;

const std::string kStoreLink = "https://store.test/expo";

// Joins the texts into the JSON without escaping, so the arguments must not hold quotes or
// backslashes. The iOS version stays at 9.9, above the app versions used in the table below: a
// gate that read the wrong field would stop at the update popup in cases that expect it to go on.
std::string VersionBody(const std::string& version, const std::string& link = kStoreLink) {
    return R"({"statusCode":800200,"message":"ok","data":{"android_version":")" + version +
           R"(","android_url":")" + link + R"(","ios_version":"9.9"}})";
}

// Scripts the two answers of the backend, opens the gate scene and then watches the active scene,
// the shared popup and the loading circle. The replies have to be queued before OpenGate, since
// the gate sends its requests by itself once it runs.
class VersionGateTest : public AppTest::Fixture {
protected:
    // The process holders are created here because no splash runs before the gate in these tests.
    // "Auth Scene" is registered empty, which is enough to see by its name that the gate went on.
    VersionGateTest() {
        Expo::Scenes::CreateProcessHolders(AppTest::TestConfig());
        Expo::Scenes::RegisterAppVersionCheckScene();
        SceneManager::Register("Auth Scene", [](Scene) {});
    }

    // Both answers carry HTTP status 200. The refusal shows in the body alone, by statusCode
    // 800300 in place of 800200 and by the absent token, so the failing case covers the check of
    // the body and not that of the transport.
    void ReplyToken(bool ok = true) {
        http->Reply(
            HttpMatch::Exact("POST", AppTest::Url("/api/token")),
            ok ? HttpResponse::FromStatus(200, R"({"statusCode":800200,"data":{"access_token":"svc"}})")
               : HttpResponse::FromStatus(200, R"({"statusCode":800300,"message":"denied"})"));
    }
    void ReplyVersion(HttpResponse response) {
        http->Reply(HttpMatch::Exact("GET", AppTest::Url("/api/current-app-version")), std::move(response));
    }
    // Returns as soon as the gate is active, before its requests need to have been answered, so
    // tests can still look at the first state of the scene.
    void OpenGate() {
        SceneManager::LoadSceneAsync(Expo::Scenes::kAppVersionCheckScene);
        RunUntil([] { return Active() == Expo::Scenes::kAppVersionCheckScene; });
    }
    static std::string Active() { return SceneManager::GetActiveScene().name(); }
    // Null once the popup has been removed, which is how the tests tell a closed popup from one
    // that is still hiding.
    static UI::UIPopup* Popup() { return PopupScript::s_popup.get(); }
    // Asks for a fully visible popup, so waiting for it also waits for the show animation to end.
    // The title alone would match too early, and would still match while the popup hides.
    static bool PopupShownWithTitle(const std::string& title) {
        return Popup() != nullptr && Popup()->isVisible() && Popup()->title() == title;
    }
    // Gives null when the scene has no controller, so the caller has to assert on it before
    // reading its state.
    static UI::UIView* LoadingCircle() {
        auto* c = FindObjectOfType<Zelvo::Project::Scripts::Core::UniversalLoadingCircleController>(true);
        return c != nullptr ? c->loadingUiView.get() : nullptr;
    }
};

struct VersionCase {
    std::string server;
    std::string app;
    bool update;  // true: the update popup; false: on to "Auth Scene"
};

class VersionGateComparisonTest : public VersionGateTest, public testing::WithParamInterface<VersionCase> {};

// Covers both ways out of the gate. The app version and the replies are set before the scene
// opens, so that the first comparison already sees them.
TEST_P(VersionGateComparisonTest, GoesOnOrStopsAtTheUpdatePopup) {
    device.SetAppVersion(GetParam().app);
    ReplyToken();
    ReplyVersion(HttpResponse::FromStatus(200, VersionBody(GetParam().server)));
    OpenGate();
    ASSERT_NE(LoadingCircle(), nullptr);
    EXPECT_FALSE(LoadingCircle()->isHidden());  // shown from the start
    if (GetParam().update) {
        RunUntil([] { return PopupShownWithTitle("Update App"); });
        EXPECT_EQ(Popup()->message(), "There is a new version of this app. Please update to continue.");
        // The circle may still be in its hide animation when the popup has become visible, so
        // either state is accepted.
        EXPECT_TRUE(LoadingCircle()->isHidden() || LoadingCircle()->isHiding());
        // Half a minute without a press shows that the update popup has no timeout that lets an
        // old app through.
        engine.Advance(30);
        EXPECT_EQ(Active(), Expo::Scenes::kAppVersionCheckScene);
    } else {
        RunUntil([] { return Active() == "Auth Scene"; });
        EXPECT_EQ(Popup(), nullptr);
    }
    // Checked after both outcomes: the store link is kept from the answer even when no update is
    // due.
    EXPECT_EQ(AppManager::Instance()->androidLink, kStoreLink);
}

INSTANTIATE_TEST_SUITE_P(Table, VersionGateComparisonTest,
                         testing::Values(VersionCase{"1.2", "1.1", true}, VersionCase{"1.2", "1.2", false},
                                         VersionCase{"1.10", "1.9", true}, VersionCase{"1.9", "1.10", false},
                                         // Versions that cannot be read never hold the app here.
                                         VersionCase{"", "1.2", false}, VersionCase{"1.2.x", "1.1", false},
                                         VersionCase{"1..2", "1.1", false}, VersionCase{"1.3", "", false}),
                         [](const auto& info) {
                             return TestSupport::CaseName(info.param.server + " vs " + info.param.app,
                                                          info.index);
                         });

TEST_F(VersionGateTest, EveryOkOpensTheStoreAndThePopupReturnsASecondLater) {
    ReplyToken();
    ReplyVersion(HttpResponse::FromStatus(200, VersionBody("2.0")));
    OpenGate();
    RunUntil([] { return PopupShownWithTitle("Update App"); });
    // On the first press one address has been opened, on the second two. The count grows by one
    // with a press, so a single OK must not open the store twice.
    for (int press = 1; press <= 2; ++press) {
        ASSERT_TRUE(Popup()->GetButton(0)->Click());
        EXPECT_EQ(device.OpenedUrls().size(), static_cast<std::size_t>(press));
        EXPECT_EQ(device.OpenedUrls().back(), kStoreLink);
        // The two steps bracket the return: at 0.9 s there is no popup, at 1.1 s there is one. The
        // wait after them lets the new popup become visible before the next press.
        engine.Advance(0.9);
        EXPECT_EQ(Popup(), nullptr);  // closed, not yet back
        engine.Advance(0.2);
        ASSERT_NE(Popup(), nullptr);
        RunUntil([] { return PopupShownWithTitle("Update App"); });
    }
    EXPECT_EQ(Active(), Expo::Scenes::kAppVersionCheckScene);
}

TEST_F(VersionGateTest, WithoutAStoreLinkOkOnlyLogsAndThePopupStillReturns) {
    ReplyToken();
    // The server is newer as in the test before, but its link is empty, so this OK has nothing to
    // open.
    ReplyVersion(HttpResponse::FromStatus(200, VersionBody("2.0", "")));
    OpenGate();
    RunUntil([] { return PopupShownWithTitle("Update App"); });
    // Started after the popup is up, so the message found in it must come from the press and not
    // from the opening of the gate.
    LogCapture log;
    ASSERT_TRUE(Popup()->GetButton(0)->Click());
    EXPECT_TRUE(log.Contains("App url not found"));
    EXPECT_TRUE(device.OpenedUrls().empty());
    engine.Advance(1.1);
    RunUntil([] { return PopupShownWithTitle("Update App"); });
}

// The message comes from the HTTP status line, not from the HTML body, so the user does not see
// markup. A failed version request does not hold the app back: the next scene becomes active
// without a press on the popup.
TEST_F(VersionGateTest, AFailedVersionRequestShowsFailedAndGoesOn) {
    ReplyToken();
    ReplyVersion(HttpResponse::FromStatus(500, "<html>down</html>"));
    OpenGate();
    RunUntil([] { return Active() == "Auth Scene"; });
    RunUntil([] { return PopupShownWithTitle("Failed!"); });  // the popup outlives the scene
    EXPECT_EQ(Popup()->message(), "HTTP/1.1 500 Internal Server Error");
}

// No version answer is scripted, because a refused token has to end the sequence before that
// request. The refusal is logged and the user sees no popup.
TEST_F(VersionGateTest, AFailedTokenRequestGoesOnWithoutAMessage) {
    LogCapture log;
    ReplyToken(false);
    OpenGate();
    RunUntil([] { return Active() == "Auth Scene"; });
    EXPECT_TRUE(log.Contains("Couldn't get jwt token"));
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_EQ(http->Requests().size(), 1u);  // no version request
}

TEST_F(VersionGateTest, OfflineTheGateWaitsForConnectivityBehindTheNoInternetPopup) {
    // Set before the gate opens, so that its first look at the connection already finds none.
    device.ForceReachability(false);
    ReplyToken();
    ReplyVersion(HttpResponse::FromStatus(200, VersionBody("1.0")));
    OpenGate();
    RunUntil([] { return PopupShownWithTitle("No Internet"); });
    engine.Advance(10);
    // Still empty after ten more seconds: even the token request waits for the connection, and no
    // request is sent just to fail.
    EXPECT_TRUE(http->Requests().empty());
    EXPECT_EQ(Active(), Expo::Scenes::kAppVersionCheckScene);
    // No press on OK is needed. The return of the connection closes the popup and starts the
    // requests that lead on to the next scene.
    device.ForceReachability(true);
    RunUntil([] { return Active() == "Auth Scene"; });
}

TEST_F(VersionGateTest, AnUpdateAnnouncedWhileTheNoInternetPopupCloses) {
    // The answers arrive while the connectivity popup is still hiding; the update popup
    // must not be lost to the one-popup rule.
    device.ForceReachability(false);
    ReplyToken();
    ReplyVersion(HttpResponse::FromStatus(200, VersionBody("2.0")));
    OpenGate();
    RunUntil([] { return PopupShownWithTitle("No Internet"); });
    device.ForceReachability(true);
    // Waiting for the hiding state proves that the old popup was still there after the connection
    // returned. Without this step the test could pass with no overlap at all.
    RunUntil([] { return Popup() != nullptr && Popup()->isHiding(); });
    RunUntil([] { return PopupShownWithTitle("Update App"); });
    // Five more seconds would reveal a late close meant for the first popup that hits the update
    // popup instead.
    engine.Advance(5);
    EXPECT_TRUE(PopupShownWithTitle("Update App"));  // shown once, and it stays
}

TEST_F(VersionGateTest, AnUpdateAnnouncedAgainWhileTheUpdatePopupCloses) {
    // Connectivity returns while the update popup is open: the return closes whatever
    // popup is open, and the new answers arrive while that same popup is still hiding.
    ReplyToken();
    ReplyVersion(HttpResponse::FromStatus(200, VersionBody("2.0")));
    OpenGate();
    RunUntil([] { return PopupShownWithTitle("Update App"); });
    device.ForceReachability(false);
    // Longer than the one-second interval of the connectivity check, so the loss is noticed before
    // the connection returns. A shorter gap could fall between two checks and would then cause no
    // reaction.
    engine.Advance(1.5);
    device.ForceReachability(true);
    // The return makes the gate ask again, so a second pair of answers is queued for it.
    ReplyToken();
    ReplyVersion(HttpResponse::FromStatus(200, VersionBody("2.0")));
    // Here the hiding popup and the awaited one have the same title, so the wait for hiding is
    // what separates the old instance from the new one.
    RunUntil([] { return Popup() != nullptr && Popup()->isHiding(); });
    RunUntil([] { return PopupShownWithTitle("Update App"); });
    engine.Advance(5);
    EXPECT_TRUE(PopupShownWithTitle("Update App"));
    EXPECT_EQ(Active(), Expo::Scenes::kAppVersionCheckScene);
}

}  // namespace
