/*
 * Plays a scene with a polling connectivity checker and a popup manager, and watches the one popup
 * that the whole app shares. While offline, the manager shows "No Internet" whenever no popup is
 * open, so OK removes it just until the next check. When the connection returns, the open popup is
 * closed, whichever part of the app had shown it. Because checks come once a second, the waits
 * have to cover one interval and the hide animation.
 */
#include "app/InternetPopupManager.h"

#include <gtest/gtest.h>

#include <string>

#include "app/InternetChecker.h"
#include "app/PopupScript.h"
#include "app/SwitchScene.h"
#include "platform/config.h"
#include "platform/services.h"
#include "platform/ui.h"
#include "scenes/SceneKit.h"
#include "scenes/templates/BasicPopup.h"
#include "support/scripted_engine_fixture.h"

namespace {

using namespace Expo::Platform;
using Zelvo::Project::Scripts::Core::InternetPopupManager;
using Zelvo::Project::Scripts::Core::PopupScript;

// A scene without a video: the scene flow, a continuous checker and its popup manager.
class InternetPopupTest : public TestSupport::ScriptedEngineFixture {
protected:
    InternetPopupTest() : ScriptedEngineFixture("internet_popup_test.json", Config{}) {
        // The action is static and outlives a test, so it is cleared here and in the destructor.
        // Otherwise a callback of one test could run in the next.
        PopupScript::s_okButtonAction = nullptr;
        // The scene is built by this function when it loads, so the template is registered and the
        // objects exist before the first check can ask for a popup.
        SceneManager::Register("Plain Scene", [](Scene) {
            Expo::Scenes::RegisterBasicPopupTemplate();
            Expo::Scenes::SceneKit::SceneFlow flow = Expo::Scenes::SceneKit::AddSceneFlow();
            auto& popups = Expo::Scenes::SceneKit::AddInternetChecker(true)
                               .gameObject()
                               .AddComponent<InternetPopupManager>();
            popups.switchScene = flow.switchScene;
        });
        SceneManager::Register("Menu Scene", [](Scene) {});
    }
    ~InternetPopupTest() override { PopupScript::s_okButtonAction = nullptr; }

    void Enter() {
        SceneManager::LoadSceneAsync("Plain Scene");
        // ASSERT_TRUE needs a function that returns void, and a failure here leaves Enter but not
        // the test that called it.
        ASSERT_TRUE(
            engine.RunUntil([] { return SceneManager::GetActiveScene().name() == "Plain Scene"; }, 10));
    }
    UI::UIPopup* Open() const { return PopupScript::s_popup.get(); }
    // False when no popup is open or the button does not take the click, so a test can assert on
    // the tap itself.
    bool TapOk() const { return Open() != nullptr && Open()->GetButton(0)->Click(); }
};

TEST_F(InternetPopupTest, OfflineThePopupComesBackWithinASecondAfterEachOk) {
    device.ForceReachability(false);
    Enter();
    engine.Advance(0.1);
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(Open()->title(), "No Internet");
    EXPECT_EQ(Open()->message(), "No Internet Connection. Please try again later.");
    EXPECT_EQ(Open()->GetButton(0)->labelText(), "OK");

    for (int round = 0; round < 3; ++round) {
        // Gives the popup time to finish its show animation before it is tapped.
        engine.Advance(0.5);
        UI::UIPopup* before = Open();
        ASSERT_TRUE(TapOk()) << round;
        ASSERT_TRUE(engine.RunUntil([&] { return Open() == nullptr; }, 120)) << "the popup hides";
        // The popup comes back because the connection is still missing at the next check, not
        // because OK schedules it. How soon depends on where the tap falls within the interval.
        ASSERT_TRUE(engine.RunUntil([&] { return Open() != nullptr; }, 61)) << "back within a second";
        EXPECT_NE(Open(), before);
        EXPECT_EQ(Open()->title(), "No Internet");
    }
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Plain Scene") << "OK alone goes nowhere here";
    // A closed popup must have left the canvas too: after three rounds a leftover from each would
    // make the count four.
    EXPECT_EQ(UI::UIPopup::PopupCanvas().childCount(), 1u) << "never two at once";
}

TEST_F(InternetPopupTest, ConnectivityBackClosesWhateverPopupIsOpen) {
    device.ForceReachability(true);
    Enter();
    engine.Advance(0.1);
    EXPECT_EQ(Open(), nullptr);

    PopupScript::ShowPopup("Basic Popup", "Download Failed", "Download failed. Please try again.");
    engine.Advance(0.5);
    device.ForceReachability(false);
    // At least one check finds the device unreachable here, but the shared popup slot is taken, so
    // "No Internet" is not shown over the other message.
    engine.Advance(1.0);
    EXPECT_EQ(Open()->title(), "Download Failed") << "an open popup is not replaced";

    // Follows this very instance and turns empty when it is destroyed. Open() alone would not tell
    // whether the popup was removed or just let go.
    Ref<UI::UIPopup> other(Open());
    device.ForceReachability(true);
    // Up to one second for the next check to notice the connection, and the rest for the hide
    // animation and the removal.
    engine.Advance(1.5);
    EXPECT_FALSE(other) << "closed and removed";
    EXPECT_EQ(Open(), nullptr);

    // Offline again: the no-internet popup; online again: it closes.
    device.ForceReachability(false);
    engine.Advance(1.0);
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(Open()->title(), "No Internet");
    device.ForceReachability(true);
    engine.Advance(2.0);
    EXPECT_EQ(Open(), nullptr);
}

}  // namespace
