/*
 * Covers the app's single shared popup and two of its neighbours, the loading circle and the
 * handler for failed downloads. ShowPopup fills one static slot, which stays taken until the hide
 * animation has ended and the instance is gone; requests made in that time are dropped together
 * with their action. The download handler goes through the same slot, so an open popup silences it
 * as well. Tests call Settle between steps to let animations and removals finish.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/DownloadFailedHandler.h"
#include "app/PopupScript.h"
#include "app/UniversalLoadingCircleController.h"
#include "platform/config.h"
#include "platform/log.h"
#include "platform/services.h"
#include "platform/ui.h"
#include "scenes/templates/BasicPopup.h"
#include "support/scripted_engine_fixture.h"

namespace {

using namespace Expo::Platform;
using Zelvo::Project::Scripts::Core::DownloadFailedHandler;
using Zelvo::Project::Scripts::Core::PopupScript;

class PopupTest : public TestSupport::ScriptedEngineFixture {
protected:
    PopupTest() : ScriptedEngineFixture("popup_test.json", Config{}) {
        Expo::Scenes::RegisterBasicPopupTemplate();
        // Static state that the engine does not reset, so it is cleared before and after a test.
        // The callbacks capture local variables that are dead once the test ends.
        PopupScript::s_okButtonAction = nullptr;
    }
    ~PopupTest() override { PopupScript::s_okButtonAction = nullptr; }

    UI::UIPopup* Open() const { return PopupScript::s_popup.get(); }
    // Returns false if there is no popup, no first button or no click taken, so it can also be
    // called when a tap is expected to do nothing.
    bool TapOk() const {
        UI::UIPopup* popup = Open();
        return popup != nullptr && popup->GetButton(0) != nullptr && popup->GetButton(0)->Click();
    }
    // Long enough for any show or hide animation to end and the instance to be removed.
    void Settle() { engine.Advance(1.0); }
};

TEST_F(PopupTest, ShowsTitleMessageAndRunsTheOkActionOnceThenGoesAway) {
    int ran = 0;
    PopupScript::ShowPopup("Basic Popup", "No Internet", "No Internet Connection. Please try again later.",
                           [&] { ++ran; });
    ASSERT_NE(Open(), nullptr);
    Settle();
    EXPECT_TRUE(Open()->isVisible());
    EXPECT_EQ(Open()->title(), "No Internet");
    EXPECT_EQ(Open()->message(), "No Internet Connection. Please try again later.");
    EXPECT_EQ(Open()->GetButton(0)->labelText(), "OK") << "an empty label keeps the template's";

    ASSERT_TRUE(TapOk());
    EXPECT_EQ(ran, 1);
    // The action has already run at this point: it comes with the tap and does not wait for the
    // popup to disappear.
    EXPECT_TRUE(Open()->isHiding());
    TapOk();  // A second tap while it hides runs nothing more.
    EXPECT_EQ(ran, 1);
    Settle();
    EXPECT_EQ(Open(), nullptr);
    // The stored action is released with the popup, so what it captured is not kept and cannot run
    // for a later one.
    EXPECT_EQ(PopupScript::s_okButtonAction, nullptr);
}

TEST_F(PopupTest, ASecondPopupIsDroppedWithItsActionWhileOneIsShownOrHiding) {
    std::vector<std::string> ran;
    PopupScript::ShowPopup("Basic Popup", "First", "one", [&] { ran.push_back("first"); });
    UI::UIPopup* first = Open();
    // Differs from the first in title, action and label, so anything taken over from the dropped
    // request would show.
    PopupScript::ShowPopup(
        "Basic Popup", "Second", "two", [&] { ran.push_back("second"); }, "Retry");
    EXPECT_EQ(Open(), first);
    EXPECT_EQ(Open()->title(), "First");
    EXPECT_EQ(UI::UIPopup::PopupCanvas().childCount(), 1u);

    Settle();
    PopupScript::ClosePopup();
    // Still hiding: it still counts as open.
    PopupScript::ShowPopup("Basic Popup", "Third", "three", [&] { ran.push_back("third"); });
    EXPECT_EQ(Open(), first);
    EXPECT_TRUE(first->isHiding());
    TapOk();
    // By now one popup was closed and tapped and two more were asked for. The first action ran
    // once, and neither dropped action took its place.
    EXPECT_EQ(ran, std::vector<std::string>{"first"});

    Settle();
    EXPECT_EQ(Open(), nullptr);
    // Shows that the slot is free again after the removal, and that a label passed in replaces the
    // one of the template.
    PopupScript::ShowPopup(
        "Basic Popup", "Fourth", "four", [&] { ran.push_back("fourth"); }, "Retry");
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(Open()->GetButton(0)->labelText(), "Retry");
    Settle();
    TapOk();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "fourth"}));
}

TEST_F(PopupTest, AMissingTemplateShowsNothingAndBlocksNothing) {
    int ran = 0;
    LogCapture log;
    PopupScript::ShowPopup("No Such Popup", "t", "m", [&] { ++ran; });
    EXPECT_EQ(Open(), nullptr);
    EXPECT_TRUE(log.Contains("No Such Popup"));
    EXPECT_EQ(UI::UIPopup::PopupCanvas().childCount(), 0u);
    // Adds 10 and not 1, so the sum tells the actions apart: 10 means that this one alone ran, 11
    // would mean that the action of the missing template had been kept.
    PopupScript::ShowPopup("Basic Popup", "t", "m", [&] { ran += 10; });
    ASSERT_NE(Open(), nullptr);
    Settle();
    TapOk();
    EXPECT_EQ(ran, 10);
}

TEST_F(PopupTest, ThePopupStateSpansScenes) {
    SceneManager::Register("A", [](Scene) {});
    PopupScript::ShowPopup("Basic Popup", "t", "m");
    SceneManager::LoadSceneAsync("A");
    ASSERT_TRUE(engine.RunUntil([] { return SceneManager::GetActiveScene().name() == "A"; }, 10));
    ASSERT_NE(Open(), nullptr);
    // The popup from the old scene still holds the slot in the new one, so this request is dropped
    // and the title stays "t".
    PopupScript::ShowPopup("Basic Popup", "other", "m");
    EXPECT_EQ(Open()->title(), "t");
}

TEST_F(PopupTest, LoadingCircleShowsAndHidesItsView) {
    UI::Canvas& canvas = UI::CreateCanvas();
    UI::UIView& view = UI::AddView(canvas.gameObject(), "LoadingCircle", true);
    auto& circle =
        canvas.gameObject().AddComponent<Zelvo::Project::Scripts::Core::UniversalLoadingCircleController>();
    // The view is assigned before the first frame, after which it is expected to be hidden without
    // any call.
    circle.loadingUiView = &view;
    engine.RunFrame(0.01);
    EXPECT_TRUE(view.isHidden());
    circle.ShowLoadingCircle();
    // Right after the call the animation is running, so the state is "showing"; "visible" follows
    // when it ends. Hiding goes through the same two steps.
    EXPECT_TRUE(view.isShowing());
    Settle();
    EXPECT_TRUE(view.isVisible());
    circle.HideLoadingCircle();
    EXPECT_TRUE(view.isHiding());
    Settle();
    EXPECT_TRUE(view.isHidden());
}

// ---- failed downloads

class DownloadFailedTest : public PopupTest {
protected:
    DownloadFailedTest() {
        handler = &GameObject::Create("Downloader").AddComponent<DownloadFailedHandler>();
        // Counts the retries that the handler asks for. The subscription is a member, so it lasts
        // for the whole test.
        retry = handler->onRetryDownload.Subscribe([this] { ++retries; });
    }
    DownloadFailedHandler* handler = nullptr;
    int retries = 0;
    Subscription retry;
};

TEST_F(DownloadFailedTest, MessageTable) {
    // The text depends on two things: whether retries are left, and whether the device is
    // reachable. With 1 left and no connection the user is asked to connect and try again; with 0
    // left and no connection, to try later. A count of 2 reads like a count of 1.
    const struct {
        std::int32_t retriesLeft;
        bool reachable;
        const char* text;
    } cases[] = {
        {2, true, "Download failed. Please try again."},
        {1, false, "Download failed. Please connect to the internet and try again."},
        {0, true, "Download failed. Please try later."},
        {0, false, "Download failed. Please try later with stable internet connection."},
    };
    for (const auto& c : cases) {
        device.ForceReachability(c.reachable);
        // Set directly, so a row does not depend on the taps or retries of the rows before it.
        handler->maxRetryCount = c.retriesLeft;
        handler->DownloadFailed();
        ASSERT_NE(Open(), nullptr);
        EXPECT_EQ(Open()->title(), "Download Failed");
        EXPECT_EQ(Open()->message(), c.text);
        EXPECT_EQ(handler->message, c.text);
        EXPECT_EQ(Open()->GetButton(0)->labelText(), c.retriesLeft == 0 ? "QUIT" : "OK");
        PopupScript::ClosePopup();
        // The popup must be gone before the next row, or its DownloadFailed would find the slot
        // taken and the old text would be compared.
        Settle();
    }
}

TEST_F(DownloadFailedTest, TwoRetriesThenQuit) {
    device.ForceReachability(true);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        handler->DownloadFailed();
        Settle();
        ASSERT_TRUE(TapOk());
        // The first tap takes the count from 2 to 1 and the second from 1 to 0. It drops before
        // the retry is raised, so a failure reported by that retry already sees the lower count.
        EXPECT_EQ(handler->maxRetryCount, 2 - attempt) << "decreased at once";
        engine.Advance(0.4);
        EXPECT_EQ(retries, attempt - 1) << "the retry comes 0.5 s after the tap";
        // The checks at 0.4 s and 0.6 s bracket the delay: no new retry at the first, exactly one
        // at the second.
        engine.Advance(0.2);
        EXPECT_EQ(retries, attempt);
        Settle();
    }
    // The third failure finds the count at 0, so its button quits the app and offers no retry.
    handler->DownloadFailed();
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(Open()->GetButton(0)->labelText(), "QUIT");
    Settle();
    EXPECT_FALSE(device.QuitRequested());
    TapOk();
    EXPECT_TRUE(device.QuitRequested());
    Settle();
    // Time has passed since the quit button was tapped, and still no third retry was raised.
    EXPECT_EQ(retries, 2);

    handler->ResetMaxRetryCount();
    EXPECT_EQ(handler->maxRetryCount, 2);
}

TEST_F(DownloadFailedTest, AnOpenPopupWins) {
    PopupScript::ShowPopup("Basic Popup", "Other", "m");
    handler->DownloadFailed();
    EXPECT_EQ(Open()->title(), "Other");
    // The handler's own text stays empty as well, so the failure leaves no trace in it when
    // another popup holds the slot.
    EXPECT_EQ(handler->message, "");
}

}  // namespace
