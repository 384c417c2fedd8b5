// Popups built from named templates.
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/ui.h"

using namespace Expo::Platform;
using namespace Expo::Platform::UI;

namespace {

// Follows a popup from its named template through creation, showing and hiding to its removal.
// Templates live in a static registry, so the fixture empties it before and after each test and
// registers one basic template in between. Create runs the builder and returns a hidden instance,
// whose texts and buttons are then set through the popup. Show and Hide need the engine advanced
// to finish.
struct PopupFixture : ::testing::Test {
    Engine engine{nullptr, EngineOptions{.frameStep = 0.125}};

    PopupFixture() {
        PopupTemplates::Clear();
        PopupTemplates::Register("Basic Popup", [](GameObject& root, UIPopup& popup) {
            // Two frames of 0.125, so a test can stop halfway through an animation.
            popup.showDuration = 0.25f;
            popup.hideDuration = 0.25f;
            AddText(root, "Title", "Title");
            AddText(root, "Message", "Message");
            AddButton(root, "OkButton", "OK");
        });
    }
    ~PopupFixture() override { PopupTemplates::Clear(); }
};

}  // namespace

TEST_F(PopupFixture, InstanceIsBuiltHiddenIntoThePopupCanvasAndShowsByName) {
    EXPECT_TRUE(PopupTemplates::Exists("Basic Popup"));
    UIPopup* popup = UIPopup::Create("Basic Popup");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->templateName(), "Basic Popup");
    EXPECT_EQ(popup->gameObject().name(), "Basic Popup");
    EXPECT_EQ(popup->gameObject().parent(), &UIPopup::PopupCanvas());
    EXPECT_EQ(popup->state(), UIViewState::Hidden);
    EXPECT_FALSE(popup->gameObject().activeSelf());

    // The texts, label and callback are set while the popup is still hidden and inactive, and must
    // hold once it shows.
    popup->SetTitle("No Internet");
    popup->SetMessage("No Internet Connection. Please try again later.");
    EXPECT_TRUE(popup->SetButtonLabel(0, "QUIT"));
    int presses = 0;
    EXPECT_TRUE(popup->SetButtonCallback(0, [&] { ++presses; }));
    // The template has one button, so index 1 is refused by the return value.
    EXPECT_FALSE(popup->SetButtonCallback(1, [] {}));
    popup->Show();
    engine.Advance(0.25);
    EXPECT_EQ(popup->state(), UIViewState::Visible);
    EXPECT_EQ(popup->title(), "No Internet");
    EXPECT_EQ(popup->GetButton(0)->labelText(), "QUIT");
    EXPECT_TRUE(popup->GetButton(0)->Click());
    EXPECT_EQ(presses, 1);
}

TEST_F(PopupFixture, HideRemovesTheInstanceWhenItsAnimationEnds) {
    UIPopup* popup = UIPopup::Create("Basic Popup");
    ASSERT_NE(popup, nullptr);
    // The handle turns false once the popup is destroyed, whereas the raw pointer would dangle and
    // could not be asked.
    Ref<UIPopup> handle(popup);
    popup->Show();
    engine.Advance(0.25);
    popup->Hide();
    // One of the two frames of the hiding animation.
    engine.Advance(0.125);
    ASSERT_TRUE(handle);  // still hiding
    EXPECT_EQ(handle->state(), UIViewState::Hiding);
    engine.Advance(0.125);
    EXPECT_FALSE(handle);
    EXPECT_EQ(UIPopup::PopupCanvas().childCount(), 0u);
}

TEST_F(PopupFixture, PopupsSurviveSceneLoads) {
    // An empty scene is enough: loading it replaces the active one.
    SceneManager::Register("Next", [](Scene) {});
    UIPopup* popup = UIPopup::Create("Basic Popup");
    ASSERT_NE(popup, nullptr);
    Ref<UIPopup> handle(popup);
    popup->InstantShow();
    ASSERT_NE(SceneManager::LoadSceneAsync("Next"), nullptr);
    ASSERT_TRUE(engine.RunUntil([] { return SceneManager::GetActiveScene().name() == "Next"; }, 10));
    EXPECT_TRUE(handle);
}

TEST_F(PopupFixture, MissingTemplateGivesNullAndALogLine) {
    // Has to be in place before Create, or the line would not be captured.
    LogCapture log;
    EXPECT_FALSE(PopupTemplates::Exists("Fancy Popup"));
    EXPECT_EQ(UIPopup::Create("Fancy Popup"), nullptr);
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_NE(log.Lines().back().text.find("Fancy Popup"), std::string::npos);
}

TEST_F(PopupFixture, TemplatePartsSetByTheBuilderWinOverNames) {
    PopupTemplates::Register("Custom", [](GameObject& root, UIPopup& popup) {
        popup.titleLabel = AddText(root, "Heading", "");
        AddText(root, "Title", "decoy");
        Button& second = AddButton(root, "No", "No");
        Button& first = AddButton(root, "Yes", "Yes");
        // Listed in the reverse of their creation order, so getting Yes at index 0 shows that the
        // builder's list decides.
        popup.buttons = {Ref<Button>(first), Ref<Button>(second)};
    });
    UIPopup* popup = UIPopup::Create("Custom");
    ASSERT_NE(popup, nullptr);
    popup->SetTitle("Quit?");
    EXPECT_EQ(popup->titleLabel->gameObject().name(), "Heading");
    EXPECT_EQ(popup->GetButton(0)->name(), "Yes");
    EXPECT_EQ(popup->message(), "");  // no message label: setting it is ignored
    popup->SetMessage("ignored");
}
